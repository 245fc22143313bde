/*
 * Queues data events and delivers them in sweeps. LateUpdateForDoEvent moves the waiting events
 * aside and Sweep hands each one to its component, along with summaries that come once per sweep;
 * events that handlers cause wait for the next sweep of the same call. IsDue is asked right before
 * each delivery, because an earlier handler may have ended the watch or destroyed the component.
 */
#include "binding/base/binding_family.h"

#include <bit>

#include "binding/base/data_rendering.h"

namespace binding {
namespace {

uint64_t s_EventCount = 0;
// Raised before use, so the first sweep is 1 and a new watch's summarizedInSweep of 0 matches
// none.
uint64_t s_SweepCount = 0;

}  // namespace

// The types are single bits: 1, 2 and 4 give 0, 1 and 2.
size_t BindingFamily::IndexOf(DataEventType type) { return std::countr_zero(static_cast<uint32_t>(type)); }

// As an ignoredBefore, this voids all that is queued so far: after event 7 it is 8, and IsDue lets
// through only 8 and later.
uint64_t BindingFamily::NextEventNumber() { return s_EventCount + 1; }

void BindingFamily::Queue(DataWatch& watch, DataEventType type, const Reference& value1, const Reference& value2) {
  m_EventList.push_back({&watch, type, ++s_EventCount, value1, value2});
}

void BindingFamily::LateUpdateForDoEvent() {
  // A chain of decorators takes a sweep a link. Only a loop in the content comes near this.
  constexpr int kMaxSweeps = 1000;
  // A handler that calls this during a sweep must not swap the list being walked.
  if (!m_Sweeping.empty()) return;
  for (int sweeps = 0; !m_EventList.empty(); ++sweeps) {
    if (sweeps == kMaxSweeps) {
      auto due = std::ranges::find_if(m_EventList, &IsDue);
      if (due != m_EventList.end()) Log::Error("The data events of {0} never settle", *due->watch->component);
      return;
    }
    m_Sweeping.swap(m_EventList);
    Sweep();
    m_Sweeping.clear();
    // Keeps the larger buffer for the next events, so that the list need not grow again.
    if (m_EventList.empty() && m_EventList.capacity() < m_Sweeping.capacity()) m_EventList.swap(m_Sweeping);
  }
}

void BindingFamily::Sweep() {
  const uint64_t sweep = ++s_SweepCount;
  // Later entries overwrite earlier ones, which leaves the number that DeliverEach compares for
  // isLast.
  for (const Entry& entry : m_Sweeping) entry.watch->types[IndexOf(entry.type)].newest = entry.number;
  // Each event is delivered in order, while a second walk comes from the newest end with the summaries.
  for (size_t i = 0; i < m_Sweeping.size(); ++i) {
    Guarded([&] { DeliverEach(m_Sweeping[i]); });
    // With three events of one type on one watch, the summaries come right after the first event,
    // and the second and third follow them.
    DeliverSummaries(m_Sweeping[m_Sweeping.size() - 1 - i], sweep);
  }
}

bool BindingFamily::IsDue(const Entry& entry) {
  const DataWatch& watch = *entry.watch;
  if (!watch.IsLive() || watch.component->IsDestroyed()) return false;
  const size_t type = IndexOf(entry.type);
  return entry.number >= std::max(watch.types[type].ignoredBefore, watch.component->m_IgnoredBefore[type]);
}

void BindingFamily::DeliverEach(const Entry& entry) {
  if (!IsDue(entry)) return;
  const DataWatch& watch = *entry.watch;
  const bool isLast = watch.types[IndexOf(entry.type)].newest == entry.number;
  switch (entry.type) {
    case DataEventType::OnValueChange:
      return watch.component->OnEachValueChange({watch.obj, watch.param, entry.value1, entry.value2, isLast});
    case DataEventType::OnItemAdd:
      return watch.component->OnEachItemAdd({watch.obj, watch.param, entry.value1, entry.value2, isLast});
    case DataEventType::OnItemDeleted:
      return watch.component->OnEachItemDeleted({watch.obj, watch.param, entry.value1, entry.value2, isLast});
  }
}

void BindingFamily::DeliverSummaries(const Entry& entry, uint64_t sweep) {
  static constexpr std::array kOnceForAll = {&DataRendering::OnValueChange, &DataRendering::OnItemAdd,
                                             &DataRendering::OnItemDeleted};
  static constexpr std::array kOnceForObject = {&DataRendering::OnValueChangeOf, &DataRendering::OnItemAddOf,
                                                &DataRendering::OnItemDeletedOf};
  if (!IsDue(entry)) return;
  DataWatch& watch = *entry.watch;
  DataRendering& component = *watch.component;
  const size_t type = IndexOf(entry.type);
  // Older events of the same watch and type stop here.
  if (std::exchange(watch.types[type].summarizedInSweep, sweep) == sweep) return;
  // A component with value changes on two watches gets OnValueChange once, but OnValueChangeOf for
  // each.
  if (std::exchange(component.m_SummarizedInSweep[type], sweep) != sweep) {
    Guarded([&] { (component.*kOnceForAll[type])(); });
  }
  if (!component.IsDestroyed()) Guarded([&] { (component.*kOnceForObject[type])(watch.obj, watch.param); });
}

}  // namespace binding
