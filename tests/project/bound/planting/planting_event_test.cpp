/*
 * Checks how planting events and the gigantism state follow tasks, time and entity properties. The
 * event display picks the planting task that belongs to a given plant uid, and the state display
 * signals when a plant's fertility meets its seed's need. Tests drive them through task extras,
 * state change events and property writes, then step frames before reading. The signal is counted
 * by subscribing to the Boolean that the state display holds, since the pulse is a notification
 * and not just a value.
 */
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Code = logic::DynamicPropertyCode;

class PlantingEvents : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Bean needs a fertility of 5, which Dung meets exactly and Ash misses by one. Corn has no row
    // in SeedFertilityInfoTable and so needs nothing. Chore is the one task that is not of the
    // planting type.
    Install(R"(
      table TaskTypeTable
        TaskTypeCode.PLANTING  allow_multiple
      table TaskTable
        Bugs = 91  type=TaskTypeCode.PLANTING
        Rain = 92  type=TaskTypeCode.PLANTING
        Chore = 93  type=TaskTypeCode.MAIN
      table ResourceTable  db_type=2
        Bean = 11
        Corn = 12
      table SeedFertilityInfoTable
        Bean  fertility_consume=5
      table ManureInfoTable
        Ash = 31  fertility=4
        Dung = 32  fertility=5
      entity Pot = 990000001  infinitely
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_FERTILITY_TID
    )");
    Step(3);
  }
  /// A task on the plant of that uid; `start` in seconds from now.
  static Ref<Task> EventOn(Named task, Uid plant, int64_t start, int64_t life, TaskState state = TaskState::Start) {
    Ref<Task> made = MakeTask(task.number, state);
    // The plant's uid in this extra ties a task to its plant; the tests tell one plant's events
    // from another's by it.
    made->SetExtra(Task::EXTRA_COUNTER_DYNAMIC_ID, Int64::New(plant));
    made->SetExtra(Task::EXTRA_START_TIME, Int64::New(Time::Now() + start));
    made->SetExtra(Task::EXTRA_LIFE, Int64::New(life));
    return made;
  }
};

TEST_F(PlantingEvents, TheEventIsShownWhileItLasts) {
  // Only task 92 qualifies for plant 7: 93 is of another type, the first 91 belongs to plant 8,
  // and the second 91 is over. Task 92 starts at 10 s and lasts 20 s, so it is still shown at 11 s
  // and gone at 31 s, past its end at 30 s.
  LogIn({}, {EventOn(93, 7, -10, 100), EventOn(91, 8, -10, 100), EventOn(92, 7, 10, 20),
             EventOn(91, 7, -50, 10, TaskState::Over)});
  const Ref<Int64> plant = Int64::New(7);
  const auto event = AddBound("DPPlantingEvent", {{"dataProvider", Given(plant)}});
  ASSERT_TRUE(event->Value()) << "an event that has not begun is already shown";
  EXPECT_EQ(Cast<Task>(event->Value())->Tid(), 92);
  StepSeconds(11);
  EXPECT_EQ(Cast<Task>(event->Value())->Tid(), 92) << "begun";
  StepSeconds(20);
  EXPECT_FALSE(event->Value()) << "over";

  // The uid changes inside the same Int64. Plant 8's task began 10 s before the test and lasts 100
  // s, so it is still running at this point.
  plant->SetValue(8);
  Step();
  ASSERT_TRUE(event->Value());
  EXPECT_EQ(Cast<Task>(event->Value())->Tid(), 91);
}

TEST_F(PlantingEvents, APlantWithoutAnEventWaitsForOneOfItsOwn) {
  // Plant 7 does have a task, but in the Failure state it does not count as an event, so the
  // display starts out empty.
  LogIn({}, {EventOn(91, 8, 0, 100), EventOn(92, 7, 0, 100, TaskState::Failure)});
  const auto event = AddBound("DPPlantingEvent", {{"dataProvider", Given(Int64::New(7))}});
  // A provider without a value looks again at each read: only a reader shows whether it was told.
  const auto none = AddBound("DDAssertNull", {{"dataProvider", event}});
  EXPECT_TRUE(Shown<Boolean>(none));
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(Tasks().GetTask(91), TaskState::Complete, TaskState::Start);
  Step();
  EXPECT_TRUE(Shown<Boolean>(none)) << "another plant's";
  const Ref<Task> own = Tasks().GetTask(92);
  // The task itself must be in the Start state before the event is raised, because the event only
  // announces the change.
  OnWorker([&] { own->SetState(TaskState::Start); });
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(own, TaskState::Failure, TaskState::Start);
  Step();
  EXPECT_FALSE(Shown<Boolean>(none));
  EXPECT_EQ(Cast<Task>(event->Value())->Tid(), 92);
}

TEST_F(PlantingEvents, GigantismPulsesWhenTheFertilityReachesTheSeedsNeed) {
  struct Case {
    Named seed, manure;
    bool pulses;
  };
  // Reaching the need is enough: 5 against 5 pulses, 4 against 5 does not. Corn pulses even
  // without manure, while a plant without a seed does not pulse however fertile it is.
  const Case cases[] = {{"Bean", "Dung", true}, {"Bean", "Ash", false}, {"Corn", 0, true}, {0, "Dung", false}};
  for (const Case& c : cases) {
    const Ref<Entity> plant = AddEntity("Subject");
    const auto state = AddBound("DPPlantingGigantismState");
    state->Value();
    int heard = 0;
    const Subscription hearing = Cast<Boolean>(state->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++heard; });
    Set(plant, Code::PLANTING_FERTILITY_TID, Id(c.manure));
    Set(plant, Code::PLANTING_SEED_TID, Id(c.seed));
    Step(2);
    EXPECT_EQ(heard > 0, c.pulses) << Id(c.seed) << " " << Id(c.manure);
    if (c.pulses) EXPECT_TRUE(Shown<Boolean>(state));
    // Changing to Corn removes the need for fertility, so even the rounds that stayed silent must
    // pulse now. The Corn round is left out because writing the same seed again would change
    // nothing.
    if (Id(c.seed) != Id("Corn")) {
      heard = 0;
      Set(plant, Code::PLANTING_SEED_TID, Id("Corn"));
      Step(2);
      EXPECT_GT(heard, 0) << "a seed that came later is watched";
    }
    // The display goes before the next round binds its own, so that no former display is left to
    // react to a later plant.
    DestroyNow(state->Owner());
  }
}

TEST_F(PlantingEvents, GigantismWatchesOnlyThePlantsOfTheKindsNamed) {
  const Ref<Entity> plot = AddEntity("Subject"), pot = AddEntity("Pot");
  const auto state = AddBound("DPPlantingGigantismState", {{"entityTides", std::vector<int64_t>{Id("Pot")}}});
  int heard = 0;
  const Subscription hearing = Cast<Boolean>(state->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++heard; });
  // The plot has to come first, as the count is not reset between the two: a pulse from the pot
  // would otherwise be taken for one from the plot.
  for (const Ref<Entity>& plant : {plot, pot}) {
    Set(plant, Code::PLANTING_FERTILITY_TID, Id("Dung"));
    Set(plant, Code::PLANTING_SEED_TID, Id("Bean"));
    Step(2);
    EXPECT_EQ(heard > 0, Same(plant, pot)) << plant->Tid();
  }
}

}  // namespace
}  // namespace project
