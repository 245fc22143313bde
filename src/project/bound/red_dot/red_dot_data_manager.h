// The red-dot tree's singleton, and the leaves whose state is whether their id is in a set kept on the device.
#pragma once

#include "orvanta/base/singleton.h"
#include "project/bound/red_dot/red_dot.h"

namespace project {

/// Keeps the persisted id sets, marks things new when the game announces them, dispatches the red-dot controls'
/// events in the late pass, and releases every node at shutdown.
class RedDotDataManager : public SingletonOf<RedDotDataManager>, public Singleton::ILateUpdate {
  REFLECTED(RedDotDataManager);

 public:
  using IdSet = OrderedSet<int64_t>;

  /// Every node pool subscribes on its first use.
  [[clang::no_destroy]] static inline Event<> OnShutdown;

  /// The set of a preference key, read on its first use. Callers only read it.
  const IdSet& GetInt64List(std::string_view key);
  /// Each writes the set back only when it changed.
  void AddToInt64List(std::string_view key, int64_t tid) { Change(key, {&tid, 1}, true); }
  void AddToInt64List(std::string_view key, std::span<const int64_t> tides) { Change(key, tides, true); }
  void RemoveFromInt64List(std::string_view key, int64_t tid) { Change(key, {&tid, 1}, false); }
  void RemoveFromInt64List(std::string_view key, std::span<const int64_t> tides) { Change(key, tides, false); }
  void ClearInt64List(std::string_view key);

  void LateUpdate(float elapseSeconds, float realElapseSeconds) override;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  IdSet& SetOf(std::string_view key);
  void Change(std::string_view key, std::span<const int64_t> tides, bool add);
  void Write(std::string_view key, const IdSet& set);

  OrderedMap<std::string, IdSet> m_DataListMap;
  std::vector<Subscription> m_Hooks;
};

/// The sets work without the singleton, for tools and tests that run no game: they are then read and written all the
/// same, through a manager of the process's own.
RedDotDataManager& RedDotData();

/// A leaf per 64-bit id whose state comes from whether the id is in the class's persisted set. T names its key:
/// `static constexpr std::string_view kShortName`.
template <class T>
class RedDotPlayerPrefDataBase : public RedDotNodeBaseById<T> {
 public:
  static constexpr std::string_view kPlayerPrefKey = T::kShortName;

  /// These refresh the live node of each id, whether or not the set changed.
  static void AddToRecord(int64_t id) { AddToRecord({&id, 1}); }
  static void AddToRecord(std::span<const int64_t> ids) {
    RedDotData().AddToInt64List(kPlayerPrefKey, ids);
    for (int64_t id : ids) OnStateChange(id);
  }
  static void RemoveFromRecord(int64_t id) { RemoveFromRecord({&id, 1}); }
  static void RemoveFromRecord(std::span<const int64_t> ids) {
    RedDotData().RemoveFromInt64List(kPlayerPrefKey, ids);
    for (int64_t id : ids) OnStateChange(id);
  }
  /// Refreshes every live node.
  static void ClearRecord() {
    RedDotData().ClearInt64List(kPlayerPrefKey);
    for (int64_t id : RedDotNodeBaseById<T>::LiveParams()) OnStateChange(id);
  }
  static bool IsRecorded(int64_t id) { return RedDotData().GetInt64List(kPlayerPrefKey).Contains(id); }
  static void OnStateChange(int64_t param) { RedDotNodeBaseById<T>::UpdateState(param); }
};

}  // namespace project
