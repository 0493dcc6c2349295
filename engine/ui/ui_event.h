#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/platform/log.h"

namespace engine {

// An interface event (a button's click, a slider's change): listeners run in the order they were
// added. A listener bound to an owner is dropped once the owner is destroyed. Listeners may add
// or remove listeners while the event runs; those added run from the next raise on. A failing
// listener is logged and the others still run.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using Token = uint64_t;

  Token AddListener(Listener listener) { return Add({}, std::move(listener)); }
  Token AddListener(const Object& owner, Listener listener) { return Add(owner.Id(), std::move(listener)); }
  void RemoveListener(Token token) {
    for (Entry& e : entries_)
      if (e.token == token) e.token = 0;
    Compact();
  }
  void RemoveAllListeners() {
    for (Entry& e : entries_) e.token = 0;
    Compact();
  }
  int listenerCount() const {
    int n = 0;
    for (const Entry& e : entries_)
      if (e.token && (!e.owned || Object::Resolve(e.owner))) ++n;
    return n;
  }

  void Invoke(Args... args) {
    ++running_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!entries_[i].token) continue;
      if (entries_[i].owned && !Object::Resolve(entries_[i].owner)) {
        entries_[i].token = 0;
        continue;
      }
      Listener call = entries_[i].listener;  // the list may grow while it runs
      try {
        call(args...);
      } catch (const std::exception& e) {
        LogError(std::string("An interface event listener failed: ") + e.what());
      } catch (...) {
        LogError("An interface event listener failed");
      }
    }
    --running_;
    Compact();
  }

 private:
  struct Entry {
    Token token;
    bool owned;
    ObjectId owner;
    Listener listener;
  };

  Token Add(ObjectId owner, Listener listener) {
    if (!listener) return 0;
    Token t = ++lastToken_;
    entries_.push_back({t, static_cast<bool>(owner), owner, std::move(listener)});
    return t;
  }
  void Compact() {
    if (running_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
  }

  std::vector<Entry> entries_;
  Token lastToken_ = 0;
  int running_ = 0;
};

}  // namespace engine
