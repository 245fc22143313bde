#pragma once

#include "rules/common.h"
#include "rules/logic/base/common_steps.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {

/// GameLogicTest for a feature whose units are fed from memory:
///
///     ASSERT_TRUE(Try("F_BASE_UNLOCK_ISLAND_AREA TID=given.1", {Id("North")}));
///     ExpectRefused("F_BASE_UNLOCK_ISLAND_AREA TID=given.1", {{"no such area", {404}}});
///
/// The content has the resources Gold, Wood and Stone, the packages TenGold and TwoWood, and a task Gate that nothing
/// starts.
class FeatureTest : public GameLogicTest {
 public:
  using Prop = DynamicPropertyCode;
  using Numbers = std::vector<int64_t>;
  using Texts = std::vector<std::string>;

  struct Refusal {
    const char* why;
    std::vector<Any> given;
    int64_t error = 0;
    Values params;
  };

  /// For SetUp: starts the game with the feature's content, and these singletons besides the game's. Of its properties,
  /// those named G_... are global.
  void StartFeature(std::string_view properties, std::string_view content,
                    std::vector<const TypeInfo*> singletons = {});

  bool Try(std::string_view steps, std::vector<Any> given = {}, const Values& params = {});
  /// Each must fail with its error, change no property or task, and report nothing.
  void ExpectRefused(std::string_view steps, const std::vector<Refusal>& refusals);

  /// Starts the task if need be, and takes it all the way.
  void Finish(Named task);
  /// The draws of the next flow, the same in its check run and its real one.
  static void Draw(const std::vector<double>& fractions);
  /// A stack that lies in no container.
  Ref<Resource> Loose(Named resource) const { return Inventory().Create(Id(resource), 1).front(); }
  /// The analytics events since the last call.
  Texts Reports();

  // As text, with numbers for names: "{7: 2}".
  std::string Stored(Named property) { return Dump(Property(property)); }
  std::string Staged() const { return Dump(reached.value().record->ResourceTidCountMap()); }

 private:
  std::string BaseContent() const override;

  std::string m_FeatureContent;
  const std::shared_ptr<RecordedAnalytics> m_Analytics = RecordedAnalytics::Start();
};

}  // namespace rules::logic
