#pragma once

#include "binding/common.h"
#include "orvanta/data_structure/object.h"

namespace binding {

class BindingFamily;
class DataRendering;

enum class DataEventType : int32_t { OnValueChange = 1, OnItemAdd = 2, OnItemDeleted = 4 };

/// One component's subscription to one observable's value changes, or to its item events. Queued events hold it, so
/// ending it voids them all at once.
struct DataWatch final : RefCounted {
  /// What is kept for each of the event types.
  struct PerType {
    /// Events queued before this number are void.
    uint64_t ignoredBefore = 0;
    /// The newest event of the sweep in progress.
    uint64_t newest = 0;
    uint64_t summarizedInSweep = 0;
  };

  /// Recycling an object ends its watches. They find that out here, so no other thread ever has to touch them.
  bool IsLive() const { return !IsDestroyed() && obj->Life() == life; }
  void End() { MarkDestroyed(); }

  DataRendering* component;
  /// The component's, so that routing a change need not read the component.
  BindingFamily* family;
  /// The neighbours among the watches of the same kind on the same object, in order of subscription.
  DataWatch* previousOnObject = nullptr;
  DataWatch* nextOnObject = nullptr;
  /// The same among the component's watches of this kind; the component's list holds each through the one before.
  DataWatch* previousOfComponent = nullptr;
  Ref<DataWatch> nextOfComponent;
  Ref<Object> obj;
  Reference param;
  /// The object's UnseenEventVersion and Life when the subscription was made.
  int32_t version;
  int32_t life;
  std::array<PerType, 3> types;
};

/// A family of binding components, such as the providers or the renderers, with the data events that wait for them.
/// Main thread only.
class BindingFamily {
 public:
  /// Delivers the waiting events, and those that the handlers cause. What a handler throws is logged.
  void LateUpdateForDoEvent();

  /// Whether all its consumers initialise at once rather than spread over frames; and single ones that do.
  bool ForbidAsyncInitialize = false;
  std::unordered_set<Weak<DataRendering>> ForbidAsyncInitializeMap;
  /// Deferred initialisations that are still under way.
  uint32_t WaitInitialized() const { return m_WaitInitialized; }

 private:
  friend class DataRendering;
  friend class DataConsumer;

  struct Entry {
    Ref<DataWatch> watch;
    DataEventType type;
    uint64_t number;
    /// Old value and value, or key and element.
    Reference value1, value2;
  };

  static size_t IndexOf(DataEventType type);
  /// Events of all families are numbered in order of arrival.
  static uint64_t NextEventNumber();
  static bool IsDue(const Entry& entry);
  static void DeliverEach(const Entry& entry);
  static void DeliverSummaries(const Entry& entry, uint64_t sweep);

  void Queue(DataWatch& watch, DataEventType type, const Reference& value1, const Reference& value2);
  void Sweep();

  std::vector<Entry> m_EventList;
  std::vector<Entry> m_Sweeping;
  uint32_t m_WaitInitialized = 0;
};

}  // namespace binding
