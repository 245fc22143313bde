// The player's pinned goals, kept on the device. Each type has a processor that judges additions and keeps its
// entries current.
#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

class TrackingProcessorBase;

class TrackingList : public StateSingletonOf<TrackingList> {
  REFLECTED(TrackingList);

 public:
  struct Data {
    int64_t Type = 0;
    int64_t Value = 0;
    bool operator==(const Data&) const = default;
  };

  static constexpr const char* kDataListPrefsKey = "TrackingList-m_DataList";

  /// (type, value); also once for every stored entry at the load, while DataList is still none.
  static inline Event<int64_t, int64_t> OnTrackingAdded;
  static inline Event<int64_t, int64_t> OnTrackingRemoved;

  /// None until the stored list is loaded, and after shutdown.
  static const std::vector<Data>* DataList() { return m_DataDeserialized ? &m_DataList : nullptr; }
  static void AddTracking(int64_t type, int64_t data, bool saveNow);
  static void RemoveTracking(int64_t type, int64_t data, bool saveNow);
  /// Writes the list when it changed.
  static void Save();

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  static void Register(std::unique_ptr<TrackingProcessorBase> processor);

  static inline std::optional<OrderedMap<int64_t, std::unique_ptr<TrackingProcessorBase>>> m_ProcessorMap;
  static inline std::vector<Data> m_DataList;
  static inline bool m_DataListChanged = false;
  static inline bool m_DataDeserialized = false;
};

/// Judges the entries of one type.
class TrackingProcessorBase {
 public:
  virtual ~TrackingProcessorBase() = default;

  virtual int64_t TypeTid() const = 0;
  virtual void OnInitialize() {}
  virtual void OnShutdown() {}
  /// By default: not there yet.
  virtual bool TrackingAddCheck(int64_t data);
  virtual void OnTrackingAdded(const TrackingList::Data& data) {}
  virtual void OnTrackingRemoved(const TrackingList::Data& data) {}
};

/// A type with no rules beyond no duplicates.
class DefaultTrackingProcessor : public TrackingProcessorBase {
 public:
  explicit DefaultTrackingProcessor(int64_t typeTid) : m_TypeTid(typeTid) {}
  int64_t TypeTid() const override { return m_TypeTid; }

 private:
  int64_t m_TypeTid;
};

/// Keeps the running chapter task tracked; one task entry at a time.
class TrackingProcessorForTask : public TrackingProcessorBase {
 public:
  int64_t TypeTid() const override;
  void OnInitialize() override;
  void OnShutdown() override;
  bool TrackingAddCheck(int64_t data) override;

 private:
  void Start();
  void TrackNewTask();
  void DropTracked();
  void OnRunningTaskChanged(Tid runningTask, Tid previousTask, Tid chapter);

  Tid m_TrackingTask = 0;
  Subscription m_RunningTaskChanged;
  static inline uint64_t s_Generation = 0;
};

/// The formula types, of which one entry may be tracked across them all.
class TrackingProcessorBaseForItem : public TrackingProcessorBase {
 public:
  static constexpr int32_t kMaxCount = 1;

  void OnInitialize() override;
  void OnShutdown() override;
  void OnTrackingAdded(const TrackingList::Data& data) override;
  void OnTrackingRemoved(const TrackingList::Data& data) override;

 protected:
  virtual bool SerializedDataDataCheck(int64_t id) { return true; }

  static inline int32_t m_CurrentCount = 0;
  static inline OrderedSet<int64_t> m_ManagedType;
};

/// A static-synthesis formula of one machine, given up once the player has made it.
class TrackingProcessorForMachineFormula : public TrackingProcessorBaseForItem {
 public:
  TrackingProcessorForMachineFormula(int64_t typeTid, Tid machine, Event<Tid, int64_t>& produced)
      : m_TypeTid(typeTid), m_Machine(machine), m_Produced(produced) {}

  int64_t TypeTid() const override { return m_TypeTid; }
  void OnInitialize() override;
  void OnShutdown() override;
  bool TrackingAddCheck(int64_t data) override;

 protected:
  bool SerializedDataDataCheck(int64_t id) override;

 private:
  int64_t m_TypeTid;
  Tid m_Machine;
  Event<Tid, int64_t>& m_Produced;
  Subscription m_ProducedChanged;
};

class TrackingProcessorForConversionFormula : public TrackingProcessorBaseForItem {
 public:
  int64_t TypeTid() const override;
  bool TrackingAddCheck(int64_t data) override;

 protected:
  bool SerializedDataDataCheck(int64_t id) override;
};

}  // namespace project
