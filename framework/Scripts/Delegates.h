#pragma once
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace Tandrel {

// Identity of a listener that is not an object's member function (a lambda, a std::function):
// the caller keeps the token to remove exactly what it added.
class ListenerToken {
 public:
  constexpr ListenerToken() = default;
  static ListenerToken New();
  constexpr uint64_t value() const { return value_; }
  constexpr explicit operator bool() const { return value_ != 0; }
  constexpr bool operator==(const ListenerToken&) const = default;

 private:
  constexpr explicit ListenerToken(uint64_t value) : value_(value) {}
  uint64_t value_ = 0;
};

class SlotRegistry;

// What a registry sees of a slot: its name, its listener count, and how to empty it.
class SlotBase {
 public:
  SlotBase() = default;
  // Registered slots are emptied together by SlotRegistry::ClearAll.
  SlotBase(SlotRegistry& registry, const char* name);
  virtual ~SlotBase();
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

  const char* name() const { return name_; }
  virtual void Clear() = 0;
  // Listeners (or providers) that would run: removed ones and those of destroyed owners are not counted.
  virtual size_t Count() const = 0;

 private:
  SlotRegistry* registry_ = nullptr;
  const char* name_ = "";
};

// Every slot constructed with a registry, in construction order.
class SlotRegistry {
 public:
  SlotRegistry() = default;
  SlotRegistry(const SlotRegistry&) = delete;
  SlotRegistry& operator=(const SlotRegistry&) = delete;

  // Empties every registered slot; raises nothing.
  void ClearAll();
  size_t Size() const { return slots_.size(); }
  SlotBase* Find(std::string_view name) const;
  const std::vector<SlotBase*>& slots() const { return slots_; }

 private:
  friend class SlotBase;
  std::vector<SlotBase*> slots_;
};

namespace detail {

void ReportMissingProvider(const char* slotName);

// One address per binding kind: (owner type, member type), a plain function, or a token.
template <class... T>
struct KindTag {
  static constexpr char tag = 0;
};

// Shared body of Event and Query: an ordered list of bound operations with add/remove by identity.
// Raising walks the entries present when it began; entries removed meanwhile are skipped, and the
// list is compacted only once the outermost raise has ended, so nothing is copied or moved per raise.
template <class R, class... Args>
class Slot : public SlotBase {
  static_assert((!std::is_rvalue_reference_v<Args> && ...), "arguments are handed to several listeners");

 public:
  using Function = std::function<R(Args...)>;

  Slot() = default;
  Slot(SlotRegistry& registry, const char* name) : SlotBase(registry, name) {}
  ~Slot() override = default;

  // ---- adding ----

  // owner + member function; an owner that is an engine object is skipped and dropped once destroyed.
  template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_r_v<R, M, T*, Args...>
  void Add(T* owner, M method) {
    if (!owner || !method) return;
    Append(MemberEntry(owner, method));
  }

  void Add(R (*function)(Args...)) {
    if (!function) return;
    Append(FunctionEntry(function));
  }

  // A callable under an explicit token; `owner`, when given, bounds its life like a member listener's.
  void Add(ListenerToken token, Function function, const engine::Object* owner = nullptr) {
    if (!function) return;
    Append(TokenEntry(token, std::move(function), owner));
  }

  // A callable under a fresh token, returned for the later Remove.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ListenerToken> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  ListenerToken Add(F&& function, const engine::Object* owner = nullptr) {
    ListenerToken token = ListenerToken::New();
    Add(token, Function(std::forward<F>(function)), owner);
    return token;
  }

  // ---- removing: the last matching entry; an absent one leaves the slot unchanged ----

  template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_r_v<R, M, T*, Args...>
  bool Remove(T* owner, M method) {
    if (!owner || !method) return false;
    return RemoveLast(MemberEntry(owner, method), false);
  }

  bool Remove(R (*function)(Args...)) {
    if (!function) return false;
    return RemoveLast(FunctionEntry(function), false);
  }

  bool Remove(ListenerToken token) {
    Entry probe;
    probe.kind = &KindTag<ListenerToken>::tag;
    probe.token = token.value();
    return RemoveLast(probe, true);
  }

  // ---- assigning: replaces everything ----

  template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_r_v<R, M, T*, Args...>
  void Set(T* owner, M method) {
    Clear();
    Add(owner, method);
  }
  void Set(R (*function)(Args...)) {
    Clear();
    Add(function);
  }
  void Set(ListenerToken token, Function function, const engine::Object* owner = nullptr) {
    Clear();
    Add(token, std::move(function), owner);
  }
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ListenerToken> && !std::is_pointer_v<std::decay_t<F>> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
  ListenerToken Set(F&& function, const engine::Object* owner = nullptr) {
    Clear();
    return Add(std::forward<F>(function), owner);
  }
  Slot& operator=(std::nullptr_t) {
    Clear();
    return *this;
  }

  void Clear() override {
    if (raising_ > 0) {
      for (Entry& e : entries_) e.removed = true;
      dirty_ = true;
    } else {
      entries_.clear();
    }
  }

  // Room for this many entries, so that listeners which come and go (a fall's handlers on every
  // fall) take no heap block.
  void Reserve(size_t entries) { entries_.reserve(entries); }

  size_t Count() const override {
    size_t n = 0;
    for (const Entry& e : entries_)
      if (Live(e)) ++n;
    return n;
  }
  explicit operator bool() const { return Count() != 0; }

 protected:
  // What a call needs, copied out of the entry before calling so that the entry list may grow meanwhile.
  struct Call {
    R (*thunk)(const Call&, Args...) = nullptr;
    void* target = nullptr;
    std::array<unsigned char, 16> method{};
    const Function* function = nullptr;
  };

  struct Entry {
    Call call;
    const void* kind = nullptr;  // which kind of binding; part of the identity
    uint64_t token = 0;
    engine::ObjectId owner;  // empty when the listener has no engine-object owner
    bool removed = false;
    std::unique_ptr<Function> function;  // owns what call.function points at; stable across moves
  };

  // Runs the entries present at the start, skipping removed ones and dropping dead owners.
  template <class Visit>
  void Walk(Visit&& visit) {
    RaiseScope scope(*this);
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
      Entry& e = entries_[i];
      if (e.removed || DropIfDead(e)) continue;
      const Call call = e.call;
      visit(call);
    }
  }

  // The last live entry's call, or none.
  const Entry* LastLive() {
    for (size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.removed || DropIfDead(e)) continue;
      return &e;
    }
    return nullptr;
  }

  struct RaiseScope {
    Slot& slot;
    explicit RaiseScope(Slot& s) : slot(s) { ++slot.raising_; }
    ~RaiseScope() {
      if (--slot.raising_ == 0 && slot.dirty_) slot.Compact();
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;
  };

 private:
  static bool Live(const Entry& e) { return !e.removed && (!e.owner || engine::Object::Resolve(e.owner)); }

  bool DropIfDead(Entry& e) {
    if (!e.owner || engine::Object::Resolve(e.owner)) return false;
    e.removed = true;
    dirty_ = true;
    return true;
  }

  template <class T, class M>
  static R CallMember(const Call& c, Args... args) {
    M method;
    std::memcpy(&method, c.method.data(), sizeof(M));
    return std::invoke(method, static_cast<T*>(c.target), std::forward<Args>(args)...);
  }
  static R CallFunction(const Call& c, Args... args) {
    R (*function)(Args...);
    std::memcpy(&function, c.method.data(), sizeof(function));
    return function(std::forward<Args>(args)...);
  }
  static R CallStored(const Call& c, Args... args) { return (*c.function)(std::forward<Args>(args)...); }

  template <class T, class M>
  static Entry MemberEntry(T* owner, M method) {
    static_assert(sizeof(M) <= sizeof(Call::method), "member function pointer too large");
    using Target = std::remove_const_t<T>;
    Entry e;
    e.call.thunk = &CallMember<T, M>;
    e.call.target = const_cast<Target*>(owner);
    std::memcpy(e.call.method.data(), &method, sizeof(M));
    e.kind = &KindTag<T, M>::tag;
    if constexpr (std::is_base_of_v<engine::Object, Target>) e.owner = static_cast<const engine::Object*>(owner)->Id();
    return e;
  }
  static Entry FunctionEntry(R (*function)(Args...)) {
    Entry e;
    e.call.thunk = &CallFunction;
    std::memcpy(e.call.method.data(), &function, sizeof(function));
    e.kind = &KindTag<R (*)(Args...)>::tag;
    return e;
  }
  static Entry TokenEntry(ListenerToken token, Function function, const engine::Object* owner) {
    Entry e;
    e.call.thunk = &CallStored;
    e.function = std::make_unique<Function>(std::move(function));
    e.call.function = e.function.get();
    e.kind = &KindTag<ListenerToken>::tag;
    e.token = token.value();
    if (owner) e.owner = owner->Id();
    return e;
  }

  static bool Matches(const Entry& e, const Entry& probe, bool byToken) {
    if (e.kind != probe.kind || e.token != probe.token) return false;
    if (byToken) return true;
    return e.call.target == probe.call.target && e.call.method == probe.call.method && e.owner == probe.owner;
  }

  void Append(Entry e) {
    if (raising_ == 0) PurgeDead();
    entries_.push_back(std::move(e));
  }

  bool RemoveLast(const Entry& probe, bool byToken) {
    for (size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.removed || !Matches(e, probe, byToken)) continue;
      if (raising_ > 0) {
        e.removed = true;
        dirty_ = true;
      } else {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      return true;
    }
    return false;
  }

  void PurgeDead() {
    std::erase_if(entries_, [](const Entry& e) { return !Live(e); });
  }

  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  int raising_ = 0;     // nesting depth of raises in progress
  bool dirty_ = false;  // some entry was marked removed during a raise
};

}  // namespace detail

// An ordered multicast event: raising calls every listener in the order added.
template <class... Args>
class Event : public detail::Slot<void, Args...> {
  using Base = detail::Slot<void, Args...>;

 public:
  using Base::Base;
  using Base::operator=;

  // Does nothing without listeners. Listeners added during the raise wait for the next one;
  // listeners removed during it are not called.
  void Invoke(Args... args) {
    this->Walk([&](const typename Base::Call& call) { call.thunk(call, args...); });
  }
  void operator()(Args... args) { Invoke(args...); }
};

// A query: callers receive the result of the last provider added. Only that provider runs, so
// the providers behind it cause no side effects. Without a provider the result is R's default.
template <class Signature>
class Query;

template <class R, class... Args>
class Query<R(Args...)> : public detail::Slot<R, Args...> {
  using Base = detail::Slot<R, Args...>;
  static_assert(!std::is_void_v<R>, "a query has a result; use Event for none");
  static_assert(std::is_default_constructible_v<R>, "a query without provider answers R's default");

 public:
  using Base::Base;
  using Base::operator=;

  R Invoke(Args... args) {
    typename Base::RaiseScope scope(*this);
    if (const auto* entry = this->LastLive()) {
      const typename Base::Call call = entry->call;
      return call.thunk(call, args...);
    }
    detail::ReportMissingProvider(this->name());
    return R{};
  }
  R operator()(Args... args) { return Invoke(args...); }
};

}  // namespace Tandrel
