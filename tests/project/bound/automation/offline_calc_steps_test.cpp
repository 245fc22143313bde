/*
 * Checks two named steps of a machine's collection during the offline replay: one works out how
 * long to wait, the other decides whether the task may go on. Each test builds a machine and a
 * slot by hand, gives the machine to a task as a temporary parameter, and runs the step directly,
 * without a login. The slot must be known to the manager, since the machine lists its children by
 * uid alone.
 */
#include "automation_fixture.h"
#include "orvanta/data_structure/list.h"
#include "project/common.h"

namespace project {
namespace {

using Queue = tarnwick::DynamicPropertyCode;

/// Formula 7001 takes two minutes to make, 7002 five.
class OfflineCalcSteps : public AutomationTest {
 public:
  OfflineCalcSteps() {
    // A formula's time is its input package counted in minutes: 7001 takes package 81, 2 x 60,000
    // = 120,000 ms, and 7002 takes package 82, 5 x 60,000 = 300,000 ms.
    extraContent = R"(
      table ResourceTable  db_type=9
        MINUTE  type=[ResourceTypeCode.TIME]
      table ResourcePackageTable
        TwoMinutes = 81  resource=[ResourceCode.MINUTE] count=[2]
        FiveMinutes = 82  resource=[ResourceCode.MINUTE] count=[5]
      table TwResourceConversionTable
        7001  input=[TwoMinutes]
        7002  input=[FiveMinutes]
    )";
  }
};

// During the replay a machine's collection waits for what it makes now, in its first slot, before its queue.
TEST_F(OfflineCalcSteps, AMachinesCollectionWaitsForItsCurrentFormulaElseItsFirstQueuedOne) {
  // The replay state already holds before any login, and the delays below are meant for that
  // state.
  ASSERT_TRUE(AutomationTaskManager::OfflineCalcState());
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<Entity> slot = Entity::New(43, 9217, 1, 42);
  const Ref<List<Int64>> children = List<Int64>::New();
  children->AddItem(Int64::New(43));
  machine->SetField("Children", Any(Ref<Object>(children)));
  // Only the slot is added; the machine reaches the step through the task's parameter.
  OnWorker([&] { TarnwickManager::Instance()->AddEntity(slot); });
  const Ref<List<Object>> queued = List<Object>::New();
  queued->AddItem(Int64::New(7002));
  machine->DynamicPropertyMap()->SetItem(Queue::QUEUE_ALL_TASK, queued);
  const Ref<AutomationTask> task = Make<AutomationTask>();
  task->SetTempParam(ParamCode::Entity, machine);
  const auto delay = [&]() -> std::optional<int64_t> {
    // Starts at -1, so a step that reports success without writing a delay cannot pass for a real
    // one.
    int64_t ms = -1;
    if (!AutomationStepCache::Get("OfflineCalcFailureTimeForMaterialsProcessingCollect")->TryCalculateDelay(*task, ms))
      return std::nullopt;
    return ms;
  };
  EXPECT_EQ(delay(), 300'000) << "nothing in the slot: the first queued formula";
  slot->DynamicPropertyMap()->SetItem(Queue::QUEUE_CURRENT_TASK, Int64::New(7001));
  EXPECT_EQ(delay(), 120'000) << "the slot's formula";
  machine->SetField("Children", Any(Ref<Object>(List<Int64>::New())));
  EXPECT_EQ(delay(), 300'000) << "a machine without slots";
  machine->SetField("Children", Any(Ref<Object>(children)));
  // An unknown formula in the slot does not fall back to the queue, although 7002 is still waiting
  // there.
  slot->DynamicPropertyMap()->SetItem(Queue::QUEUE_CURRENT_TASK, Int64::New(4242));
  EXPECT_EQ(delay(), std::nullopt) << "a formula that is not there stops the task";
  slot->DynamicPropertyMap()->DelItem(Queue::QUEUE_CURRENT_TASK);
  // With the slot's formula removed and the queue emptied, neither source can give a time, so
  // there is no delay at all.
  queued->Clear();
  EXPECT_EQ(delay(), std::nullopt) << "an idle machine";
  task->ResetTemp();
}

// The walk over the slots stops the task at a slot that is gone, unless a working slot before it passes.
TEST_F(OfflineCalcSteps, AMachinesCollectionStopsAtASlotThatIsGone) {
  const Ref<Entity> machine = Entity::New(42, EntityCodeCode::MATERIALS_PROCESSING, 1, 0);
  const Ref<Entity> slot = Entity::New(43, 9217, 1, 42);
  // Slot 43 exists and 99 does not; their order matters, as the walk meets 43 first.
  machine->SetField("Children", Any(Ref<Object>(List<Int64>::New(std::vector<int64_t>{43, 99}))));
  OnWorker([&] { TarnwickManager::Instance()->AddEntity(slot); });
  const Ref<AutomationTask> task = Make<AutomationTask>();
  task->SetTempParam(ParamCode::Entity, machine);
  constexpr std::string_view kBreaker = "OfflineCalcBreakerForMaterialsProcessingCollect";
  // Slot 43 is idle, so the walk goes on to 99 and fails there.
  EXPECT_EQ(Run(kBreaker, task).first, StepResultInfo::ResultCode::Error);
  // Now 43 is working and settles the walk, so the missing 99 is never reached.
  slot->DynamicPropertyMap()->SetItem(Queue::QUEUE_CURRENT_TASK, Int64::New(7001));
  EXPECT_EQ(Run(kBreaker, task).first, StepResultInfo::ResultCode::Success);
  task->ResetTemp();
}

}  // namespace
}  // namespace project
