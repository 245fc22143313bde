/*
 * Checks how error texts are filled in, how a flow's variant is picked and how its tree of units
 * is searched. The second test installs one small content table and queries the same variant for
 * all its node searches, so those expectations follow from that tree.
 */
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;

TEST(TarnwickUtility, ErrorTexts) {
  const Any letters = std::vector<std::string>{"A", "B", "C"};
  const auto build = [](std::string text, std::vector<Any> param) {
    return TarnwickUtility::BuildErrorText(text, param);
  };
  EXPECT_EQ(build("{0} {{", {}), "{0} {{");
  EXPECT_EQ(build("{1:N0} of {0}", {"wood", int64_t{1500}}), "1,500 of wood");
  // The mark {~} repeats the placeholder before it for the rest of its list, with the text between
  // the two as separator; without it only the first element is used, as in the next case.
  EXPECT_EQ(build("need {0}, {~} first", {letters}), "need A, B, C first");
  EXPECT_EQ(build("{0} missing", {letters}), "A missing");
  EXPECT_EQ(build("{0} or {1}+{~}", {letters, std::vector<int64_t>{1, 2}}), "A or 1+2");
  EXPECT_EQ(build("[{0}]", {std::vector<int64_t>()}), "[]");
}

TEST_F(LogicTest, VariantsAndNodes) {
  Install(R"(
    entity Mill = 10
      flow Work = 11
        when LEVEL=3
          NOW_TIME
        when LEVEL=1
          LOOP_START
          NOW_TIME
          if DESTROY
            NOW_TIME
            LOOP_START
            OWNERSHIP_TRANSFER
          else
            OWNERSHIP_REMOVE
      flow Rest = 12
        when LEVEL=2
          NOW_TIME
        when LEVEL=2
          NOW_TIME
          NOW_TIME
  )");
  const EntityFlowTable& flow = *EntityFlowTable::Get(11);
  // Without an entity the variant that expects the least is picked, here LEVEL=1 although it is
  // written second.
  const FlowVariant& lowest = *TarnwickUtility::VariantOf(flow, nullptr);
  EXPECT_EQ(lowest.dynamicPropertyMap[DynamicPropertyCode::LEVEL], 1);
  EXPECT_EQ(TarnwickUtility::VariantOf(*EntityFlowTable::Get(12), nullptr)->computeUnits.Count(), 1)
      << "of variants that expect as little, the first";
  const Ref<Entity> mill = AddEntity("Mill", {{DynamicPropertyCode::LEVEL, 3}, {DynamicPropertyCode::INTEGER, 8}});
  EXPECT_EQ(TarnwickUtility::VariantOf(flow, mill)->computeUnits.Count(), 1);
  // Properties that name fewer keys than any variant match none of them.
  EXPECT_FALSE(TarnwickUtility::SelectFlow(flow.flows[0], PropertyMap::New()));
  const Ref<Entity> other = AddEntity("Mill");
  std::vector<Uid> mills;
  for (const Ref<Entity>& each : TarnwickUtility::SelectEntitiesByTid(Manager().GetEntities(), 10))
    mills.push_back(each->Uid());
  EXPECT_THAT(mills, ElementsAre(mill->Uid(), other->Uid()));
  EXPECT_TRUE(TarnwickUtility::SelectEntitiesByTid(Manager().GetEntities(), 11).empty());

  // Path steps count from 1, and a negative step enters the else branch. {3, 3} finds the loop
  // start in its own list at {3, 2}; {-3, 1} finds none there and falls back to the outer list, at
  // {1}.
  const auto loopStart = [&](NodePath path) {
    return TarnwickUtility::GetFrontComputeUnitIndex(lowest, path, ComputeUnitCode::LOOP_START);
  };
  EXPECT_THAT(loopStart({3, 3}), ElementsAre(3, 2));
  EXPECT_THAT(loopStart({-3, 1}), ElementsAre(1));
  EXPECT_FALSE(TarnwickUtility::GetComputeUnit(lowest.computeUnits, NodePath{9, 1}));
  EXPECT_TRUE(TarnwickUtility::HasRequestParam(lowest.computeUnits[2]));
  EXPECT_FALSE(TarnwickUtility::HasRequestParam(lowest.computeUnits[1]));

  std::vector<Tid> backwards;
  TarnwickUtility::ForeachReverse(lowest.computeUnits,
                                  [&](const FlowNode& node) { backwards.push_back(node.computeUnitTid); });
  // Both branches come before their node, the else branch first.
  EXPECT_THAT(backwards, ElementsAre(192, 128, 1024, 5504, 2176, 5504, 1024));
}

}  // namespace
}  // namespace tarnwick
