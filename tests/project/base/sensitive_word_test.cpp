#include "project/base/sensitive_word.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/base/player_role.h"
#include "rules/table/text.schema.h"
#include "support/binding/binding_test.h"
#include "support/forms/form_fixture.h"

namespace project {
namespace {

/// The first list loads while the player already has a name: a blocked name goes back to the default, unless the
/// player was renamed meanwhile.
class SensitiveName : public FormTest {
 protected:
  void SetUp() override {
    StartForms<TransactionManager, BindingDriver, LocalizationManager>();
    LocalizationManager::Instance()->AddRawString(TranslateCode::ROLE_NAME, "Sailor");
    content.Write("words.txt", "ab\nc");
  }

  /// The player's name once the list is in, for a name held when it began to load and one given before it arrived.
  std::string NameOnceListed(const std::string& held, const std::string& renamed = "") {
    PlayerRole::SetName(held);
    content.Write("filter.template", R"({"components": {"SensitiveWord": {"textAsset": "words"}}})");
    AssetManager::InstantiateAsset("filter", root);
    if (!renamed.empty()) PlayerRole::SetName(renamed);
    Settle();
    return PlayerRole::Name();
  }
};

TEST_F(SensitiveName, ABlockedNameGoesBackToTheDefault) { EXPECT_EQ(NameOnceListed("Crab"), "Sailor"); }

TEST_F(SensitiveName, ACleanNameStays) { EXPECT_EQ(NameOnceListed("Dory"), "Dory"); }

TEST_F(SensitiveName, ANameGivenWhileTheListLoadsStays) { EXPECT_EQ(NameOnceListed("Crab", "Cod"), "Cod"); }

// A filter without a list passes what is asked after it, but what already waits is answered by the list that loads.
TEST_F(SensitiveName, WaitingChecksAreAnsweredByTheListThatLoads) {
  std::vector<std::string> answers;
  const auto note = [&](std::string who) {
    return Callback<void(bool)>(
        [&answers, who](bool clean) { answers.push_back(who + (clean ? " clean" : " blocked")); });
  };
  const Callback<void(bool)> first = note("first"), second = note("second");
  for (const Callback<void(bool)>& asking : {first, first, second, first}) SensitiveWord::Verify("xaby", asking);
  SensitiveWord::Verify("c", second);
  content.Write("filter.template", R"({"components": {"SensitiveWord": {"textAsset": "words"}}})");
  content.Write("open.template", R"({"components": {"SensitiveWord": {}}})");
  AssetManager::InstantiateAsset("filter", root);
  AssetManager::InstantiateAsset("open", root);
  SensitiveWord::Verify("c", first);
  EXPECT_THAT(answers, testing::ElementsAre("first clean"));
  Settle();
  EXPECT_THAT(answers, testing::ElementsAre("first clean", "first blocked", "second blocked", "first blocked",
                                            "second blocked"));
}

}  // namespace
}  // namespace project
