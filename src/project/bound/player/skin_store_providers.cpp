// The skin store's lists: its skins, those of one part, and the skins the player owns.
#include "binding/base/data_provider_of.h"
#include "project/singletons/player_resource.h"
#include "rules/table/social.schema.h"

namespace project {

/// The skins of the store in table order, of one SkinPartCode or, for none or 0, of all parts. A new filter rewrites
/// the list in place.
class DPAllSkinTidList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPAllSkinTidList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dpPartFilter;

  void Subscribe() override { Follow(dpPartFilter.Provider()); }
  void OnFollowedChange() override { Refresh(); }
  std::vector<int64_t> Compute() override {
    const int64_t part = ValueOf(Track(dpPartFilter.Value()));
    std::vector<int64_t> skins;
    for (const SkinStoreTable& skin : SkinStoreTable::Get()) {
      if (part == 0 || skin.skin_part == part) skins.push_back(skin.tid);
    }
    return skins;
  }
};

DESCRIBE(DPAllSkinTidList, "Project.Tarnwick.DataProvider").Field(FIELD(dpPartFilter));

/// Whether the player owns a skin; false without one. It hears of new skins only while that one is not owned.
class DPIsSkinOwned : public ComputedProvider<Boolean> {
  REFLECTED(DPIsSkinOwned);

  Input<Int64> dpSkinTid;

  void Subscribe() override { Follow(dpSkinTid.Provider()); }
  void OnFollowedChange() override { Refresh(); }
  bool Compute() override {
    const Ptr<Int64> skin = Track(dpSkinTid.Value());
    const bool owned = skin && Skin::IsSkinOwned(skin->Value());
    if (skin && !owned) {
      Listen(Skin::OnSkinAdded, &Self::OnSkinAdded);
    } else {
      StopListening(Skin::OnSkinAdded);
    }
    return owned;
  }
  void OnSkinAdded(Tid skinTid) {
    if (skinTid != ValueOf(dpSkinTid.Value())) return;
    StopListening(Skin::OnSkinAdded);
    Publish(true);
  }
};

DESCRIBE(DPIsSkinOwned, "Project.Tarnwick.DataProvider").Field(FIELD(dpSkinTid));

/// The skins the player owns, in ascending order.
class DPOwnedSkinTidList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPOwnedSkinTidList);

  bool OwnsElements() const override { return true; }

  void Subscribe() override { Listen(Skin::OnSkinAdded, &Self::Refresh); }
  std::vector<int64_t> Compute() override {
    std::vector<int64_t> skins(Skin::OwnedSkinTidList().begin(), Skin::OwnedSkinTidList().end());
    std::ranges::stable_sort(skins);
    return skins;
  }
};

DESCRIBE(DPOwnedSkinTidList, "Project.Tarnwick.DataProvider");

}  // namespace project
