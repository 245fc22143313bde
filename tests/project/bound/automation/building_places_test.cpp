/*
 * Checks the data providers that answer questions about buildings: locator uids and distances,
 * scene index and sprites, the work types open to an insect, and a building's level. A test binds
 * a provider by name to live arguments, changes an argument or the record behind it, steps the
 * frames and reads the value again. Some checks compare value objects by identity, because a
 * provider that starts afresh must hand out a new object and not just a new number.
 */
#include "binding/provider/storage/storage.h"
#include "project/bound/automation/building_locator.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/container.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/insect_test.h"

namespace rules::logic {
using namespace ::project;
namespace {

/// Watering works at a well (kind 901) and then at a field (902); sweeping needs no building.
class BuildingProviders : public InsectTest {
 protected:
  void SetUp() override {
    InsectTest::SetUp();
    // The work types differ in what they list: 71 has an entity kind for the first and the second
    // building, 72 has nothing, and 73 has a container for the second building only.
    Install(R"(
      table InsectWorkTypeTable
        Water = 71  entity_list_a=[901] entity_list_b=[902]
        Sweep = 72
        Haul = 73  resource_container_list_b=[ResourceContainerCode.BACKPACK]
      table InsectStrengthTable
        Diver = 81  work=72
        Swimmer = 82  work=AutomationTaskTypeCode.INSECT_WATER
    )");
    Step(3);
  }
  // The step lets the locator start before its fields are written by hand. BuildingPosition is set
  // directly, so the numbers given are the logical ones.
  Ptr<BuildingLocator> Locator(int64_t data, Vec3 position) {
    const auto locator = AddBound<BuildingLocator>("BuildingLocator");
    Step();
    locator->Data = data;
    locator->DataType = BuildingDataTypeCode::ENTITY;
    locator->BuildingPosition = position;
    return locator;
  }
  // A Boolean is read as 1 or 0 and other items as Int64, so lists of tids and lists of flags can
  // be compared alike.
  static std::vector<int64_t> Numbers(Ptr<Object> list) {
    std::vector<int64_t> numbers;
    for (const Ref<Object>& each : *Cast<ICollectionList>(list)) {
      numbers.push_back(Is<Boolean>(each) ? Cast<Boolean>(each)->Value() : Cast<Int64>(each)->Value());
    }
    return numbers;
  }
};

TEST_F(BuildingProviders, LocatorsAreFoundByWhatTheyStandForAndMeasuredOnTheGround) {
  const auto well = Locator(5, {0, 0, 7});
  const auto field = Locator(6, {3, 4, -2});
  const auto distance = AddBound("DPBuildingDistanceByIndex", {{"dpBuilding1Uid", Given(Int64::New(well->Uid))},
                                                               {"dpBuilding2Uid", Given(Int64::New(field->Uid))}});
  // The ground distance from (0, 0) to (3, 4) is 5; with the height difference of 9 it would be
  // about 10.3.
  EXPECT_DOUBLE_EQ(Shown<Double>(distance), 5) << "the height counts for nothing";
  // No locator has the uid 999, and the provider then shows 0 instead of staying without a value.
  EXPECT_EQ(Shown<Double>(AddBound("DPBuildingDistanceByIndex", {{"dpBuilding1Uid", Given(Int64::New(well->Uid))},
                                                                 {"dpBuilding2Uid", Given(Int64::New(999))}})),
            0);
  const Ref<Int64> id = Int64::New(6);
  const auto uid =
      AddBound("DPBuildingLocatorUidByBuildingIdAndType",
               {{"dpBuildingId", Given(id)}, {"dpBuildingType", Given(Int64::New(BuildingDataTypeCode::ENTITY))}});
  EXPECT_EQ(Shown<Int64>(uid), field->Uid);
  // Kept for a comparison by identity: the two uids differ anyway, so the number could not tell a
  // new object from a rewritten one.
  const Ptr<Object> ofField = uid->Value();
  id->SetValue(5);
  Step();
  EXPECT_EQ(Shown<Int64>(uid), well->Uid);
  EXPECT_FALSE(Same(ofField, uid->Value())) << "another building starts it afresh";
  // Building 6 is there as an entity only. The same id under another type is a miss, shown as -1.
  EXPECT_EQ(Shown<Int64>(AddBound("DPBuildingLocatorUidByBuildingIdAndType",
                                  {{"dpBuildingId", Given(Int64::New(6))},
                                   {"dpBuildingType", Given(Int64::New(BuildingDataTypeCode::RESOURCE_CONTAINER))}})),
            -1);
}

TEST_F(BuildingProviders, ABuildingsIndexStartsAfreshForAnotherBuilding) {
  const Ref<Int64> id = Int64::New(6);
  const auto index =
      AddBound("DPBuildingIndexByBuildingIdAndType",
               {{"dpBuildingId", Given(id)}, {"dpBuildingType", Given(Int64::New(BuildingDataTypeCode::ENTITY))}});
  EXPECT_EQ(Shown<Int64>(index), -1) << "no building of the scene stands for it";
  const Ptr<Object> before = index->Value();
  // Both ids give -1, so only a new value object can show that the provider started again.
  id->SetValue(5);
  Step();
  EXPECT_EQ(Shown<Int64>(index), -1);
  EXPECT_FALSE(Same(before, index->Value())) << "the screens that keep the old value hear of the new one";
}

TEST_F(BuildingProviders, ABuildingsSpriteIsNoneOutsideTheList) {
  // -1 is what a failed lookup gives, and 0 is already past the end of the empty list. Both must
  // give null.
  for (const char* provider : {"DPSpriteIdByBuildingInfoIndex", "DPSpriteTidByBuildingIndex"}) {
    for (const int64_t index : {-1, 0}) {
      EXPECT_FALSE(AddBound(provider, {{"dpBuildingIndex", Given(Int64::New(index))}})->Value()) << provider << index;
    }
  }
}

TEST_F(BuildingProviders, AWorkTypeNeedsTheBuildingsThatItLists) {
  // Index 0 asks about the first building and 1 about the second. The unknown work 99 counts as
  // needing one, while index 2 is no place at all and leaves the value null.
  const struct {
    int64_t work, index;
    std::optional<bool> needs;
  } cases[] = {{71, 0, true}, {71, 1, true}, {72, 0, false}, {73, 0, false}, {73, 1, true}, {99, 0, true}, {71, 2, {}}};
  for (const auto& c : cases) {
    const auto needs = AddBound("DPIsInsectWorkNeedBuilding", {{"dpWorkTypeTid", Given(Int64::New(c.work))},
                                                               {"dpBuildingIndex", Given(Int64::New(c.index))}});
    const Ptr<Object> value = needs->Value();
    // Null becomes nullopt, which keeps "no answer" apart from false.
    EXPECT_EQ(value ? std::optional(Cast<Boolean>(value)->Value()) : std::nullopt, c.needs) << c.work << " " << c.index;
  }
}

TEST_F(BuildingProviders, AnInsectsWorkTypesAndItsActiveStrength) {
  const Ref<Entity> well = AddEntity(901), field = AddEntity(902);
  const DSInsectWorkDataData& work = Work(kAnt);
  // A LastExecuteTimeMs of 0 marks an insect that has not worked yet, so its buildings decide what
  // is allowed. Data and type are paired by position: the second pair is the backpack as a
  // container.
  OnWorker([&] {
    work.LastExecuteTimeMs->SetValue(0);
    work.WorkBuildingDataList->SetValue(std::vector<int64_t>{well->Uid(), ResourceContainerCode::BACKPACK});
    work.WorkBuildingTypeList->SetValue(
        std::vector<int64_t>{BuildingDataTypeCode::ENTITY, BuildingDataTypeCode::RESOURCE_CONTAINER});
  });
  const auto allowed = AddBound<DPStorageForList>("DPStorageForList");
  // The tids are this provider's own value. The flags go into the storage passed as dpStorageList,
  // one for each tid in the same order.
  const auto types =
      AddBound("DPInsectWorkTypeTidList", {{"dpResource", Given(FindInsect(kAnt))}, {"dpStorageList", allowed}});
  EXPECT_EQ(Numbers(types->Value()), (std::vector<int64_t>{71, 72, 73}));
  // A type that lists no first building takes none: the well is chosen.
  EXPECT_EQ(Numbers(allowed->Value()), (std::vector<int64_t>{0, 0, 0})) << "the backpack is no field";
  // With the field as second building, kind 902 matches Water's second list and type 71 becomes
  // allowed. Data and type change in two calls, so only the state after both is checked.
  OnWorker([&] { work.WorkBuildingDataList->GetItem(1)->SetValue(field->Uid()); });
  OnWorker([&] { work.WorkBuildingTypeList->GetItem(1)->SetValue(BuildingDataTypeCode::ENTITY); });
  Step(2);
  EXPECT_EQ(Numbers(allowed->Value()), (std::vector<int64_t>{1, 0, 0}));
  // A second building without its kind is read as a container: the field's uid names none of the lists.
  OnWorker([&] { work.WorkBuildingTypeList->SetValue(std::vector<int64_t>{BuildingDataTypeCode::ENTITY}); });
  Step(2);
  EXPECT_EQ(Numbers(allowed->Value()), (std::vector<int64_t>{0, 0, 0}));
  OnWorker([&] { work.LastExecuteTimeMs->SetValue(1); });  // the first millisecond there is
  Step(2);
  EXPECT_EQ(Numbers(allowed->Value()), (std::vector<int64_t>{1, 1, 1})) << "one that has worked may do anything";

  // Both strengths stay in the list; the current work picks between them. 81 belongs to work 72
  // and takes over as soon as WorkTypeTid is 72.
  OnWorker([&] { Data(kAnt).StrengthTidList->SetValue(std::vector<int64_t>{81, 82}); });
  const auto strength = AddBound("DPInsectActiveStrengthTid", {{"dpInsectRes", Given(FindInsect(kAnt))}});
  EXPECT_EQ(Shown<Int64>(strength), 82);
  OnWorker([&] { work.WorkTypeTid->SetValue(72); });
  Step(2);
  EXPECT_EQ(Shown<Int64>(strength), 81);
}

TEST_F(BuildingProviders, ABuildingThatChangesHasItsLevelFoundAgain) {
  const Ref<Entity> hut = AddEntity("Subject");
  const auto level = AddBound("DPBuildingLevelByEntity", {{"dpEntity", Given(hut)}});
  Step();
  // Without a level at the start, the null at the end would prove nothing.
  ASSERT_TRUE(level->Value());
  // The value is copied, given an empty property map and set as a whole, so the provider has to
  // leave the map that it has been reading.
  CommitOnWorker([&] {
    EntityData data = hut->Value();
    data.DynamicPropertyMap = PropertyMap::New();
    hut->SetValue(data);
  });
  Settle();
  Step();
  EXPECT_FALSE(level->Value()) << "its properties taken anew, without a level";
}

}  // namespace
}  // namespace rules::logic
