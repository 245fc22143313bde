/*
 * Checks the data source that lists the uids of the insects in a pack, filtered by rarity and work
 * and sorted by a chosen key. Storages on the screen feed it its settings, and it writes the
 * length of the list back to the Count storage. Changes to the storages or the pack take effect as
 * one rebuild in the next frame, so the tests write, step, and then compare the uids or the number
 * of rebuilds.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "project/ui/list/item_list.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Four insects in the pack, uids 1 to 4, of the rarities 1, 2, 3 and 1; the bubbles they need are 3, 1, 2 and 3.
class InsectList : public ScreenTest {
 protected:
  void SetUp() override {
    InstallGameContent(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  9  base_capacity=20
table ResourceDBTypeTable
  8  container=9 repeat_num=1
table ResourceTable  db_type=8
  10
  20
  30
table InsectLevelTable
  1
  2
  3
table InsectBubbleConsumptionTable
  1  speed=3
  2  speed=1
  3  speed=2
table InsectTable
  10  level=1 bubble_consumption=1
  20  level=2 bubble_consumption=2
  30  level=3 bubble_consumption=3
)");
    m_Rules = InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
    OnWorker([&] {
      LogInInventory();
      // Uids 1 and 4 share tid 10, so they tie in rarity and in bubbles and reveal how equal
      // insects are ordered.
      for (const auto& [uid, tid] : {std::pair{1, 10}, {2, 20}, {3, 30}, {4, 10}})
        Pack()->AddResource(9, Resource::New(uid, tid, 1));
      // Each insect needs its INSECT_DATA, because Data casts it and goes straight to its members.
      for (const Ref<Resource>& insect : *Pack()->Resources()) {
        insect->SetExtra(logic::ResourcePropertyCode::INSECT_DATA, DSInsectData::New());
      }
    });
    Step();
    std::string storages;
    for (const char* name : {"Rarity", "Type", "Param", "Count"})
      storages += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
    for (const char* name : {"Idle", "Down"})
      storages += Format(R"("{0}": {{"components": {{"DPStorageForBool": {{}}}}}}, )", name);
    Show(storages + R"("List": {"components": {"InsectResUidListDataSource": {"dpRarityFilter": "../Rarity",
        "dpIgnoreWorkingInsect": "../Idle", "dpSortType": "../Type", "dpSortParam": "../Param",
        "dpDescending": "../Down", "dpsResUidCount": "../Count"}}})");
    // The listener is added before Initialize so that the first rebuild counts too; the tests
    // therefore start with rebuilds at 1.
    Source().OnListRebuild.Add([this](bool) { ++rebuilds; });
    Source().Initialize();
    Step();
  }
  void TearDown() override {
    ScreenTest::TearDown();
    ResourceManager::SetExternalAction(nullptr);
  }
  IItemListDataSourceOf<int64_t>& Source() const { return Part<IItemListDataSourceOf<int64_t>>("List"); }
  static Ptr<ResourceContainer> Pack() { return ResourceManager::Instance()->GetResourceContainer(9); }
  static const DSInsectDataData& Data(Uid insect) {
    return Cast<DSInsectData>(Pack()->SelectByUid(insect)->GetExtra(logic::ResourcePropertyCode::INSECT_DATA))
        ->Members();
  }
  /// Sets a storage without a frame.
  template <class P>
  void Put(std::string_view path, const P& value) {
    Part<DPStorage>(path).SetValue(value);
  }

  int rebuilds = 0;
  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(InsectList, ChangesOfOneFrameRebuildOnceInTheNext) {
  EXPECT_THAT(Source().DataList(), ElementsAre(1, 2, 3, 4));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(Stored<Int64>("Count"), 4);

  // Type 4 sorts by bubbles, which ascending gives 2, 3, 1, 4. Descending reverses that whole
  // order, so 4 comes before 1 although they tie.
  Put("Type", int64_t{4}), Put("Param", int64_t{7}), Put("Down", true);
  EXPECT_EQ(rebuilds, 1) << "nothing happens before the next frame";
  Step();
  EXPECT_EQ(rebuilds, 2);
  EXPECT_THAT(Source().DataList(), ElementsAre(4, 1, 3, 2)) << "the most bubbles first; equal ones reversed";

  // A full update starts again from the pack's order; with no key to sort by, that is reversed.
  Store("Type", int64_t{0});
  // Mask 7 holds the bits of all three levels and drops no insect, yet it causes a full update.
  // Down is still set, which reverses the pack's order, and the two stores, each with its own
  // frame, bring rebuilds from 2 to 4.
  Store("Rarity", int64_t{7});
  EXPECT_THAT(Source().DataList(), ElementsAre(4, 3, 2, 1));
  EXPECT_EQ(rebuilds, 4);
}

TEST_F(InsectList, AProviderThatRebuildsWithTheSameValueRebuildsTheListInTheNextFrame) {
  auto& rendering = Part<IDataRendering>("List");
  for (const char* provider : {"Rarity", "Idle", "Type", "Down"}) {
    const int before = rebuilds;
    // No stored value has changed, so the rebuild has to come from the notice itself and not from
    // a comparison of values.
    rendering.ReDoInitializeFrom(&Part<DataProvider>(provider));
    EXPECT_EQ(rebuilds, before) << provider;
    Step();
    EXPECT_EQ(rebuilds, before + 1) << provider;
  }
  EXPECT_THAT(Source().DataList(), ElementsAre(1, 2, 3, 4));
}

TEST_F(InsectList, TheEfficiencySortCountsAMissingEntryAsNought) {
  OnWorker([&] {
    // Under param 7, uid 1 has 2.5 and uid 2 has -1. Uid 3 has an entry only under 8 and uid 4 has
    // none, so both count as 0 and keep the pack's order between 2 and 1.
    Data(1).WorkEfficiencyMap->SetItem(7, 2.5);
    Data(2).WorkEfficiencyMap->SetItem(7, -1.0);
    Data(3).WorkEfficiencyMap->SetItem(8, 9.0);
  });
  Put("Type", int64_t{2}), Put("Param", int64_t{7});
  Step();
  EXPECT_THAT(Source().DataList(), ElementsAre(2, 3, 4, 1));
}

TEST_F(InsectList, ARarityMaskKeepsTheLevelsOfItsBits) {
  // The lowest bit stands for level 1: mask 5 is 1 + 4 and keeps levels 1 and 3. Mask 8 matches no
  // level of the table and leaves nothing, while 0 means no filter at all.
  const std::pair<int64_t, std::vector<int64_t>> cases[] = {{5, {1, 3, 4}}, {2, {2}}, {8, {}}, {0, {1, 2, 3, 4}}};
  for (const auto& [mask, uids] : cases) {
    Store("Rarity", mask);
    EXPECT_EQ(Source().DataList(), uids) << mask;
    EXPECT_EQ(Stored<Int64>("Count"), static_cast<int64_t>(uids.size()));
  }
}

TEST_F(InsectList, AnInsectAtWorkLeavesAndComesBackWhenReleased) {
  Store("Idle", true);
  const auto assign = [&](Uid entity) {
    // The entity is written before the event is raised, so that the rebuild reads the new one.
    // Entity 0 means no work, and the insect returns to its old place.
    OnWorker([&] { Data(2).WorkEntityUid->SetValue(entity); });
    EntityAutomationState::OnInsectEntityUidChanged.Raise(Pack()->SelectByUid(2), 0, entity);
    Step();
  };
  assign(55);
  EXPECT_THAT(Source().DataList(), ElementsAre(1, 3, 4));
  assign(0);
  EXPECT_THAT(Source().DataList(), ElementsAre(1, 2, 3, 4));
}

TEST_F(InsectList, PackChangesRebuildUntilTheSourceIsDestroyed) {
  OnWorker([&] { Pack()->DeleteByUid(3); });
  Step();
  EXPECT_THAT(Source().DataList(), ElementsAre(1, 2, 4));
  // The pack and the Type storage outlive the source, so changing both afterwards shows whether
  // either still reaches it.
  Destroy(Node("List"));
  Step();
  const int before = rebuilds;
  OnWorker([&] { Pack()->DeleteByUid(2); });
  Put("Type", int64_t{4});
  // A rebuild comes a frame after its change, so frames have to pass before an unchanged count
  // proves anything.
  Step();
  Step();
  EXPECT_EQ(rebuilds, before);
}

}  // namespace
}  // namespace project
