// Whether a target is tracked, and the tracked targets of chosen types.
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/singletons/tracking/tracking_list.h"

namespace project {

/// Whether the player tracks the target of the given type.
class DPIsTargetTracking : public ComputedProvider<Boolean> {
  REFLECTED(DPIsTargetTracking);

  int64_t targetTrackingType = 0;
  Input<Int64> dpData;

  void Subscribe() override {
    Listen(TrackingList::OnTrackingAdded, &Self::OnTrackingAdded);
    Listen(TrackingList::OnTrackingRemoved, &Self::OnTrackingRemoved);
  }
  bool Compute() override { return CheckTrackingState(*dpData); }

  bool CheckTrackingState(int64_t data) const {
    const std::vector<TrackingList::Data>* list = TrackingList::DataList();
    return list && std::ranges::find(*list, TrackingList::Data{targetTrackingType, data}) != list->end();
  }
  bool Matches(int64_t type, int64_t data) { return type == targetTrackingType && data == *dpData; }
  // Only a flip is written: the load announces every stored entry again, and each write is told to whoever records
  // assignments.
  void OnTrackingAdded(int64_t type, int64_t data) {
    if (Matches(type, data)) PublishIfChanged(true);
  }
  void OnTrackingRemoved(int64_t type, int64_t data) {
    if (Matches(type, data)) PublishIfChanged(false);
  }
};

DESCRIBE(DPIsTargetTracking, "Project.Tarnwick.DataProvider").Field(FIELD(targetTrackingType)).Relied(FIELD(dpData));

/// The tracked targets' tids of the listed types, in tracking order; the optional storage list holds each one's type
/// at the same index.
class DPTrackingListByType : public DataProviderOf<List<Int64>> {
  REFLECTED(DPTrackingListByType);

  std::vector<int64_t> trackingTypeList;
  Input<ICollectionList, DPStorageForList> dpTypeList;

  Ref<Object> Initialize() override {
    Listen(TrackingList::OnTrackingAdded, &Self::OnTrackingAdded);
    Listen(TrackingList::OnTrackingRemoved, &Self::OnTrackingRemoved);
    ClearStorageList();
    if (const std::vector<TrackingList::Data>* list = TrackingList::DataList()) {
      for (const TrackingList::Data& entry : *list) Append(entry.Type, entry.Value);
    }
    Ref<List<Int64>> value = List<Int64>::New();
    UpdateInPlace(*value, Tids());
    return value;
  }

  /// The types' storage list goes with the value: it would otherwise still hold the types of tids no longer shown.
  void Dispose() override { ClearStorageList(); }
  void ClearStorageList() {
    m_Entries.clear();
    if (dpTypeList.Value()) dpTypeList->Clear();
  }

  bool Listed(int64_t type) const { return std::ranges::find(trackingTypeList, type) != trackingTypeList.end(); }
  void Append(int64_t type, int64_t data) {
    if (!Listed(type)) return;
    m_Entries.push_back({type, data});
    if (dpTypeList.Value()) dpTypeList->AddItem(Int64::New(type));
  }
  std::vector<int64_t> Tids() const {
    std::vector<int64_t> tids;
    for (const TrackingList::Data& entry : m_Entries) tids.push_back(entry.Value);
    return tids;
  }
  void OnTrackingAdded(int64_t type, int64_t data) {
    if (!Listed(type)) return;
    Append(type, data);
    if (const Ptr<List<Int64>> value = Result()) value->AddItem(Int64::New(data));
  }
  /// The latest entry of both the type and the tid: one tid may be tracked under several listed types.
  void OnTrackingRemoved(int64_t type, int64_t data) {
    const auto found = std::ranges::find(m_Entries.rbegin(), m_Entries.rend(), TrackingList::Data{type, data});
    if (found == m_Entries.rend()) return;
    const auto index = static_cast<int>(std::distance(m_Entries.begin(), std::prev(found.base())));
    m_Entries.erase(m_Entries.begin() + index);
    if (dpTypeList.Value()) dpTypeList->DelItem(index);
    // The element at the index goes, and the later ones keep their objects.
    if (const Ptr<List<Int64>> value = Result()) value->DelItem(index);
  }

  std::vector<TrackingList::Data> m_Entries;
};

DESCRIBE(DPTrackingListByType, "Project.Tarnwick.DataProvider").Field(FIELD(trackingTypeList)).Field(FIELD(dpTypeList));

}  // namespace project
