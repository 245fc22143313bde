/*
 * Sets up three insects at work in a box with round numbers, so that tests can work out distances,
 * work and rest by hand. SetUp installs the tables, logs the insects in and then hatches each on
 * the worker thread. Tests read an insect's state through Data and Work and change it through
 * Write.
 */
#pragma once

#include "rules/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/automation.schema.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {

/// The insect pack holds an ant, a bee and a moth, which have been watering since the test began. In their box each
/// walks 2 a second and does 1 work point; asleep, it needs 10 seconds.
class InsectTest : public GameLogicTest {
 public:
  // These follow the order of the LogIn call in SetUp, since stacks get uids from 1.
  static constexpr Uid kAnt = 1, kBee = 2, kMoth = 3;

  static const DSInsectDataData& Data(Uid insect) { return RequireInsectData(FindInsect(insect)); }
  static const DSInsectWorkDataData& Work(Uid insect) { return RequireInsectWork(FindInsect(insect)); }
  /// Sets a member of those.
  template <class T, class Value>
  void Write(const Ref<T>& member, const Value& value) {
    OnWorker([&] { member->SetValue(value); });
  }

 protected:
  void SetUp() override {
    StartGame();
    // From empty, 10 energy at 1 a second takes 10 seconds of sleep.
    Install(R"(
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=9
        ResourceContainerCode.INSECT  children=[ResourceContainerCode.INSECT_PACK]
        ResourceContainerCode.INSECT_PACK  parent=ResourceContainerCode.INSECT
      table ResourceDBTypeTable
        8  container=ResourceContainerCode.INSECT_PACK repeat_num=1
      table ResourceTable  db_type=8 type=[777]
        Ant = 11
        Bee = 12
        Moth = 13
        Wood = 7  db_type=2 level=1
        Stone = 8  db_type=2 level=2
      table InsectBoxInfoTable
        1  base_insect_move_speed=2 base_insect_work_efficiency=1
          base_insect_max_energy=10 insect_energy_recovery_velocity_per_second=1
      table InsectBoxFixedValueTable
        DISTANCE_TIME_COEFFICIENT  float_value=1000
    )");
    // This second login comes after Install because it also opens the insect containers, which
    // StartGame's login did not know.
    LogIn({{"Ant", 1}, {"Bee", 1}, {"Moth", 1}});
    for (const Uid uid : {kAnt, kBee, kMoth}) OnWorker([&] { Hatch(uid); });
  }

 private:
  static void Hatch(Uid uid) {
    // Both extras must be attached before Data and Work below look them up.
    FindInsect(uid)->SetExtra(ResourcePropertyCode::INSECT_DATA, DSInsectData::New());
    FindInsect(uid)->SetExtra(ResourcePropertyCode::INSECT_WORK_DATA, DSInsectWorkData::New());
    const DSInsectDataData& data = Data(uid);
    data.InsectBoxCapsuleTid->SetValue(1);
    // Coefficients of 1 leave the box's base values as they are, so a speed of 2 stays 2.
    for (const auto& factor : {data.MaxEnergyCoefficient, data.MoveSpeedCoefficient, data.WorkEfficiencyCoefficient})
      factor->SetValue(1);
    Work(uid).WorkTypeTid->SetValue(AutomationTaskTypeCode::INSECT_WATER);
    // Work is counted from the test's start time.
    Work(uid).LastExecuteTimeMs->SetValue(kStartTime);
  }
};

}  // namespace rules::logic
