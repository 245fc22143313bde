/*
 * Checks how buildings are shown and unlocked as their tasks advance. The fixture starts the
 * singletons on a small content table, ties three kinds of building to their task properties
 * through one scene component, logs in, and only then listens to the three events. Each fixture
 * test pushes a new state of task 71 or 72, then compares what was heard, in order, with what the
 * static queries answer. Heard() hands over what has gathered since its last call, so each
 * expectation covers only the pushes after the one before.
 */
#include "base/system/fresh_start.h"
#include "binding/provider/entity/entity_provider.h"
#include "engine/assets/asset_kinds.h"
#include "project/bound/automation/entities/entity_automation_unlock.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;

/// Sheds 5 and 6 wait on the unlock task 72; hut 7 is shown at once ("0") and its unlock task is no number; 8 is of
/// level 0; barn 9's display task is an empty list and its unlock task a property that its kind lacks. Display tasks:
/// 71 for sheds 5 and 6.
class AutomationUnlock : public SingletonTest {
 protected:
  void SetUp() override {
    // The three kinds differ only in their properties: Shed has two usable task ids, Hut a zero
    // and a text, Barn an empty list and no UnlockTask at all.
    StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  71
  72
entity Shed = 40  infinitely
  static DisplayTask = 71
  static UnlockTask = 72
entity Hut = 41  infinitely
  static DisplayTask = 0
  static UnlockTask = "x"
entity Barn = 42  infinitely
  static DisplayTask = []
)",
                    {&TypeOf<EntityAutomationUnlock>()});
    const Ptr<SceneObject> root = SceneObject::Create("Automation");
    const Ptr<binding::DPEntity> shed = root->AddComponent<binding::DPEntity>();
    shed->entityTid = 40;
    const Ptr<binding::DPEntity> hut = root->AddComponent<binding::DPEntity>();
    hut->entityTid = 41;
    const Ptr<binding::DPEntity> barn = root->AddComponent<binding::DPEntity>();
    barn->entityTid = 42;
    const Ptr<AutomationUnlockTaskStaticProps> props = root->AddComponent<AutomationUnlockTaskStaticProps>();
    // Barn declares no UnlockTask, so its item borrows the id of Shed.UnlockTask: looking that up
    // on entity 9 finds nothing, which must end in task 0 and not in a failure.
    props->items = {{shed, 0, Id("Shed.DisplayTask"), Id("Shed.UnlockTask")},
                    {hut, 0, Id("Hut.DisplayTask"), Id("Hut.UnlockTask")},
                    {barn, 0, Id("Barn.DisplayTask"), Id("Shed.UnlockTask")}};
    for (const Uid uid : {5, 6}) LoggedInEntity(uid, 40).set_index(1);
    LoggedInEntity(7, 41).set_index(1);
    LoggedInEntity(8, 40).set_index(0);
    LoggedInEntity(9, 42).set_index(1);
    // Both tasks are held in their starting state before the login, so no shed is displayed or
    // claimable until a test pushes one further.
    Held(71, kStart);
    Held(72, kStart);
    LogIn();
    Step(2);
    // Listening starts after the login has settled, which keeps anything announced during it out
    // of the first Heard().
    Hear(EntityAutomationUnlock::OnDisplayOpen, "display");
    Hear(EntityAutomationUnlock::OnUnlockAvailableChanged, "available");
    Hear(EntityAutomationUnlock::OnUnlocked, "unlocked");
  }
};

TEST_F(AutomationUnlock, BuildingsWaitingOnOneTaskAreUnlockedTogether) {
  EXPECT_FALSE(EntityAutomationUnlock::GetUnlockState(5));
  EXPECT_FALSE(EntityAutomationUnlock::IsUnlockAvailable(6));
  EXPECT_EQ(EntityAutomationUnlock::GetUnlockTask(5), 72);
  // The flag picks the kind of task: true asks about unlock tasks, false about display tasks. Each
  // turns false once the last task of its kind is over, whatever the other kind still waits for.
  EXPECT_TRUE(EntityAutomationUnlock::IsListening(true));
  Push(72, kComplete);
  EXPECT_THAT(Heard(), ElementsAre("available 5 True", "available 6 True"));
  EXPECT_TRUE(EntityAutomationUnlock::IsUnlockAvailable(5));
  // The end of the task first withdraws the claim and then announces the unlock, and finishes
  // building 5 before it turns to 6.
  Push(72, kOver);
  EXPECT_THAT(Heard(), ElementsAre("available 5 False", "unlocked 5", "available 6 False", "unlocked 6"));
  EXPECT_TRUE(EntityAutomationUnlock::GetUnlockState(5));
  EXPECT_TRUE(EntityAutomationUnlock::GetUnlockState(6));
  EXPECT_FALSE(EntityAutomationUnlock::IsListening(true));
}

TEST_F(AutomationUnlock, ADisplayTaskOfZeroShowsAtOnceAndBadPropertiesAnswerFalse) {
  EXPECT_TRUE(EntityAutomationUnlock::GetDisplayState(7));
  EXPECT_FALSE(EntityAutomationUnlock::GetUnlockState(7));
  // Zero means opposite things for the two properties: as a display task it shows the hut at once,
  // as an unlock task it stands for no usable task, and the hut stays locked.
  EXPECT_EQ(EntityAutomationUnlock::GetUnlockTask(7), 0);
  EXPECT_FALSE(EntityAutomationUnlock::GetDisplayState(8));
  EXPECT_FALSE(EntityAutomationUnlock::GetDisplayState(99));
  EXPECT_FALSE(EntityAutomationUnlock::GetDisplayState(9));
  EXPECT_FALSE(EntityAutomationUnlock::GetUnlockState(9));
  EXPECT_EQ(EntityAutomationUnlock::GetUnlockTask(9), 0);

  EXPECT_FALSE(EntityAutomationUnlock::GetDisplayState(5));
  EXPECT_TRUE(EntityAutomationUnlock::IsListening(false));
  Push(71, kOver);
  EXPECT_THAT(Heard(), ElementsAre("display 5"));
  EXPECT_TRUE(EntityAutomationUnlock::GetDisplayState(5));
  EXPECT_FALSE(EntityAutomationUnlock::IsListening(false));
}

TEST_F(AutomationUnlock, AnUnlockTaskCompleteAlreadyIsAvailableOnTheFirstQuestion) {
  Push(72, kComplete);
  // Empties the record unchecked, as only the answer to the query matters here.
  Heard();
  EXPECT_TRUE(EntityAutomationUnlock::IsUnlockAvailable(5));
}

// A fresh start forgets the claimable unlocks; a dot or a screen that outlives it hears that each is no longer so.
TEST_F(AutomationUnlock, AFreshStartSaysThatNoUnlockIsClaimableAnyMore) {
  for (const Uid uid : {5, 6, 7}) EXPECT_FALSE(EntityAutomationUnlock::GetUnlockState(uid));
  Push(72, kComplete);
  ASSERT_THAT(Heard(), ElementsAre("available 5 True", "available 6 True"));
  base::FreshStart::Raise();
  EXPECT_THAT(Heard(), ElementsAre("available 5 False", "available 6 False")) << "not 7, which was never claimable";
  // The first raise must clear the claims as well as announce them; otherwise this one would
  // repeat both lines.
  base::FreshStart::Raise();
  EXPECT_THAT(Heard(), ElementsAre()) << "nothing left to say";
}

// An item that a scene writes without a level is of level 1, as in the other holders of static-property ids.
TEST(AutomationUnlockTaskStaticProps, AnItemWithoutALevelIsOfLevelOne) {
  // Only the task property is in the text, so the level of 1 can come from nowhere but the item's
  // own default.
  std::vector<AutomationUnlockTaskStaticProps::Item> items;
  engine::AssetFile{"automation.scene", R"([{"propIdForUnlockTask": 5}])"}.ReadInto(items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].entityLevel, 1);
  EXPECT_EQ(items[0].propIdForUnlockTask, 5);
}

}  // namespace
}  // namespace project
