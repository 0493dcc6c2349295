/*
 * Moves running tweens along their clocks and fires their callbacks. On a fixed step or after
 * Update, Tick picks the top-level tweens whose mode belongs to that pass and hands each a new
 * position through Advance, which checks owners and catches exceptions. GoTo turns a position into
 * a loop and a share and applies it; for a sequence, GoToSequence splits the move into loops and
 * MoveItems passes the pieces to the children, back through GoTo. Callbacks can create, move or
 * kill tweens midway, so the code fetches H(slot) again after them and stops once Still reports a
 * change.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/tween/tween_detail.h"

namespace engine {

using namespace tween_detail;

// ---- running ----

void TweenManager::FixedStep(float fixedDeltaTime) { Tick(true, fixedDeltaTime, 0); }

void TweenManager::AfterUpdate(float deltaTime, float unscaledDeltaTime) { Tick(false, deltaTime, unscaledDeltaTime); }

void TweenManager::Tick(bool fixedStep, float deltaTime, float unscaledDeltaTime) {
  Busy busy(*this);
  if (++pass_ == 0) pass_ = 1;
  float timeScale = World::HasCurrent() ? World::Current().time().timeScale : 1.0f;
  // By index: callbacks may create tweens (appended, and skipped by their pass) but nothing is
  // removed until the tick is over.
  for (size_t i = 0; i < hot_.size(); ++i) {
    // Good only until Advance runs: a callback that creates a tween may reallocate hot_. The
    // arguments of Advance are read before that.
    const Hot& h = hot_[i];
    if (h.killed || h.parent != 0 || h.paused || h.pass == pass_) continue;
    double step;
    switch (h.mode) {
      case UpdateMode::Scaled:
        if (fixedStep) continue;
        step = deltaTime;
        break;
      case UpdateMode::Unscaled:
        if (fixedStep) continue;
        step = unscaledDeltaTime;
        break;
      case UpdateMode::Fixed:
        if (!fixedStep) continue;
        step = deltaTime;
        break;
      case UpdateMode::FixedUnscaled:
        // Fixed steps come timeScale times as often as real time passes; none run at time scale 0.
        if (fixedStep) {
          if (timeScale <= 0) continue;
          // At time scale 0.5 a fixed step of 0.02 counts as 0.04 s; half as many steps come per
          // real second, so the clock keeps real time.
          step = static_cast<double>(deltaTime) / timeScale;
        } else {
          if (timeScale > 0) continue;
          step = unscaledDeltaTime;
        }
        break;
      default: continue;
    }
    Advance(h.slot, h.position + step, false);
  }
}

void TweenManager::Advance(uint32_t slot, double position, bool forceComplete) {
  // Taken before the move, because the slot's generation changes when the tween ends and the
  // handlers below must not kill it twice.
  uint32_t generation = slots_[slot].generation;
  if (!OwnersAlive(H(slot))) {
    KillSlot(slot, false);
    return;
  }
  try {
    GoTo(slot, position, forceComplete, false);
  } catch (const std::exception& e) {
    LogFailure(e.what());
    // A throwing callback costs only its own tween; the tick goes on with the next one.
    if (Valid(slot, generation)) KillSlot(slot, true);
  } catch (...) {
    LogFailure("unknown exception");
    if (Valid(slot, generation)) KillSlot(slot, true);
  }
}

bool TweenManager::Still(uint32_t slot, uint32_t generation, uint32_t serial) {
  // The generation tells whether the tween has ended, the serial whether a callback has moved it
  // again. Either way the outer move must stop, as its loop and share are out of date.
  return slots_[slot].generation == generation && H(slot).serial == serial;
}

bool TweenManager::Invoke(uint32_t slot, uint32_t generation, uint32_t serial, std::function<void()>& callback) {
  if (!callback) return Still(slot, generation, serial);
  // Run a moved-out copy, so the callback may replace itself or kill its tween while it runs.
  std::function<void()> running = std::move(callback);
  callback = nullptr;
  // Restores the callback on a throw as well as on a normal return, unless a new one was set
  // meanwhile.
  struct PutBack {
    std::function<void()>& home;
    std::function<void()>& running;
    ~PutBack() {
      if (!home) home = std::move(running);
    }
  } putBack{callback, running};
  running();
  return Still(slot, generation, serial);
}

bool TweenManager::OwnersAlive(const Hot& h) const {
  return (!h.hasTarget || Object::Resolve(h.target)) && (!h.hasLink || Object::Resolve(h.link));
}

bool TweenManager::GoTo(uint32_t slot, double position, bool forceComplete, bool quiet) {
  if (H(slot).kind == Kind::Sequence) return GoToSequence(slot, position, forceComplete, quiet);
  const uint32_t generation = slots_[slot].generation;
  Hot* h = &H(slot);
  const uint32_t serial = ++h->serial;
  h->position = position;
  if (!h->started) {
    // Still inside the delay: the position is kept, but the start value is not read and nothing is
    // applied.
    if (position + kEpsilon < h->delay && !forceComplete) return true;
    Startup(slot);
    if (!Still(slot, generation, serial)) return false;
    H(slot).started = true;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStart)) return false;
  }
  h = &H(slot);

  // Where on the timeline: which loop, and how far through it.
  const double active = std::max(0.0, position - h->delay);
  const double d = h->duration;
  int loop = 0;
  float share = 1;
  bool complete = forceComplete;
  if (d <= 0) {
    // No length to divide by, so the tween finishes at once in its last loop: index 2 for three
    // loops, 0 for an endless tween.
    complete = true;
    loop = std::max(h->loops, 1) - 1;
  } else if (h->loops > 0 && (forceComplete || active + kEpsilon >= d * h->loops)) {
    complete = true;
    loop = h->loops - 1;
  } else {
    // Endless loops complete at the end of the loop they are in.
    const double perSecond = 1 / d;  // one division: this runs for every tween every tick
    // With d = 0.5 and 1.2 s active, the index is floor(2.4) = 2 and the share (1.2 - 1.0) * 2 =
    // 0.4. The epsilon lets a time just short of a boundary count as the next loop.
    double index = std::floor((active + kEpsilon) * perSecond);
    // Limited before the cast, since a double beyond int's range has no defined conversion; the -
    // 1 leaves room for loop + 1 below.
    loop = static_cast<int>(std::min(index, static_cast<double>(std::numeric_limits<int>::max() - 1)));
    if (h->loops > 0) loop = std::min(loop, h->loops - 1);
    if (!complete) share = static_cast<float>(std::clamp((active - loop * d) * perSecond, 0.0, 1.0));
  }
  if (complete) {
    share = 1;
    // Drops any overshoot: delay 0.2 and three loops of 0.5 end at 1.7, however long the last step
    // was.
    h->position = h->delay + d * (loop + 1);
  }

  Apply(slot, loop, share);
  if (!Still(slot, generation, serial)) return false;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onUpdate)) return false;

  const int done = complete ? loop + 1 : loop;
  if (H(slot).completedLoops > done) H(slot).completedLoops = done;  // moved back inside a sequence
  // A long step may cross several loops, and onStepComplete runs once for each of them.
  while (H(slot).completedLoops < done) {
    ++H(slot).completedLoops;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
  }
  h = &H(slot);
  if (!complete) {
    // Cleared so that a child moved back by its sequence can complete again.
    h->completed = false;
    return true;
  }
  if (h->completed) return true;
  h->completed = true;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onComplete)) return false;
  // A child outlives its completion, because its sequence may loop or run backwards over it; a
  // top-level tween ends here.
  if (H(slot).parent == 0) {
    KillSlot(slot, true);
    return false;
  }
  return true;
}

bool TweenManager::GoToSequence(uint32_t slot, double position, bool forceComplete, bool quiet) {
  const uint32_t generation = slots_[slot].generation;
  Hot* h = &H(slot);
  const uint32_t serial = ++h->serial;
  double old = h->position;
  h->position = position;
  if (!h->started) {
    if (position + kEpsilon < h->delay && !forceComplete) return true;
    h->started = true;
    // The first move covers the timeline from its very start, wherever in the delay the clock
    // stood before.
    old = h->delay;
    if (!quiet && !Invoke(slot, generation, serial, C(slot).onStart)) return false;
    h = &H(slot);
  }
  const double d = h->duration;
  const int loops = h->loops;
  const bool yoyo = h->loopType == LoopType::Yoyo;
  const double from = std::max(0.0, old - h->delay);
  const double to = std::max(0.0, position - h->delay);

  int legTo = 0;
  double localTo = 0;
  bool complete = false;
  if (d <= 0) {
    complete = true;
    legTo = std::max(loops, 1) - 1;
  } else if (forceComplete) {
    complete = true;
    // Endless sequences have no last loop, so a forced completion finishes the current one.
    legTo = loops > 0 ? loops - 1 : h->completedLoops;
    localTo = d;
  } else if (loops > 0 && to + kEpsilon >= d * loops) {
    complete = true;
    legTo = loops - 1;
    localTo = d;
  } else {
    double index = std::floor((to + kEpsilon) / d);
    legTo = static_cast<int>(std::min(index, static_cast<double>(std::numeric_limits<int>::max() - 1)));
    if (loops > 0) legTo = std::min(legTo, loops - 1);
    localTo = std::clamp(to - legTo * d, 0.0, d);
  }
  if (complete) h->position = h->delay + d * (legTo + 1);

  // The sequence's own ease warps its timeline (linear by default).
  const Ease ease = h->ease;
  const float overshoot = h->overshoot;
  auto warp = [&](double x) {
    if (ease == Ease::Linear || d <= 0) return x;
    auto u = static_cast<float>(x / d);
    std::function<float(float)>& curve = C(slot).curve;
    // The ends are pinned to exactly 0 and 1, so even a curve that misses them reaches the items
    // at both ends of the timeline.
    float e = u <= 0 ? 0 : u >= 1 ? 1 : (ease == Ease::Custom && curve) ? curve(u) : Evaluate(ease, u, overshoot);
    return d * e;
  };
  // One loop of the timeline; odd loops of a yoyo run it backwards.
  auto moveLeg = [&](int leg, double a, double b) {
    a = warp(a);
    b = warp(b);
    // In a mirrored loop with d = 2, a move from 0.5 to 1 visits the items from 1.5 down to 1.
    // Easing comes first, so it follows the direction of play.
    bool mirrored = yoyo && (leg & 1);
    bool ok = MoveItems(slot, generation, serial, static_cast<float>(mirrored ? d - a : a),
                        static_cast<float>(mirrored ? d - b : b), !H(slot).legOpen, quiet);
    if (ok) H(slot).legOpen = true;
    return ok;
  };

  int leg = h->completedLoops;
  double at = d > 0 ? std::clamp(from - leg * d, 0.0, d) : 0;
  if (loops > 0 && leg >= loops) {  // finished: it stands at the end of its last loop
    leg = loops - 1;
    at = d;
  }
  if (d <= 0) {
    if (!moveLeg(0, 0, 0)) return false;
  } else if (legTo >= leg) {
    while (leg < legTo) {
      if (!moveLeg(leg, at, d)) return false;
      ++H(slot).completedLoops;
      // For Restart this becomes false, so that callbacks at time 0 fire again in the new loop.
      H(slot).legOpen = yoyo;  // a yoyo's turning point has run already
      if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
      ++leg;
      at = 0;
      // Restart: every tween back to its start, quietly, before the loop plays again.
      if (!yoyo && !MoveItems(slot, generation, serial, static_cast<float>(d), 0, false, true)) return false;
    }
    if (!moveLeg(leg, at, localTo)) return false;
  } else {
    // Only when an outer yoyo plays this sequence backwards.
    while (leg > legTo) {
      if (!moveLeg(leg, at, 0)) return false;
      --leg;
      at = d;
      H(slot).completedLoops = leg;
      // Entering an earlier Restart loop from behind, the children must first stand at their ends,
      // quietly, before they play backwards.
      if (!yoyo && !MoveItems(slot, generation, serial, 0, static_cast<float>(d), false, true)) return false;
    }
    if (!moveLeg(leg, at, localTo)) return false;
    H(slot).completedLoops = legTo;
  }

  if (!quiet && !Invoke(slot, generation, serial, C(slot).onUpdate)) return false;
  h = &H(slot);
  if (!complete) {
    h->completed = false;
    return true;
  }
  if (h->completed) return true;
  h->completed = true;
  // The loop above counts only the loops it leaves behind; the final one is counted and reported
  // here.
  h->completedLoops = legTo + 1;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onStepComplete)) return false;
  if (!quiet && !Invoke(slot, generation, serial, C(slot).onComplete)) return false;
  if (H(slot).parent == 0) {
    KillSlot(slot, true);
    return false;
  }
  return true;
}

bool TweenManager::MoveItems(uint32_t slot, uint32_t generation, uint32_t serial, float from, float to,
                             bool includeFrom, bool quiet) {
  // Items are only added before the sequence starts, so this list holds still while it runs.
  std::vector<SequenceItem>& items = C(slot).items;
  const size_t n = items.size();
  const bool forward = to >= from;
  for (size_t k = 0; k < n; ++k) {
    SequenceItem& item = items[forward ? k : n - 1 - k];
    if (item.slot == 0) {
      float t = item.at;
      // The end of a move is included and its start is not, so touching moves fire a callback
      // once: at 1.0 it fires for 0.5 to 1.0, then not for 1.0 to 1.5. includeFrom adds the start
      // for a loop just opened.
      bool fire = forward ? ((t > from || (includeFrom && t >= from)) && t <= to) : (t < from && t >= to);
      if (fire && !quiet && item.callback) {
        // While it runs the item is empty, so a nested move of the same sequence cannot fire it
        // again.
        std::function<void()> running = std::move(item.callback);
        item.callback = nullptr;
        try {
          running();
        } catch (...) {
          if (!item.callback) item.callback = std::move(running);
          throw;
        }
        if (!item.callback) item.callback = std::move(running);
        if (!Still(slot, generation, serial)) return false;
      }
      continue;
    }
    if (!Valid(item.slot, item.generation)) continue;
    const Hot& child = H(item.slot);
    if (!OwnersAlive(child)) {
      KillSlot(item.slot, false);
      continue;
    }
    if (forward && static_cast<double>(to) + kEpsilon < item.at) continue;
    // For a child at 1 lasting 0.5, time 1.2 gives 0.2 and time 2 gives 0.5, so a step past its
    // end still brings it to its end.
    double local = std::clamp(static_cast<double>(to) - item.at, 0.0, FullDuration(child));
    // Children already in place are skipped. Going forward, an unstarted child is moved even to 0
    // so that it starts; going backward, it is left alone.
    if (forward ? (child.started && local == child.position) : (!child.started || local == child.position)) continue;
    // The result is ignored because a child may end without stopping its sequence; only the
    // sequence's own state decides below.
    GoTo(item.slot, local, false, quiet);
    if (!Still(slot, generation, serial)) return false;
  }
  return true;
}

}  // namespace engine
