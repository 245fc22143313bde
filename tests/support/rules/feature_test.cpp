/*
 * Builds a game around one feature's content and runs its steps, checking that refused ones leave
 * no trace. StartFeature must come first, as it stores the content that BaseContent appends when
 * StartGame installs it. Try hands over the given values and runs the steps, and ExpectRefused
 * compares the game's text before and after it.
 */
#include "support/rules/feature_test.h"
#include "rules/common.h"

#include <sstream>

namespace rules::logic {

std::string FeatureTest::BaseContent() const {
  return GameLogicTest::BaseContent() + R"(
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  Gold = 10  db_type=1 type=[ResourceTypeCode.MONEY]
  Wood = 11  price=2.49
  Stone = 12
table ResourcePackageTable
  TenGold = 20  resource=[Gold] count=[10]
  TwoWood = 21  resource=[Wood] count=[2]
table TaskTable
  Gate = 30  type=TaskTypeCode.MAIN
table TaskInfoTable  sub_task=[]
  Gate
)" + m_FeatureContent;
}

void FeatureTest::StartFeature(std::string_view properties, std::string_view content,
                               std::vector<const TypeInfo*> singletons) {
  std::string own = "properties OfTheEntity = 801\n", global = "properties OfThePlayer = 802  target=Group\n";
  std::istringstream names{std::string(properties)};
  // "Level G_Score" puts Level under the entity's properties and G_Score under the player's.
  for (std::string name; names >> name;) (name.starts_with("G_") ? global : own) += "  " + name + "\n";
  m_FeatureContent = own + global + std::string(content) + "\n";
  StartGame(std::move(singletons));
}

bool FeatureTest::Try(std::string_view steps, std::vector<Any> given, const Values& params) {
  Give(std::move(given));
  return RunSteps(steps, params);
}

void FeatureTest::ExpectRefused(std::string_view steps, const std::vector<Refusal>& refusals) {
  const auto state = [this] { return Dump(Subject()) + Dump(Manager().GetDynamicProperties()) + TasksText(); };
  // Drops reports made earlier, which would otherwise count against the first refusal.
  Reports();
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.why);
    const std::string before = state();
    EXPECT_FALSE(Try(steps, refusal.given, refusal.params));
    EXPECT_EQ(ErrorId(), refusal.error);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Reports(), Texts());
  }
}

void FeatureTest::Finish(Named task) {
  const Tid tid = Id(task);
  // A task already held is not started again; the assertion fails if neither starting nor
  // finishing works.
  ASSERT_TRUE(OnWorker([&] { return (Tasks().GetTask(tid) || Tasks().Start(tid)) && Tasks().Over(tid); }));
}

void FeatureTest::Draw(const std::vector<double>& fractions) {
  // Both runs draw from one script, so {0.2, 0.7} becomes 0.2, 0.7, 0.2, 0.7.
  std::vector<double> twice = fractions;
  twice.insert(twice.end(), fractions.begin(), fractions.end());
  Random::Script(twice);
}

FeatureTest::Texts FeatureTest::Reports() {
  // Events arrive on the main thread, so those under way must land before they are taken.
  Settle();
  return m_Analytics->Take();
}

}  // namespace rules::logic
