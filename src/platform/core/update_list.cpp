#include "platform/core/update_list.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/memory/slab.h"

namespace eng {

void* TickRecord::operator new(std::size_t size) { return detail::slab_alloc_apart(size); }
void TickRecord::operator delete(void* p, std::size_t size) noexcept {
  detail::slab_free_apart(p, size);
}

uint32_t UpdateList::add(Component* c, UpdateRunner run, const void* record) {
  if (in_pass_) {
    added_.push_back({c, run, record, 0});
    return static_cast<uint32_t>(items_.size() + added_.size() - 1);
  }
  const auto slot = static_cast<uint32_t>(items_.size());
  items_.push_back(c);
  ready_.push_back(0);
  runners_.push_back(run);
  records_.push_back(record);
  extend_runs(slot);
  return slot;
}

// The newest updater lengthens the last run, or makes one once there are kRunMin of its
// type in a row. Runs change only from the end of the list, and the members of a run keep
// their type, so a pass that read the runs before a change still calls every updater the
// right way: with a run that was made meanwhile, it just takes the virtual calls there.
void UpdateList::extend_runs(std::size_t slot) {
  const UpdateRunner run = runners_[slot];
  same_ = slot > 0 && runners_[slot - 1] == run ? same_ + 1 : 1;
  if (!run) return;
  if (!runs_.empty() && runs_.back().end == slot && runs_.back().run == run)
    runs_.back().end = slot + 1;
  else if (same_ == kRunMin)
    runs_.push_back({slot + 1 - kRunMin, slot + 1, run});
}

namespace {
// The tick of an updater outside a run: through the virtual table.
void tick_virtual(Component* c) { c->update(); }
}  // namespace

// Updaters [i, end) with virtual calls: the same loop as a run's.
void UpdateList::run_mixed(std::size_t i, std::size_t end) {
  detail::run_updates<&tick_virtual, true>(*this, i, end);
}

void UpdateList::take_added() {
  for (const Added& a : added_) {
    const std::size_t slot = items_.size();
    items_.push_back(a.c);
    ready_.push_back(a.ready);
    runners_.push_back(a.run);
    records_.push_back(a.record);
    extend_runs(slot);
  }
  added_.clear();
}

void UpdateList::run() {
  in_pass_ = true;
  // Also when an update throws: what it added is still in the list for the next frame.
  struct EndOfPass {
    UpdateList& l;
    ~EndOfPass() {
      l.in_pass_ = false;
      if (!l.added_.empty()) l.take_added();
    }
  } end_of_pass{*this};
  const std::size_t n = items_.size();
  for (std::size_t i = 0, r = 0; i < n;) {
    // The mixed stretch up to the next run, then the run with its own loop.
    const std::size_t stop = r < runs_.size() ? std::min(runs_[r].begin, n) : n;
    run_mixed(i, stop);
    if (stop == n) return;
    const Run here = runs_[r++];
    const std::size_t end = std::min(here.end, n);
    if (const std::size_t first = next_ready(stop, end); first < end) here.run(*this, first, end);
    i = end;
  }
}

void UpdateList::compact() {
  dirty_ = false;
  std::size_t w = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Component* c = items_[i];
    if (!c->alive() || c->no_update_) {
      c->update_slot_ = UINT32_MAX;
      continue;
    }
    c->update_slot_ = static_cast<uint32_t>(w);
    ready_[w] = ready_[i];
    runners_[w] = runners_[i];
    records_[w] = records_[i];
    items_[w++] = c;
  }
  items_.resize(w);
  ready_.resize(w);
  runners_.resize(w);
  records_.resize(w);
  runs_.clear();
  same_ = 0;
  for (std::size_t i = 0; i < w; ++i) extend_runs(i);
}

}  // namespace eng
