/*
 * Checks what an insect's strengths and talent do for the work it has at present. Strengths turn
 * into offsets in its work record; a talent that takes effect names buffs to add and to replace,
 * or runs flows on the building where the insect works. The tests script the random draws, so each
 * probability is met from just below and just above. They change the work type between runs of the
 * same steps to show that a strength or talent for another work has no effect.
 */
#include "rules/common.h"
#include "rules/table/buildings.schema.h"
#include "support/rules/insect_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The ant's talent is enabled. Dew and Mist have one condition; Luck and Calm have none.
class InsectTalentTest : public InsectTest {
 protected:
  void SetUp() override {
    InsectTest::SetUp();
    // Talent type 6 belongs to watering and takes effect with probability 0.3. Its flows run on
    // the building at index 1 of the insect's work, with one flow for appointing and one for
    // recalling.
    Install(R"(
      table TwBuffTable  life=60
        Dew = 51  condition=4
        Mist = 52  condition=4
        Luck = 53
        Calm = 54
        Heat = 55  condition=5
      table InsectTalentInfoTable
        Ant  talent=1
      table InsectTalentTypeTable
        6  work=INSECT_WATER
      table InsectTalentTable
        1  type=6 probability=0.3 associated_buff_list=[Dew, Luck] attach_buff_list=[Dew, Luck]
          execute_flow_building_index=[1] appoint_flow_tid=[Plot.Appoint] recall_flow_tid=[Plot.Recall]
      entity Plot = 200  infinitely
        flow Appoint = 201
          F_GET_INSECT_TALENT_BUFF
          Script
        flow Recall = 202
          BUFF_REMOVE_BY_TID  ID=Luck
    )");
    Write(Data(kAnt).EnableTalent, true);
    // The tests refer to the ant as given.1, so it has to be given before the first run.
    Give({FindInsect(kAnt)});
  }
  // Adds the buffs that a talent may replace. Dew is left out, so it can't show up among those
  // replaced.
  void PutBuffsButDew(Ptr<Entity> entity) {
    for (const Tid buff : {52, 53, 54, 55})
      OnWorker([&] { entity->BuffList()->AddItem(Buff::New(buff, kStartTime, 60'000)); });
  }
};

TEST_F(InsectTalentTest, StrengthsForThePresentWorkAreRolledInOrder) {
  Install(R"(
    table InsectStrengthTable  work=INSECT_WATER
      1  type=PROBABILITY_REDUCE_ENERGY_SPENT values=[1, 0.1]
      2  type=PROBABILITY_REDUCE_ENERGY_SPENT values=[0.5, 0.2]
      3  type=PROBABILITY_REDUCE_ENERGY_SPENT values=[0.5, 0.3]
      4  type=PROBABILITY_REDUCE_WORK_TIME values=[1, 0.4, 0]
      5  type=PROBABILITY_REDUCE_WORK_TIME values=[1, 0.5] work=INSECT_FEED
      6  type=INCREASE_ATTACK values=[7]
  )");
  // Strength 99 has no row and is passed over without failing the step.
  Write(Data(kAnt).StrengthTidList, std::vector<int64_t>{1, 2, 3, 4, 5, 6, 99});
  const auto offsets = [] {
    const DSInsectWorkDataData& work = Work(kAnt);
    return std::vector{work.EnergySpentOffsetCoefficient->Value(), work.WorkTimeOffsetCoefficient->Value(),
                       work.AttackOffsetCoefficient->Value()};
  };
  // For the energy strengths the last three draws count: 0.995 is under 1 and 0.495 under 0.5, but
  // 0.505 is not. The second strength takes the place of the first, so the offset is -0.2 and not
  // the sum -0.3.
  Random::Script({0, 0, 0, 0.995, 0.495, 0.505});
  ASSERT_TRUE(RunSteps("F_INSECT_BOX_PROCESS_INSECT_STRENGTH INSECT=given.1"));
  // Strength 4 has three values instead of two and does nothing, though its probability is 1.
  // Strength 6 needs no draw and sets the attack offset to 7.
  EXPECT_THAT(offsets(), ElementsAre(-0.2, 0, 7));
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_FEED);
  ASSERT_TRUE(RunAgain());
  // Offsets are set anew on each run: those from watering are gone, and strength 5 alone applies
  // to feeding.
  EXPECT_THAT(offsets(), ElementsAre(0, -0.5, 0));
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_HARVEST);  // a work that no strength is for
  ASSERT_TRUE(RunAgain());
  EXPECT_THAT(offsets(), ElementsAre(0, 0, 0));
}

TEST_F(InsectTalentTest, ATalentThatTakesEffectReplacesTheBuffsOfItsConditions) {
  constexpr Tid kUnit = ComputeUnitCode::F_INSECT_BOX_PROCESS_INSECT_TALENT;
  PutBuffsButDew(Subject());
  // Returns the buffs to add, which the step puts into output 1. Output 2 holds those to be
  // replaced.
  const auto added = [&](Tid type, double draw) {
    Random::Script({draw, draw});
    EXPECT_TRUE(
        RunSteps(Format("F_INSECT_BOX_PROCESS_INSECT_TALENT INSECT=given.1 TALENT_TYPE_LIMIT_LIST=[{0}]", type)));
    return Output<std::vector<Tid>>(kUnit, 1);
  };
  EXPECT_THAT(added(6, 0.295), ElementsAre(51, 53));
  // Mist shares condition 4 with Dew. Luck has no condition, so the buffs without one, Luck and
  // Calm, are replaced as well. Heat has condition 5 and stays.
  EXPECT_THAT(Output<std::vector<Tid>>(kUnit, 2), ElementsAre(52, 53, 54));
  // A talent whose draw misses, whose type is not in the list or which is disabled adds nothing,
  // yet the step itself succeeds.
  EXPECT_THAT(added(6, 0.305), IsEmpty());
  EXPECT_THAT(Output<std::vector<Tid>>(kUnit, 2), IsEmpty());
  EXPECT_THAT(added(7, 0), IsEmpty());
  Write(Data(kAnt).EnableTalent, false);
  EXPECT_THAT(added(6, 0), IsEmpty());
}

TEST_F(InsectTalentTest, AppointingAndRecallingRunFlowsOnTheWorkBuilding) {
  const auto plot = AddEntity("Plot");
  PutBuffsButDew(plot);
  std::vector<Tid> added, replaced;
  // Runs as the Script step of Plot.Appoint, after the step that fetches the talent's buffs, and
  // copies both outputs out of the flow for the checks below.
  script = [&](ComputeUnitParam& param) {
    const auto output = [&](int64_t slot) {
      return param.ComputeUnitDataMap()
          .at(MemoryKey(ComputeUnitCode::F_GET_INSECT_TALENT_BUFF, slot))
          .Get<std::vector<Tid>>();
    };
    added = output(1);
    replaced = output(2);
    return ComputeUnit::Success;
  };
  // The building goes to index 1, the place the talent names; index 0 is a filler.
  const auto appointAt = [&](Uid building, Tid type) {
    Write(Work(kAnt).WorkBuildingDataList, std::vector<int64_t>{0, building});
    Write(Work(kAnt).WorkBuildingTypeList, std::vector<int64_t>{0, type});
    return RunSteps("F_INSECT_BOX_EXECUTE_FLOWS_FOR_TALENT INSECT=given.1 IS_APPOINT=true");
  };
  // The building must be an entity, and one that has the flow. The Subject is an entity but no
  // Plot, so it is refused too.
  EXPECT_FALSE(appointAt(plot->Uid(), BuildingDataTypeCode::RESOURCE_CONTAINER));
  EXPECT_FALSE(appointAt(Subject()->Uid(), BuildingDataTypeCode::ENTITY));
  ASSERT_TRUE(appointAt(plot->Uid(), BuildingDataTypeCode::ENTITY));
  EXPECT_THAT(added, ElementsAre(51, 53));
  // Calm is not among the replaced buffs here, unlike in the test above: the flow gets Mist, which
  // shares Dew's condition, and Luck itself.
  EXPECT_THAT(replaced, ElementsAre(52, 53));

  // During feeding the talent for watering does not apply, so the recall passes without running
  // its flow and Luck stays. Back at watering the same steps run Plot.Recall, which removes it.
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_FEED);
  ASSERT_TRUE(RunSteps("F_INSECT_BOX_EXECUTE_FLOWS_FOR_TALENT INSECT=given.1 IS_APPOINT=false"));
  EXPECT_TRUE(plot->FindBuff(Id("Luck")));
  Write(Work(kAnt).WorkTypeTid, AutomationTaskTypeCode::INSECT_WATER);
  ASSERT_TRUE(RunAgain());
  EXPECT_FALSE(plot->FindBuff(Id("Luck")));
}

}  // namespace
}  // namespace rules::logic
