// The components with a frame tick, in creation order: what step 3 of the frame walks.
//
// Beside each one a byte says whether it ticks now (started, enabled on an active object,
// alive); the engine writes it at every change, so the pass reads the dense bytes and
// pointers and touches a component only to call it. Updaters of one exact type that were
// made one after another (a pool, a herd, a scene of one kind of thing) form a run, and a
// run is walked by a loop made for that type (ENG_COMPONENT makes it), which calls the
// type's update directly instead of through the virtual table; the rest, mixed, is
// walked with virtual calls. The calls and their order are the same either way.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

class Component;
class UpdateList;

// Walks updaters [begin, end) of the list (see detail::run_updates in component.h).
using UpdateRunner = void (*)(UpdateList&, std::size_t begin, std::size_t end);

namespace detail {
template <void (*Tick)(Component*), bool MayDrop>
void run_updates(UpdateList& list, std::size_t i, std::size_t end);
template <class T>
void run_recorded(UpdateList& list, std::size_t i, std::size_t end);
}  // namespace detail

class UpdateList {
 public:
  // Appends a new updater; `run` walks a run of its exact type, or is null (a type the
  // loop cannot name: virtual calls); `record` is its tick record (Component::tick_record),
  // which a run's loop may read instead of the component. Returns its place. One added
  // during run() waits beside the list until the pass ends (it would not tick in it
  // anyway), so the pass may keep the list's arrays where they are.
  uint32_t add(Component* c, UpdateRunner run, const void* record = nullptr);
  // Whether the updater in that place ticks (places past the end are ignored).
  void set_ready(uint32_t slot, bool ready) {
    if (slot < ready_.size())
      ready_[slot] = ready;
    else if (slot - ready_.size() < added_.size())
      added_[slot - ready_.size()].ready = ready;
  }
  // Step 3: every updater whose byte is set, in order. Those added meanwhile wait for the
  // next pass; a byte changed meanwhile is read when its updater is reached.
  void run();
  // Whether some updater turned out to have no frame tick (compact() drops it).
  bool dirty() const { return dirty_; }
  // Drops the dead and those without a frame tick, and numbers the rest again.
  void compact();

  // Fewer of one type in a row are walked with virtual calls: a run's loop is a call of its
  // own, and a scene's short runs are mostly idle.
  static constexpr std::size_t kRunMin = 32;

 private:
  template <void (*Tick)(Component*), bool MayDrop>
  friend void detail::run_updates(UpdateList&, std::size_t, std::size_t);
  template <class T>
  friend void detail::run_recorded(UpdateList&, std::size_t, std::size_t);

  // Updaters [begin, end) are all of one exact type, walked by `run`.
  struct Run {
    std::size_t begin, end;
    UpdateRunner run;
  };

  void extend_runs(std::size_t slot);
  void take_added();  // at the end of a pass: those added during it join the list
  void run_mixed(std::size_t i, std::size_t end);
  // Most updaters of a scene may be idle (pooled, asleep, on inactive objects): past a
  // clear byte at i, those after it are passed over 32 and then 8 at a time while all are
  // clear. Returns the next place to read: a set byte, or one the word reads did not reach.
  std::size_t past_idle(std::size_t i, std::size_t end) const {
    constexpr std::size_t kWord = sizeof(uint64_t);
    const uint8_t* ready = ready_.data();
    ++i;
    for (; i + 4 * kWord <= end; i += 4 * kWord)
      if ((word(ready + i) | word(ready + i + kWord) | word(ready + i + 2 * kWord) |
           word(ready + i + 3 * kWord)) != 0)
        break;
    for (; i + kWord <= end; i += kWord) {
      const uint64_t w = word(ready + i);
      if (w == 0) continue;
      // The first set byte of the word is the lowest one in memory.
      if constexpr (std::endian::native == std::endian::little)
        return i + static_cast<std::size_t>(std::countr_zero(w)) / 8;
      return i;
    }
    return i;
  }
  static uint64_t word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // The first place from i on whose byte is set, or end.
  std::size_t next_ready(std::size_t i, std::size_t end) const {
    while (i < end && !ready_[i]) i = past_idle(i, end);
    return std::min(i, end);
  }
  // The base update ran: it has no frame tick, the list drops it at the next compact().
  void drop(std::size_t i) {
    ready_[i] = 0;
    dirty_ = true;
  }

  std::vector<Component*> items_;
  std::vector<uint8_t> ready_;
  std::vector<UpdateRunner> runners_;  // beside each, its type's loop (or null)
  std::vector<const void*> records_;   // and its tick record (or null)
  std::vector<Run> runs_;              // in order; what lies between is walked by run()
  std::size_t same_ = 0;               // how many at the end share one runner
  bool dirty_ = false;
  // Added during the pass, in order, with their places following the list's.
  struct Added {
    Component* c;
    UpdateRunner run;
    const void* record;
    uint8_t ready;
  };
  std::vector<Added> added_;
  bool in_pass_ = false;
};

}  // namespace eng
