/*
 * A PlayerControlManager is fed reports of control bits, and its merged value, histories and
 * events are checked. The low four bits of a report are the direction, while bits such as 16 and
 * 32 stay out of the direction history. Reports are stored per command number and merged into one
 * value. A forbid, a scene change or an open form can hold that value at 0, and the stored bits
 * come back once the hold is lifted.
 */
#include "project/player_control/player_control_manager.h"
#include "base/system/clock.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class PlayerControl : public RuntimeTest {
 protected:
  void SetUp() override {
    Start<PlayerControlManager>();
    manager = PlayerControlManager::Instance();
    // The three handlers write to one list, so a test can check the order between different events
    // as well as their number.
    manager->ControlTypeChange.Add([this] { events.push_back("control"); });
    manager->AllowOperationChange.Add([this] { events.push_back("allow"); });
    manager->DirectionChange.Add([this] { events.push_back("direction"); });
  }
  /// Reports from one command, with the milliseconds that pass before each.
  void Reports(std::initializer_list<std::pair<uint32_t, int64_t>> reports, int32_t command = 1) {
    // The clock moves before the report, so a wait is the time for which the previous report was
    // held.
    for (const auto& [bits, wait] : reports) {
      Clock::AdvanceMilliseconds(wait);
      manager->PlayerControl(bits, command);
    }
  }

  Ptr<PlayerControlManager> manager;
  std::vector<std::string> events;
};

TEST_F(PlayerControl, CommandsAreMergedAndEachKeepsItsOwnBits) {
  manager->PlayerControl(1, 1);
  manager->PlayerControl(8, 2);
  EXPECT_EQ(manager->ControlType(), 9u);
  manager->PlayerControl(0, 1);
  EXPECT_EQ(manager->ControlType(), 8u);
  // The history follows the merged direction: 1, then 1 | 8 = 9, then 8 once command 1 lets go.
  EXPECT_THAT(manager->DirectionControlTypeList(), ElementsAre(1, 9, 8));

  // An effect steers for a while, and gives the commands' bits back.
  manager->PlayerControl(12, 0);
  EXPECT_EQ(manager->ControlType(), 12u);
  manager->PlayerControl();
  EXPECT_EQ(manager->ControlType(), 8u);
}

TEST_F(PlayerControl, AShortDirectionIsTakenBackOnReleaseOnlyIfItWasPartOfTheOneBefore) {
  struct Case {
    std::initializer_list<std::pair<uint32_t, int64_t>> reports;
    std::vector<uint32_t> directions;
  };
  // In the first row 9 shrinks to 1, which is held for 149 ms and then released. As 1 is part of 9
  // and was short, it is taken back, leaving 9, 0. At 150 ms it still counts as short, at 151 ms
  // it stays. In the fifth row 6 has a bit that 5 lacks, so it stays even after 10 ms.
  const Case cases[] = {
      {{{9, 0}, {1, 10}, {0, 149}}, {9, 0}},    {{{9, 0}, {1, 10}, {0, 150}}, {9, 0}},
      {{{9, 0}, {1, 10}, {0, 151}}, {9, 1, 0}}, {{{5, 0}, {4, 10}, {0, 100}}, {5, 0}},
      {{{5, 0}, {6, 10}, {0, 10}}, {5, 6, 0}},  {{{17, 0}, {16, 10}}, {1, 0}},  // only the direction was dropped
  };
  for (const Case& c : cases) {
    // A fresh manager starts each case with empty histories, and the pointer must be fetched again
    // because Reports goes through it.
    Stop();
    Start<PlayerControlManager>();
    manager = PlayerControlManager::Instance();
    Reports(c.reports);
    EXPECT_THAT(manager->DirectionControlTypeList(), ElementsAreArray(c.directions));
  }
}

TEST_F(PlayerControl, HistoriesHoldTenEntriesAtMost) {
  // Eleven presses with a release after each make 22 direction changes, more than the ten kept, so
  // the oldest must go. Holding each for 500 ms keeps it from being taken back as a short one.
  for (uint32_t direction = 1; direction <= 11; ++direction) Reports({{direction % 15 | 16, 0}, {0, 500}});
  EXPECT_LE(manager->DirectionControlTypeList().size(), 10u);
  EXPECT_LE(manager->ControlTypeList().size(), 10u);
  EXPECT_EQ(manager->DirectionControlTypeList().back(), 0u);
  EXPECT_EQ(manager->DirectionControlTypeList().end()[-2], 11u);
}

TEST_F(PlayerControl, AForbidHoldsTheCommandsBackUntilOneAllowLiftsIt) {
  manager->PlayerControl(16, 1);
  events.clear();
  manager->ForbidOperation();
  EXPECT_EQ(manager->ControlType(), 0u);
  EXPECT_THAT(events, ElementsAre("control", "allow"));
  // A report made during the forbid is stored without an event. It replaces the 16 of command 1,
  // so the allow brings back 32.
  manager->PlayerControl(32, 1);
  manager->ForbidOperation();
  EXPECT_THAT(events, ElementsAre("control", "allow"));
  manager->AllowOperation();
  EXPECT_EQ(manager->ControlType(), 32u);
  EXPECT_TRUE(manager->IsAllowOperation());
  EXPECT_THAT(events, ElementsAre("control", "allow", "control", "allow"));

  // So small a step from zero does not count as a change, and the event count stays at 4.
  manager->SetDirection({0.000001f, 0});
  EXPECT_EQ(events.size(), 4u);
  manager->SetDirection({1, 0});
  EXPECT_EQ(events.back(), "direction");
}

TEST_F(PlayerControl, ASceneChangeHoldsTheCommandsBackUntilItsSceneIsIn) {
  manager->PlayerControl(16, 1);
  toolkit::SceneLoadingForCircularForm::LoadSceneStart.Raise();
  EXPECT_FALSE(manager->IsAllowOperation());
  EXPECT_EQ(manager->ControlType(), 0u);
  toolkit::SceneLoadingForCircularForm::LoadSceneCompleted.Raise();
  EXPECT_TRUE(manager->IsAllowOperation());
  EXPECT_EQ(manager->ControlType(), 16u);
}

TEST_F(PlayerControl, AFormOfTheDefaultBandHoldsTheCommandsBackWhileItIsOpen) {
  using forms::Form;
  using forms::FormManager;
  const Ptr<Form> form = SceneObject::Create("Form")->AddComponent<Form>();
  // The band runs from DefaultLayer for LAYER_CAPACITY layers. The cases take its first layer, its
  // last, and the first one above it, which must not hold anything back.
  const struct {
    int32_t layer;
    bool holds;
  } cases[] = {{FormManager::DefaultLayer, true},
               {FormManager::DefaultLayer + FormManager::LAYER_CAPACITY - 1, true},
               {FormManager::DefaultLayer + FormManager::LAYER_CAPACITY, false}};
  for (const auto& [layer, holds] : cases) {
    form->SetLayer(layer);
    FormManager::FormOpen.Raise(form);
    EXPECT_EQ(manager->IsAllowOperation(), !holds) << layer;
    FormManager::FormClose.Raise(form);
    EXPECT_TRUE(manager->IsAllowOperation()) << layer;
  }
}

}  // namespace
}  // namespace project
