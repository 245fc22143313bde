/*
 * Tests the lists of unlocked resources, plain and filtered by type, excluded type, level cap or
 * seed table. The fixture unlocks four tids out of order, and each further unlock is written on
 * the worker and followed by a Step, so the providers have taken it in before they are read.
 * Besides the contents, the tests compare object identity, since a filtered list is updated in
 * place and not replaced.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using binding::NumbersOf;

using testing::ElementsAre;

class UnlockedLists : public BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  20  type=[901] level=1
  25  type=[901] level=1
  30  type=[902] level=5
  40  type=[901, 903] level=2
  50  type=[901] level=3
table SeedInfoTable
  40  entity=[7]
  50  entity=[8]
)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([&] { LogInInventory(); });
    // The order is mixed on purpose of the checks: the plain list keeps it and the typed list
    // sorts. 99 has no row in the table above.
    Unlock({50, 20, 99, 30});
  }
  void Unlock(std::vector<int64_t> tids) {
    OnWorker([&] {
      for (int64_t tid : tids) ResourceManager::Instance()->GetUnlockResourceList()->AddItem(Int64::New(tid));
    });
    Step();
  }
  static Ptr<DataProvider> Of(std::string_view kind, FieldValues fields = {}) {
    return AddBound(Format("Project.Tarnwick.DataProvider.{0}", kind), fields);
  }

  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(UnlockedLists, FilteredListsAreWrittenInPlaceAsTidsAreUnlocked) {
  const auto all = Of("DPUnlockResourceList");
  EXPECT_THAT(NumbersOf(all), ElementsAre(50, 20, 99, 30));
  // Filtering by one type keeps the order of the source list: 50 comes before 20.
  EXPECT_THAT(NumbersOf(Of("DPUnlockResourceByType",
                           {{"dataProvider", all}, {"resourceTypeDataProvider", Given(Int64::New(901))}})),
              ElementsAre(50, 20));
  EXPECT_THAT(NumbersOf(Of("DPUnlockResourceListForSpecifiedTypes")), ElementsAre(20, 30, 50, 99))
      << "no filter: every tid";
  // Of the unlocked tids, 20 has type 901 and level 1 and passes; 50 has level 3, above the cap of
  // 2, 30 has type 902, and 99 has no row to match.
  const auto typed =
      Of("DPUnlockResourceListForSpecifiedTypes", {{"resourceTypes", std::vector<Any>{int64_t{901}}},
                                                   {"excludedResourceTypes", std::vector<Any>{int64_t{903}}},
                                                   {"dpMaxLevel", Given(Int64::New(2))}});
  EXPECT_THAT(NumbersOf(typed), ElementsAre(20));
  const Ptr<Object> list = typed->Value();
  const Ptr<Object> first = Cast<List<Int64>>(list)->GetItem(0);
  // 40 has type 901 and level 2, so the exclusion of 903 alone keeps it out.
  Unlock({40, 10});
  EXPECT_THAT(NumbersOf(typed), ElementsAre(20)) << "40 is excluded by its second type";

  // The seed table has rows for 40 and 50, and both are unlocked by now.
  const auto seeds = Of("DPUnlockResourceListForPlantTableSeed", {{"dpEntityUid", Given(Int64::New(123))}});
  EXPECT_THAT(NumbersOf(seeds), ElementsAre(40, 50)) << "no such entity: no entity or level filter";
  const auto plain = Of("DPUnlockResourceListForSpecifiedTypes", {{"resourceTypes", std::vector<Any>{int64_t{901}}}});
  EXPECT_THAT(NumbersOf(plain), ElementsAre(20, 40, 50));
  const Ptr<Object> plainList = plain->Value();
  // 25 belongs between 20 and 40, so this insertion lands in the middle of the list and not at its
  // end.
  Unlock({25});
  EXPECT_THAT(NumbersOf(plain), ElementsAre(20, 25, 40, 50));
  EXPECT_TRUE(Same(plain->Value(), plainList)) << "one list, written in place";
  EXPECT_TRUE(Same(typed->Value(), list));
  EXPECT_TRUE(Same(Cast<List<Int64>>(typed->Value())->GetItem(0), first));
}

TEST_F(UnlockedLists, ATypedListFollowsItsLevelCapAndACapProviderStartedAfresh) {
  const Ref<Int64> cap = Int64::New(1);
  const Ptr<binding::GivenProvider> capped = Given(cap);
  const auto typed = Of("DPUnlockResourceListForSpecifiedTypes",
                        {{"resourceTypes", std::vector<Any>{int64_t{901}}}, {"dpMaxLevel", capped}});
  EXPECT_THAT(NumbersOf(typed), ElementsAre(20));
  // Raising the cap from 1 to 3 lets in 50, which has level 3.
  OnWorker([&] { cap->SetValue(3); });
  Step();
  EXPECT_THAT(NumbersOf(typed), ElementsAre(20, 50));
  const Ptr<Object> list = typed->Value();
  // This gives the provider another cap object, where the step before wrote a new number into the
  // old one; the list has to follow both kinds of change.
  capped->Give(Int64::New(0));
  Step();
  EXPECT_THAT(NumbersOf(typed), ElementsAre()) << "nothing of level 0";
  EXPECT_TRUE(Same(typed->Value(), list)) << "the same list";
}

}  // namespace
}  // namespace project
