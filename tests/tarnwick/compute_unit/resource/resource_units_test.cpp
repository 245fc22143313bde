/*
 * Checks the steps that prepare, inspect and change resources: parsing packages, staging and
 * stashing stacks, looking them up, filling holders, and writing extras. A test sets up the rules
 * in inventory, gives items with Own and step values with Give, runs step text and compares what
 * is staged, owned or handed on. The text of Staged() starts with the counts by tid in braces and
 * lists the staged stacks after them. A step that fails on its own refuses the run, while the same
 * failure as the condition of an if only skips the branch; several tests use that to look at the
 * state afterwards.
 */
#include "orvanta/resource/resource_box.h"
#include "support/tarnwick/inventory_test.h"

namespace tarnwick {
namespace {

using Code = ComputeUnitCode;
using Errors = ComputeUnitCode::ErrorCode;
using testing::ElementsAre;

// What a gift holds in these tests: three stone for each one opened, so a 102x3 in an expected
// text stands for one gift.
class StoneBox : public ResourceBox {
  REFLECTED(StoneBox);

  Tid ResourceType() const override { return MemoryResources::kBoxType; }
  bool Run(Tid, int level, const Any& param) override {
    AddResource(MemoryResources::kStone, 3, level, param);
    return true;
  }
};
DESCRIBE(StoneBox, "Tests");

using ResourceUnits = InventoryTest;

TEST_F(ResourceUnits, PackagesAddUpWithTheirBoxesOpened) {
  inventory->packages[1] = {.resources = {{Items::kWood, 12}, {Items::kGift, 1}}, .time = 30'000};
  inventory->packages[2] = {.resources = {{Items::kWood, 12}}};
  Give({1, 2, 99});
  // The parse units without FOR_RESOURCE add to the counts, the others stage real stacks.
  ASSERT_TRUE(RunSteps(R"(
    RESOURCE_PACKAGE_PARSE PACKAGE_ID=1
    RESOURCE_PACKAGE_PARSE_FOR_MEMORY PACKAGE_ID=given.2
    RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_FOR_MEMORY PACKAGE_ID=given.2
    RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_ONLY_ONE_FOR_MEMORY PACKAGE_ID=given.1)"));
  // Twelve wood from each package make 24, and the gift of package 1 adds 3 stone. Behind the
  // counts come the stacks: 10 and 2 wood from package 2, then the wood of package 1 and the stone
  // from its gift.
  EXPECT_EQ(Staged(), "{101: 24, 102: 3} 101x10 101x2 101x10 101x2 102x3");
  // Package 1 is parsed twice, by the first step and the last, so its 30'000 ms count twice.
  // Package 2 has no time.
  EXPECT_EQ(reached->record->ResourceTime()->Value(), 60'000);
  EXPECT_EQ(StacksText(Output<ResourceArray>(Code::RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_FOR_MEMORY)), "101x10 101x2");
  EXPECT_EQ(Output<Ref<Resource>>(Code::RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_ONLY_ONE_FOR_MEMORY)->Tid(), Items::kStone);

  // Twelve wood make two stacks, so package 2 does not come down to a single resource.
  ExpectRefusal("RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_ONLY_ONE PACKAGE_ID=2",
                Errors::RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_ONLY_ONE_NOT_ONE, "2");
  // Package 99 is not set up, and asking for it ends in a refusal without an error code.
  ExpectRefusal(
      "none = RESOURCE_PACKAGE_PARSE_FOR_RESOURCE PACKAGE_ID=99\n"
      "RESOURCE_HANDLE_RESOURCE_LIST_ADD_BY_RESOURCES VALUE=none",
      0);
}

TEST_F(ResourceUnits, StagedStacksAreMadeStashedAndOpened) {
  Give({Items::kAxe, Items::kGift, 2, CountMap{{Items::kWood, 11}}, Loose(Items::kWater, 1)[0], Loose(Items::kMilk, 1),
        999});
  // Stashing moves the staged stacks away. The first axe goes into the stash and is cleared there;
  // the second is cleared from the staged list. The two gifts return from the stash behind the
  // water, then come 11 wood as 10 and 1, and the milk. Opening leaves the others in their order
  // and puts the contents of both gifts at the end, not where the gifts were.
  ASSERT_TRUE(RunSteps(R"(
    RESOURCE_HANDLE_CREATE_BY_TID TID=given.1
    RESOURCE_STASH_FROM_RUNNING_FLOW
    RESOURCE_STASH_CLEAR
    RESOURCE_HANDLE_CREATE_BY_TID_COUNT TID=given.2 COUNT=given.3
    RESOURCE_STASH_FROM_RUNNING_FLOW
    RESOURCE_HANDLE_CREATE_BY_TID TID=given.1
    RESOURCE_HANDLE_RESOURCE_LIST_CLEAR
    RESOURCE_HANDLE_RESOURCE_LIST_ADD_BY_RESOURCE VALUE=given.5
    RESOURCE_STASH_TO_RUNNING_FLOW
    RESOURCE_HANDLE_CREATE_BY_TID_COUNT_MAP MAP=given.4
    RESOURCE_HANDLE_RESOURCE_LIST_ADD_BY_RESOURCES VALUE=given.6
    RESOURCE_HANDLE_BOX_OPEN)"));
  EXPECT_EQ(Staged(), "{} 105x1 101x10 101x1 106x1 102x3 102x3");
  EXPECT_EQ(StacksText(Output<ResourceArray>(Code::RESOURCE_STASH_TO_RUNNING_FLOW)), "107x2");
  EXPECT_EQ(StacksText(Output<ResourceArray>(Code::RESOURCE_HANDLE_CREATE_BY_TID_COUNT_MAP)), "101x10 101x1")
      << "what is made is also handed on";
  // Taking the stash back empties it, so the same gifts cannot be staged a second time.
  EXPECT_EQ(reached->record->StashResourceList()->Count(), 0);
  ExpectRefusal("RESOURCE_HANDLE_CREATE_BY_TID TID=given.7", 0);
}

TEST_F(ResourceUnits, OpenedBoxesAreStagedOneByOne) {
  Give({Items::kWood, 25});
  int changes = 0;
  Subscription counted;
  script = [&](ComputeUnitParam& param) {
    // Starting from zero here keeps the count right if the script runs more than once. The script
    // stands behind the creating step, so only the changes made by the opening step are counted.
    changes = 0;
    counted = param.flowRunning->ResourceList()->OnValueChangedRealTime.Subscribe([&](auto&&...) { ++changes; });
    return ComputeUnit::Status::Success;
  };
  ASSERT_TRUE(
      RunSteps("RESOURCE_HANDLE_CREATE_BY_TID_COUNT TID=given.1 COUNT=given.2\nScript\nRESOURCE_HANDLE_BOX_OPEN"));
  // None of the stacks is a box, so the list reads the same before and after opening. Only the
  // number of changes tells how it was built: 1 for emptying and 3 for the stacks.
  EXPECT_EQ(Staged(), "{} 101x10 101x10 101x5");
  EXPECT_EQ(changes, 4) << "emptied, then each stack added on its own";
}

TEST_F(ResourceUnits, LookUpsGiveTheStackOrACopyOfAPart) {
  Own({{Items::kWood, 5}, {Items::kStone, 2}});
  const Ref<Resource> wood = StackOf(Items::kWood), stone = StackOf(Items::kStone);
  OnWorker([&] { wood->SetExtra(9, List<Int64>::New(std::vector<int64_t>{7})); });
  // given.1 asks for all of the stone but only 3 of the 5 wood. given.4 puts uid 404, which no
  // stack has, behind a request that can be met.
  Give({CountMap{{stone->Uid(), 2}, {wood->Uid(), 3}}, wood->Uid(), std::vector{wood->Uid(), stone->Uid()},
        CountMap{{wood->Uid(), 3}, {404, 1}}, std::vector<int64_t>{8}});
  // The unit ending in FIRST looks at the first entry only, so the unknown uid 404 in given.4 does
  // no harm. The last step writes [8] to the copy named part.
  ASSERT_TRUE(RunSteps(R"(
    RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.1
    RESOURCE_HANDLE_EXTRACT_FOR_UID_LIST_FOR_MEMORY RESOURCE_UID_LIST=given.3
    whole = RESOURCE_HANDLE_EXTRACT_FOR_UID_FOR_MEMORY RESOURCE_UID=given.2
    RESOURCE_HANDLE_EXTRACT_UID RESOUECE=whole
    part = RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.4
    RESOURCE_HANDLE_EXTRACT_TID RESOUECE=part
    RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64_ARRAY PROPERTY_ID=9 RESOURCE=part VALUE=given.5)"));
  const auto parts = Output<ResourceArray>(Code::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP);
  ASSERT_EQ(StacksText(parts), "102x2 101x3");
  // A whole stack is handed on as the very object in the bag; a part is a copy with a uid of its
  // own.
  EXPECT_TRUE(Same(parts[0], stone));
  EXPECT_NE(parts[1]->Uid(), wood->Uid());
  // Writing [8] to the copy named part must reach neither this other copy nor the wood both came
  // from, so copies may not share their extras with the stack.
  EXPECT_EQ(Dump(parts[1]->ExtraMap()), "{9: [7]}");
  EXPECT_EQ(Dump(wood->ExtraMap()), "{9: [7]}");
  EXPECT_EQ(StacksText(Output<ResourceArray>(Code::RESOURCE_HANDLE_EXTRACT_FOR_UID_LIST_FOR_MEMORY)), "101x5 102x2");
  EXPECT_EQ(Output<Uid>(Code::RESOURCE_HANDLE_EXTRACT_UID), wood->Uid());
  EXPECT_EQ(Output<Tid>(Code::RESOURCE_HANDLE_EXTRACT_TID), Items::kWood);

  const std::string uid = ToText(wood->Uid());
  Give({wood->Uid(), std::vector<Uid>{wood->Uid(), 404}, CountMap{{wood->Uid(), 6}}, CountMap{{wood->Uid(), -1}}});
  // The wood lies in the bag. A stack in another container counts as missing, even though the
  // player owns it.
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID CONTAINER=Chest RESOURCE_UID=given.1", 34818, uid);
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID_LIST CONTAINER=Bag RESOURCE_UID_LIST=given.2", 34882, uid);
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.3", 34369, uid);
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.3", 33985,
                uid);
  // A negative count is no shortage, so unlike the 6 out of 5 above it is refused without an error
  // code.
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.4", 0);
}

// Asking for all of a stack hands on the stack itself, not a refusal.
TEST_F(ResourceUnits, TheFirstLookUpOfAWholeStackHandsOnTheStack) {
  Own({{Items::kWood, 5}});
  const Ref<Resource> wood = StackOf(Items::kWood);
  // 5 out of 5 is the edge between a part, which is copied, and too much, which is refused.
  Give({CountMap{{wood->Uid(), 5}}});
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.1"));
  EXPECT_TRUE(Same(Output<Ref<Resource>>(Code::RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP_FIRST), wood));
}

TEST_F(ResourceUnits, ARefusedLookUpCopiesNoPartOff) {
  Own({{Items::kWood, 5}});
  const Ref<Resource> wood = StackOf(Items::kWood);
  // Uids go down by one with each resource made, so the uid of a throwaway stone shows how many
  // were made since the one before.
  const auto newUid = [] { return ResourceManager::Instance()->Create(Items::kStone, 1).front()->Uid(); };
  Give({CountMap{{wood->Uid(), 3}, {404, 1}}});
  const Uid before = newUid();
  ExpectRefusal("RESOURCE_HANDLE_EXTRACT_FOR_UID_COUNT_MAP CONTAINER=Bag RESOURCE_UID_COUNT_MAP=given.1", 34369,
                ToText(wood->Uid()));
  // A gap of one means that nothing but this stone was made. Had the 3 wood been copied off before
  // uid 404 was found missing, the gap would be 2.
  EXPECT_EQ(newUid(), before - 1) << "a part of the wood was copied off before the refusal";
}

TEST_F(ResourceUnits, LimitsNeedAnyOrAll) {
  Own({{Items::kWood, 5}, {Items::kStone, 2}});
  // With ANYONE=true one entry that is met suffices; with false all must be met. An empty list
  // therefore fails the first way and passes the second. A count is met when it is reached
  // exactly, as 5 wood and 2 stone do for [5, 2]. Lists of unequal length fail, even if the 5 wood
  // alone would do.
  const std::pair<const char*, bool> checks[] = {
      {" RESOURCE_TID=[Axe, Wood] ANYONE=true", true},
      {" RESOURCE_TID=[Axe, Wood] ANYONE=false", false},
      {" RESOURCE_TID=[] ANYONE=true", false},
      {" RESOURCE_TID=[] ANYONE=false", true},
      {"_COUNT RESOURCE_TID=[Wood, Stone] RESOURCE_COUNT=[5, 2] ANYONE=false", true},
      {"_COUNT RESOURCE_TID=[Wood, Stone] RESOURCE_COUNT=[6, 3] ANYONE=true", false},
      {"_COUNT RESOURCE_TID=[Wood, Stone] RESOURCE_COUNT=[5] ANYONE=true", false},
  };
  for (const auto& [rest, passes] : checks)
    EXPECT_EQ(RunSteps(Format("RESOURCE_CHECK_LIMIT_BY_TID{0}", rest)), passes) << rest;

  const std::string byTid = "RESOURCE_EXTRACT_LIMIT_BY_TID CONTAINER=Bag ";
  const std::string byCount = "RESOURCE_EXTRACT_LIMIT_BY_TID_COUNT CONTAINER=Bag RESOURCE_TID=[Wood, Stone] ";
  // By tid, 33345 answers ANYONE=false and 33346 answers true. By count it is the other way round,
  // 33410 for false and 33409 for true, so the codes cannot be carried over from one unit to the
  // other.
  ExpectRefusal(byTid + "RESOURCE_TID=[Wood, Axe] ANYONE=false", 33345, "item 103");
  ExpectRefusal(byTid + "RESOURCE_TID=[Axe] ANYONE=true", 33346, "item 103");
  ExpectRefusal(byCount + "RESOURCE_COUNT=[1, 3] ANYONE=false", 33410, "item 102");
  ExpectRefusal(byCount + "RESOURCE_COUNT=[6, 3] ANYONE=true", 33409, "item 101");
  // The error read here is that of the last refusal, so this line has to follow it directly. With
  // 6 wood and 3 stone asked for, both are short and both are listed.
  EXPECT_THAT(error->params[0].Get<std::vector<std::string>>(), ElementsAre("item 101", "item 102"));
  // One wood could be paid but three stone could not, so nothing may be taken, not even the wood.
  ASSERT_TRUE(RunSteps("if " + byCount + "RESOURCE_COUNT=[1, 3] ANYONE=false\n  LOOP_INTERRUPT"));
  EXPECT_EQ(Bag(), "101x5 102x2");

  // The first step takes 2 wood and 1 stone. The second stops at the first kind on its list that
  // is there: no axe, so it takes all of the 3 wood left, and the last stone stays in the bag.
  ASSERT_TRUE(RunSteps(byCount + "RESOURCE_COUNT=[2, 1] ANYONE=false\n" + byTid +
                       "RESOURCE_TID=[Axe, Wood, Stone] ANYONE=true"));
  EXPECT_EQ(Staged(), "{} 101x2 102x1 101x3");
  EXPECT_EQ(Bag(), "102x1");
}

TEST_F(ResourceUnits, AHolderIsFilledAndEmptiedAndNeverLost) {
  Own({{Items::kBucket, 1}, {Items::kAxe, 1}});
  const Ref<Resource> bucket = StackOf(Items::kBucket);
  // The holder is not a slot of the step but a value handed in with the run under the code of the
  // unit. Giving it for both units lets one call serve steps with either or both.
  const auto choose = [](const Any& uid) {
    return Values{{Code::RESOURCE_HANDLE_FILL_CONTAINER, uid}, {Code::RESOURCE_HANDLE_CLEAR_CONTAINER, uid}};
  };
  const std::string fill = "RESOURCE_HANDLE_FILL_CONTAINER CONTAINER=Bag RESOURCE_TID=";
  const std::string clear = "RESOURCE_HANDLE_CLEAR_CONTAINER CONTAINER=Bag\n";
  ASSERT_TRUE(RunSteps(fill + "Water", choose(bucket->Uid())));
  // Extra 2 keeps the tid of what is inside and extra 3 how much of it, here 5 water. Filling in
  // the same again passes, while the milk below is refused.
  EXPECT_EQ(Dump(bucket->ExtraMap()), "{2: 105, 3: 5}");
  EXPECT_TRUE(RunAgain(choose(bucket->Uid())));

  // The refusals tell apart a choice that is no uid, a uid that is not in the bag, something the
  // bucket does not take, and something other than what is already in it.
  ExpectRefusal(fill + "Milk", 34177, "", choose(true));
  ExpectRefusal(fill + "Milk", 34178, "404", choose(404));
  // The fill type is read before the holder is looked for.
  ExpectRefusal("RESOURCE_HANDLE_FILL_CONTAINER CONTAINER=Bag", 0, "", choose(404));
  ExpectRefusal(fill + "Wood", 34179, "item 104, item 101", choose(bucket->Uid()));
  ExpectRefusal(fill + "Milk", 34180, "item 104, item 105", choose(bucket->Uid()));
  // First no holder is chosen at all, then an axe, which is no holder.
  ExpectRefusal(clear, 34242);
  ExpectRefusal(clear, 34243, "item 103", choose(StackOf(Items::kAxe)->Uid()));
  ASSERT_TRUE(RunSteps("if " + fill + "Milk\n  LOOP_INTERRUPT", choose(bucket->Uid())));
  EXPECT_EQ(Bag(), "103x1 104x1");
  // Clearing first lets the milk in. The reference taken at the start shows the new extras, so the
  // bucket is still the same object and not a replacement.
  ASSERT_TRUE(RunSteps(clear + fill + "Milk", choose(bucket->Uid())));
  EXPECT_EQ(Dump(bucket->ExtraMap()), "{2: 106, 3: 5}");

  // The axe alone fills a bag of capacity 1, so a bucket taken out would find no slot to return
  // to. Both units have to refuse instead of losing it.
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_SETTING CONTAINER=Bag CAPACITY=1"));
  ExpectRefusal(clear, 0, "", choose(bucket->Uid()));
  ExpectRefusal(fill + "Milk", 0, "", choose(bucket->Uid()));
}

TEST_F(ResourceUnits, WithoutTheRulesOfResourcesAHolderIsRefusedAndKept) {
  Own({{Items::kBucket, 1}});
  const Uid bucket = StackOf(Items::kBucket)->Uid();
  // Without rules nothing says what a bucket may hold. The units then refuse with the codes for an
  // unfit holder and an unfit filling, and with no names to show only the comma between them is
  // left.
  ResourceManager::SetExternalAction(nullptr);
  ExpectRefusal("RESOURCE_HANDLE_CLEAR_CONTAINER CONTAINER=Bag\n", 34243, "",
                {{Code::RESOURCE_HANDLE_CLEAR_CONTAINER, bucket}});
  ExpectRefusal("RESOURCE_HANDLE_FILL_CONTAINER CONTAINER=Bag RESOURCE_TID=Water", 34179, ", ",
                {{Code::RESOURCE_HANDLE_FILL_CONTAINER, bucket}});
  // The rules are set again before the bag is read, which must still hold the bucket after both
  // refusals.
  ResourceManager::SetExternalAction(inventory);
  EXPECT_EQ(Bag(), "104x1");
}

TEST_F(ResourceUnits, ContainersOfBothKindsAreUnlockedAndResized) {
  Own({});
  inventory->containers[50] = {};
  inventory->containers[51] = {.type = ContainerType::Currency};
  Give({7});
  for (const Tid container : {50, 51}) {
    const std::string unlock = Format("RESOURCE_HANDLE_RESOURCE_CONTAINER_UNLOCK CONTAINER={0}\n", container);
    const std::string resize = Format(
        "RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_SETTING_FOR_MEMORY CONTAINER={0} CAPACITY=given.1\n", container);
    // The container is still locked, so there is no capacity to set yet.
    ExpectRefusal(resize, 0);
    // Unlocking a second time must not reset anything: the capacity stays at 7.
    ASSERT_TRUE(RunSteps(unlock + resize + unlock));
    EXPECT_EQ(ResourceManager::Instance()->GetCapacity(container)->Value(), 7);
  }
}

TEST_F(ResourceUnits, EachResourceIsBoundToAnEntityOfItsOwn) {
  Install("entity Pet = 100 infinitely\n  flow Hatch = 101\n    UPGRADE\n    DURABILITY_INCREASE VALUE=1");
  // Binding runs flow 101 to make the entity, with a durability of 4 to start from. The flow adds
  // 1, which gives the 5 expected below for each egg.
  inventory->items[Items::kAxe].bindEntity = {101, {{DynamicPropertyCode::DURABILITY, 4}}};
  const ResourceArray eggs = Loose(Items::kAxe, 2), wood = Loose(Items::kWood, 1);
  // The tie between the two is the uid of the entity, kept as an extra of the resource.
  const auto boundTo = [](const Ref<Resource>& resource) {
    return Manager().GetEntity(ValueOf(Cast<Int64>(resource->GetExtra(ResourcePropertyCode::ENTITY_UID))));
  };
  Give({eggs, wood[0], ResourceArray{eggs[0], wood[0]}});
  // Wood names no flow that could make an entity, so it cannot be bound to a new one, neither in a
  // list behind an egg that can nor alone.
  ExpectRefusal("RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_FOR_NEW RESOURCES=given.3", 0);
  ExpectRefusal("RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_SINGLE_FOR_NEW RESOURCE=given.2", 0);

  ASSERT_TRUE(
      RunSteps("RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_FOR_NEW RESOURCES=given.1\n"
               "RESOURCE_HANDLE_PROPERTY_BIND_ENTITY RESOURCE=given.2"));
  EXPECT_FALSE(Same(boundTo(eggs[0]), boundTo(eggs[1])));
  for (const Ref<Resource>& egg : eggs) EXPECT_EQ(Get<Int64>(boundTo(egg), DynamicPropertyCode::DURABILITY), 5);
  // Without FOR_NEW no entity is made: the wood is tied to the subject of the test.
  EXPECT_TRUE(Same(boundTo(wood[0]), Subject()));

  // A resource whose entity cannot be made is not bound, and the refusal is the making flow's.
  Install("entity Shell = 110 infinitely\n  flow Crack = 111\n    UPGRADE\n    DURABILITY_REDUCE VALUE=1");
  // This flow starts without any durability, so its DURABILITY_REDUCE fails, and that code, 16513,
  // is the one the binding step reports.
  inventory->items[Items::kBucket].bindEntity = {111, {}};
  const ResourceArray buckets = Loose(Items::kBucket, 1);
  Give({buckets});
  ExpectRefusal("RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_FOR_NEW RESOURCES=given.1", 16513);
  EXPECT_FALSE(buckets[0]->GetExtra(ResourcePropertyCode::ENTITY_UID));
}

TEST_F(ResourceUnits, ExtrasOfEveryKindComeBackAsTheyWereSet) {
  Own({{Items::kAxe, 1}});
  const Ref<Resource> axe = StackOf(Items::kAxe);
  // Each kind gets a property id of its own, from 101 on. BOOL has to stay the first one checked,
  // because the end of the test counts on property 101 holding a bool.
  int64_t id = 100;
  const auto check = [&]<class T>(const char* kind, const T& value) {
    SCOPED_TRACE(kind);
    const std::string extract = Format("RESOURCE_HANDLE_EXTRACT_FOR_PROPERTY_TO_{0}", kind);
    const std::string slots = Format(" PROPERTY_ID={0} RESOURCE=given.1", ++id);
    const std::string set = Format("RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_{0}{1}", kind, slots);
    const auto extracted = [&] { return reached->memory.at(MemoryKey(Constant(extract), 2)); };
    Give({axe, value});
    ASSERT_TRUE(RunSteps(extract + slots));
    // An extra that was never set still hands on a value for plain kinds such as BOOL or VECTOR2,
    // but nothing at all for strings, arrays and maps.
    EXPECT_EQ(extracted().HasValue(), std::is_trivially_copyable_v<T>);

    // The run with a value comes first, so the one without VALUE has something to overwrite: the
    // INT64 goes from 7 to 0 and must not stay 7.
    for (const bool fed : {true, false}) {
      ASSERT_TRUE(RunSteps(set + (fed ? " VALUE=given.2\n" : "\n") + extract + slots));
      const T expected = fed ? value : T(), actual = extracted().template Get<T>();
      // Ranges, strings among them, are compared item by item and in order, so {3, 1, 2} must not
      // come back sorted.
      if constexpr (std::ranges::range<T>) {
        EXPECT_TRUE(std::ranges::equal(actual, expected));
      } else {
        EXPECT_TRUE(actual == expected);
      }
    }
  };
  check("BOOL", true);
  check("DOUBLE", 1.5);
  check("INT64", int64_t{7});
  check("STRING", std::string("oak"));
  check("VECTOR2", Vec2{1, 2});
  check("VECTOR2_INT", Vec2i{1, 2});
  check("VECTOR3", Vec3{1, 2, 3});
  check("VECTOR3_INT", Vec3i{1, 2, 3});
  check("BOOL_ARRAY", std::vector{true, false});
  check("DOUBLE_ARRAY", std::vector{0.5});
  check("INT64_ARRAY", std::vector<int64_t>{3, 1, 2});
  check("STRING_ARRAY", std::vector<std::string>{"a", "b"});
  check("INT64_BOOL_MAP", OrderedMap<int64_t, bool>{{2, true}});
  check("INT64_DOUBLE_MAP", OrderedMap<int64_t, double>{{2, 0.5}});
  check("INT64_INT64_MAP", CountMap{{2, 5}, {1, 4}});
  check("INT64_STRING_MAP", OrderedMap<int64_t, std::string>{{2, "b"}});

  // Property 101 holds a bool, and a number cannot be written over it. The run fails with a logged
  // error that names the class of the unit.
  EXPECT_FALSE(RunSteps("RESOURCE_HANDLE_SET_FOR_PROPERTY_TO_INT64 PROPERTY_ID=101 RESOURCE=given.1"));
  EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr("CUResourceHandleSetForPropertyToInt64")));
}

TEST_F(ResourceUnits, AToolWearsDownToNothing) {
  inventory->items[Items::kAxe].extras = {{ResourcePropertyCode::DURABILITY, 5}};
  Own({{Items::kAxe, 1}, {Items::kWood, 1}});
  Give({StackOf(Items::kAxe), StackOf(Items::kWood)});
  // 5 does not cover 6, but it covers 5: wearing down to exactly zero is allowed, and the axe
  // stays in the bag with {1: 0}. The wood has no durability to wear down, so it is refused
  // without an error code.
  ExpectRefusal("RESOURCE_HANDLE_DURABILITY_REDUCE VALUE=6 RESOURCE=given.1", 33473);
  ExpectRefusal("RESOURCE_HANDLE_DURABILITY_REDUCE VALUE=1 RESOURCE=given.2", 0);
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DURABILITY_REDUCE VALUE=5 RESOURCE=given.1"));
  EXPECT_EQ(Dump(StackOf(Items::kAxe)->ExtraMap()), "{1: 0}");
  EXPECT_THAT(Output<std::vector<Uid>>(Code::RESOURCE_HANDLE_DURABILITY_REDUCE),
              ElementsAre(StackOf(Items::kAxe)->Uid()));
}

// Too little left: the tool keeps what it has, and the step still hands on a list, an empty one. A negative wear mends.
TEST_F(ResourceUnits, AToolTooWornKeepsItsDurabilityAndHandsOnNoUid) {
  inventory->items[Items::kAxe].extras = {{ResourcePropertyCode::DURABILITY, 5}};
  Own({{Items::kAxe, 1}});
  Give({StackOf(Items::kAxe)});
  // As a condition the shortage does not refuse the run, so the output of the step can be read
  // afterwards.
  ASSERT_TRUE(RunSteps("if RESOURCE_HANDLE_DURABILITY_REDUCE VALUE=6 RESOURCE=given.1\n  LOOP_INTERRUPT"));
  EXPECT_THAT(Output<std::vector<Uid>>(Code::RESOURCE_HANDLE_DURABILITY_REDUCE), testing::IsEmpty());
  EXPECT_EQ(Dump(StackOf(Items::kAxe)->ExtraMap()), "{1: 5}");
  // 5 - (-3) = 8 is more than the axe was made with, so that first value is no upper limit.
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DURABILITY_REDUCE VALUE=-3 RESOURCE=given.1"));
  EXPECT_EQ(Dump(StackOf(Items::kAxe)->ExtraMap()), "{1: 8}");
}

TEST_F(ResourceUnits, AHeldResourceIsGivenBackWhenAnotherTakesItsPlace) {
  const Ref<Resource> wood = Loose(Items::kWood, 3)[0];
  Give({wood, 1, 2});
  // This run makes an axe and holds it. The next one holds the wood instead, which sends the axe
  // back to the staged stacks.
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING RESOURCE_TID=Axe"));
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING_FOR_MEMORY RESOURCE=given.1"));
  EXPECT_EQ(Staged(), "{} 103x1");
  // Now the wood takes its own place. Giving it back would have it staged and held at once, so
  // nothing may be staged.
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Staged(), "{}");
  EXPECT_TRUE(Same(Property(DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE), wood));

  const auto slots = [&] {
    return StacksText(
        Get<Dictionary<int64_t, Resource>>(DynamicPropertyCode::RESOURCE_HANDLE_INTEGER_RESOURCE_MAP).Values());
  };
  // Key 1 holds the axe. Key 2 gets stone, then the wood, which pushes the stone out to the staged
  // stacks, and then the same wood again, which stages nothing more.
  ASSERT_TRUE(RunSteps(R"(
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_SETTING KEY=given.2 TID=Axe
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_SETTING KEY=given.3 TID=Stone
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_SETTING_FOR_MEMORY KEY=given.3 RESOURCE=given.1
    RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_SETTING_FOR_MEMORY KEY=given.3 RESOURCE=given.1)"));
  EXPECT_EQ(slots(), "103x1 101x3");
  EXPECT_EQ(Staged(), "{} 102x1");
  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DYNAMIC_PROPERTY_MAP_CLEAR"));
  // The two texts joined are only the braces, so the slots are empty and, unlike on replacing, the
  // cleared resources are not staged.
  EXPECT_EQ(slots() + Staged(), "{}");
}

TEST_F(ResourceUnits, AHeldResourcesExtraStaysWithinItsLimits) {
  const std::string unit = "RESOURCE_HANDLE_DYNAMIC_PROPERTY_RESOURCE_PROPERTY_";
  // With no resource held, adding is refused while deducting passes.
  ExpectRefusal(unit + "ADD PROPERTY_ID=5 VALUE=1", 35329);
  EXPECT_TRUE(RunSteps(unit + "DEDUCT PROPERTY_ID=5 VALUE=1"));

  ASSERT_TRUE(RunSteps("RESOURCE_HANDLE_DYNAMIC_PROPERTY_SETTING RESOURCE_TID=Axe"));
  Give({30});
  // The cases build on each other, as the held axe keeps its extras between runs. Property 5
  // counts from 100 while unset, property 6 from 0. So 100 - 30 = 70, and 70 + 31 is cut to 100; 0
  // + 30 = 30, and 30 - 31 is cut to 0. Adding a negative value or zero changes nothing and makes
  // no entry.
  const std::pair<const char*, const char*> changes[] = {
      {"DEDUCT_FOR_MEMORY PROPERTY_ID=5 VALUE=given.1", "{5: 70}"},
      {"ADD PROPERTY_ID=5 VALUE=-9", "{5: 70}"},
      {"ADD PROPERTY_ID=7 VALUE=0", "{5: 70}"},
      {"ADD PROPERTY_ID=5 VALUE=31", "{5: 100}"},
      {"ADD_FOR_MEMORY PROPERTY_ID=6 VALUE=given.1", "{5: 100, 6: 30}"},
      {"DEDUCT PROPERTY_ID=6 VALUE=31", "{5: 100, 6: 0}"},
  };
  for (const auto& [step, extras] : changes) {
    ASSERT_TRUE(RunSteps(unit + step));
    EXPECT_EQ(Dump(Get<Resource>(DynamicPropertyCode::RESOURCE_HANDLE_RESOURCE)->ExtraMap()), extras) << step;
  }
}

}  // namespace
}  // namespace tarnwick
