/*
 * Checks that a building shows one object for each kind of insect working there and tells it to
 * leave when the last of that kind goes. The first fixture announces moves straight to
 * EntityAutomationState, with no insect put in the pack, to test how the manager answers events.
 * The second logs in with insects already placed and moves them by transactions, so what remains
 * at the building decides who leaves.
 */
#include "project/bound/automation/automation_renderers.h"
#include "automation_fixture.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

/// Whether the manager told the insect's object to leave.
bool Leaving(Ptr<SceneObject> insect) {
  // The templates hold no bool storage, so one found here was added at run time. An object without
  // any has not been told to leave.
  const auto storages = insect->FindComponents<binding::DPStorageForBool>();
  return !storages.empty() && binding::Shown<Boolean>(storages.back());
}

class AutomationRenderers : public logic::FeatureTest {
 protected:
  static constexpr Uid kHere = 500, kThere = 501, kElsewhere = 502;
  static constexpr int64_t kBee = 7, kBeetle = 8, kWorker = 9;

  void SetUp() override {
    // A bee has two types, 7 and 9, and so fills both the bee and the worker kind, while a beetle
    // fills one.
    StartFeature("", R"(
table ResourceTable
  Bee = 40  type=[7, 9]
  Beetle = 41  type=[8]
)");
    content.Write("bee.template", R"({"components": {"DPReference": {}}})");
    content.Write("beetle.template", R"({"components": {"DPReference": {}}})");
    content.Write("worker.template", R"({"components": {}})");
    building = SceneObject::Create("Building");
    info = building->AddComponent<BuildingInfo>();
    // The manager also fills in the BuildingInfo it is given: Data from dpData and DataType from
    // dataTypeTid.
    manager = AddBound<DataRenderer>(
        "DRBuildingAutomationManager",
        {{"dpData", Given(Int64::New(kHere))},
         {"buildingInfo", Ptr<Component>(info)},
         {"dataTypeTid", int64_t{3}},
         {"insects", std::vector<Any>{Kind(kBee, "bee"), Kind(kBeetle, "beetle"), Kind(kWorker, "worker")}}},
        building);
    AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(manager)}});
    Settle();
  }
  static Any Kind(int64_t type, std::string name) { return InsectData{.type = type, .template_ = std::move(name)}; }
  // Announces the move without changing any container. The resource uid is ten times the tid, so a
  // Bee is tid 40 with uid 400. The frames that follow let the manager's objects appear before the
  // children are read.
  void Move(Named insect, Uid from, Uid to) {
    EntityAutomationState::OnInsectEntityUidChanged(Resource::New(Id(insect) * 10, Id(insect), 1), from, to);
    Settle();
    StepFrames(3);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const Ptr<SceneObject>& child : building->Children()) names.push_back(child->Name());
    return names;
  }

  engine::TempContent content;
  Ptr<SceneObject> building;
  Ptr<BuildingInfo> info;
  Ptr<DataRenderer> manager;
};

TEST_F(AutomationRenderers, ArrivingInsectsBringOneObjectAKindAndTheLastToLeaveSendsItAway) {
  EXPECT_EQ(info->Data, kHere);
  EXPECT_EQ(info->DataType, 3);
  Move("Bee", kThere, kElsewhere);
  EXPECT_TRUE(Shown().empty()) << "a move between two other buildings";
  Move("Bee", kThere, kHere);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"bee", "worker"})) << "a bee is also a worker";
  // Held by pointer, so the later checks look at this same object even if the children change.
  const Ptr<SceneObject> bee = building->Child(0);
  EXPECT_FALSE(Leaving(bee));
  Move("Bee", kThere, kHere);
  EXPECT_EQ(Shown().size(), 2u) << "a second bee shows no second object";
  // No beetle object exists at this point, so its departure has nothing to send away and must
  // leave the bee untouched.
  Move("Beetle", kHere, kThere);
  EXPECT_FALSE(Leaving(bee)) << "a beetle that was never shown";
  Move("Bee", kHere, kThere);
  EXPECT_TRUE(Leaving(bee)) << "no insect of its kind is left in the store";
  EXPECT_EQ(Shown().size(), 2u) << "it is told to leave, and not destroyed";
}

TEST_F(AutomationRenderers, AKindWhoseObjectLeftIsShownAgainWhenOneOfItArrives) {
  Move("Bee", kThere, kHere);
  Move("Beetle", kThere, kHere);
  Move("Bee", kHere, kThere);
  DestroyNow(building->Child(0));  // the bee and the worker go once they are told
  // Destroying the bee moved the worker up to index 0, so the same call now removes the worker.
  DestroyNow(building->Child(0));
  ASSERT_EQ(Shown(), (std::vector<std::string>{"beetle"}));
  Move("Beetle", kHere, kThere);  // a leave forgets the kinds whose objects are gone
  Move("Bee", kThere, kHere);
  // The beetle was told to leave but not destroyed, so it is still the first child, and the new
  // bee and worker come after it.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"beetle", "bee", "worker"}));
}

/// Two bees (uids 20 and 21) and a beetle (22) work at building 3 from the login, as the state keeps them.
class InsectsStaying : public AutomationTest {
 protected:
  // Set in the constructor because AutomationTest::SetUp passes extraContent to the game as it
  // starts; rows added after that call would come too late.
  InsectsStaying() {
    extraContent = R"(
      table ResourceTable  db_type=8
        Bee = 12  type=[7]
        Beetle = 13  type=[8]
    )";
  }
  void SetUp() override {
    AutomationTest::SetUp();
    // The insects go into the saved data before the login, whose reply carries them to the client.
    AddInsect(20, 3, 12), AddInsect(21, 3, 12), AddInsect(22, 3, 13);
    LogInAt(std::nullopt);
    content.Write("bee.template", R"({"components": {"DPReference": {}}})");
    content.Write("beetle.template", R"({"components": {"DPReference": {}}})");
    building = SceneObject::Create("Building");
    // Created after the login, so no arrival is announced to it: it has to find the three insects
    // in the state.
    const auto manager = AddBound<DataRenderer>(
        "DRBuildingAutomationManager",
        {{"dpData", Given(Int64::New(3))},
         {"insects",
          std::vector<Any>{InsectData{.type = 7, .template_ = "bee"}, InsectData{.type = 8, .template_ = "beetle"}}}},
        building);
    AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(manager)}});
    Step(3);
  }

  engine::TempContent content;
  Ptr<SceneObject> building;
};

TEST_F(InsectsStaying, AKindsObjectLeavesWithTheLastInsectOfItThatTheBuildingKeeps) {
  ASSERT_TRUE(StepUntil([&] { return building->Children().size() == 2; })) << "both kinds load";
  // Looks a child up by name, so the test does not rely on which kind loads first; gives null if
  // there is none.
  const auto named = [&](std::string_view name) {
    for (const Ptr<SceneObject>& child : building->Children()) {
      if (child->Name() == name) return child;
    }
    return Ptr<SceneObject>();
  };
  const Ptr<SceneObject> bee = named("bee"), beetle = named("beetle");
  ASSERT_TRUE(bee && beetle);
  // Building 0 means no workplace. Bee 21 still works at building 3, so the bee kind keeps its
  // object until that one is moved as well.
  PlaceInsect(20, 0);
  EXPECT_FALSE(Leaving(bee)) << "the other bee stays";
  PlaceInsect(22, 0);
  EXPECT_TRUE(Leaving(beetle)) << "the bee that stays is no beetle";
  EXPECT_FALSE(Leaving(bee));
  PlaceInsect(21, 0);
  EXPECT_TRUE(Leaving(bee));
}

}  // namespace
}  // namespace project
