/*
 * Checks the steps that manage ships at a dock: weight and deck space, cabins, links between
 * modules, upgrades and purchases. The fixture makes one Hold in use the subject, and the steps
 * act on whichever ship is the subject at the time. Connectors come from a separate static list,
 * which stands in for the scene and is read through ShipLinks. Refused cases are listed with their
 * inputs and, where it matters, the expected error code.
 */
#include "orvanta/localization/localization_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/logic/ship/ship_links.h"
#include "rules/table/container.schema.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

/// The connectors that a scene shows, as the dock reads them on the worker.
class ShownLinks {
 public:
  // Snapshot is static so that it can be registered as a source without an object; the links are
  // static for the same reason.
  ShownLinks() { ShipLinks::SetSource(&Snapshot); }
  ~ShownLinks() {
    // The source is taken away before the links are cleared, so no later reader is sent to this
    // list.
    ShipLinks::SetSource(nullptr);
    Set({});
  }
  static void Add(ShipLink link) {
    const std::lock_guard lock(s_Mutex);
    s_Links.push_back(link);
  }
  static void Set(std::vector<ShipLink> links) {
    const std::lock_guard lock(s_Mutex);
    s_Links = std::move(links);
  }
  // Returns a copy made under the lock, so the worker can go through it while the test adds links.
  static std::vector<ShipLink> Snapshot() {
    const std::lock_guard lock(s_Mutex);
    return s_Links;
  }

 private:
  static inline std::mutex s_Mutex;
  static inline std::vector<ShipLink> s_Links;
};

class Dock : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature(R"(F_SHIP_TID F_SHIP_STATE F_SHIP_RESOURCE_CONTAINER F_SHIP_RELATE_ENTITY_UID CAPSULE_RESOURCE_UID
                      F_DOCK_SHIP_MAX_COUNT_MAP F_DOCK_OWNED_MAINSHIP_LIST F_DOCK_OWNED_MODULESHIP_MAP)",
                 R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Brig = 2  type=[ShipTypeCode.MAIN] condition=Gate
  Hold = 3  board_capacity=5
  Raft = 4
  Deck = 5  board_capacity=3
table ShipMainInfoTable  input=TenGold
  Sloop  level=1 load_weight=100 upgrade=TenGold condition=Gate
  Brig  level=2
table ShipModuleInfoTable
  Hold  weight=50 count=[0, 2, 2, 4] input=[TenGold, 404, TwoWood]
  Raft  weight=1
table ShipModuleStorageTable
  Hold  capacity=7
table ShipAddByIslandTable
  Cove = 9  ship=[Sloop, Brig, Hold] count=[1, 1, 2]
table ShipAttachEntityInfoTable
  Hold  flow_tid=Hut.Create properties=[SLOT_COUNT, CAPSULE_STAR] property_values=[4]
table FriendShipInfoTable
  Raft  condition_task_put_away=Gate error_text=777
table ResourceContainerTable  type=ResourceContainerTypeCode.CABIN base_capacity=1
  Fore = 101
  Aft = 102
  ResourceContainerCode.DECORATION  type=ResourceContainerTypeCode.RESOURCE
table ResourceSceneEditTable
  Wood  space=3
table CounterTable
  HoldsBought = 8001  type=BUY_SHIP_COUNT link=[Hold]
entity Hut = 200  infinitely
  flow Create = 201
    UPGRADE
)");
    SetSubject(Part("Hold"));
  }

  // Each call adds another ship. Only SetSubject makes it the one that the steps act on.
  Ref<Entity> Part(Named model, bool inUse = true) {
    return AddEntity("Subject", {{Prop::F_SHIP_TID, Id(model)}, {Prop::F_SHIP_STATE, inUse}});
  }
  void Store(Tid container, Ref<Resource> resource) {
    OnWorker([&] { Inventory().GetResourceContainer(container)->AddResource(container, resource); });
  }
  void Build(const Values& properties) {
    const Uid building = AddEntity("Hut", properties)->Uid();
    OnWorker([&] { Subject()->Entities()->AddItem(Int64::New(building)); });
  }

  /// Each of the two is joined to the main ship, be it through others.
  static void Moor(Uid module) { ShownLinks::Add({.module = module, .toMainBase = true, .toMain = true}); }
  // A joint is recorded once from each side, as either module may be the one looked up.
  static void Couple(Uid a, Uid b) {
    ShownLinks::Add({.module = a, .partner = b, .toMain = true});
    ShownLinks::Add({.module = b, .partner = a, .toMain = true});
  }

  const ShownLinks shown;
};

TEST_F(Dock, TheMainShipCarriesTheModulesInUse) {
  constexpr std::string_view kCheck = "F_SHIP_CHECK_OVERWEIGHT SHIP_TYPE_MAIN=ShipTypeCode.MAIN";
  // The Sloop carries 100. The subject and this second Hold weigh 50 each and fill it exactly, and
  // the Raft's 1 counts only once it is in use, giving 101.
  Part("Sloop");
  Part("Hold");
  const Ref<Entity> raft = Part("Raft", false);
  EXPECT_TRUE(Try(kCheck));
  Set(raft, Prop::F_SHIP_STATE, true);
  ExpectRefused(kCheck, {{"101 of 100", {}, ErrorCode::F_SHIP_CHECK_OVERWEIGHT_OVERWEIGHT}});
  // The rest now weighs only 51, so the refusal comes from the subject being out of use and not
  // from the load.
  Set(Prop::F_SHIP_STATE, false);
  ExpectRefused(kCheck, {{"not in use", {}, ErrorCode::F_SHIP_CHECK_OVERWEIGHT_UNUSED}});
}

TEST_F(Dock, BuildingsTakeTheSpaceOfTheirCapsules) {
  LogIn({{"Wood", 1}});
  // Wood takes 3 of the Hold's 5. A capsule uid without a resource and a building without a
  // capsule take nothing, so the first three buildings fit and a second Wood makes 6.
  Build({{Prop::CAPSULE_RESOURCE_UID, 1}});
  Build({{Prop::CAPSULE_RESOURCE_UID, 404}});
  Build({});
  EXPECT_TRUE(Try("F_SHIP_CHECK_SPACE_ENOUGH CONTAINER=1"));
  Build({{Prop::CAPSULE_RESOURCE_UID, 1}});
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_SHIP_CHECK_SPACE_ENOUGH_SPACE_NOT_ENOUGH);
}

TEST_F(Dock, ADeckHoldsBuildingsThatFillItExactly) {
  LogIn({{"Wood", 1}});
  SetSubject(Part("Deck"));
  Build({{Prop::CAPSULE_RESOURCE_UID, 1}});
  EXPECT_TRUE(Try("F_SHIP_CHECK_SPACE_ENOUGH CONTAINER=1"));
}

TEST_F(Dock, AHoldGetsAFreeCabinAndMustLeaveItEmpty) {
  // Another ship holds Fore, which leaves Aft as the only free cabin. Binding again keeps Aft, and
  // its capacity becomes the 7 of the storage table in place of the base of 1.
  Set(Part("Hold"), Prop::F_SHIP_RESOURCE_CONTAINER, Id("Fore"));
  ASSERT_TRUE(Try("F_SHIP_BIND_RESOURCE_CONTAINER") && RunAgain());
  EXPECT_EQ(Get<Int64>(Prop::F_SHIP_RESOURCE_CONTAINER), Id("Aft"));
  EXPECT_EQ(Inventory().GetCapacity(Id("Aft"))->Value(), 7);

  EXPECT_TRUE(Try("F_SHIP_BIND_RESOURCE_CONTAINER_EMPTY"));
  Store(Id("Aft"), Loose("Wood"));
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(ErrorId(), ErrorCode::F_SHIP_BIND_RESOURCE_CONTAINER_EMPTY_NOT_EMPTY);

  SetSubject(Part("Hold"));
  ExpectRefused("F_SHIP_BIND_RESOURCE_CONTAINER", {{"all cabins are taken"}});
}

TEST_F(Dock, NoModuleMayBeCutOff) {
  const Refusal relied{"relied on", {}, ErrorCode::F_SHIP_NO_RELIED_EXIST_RELIED_SHIP};
  const Uid inner = Subject()->Uid(), outer = 50, beyond = 51, other = 52;
  // Only inner touches the main ship. The ring keeps outer and beyond joined to each other, but
  // without inner neither reaches the main ship, so inner must stay.
  Moor(inner);
  Couple(inner, outer);
  Couple(outer, beyond);
  Couple(beyond, inner);
  ExpectRefused("F_SHIP_NO_RELIED", {relied});

  // A second way through other and beyond now holds the ring, so inner may go.
  Moor(other);
  Couple(beyond, other);
  EXPECT_TRUE(RunAgain());
  EXPECT_EQ(Reports(), Texts{R"(dock {"module_action":3,"module_id":3})"});

  const std::vector<ShipLink> joined = ShownLinks::Snapshot();
  // A module that has no way to the main ship blocks the check, even though it does not rely on
  // inner.
  ShownLinks::Add({.module = 53});
  ExpectRefused("F_SHIP_NO_RELIED", {relied});
  ShownLinks::Set(joined);
  EXPECT_TRUE(RunAgain());
}

TEST_F(Dock, AFriendsShipSaysWhyItStays) {
  LocalizationManager::Instance()->AddRawString(777, "not yet");
  SetSubject(Part("Raft"));
  ExpectRefused("F_SHIP_FRIEND_CHECK_PUT_AWAY", {{"its task is open"}});
  EXPECT_EQ(PendingTexts::error, "not yet");
  Finish("Gate");
  EXPECT_TRUE(RunAgain());
}

TEST_F(Dock, AModuleBringsItsEntity) {
  // This Hut is not the one to be bound; the step has to create its own. Its properties are paired
  // with the values by position, so SLOT_COUNT gets 4 and CAPSULE_STAR, which has no value, is not
  // set.
  AddEntity("Hut");
  ASSERT_TRUE(Try("F_SHIP_ENTITY_CREATE_AND_BIND\nF_SHIP_BUILD_FOR_SDK"));
  const Ref<Entity> hut = Manager().GetEntity(Get<Int64>(Prop::F_SHIP_RELATE_ENTITY_UID));
  EXPECT_EQ(Get<Int64>(hut, Prop::SLOT_COUNT), 4);
  EXPECT_FALSE(Property(hut, Prop::CAPSULE_STAR));
  EXPECT_EQ(Reports(), Texts{R"(dock {"module_action":2,"module_id":3})"});
}

TEST_F(Dock, AnUpgradeCountsOnlyOnceItIsPaid) {
  constexpr std::string_view kUpgrade = "F_SHIP_MAIN_UPGRADE\nRESOURCE_HANDLE_INPUT_WITHOUT_TIME CONTAINER=0";
  SetSubject(Part("Sloop"));
  ExpectRefused(kUpgrade, {{"its task is open"}});
  Finish("Gate");
  // The task is done but there is no gold. The payment is a later step, and its failure also holds
  // back the upgrade's report.
  EXPECT_FALSE(RunAgain());
  EXPECT_EQ(Reports(), Texts());

  LogIn({{"Gold", 25}}, {MakeTask(Id("Gate"), TaskState::Over)});
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Get<Int64>(Prop::F_SHIP_TID), Id("Brig"));
  EXPECT_EQ(Owned("Gold"), 15);
  EXPECT_EQ(Reports(), Texts{R"(main_ship {"ship_lv":2})"});
  ExpectRefused(kUpgrade, {{"the last level"}});
}

TEST_F(Dock, SellsEachMainShipOnce) {
  constexpr std::string_view kBuy = "F_SHIP_STORE_BUY_MAINSHIP SHIP_TID_TO_BUY=given.1";
  ExpectRefused(kBuy, {{"no allowance", {1}}});
  // The island allows one Sloop, one Brig and two Holds for each run of this step.
  ASSERT_TRUE(Try("F_SHIP_STORE_ADD_MAX_CAN_BUY_COUNT ISLAND_TID=given.1", {9}));
  ASSERT_TRUE(Try(kBuy, {1}));
  EXPECT_EQ(Staged(), "{10: 10}");
  EXPECT_EQ(Output<Tid>(ComputeUnitCode::F_SHIP_STORE_BUY_MAINSHIP), 1) << "the ship bought, for the steps after";
  ExpectRefused(kBuy, {{"owned", {1}, ErrorCode::F_SHIP_STORE_BUY_MAINSHIP_SHIP_HAVE_BOUGHT},
                       {"a module", {3}, ErrorCode::F_SHIP_STORE_BUY_MAINSHIP_SHIP_TID_INVALID},
                       {"its task is open", {2}}});
}

TEST_F(Dock, AMainShipWithoutAllowanceStartsNoListOfShips) {
  // As a condition the refusal takes the other way, and the run keeps what the step wrote.
  EXPECT_TRUE(Try("if F_SHIP_STORE_BUY_MAINSHIP  SHIP_TID_TO_BUY=given.1\n  SHOW_ERROR", {1}));
  EXPECT_FALSE(Property(Prop::F_DOCK_OWNED_MAINSHIP_LIST));
}

TEST_F(Dock, AModuleWithoutAllowanceIsCountedAsNoneOwned) {
  // Unlike the list of main ships, the map of modules is started by a refused purchase, with a
  // count of 0.
  EXPECT_TRUE(Try("if F_SHIP_STORE_BUY_MODULESHIP\n  SHOW_ERROR", {},
                  {{ComputeUnitCode::F_SHIP_STORE_BUY_MODULESHIP, Int64::New(3)}}));
  EXPECT_EQ(Stored(Prop::F_DOCK_OWNED_MODULESHIP_MAP), "{3: 0}");
}

TEST_F(Dock, SellsModulesInTiersUpToTheAllowance) {
  constexpr std::string_view kBuy = "F_SHIP_STORE_BUY_MODULESHIP";
  constexpr int64_t kInvalid = ErrorCode::F_SHIP_STORE_BUY_MODULESHIP_SHIP_TID_INVALID;
  const auto asking = [](Any model) { return Values{{ComputeUnitCode::F_SHIP_STORE_BUY_MODULESHIP, model}}; };
  // Two runs allow 2 + 2 = 4 Holds, so the fifth purchase is refused and ends the loop below. The
  // limit of 9 only keeps a purchase that is not refused from looping forever.
  ASSERT_TRUE(Try("F_SHIP_STORE_ADD_MAX_CAN_BUY_COUNT ISLAND_TID=given.1", {9}) && RunAgain());
  Texts prices;
  while (prices.size() < 9 && Try(kBuy, {}, asking(3))) prices.push_back(Staged());
  // The first Hold costs 10 of tid 10. At the second, two tiers begin at 2 and the later one
  // applies, 2 of tid 11, so the 404 is not used. The tier at 4 has no input of its own, and the
  // fourth Hold keeps the last price.
  EXPECT_EQ(prices, (Texts{"{10: 10}", "{11: 2}", "{11: 2}", "{11: 2}"}));
  EXPECT_EQ(Counted("HoldsBought"), 4);
  EXPECT_EQ(Reports(), Texts(4, R"(dock {"module_action":1,"module_id":3})"));
  // The model must be an integer: 3.0 is refused with the same code as a main ship.
  ExpectRefused(kBuy, {{"a main ship", {}, kInvalid, asking(1)}, {"no number", {}, kInvalid, asking(3.0)}});
}

}  // namespace
}  // namespace rules::logic
