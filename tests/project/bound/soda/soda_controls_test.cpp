/*
 * Drives three soda components on screens described in JSON: storages sit on named nodes, the
 * component under test finds them by path, and the tests write the inputs, let frames run and read
 * the output storages. Two tests check the totals of a sale and the notice for unlocked formulas.
 * The SodaPicks tests check how picked kinds are spread over backpack stacks, so their fixture
 * logs in with known stacks first. Changes reach the outputs through Step, so the checks come
 * after it.
 */
#include <map>

#include "base/text/text.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using SodaCounts = orvanta::Dictionary<int64_t, Int64>;
using Soda = ScreenTest;

TEST_F(Soda, TheSellingAreaTotalsTimeAndCoins) {
  const std::string map = "Orvanta|" + TypeOf<SodaCounts>().FullName();
  Show(Replace(R"("Counts": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Times": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Coins": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Time": {"components": {"DPStorageForInt64": {}}}, "Total": {"components": {"DPStorageForInt64": {}}},
      "Sell": {"components": {"DCSodaSellCalc": {"tidCountMapDataProvider": "/Counts",
        "sellTimeMapDataProvider": "/Times", "sellCoinMapDataProvider": "/Coins", "totalSellTimeStorage": "/Time",
        "totalSellCoinStorage": "/Total"}}})",
               "$MAP", map));
  const auto set = [&](std::string_view path, int64_t key, int64_t value) {
    Part<DPStorageForDictionary>(path).SetValue(Int64::New(key), Int64::New(value));
  };
  set("Counts", 1, 2);
  set("Counts", 2, 1);
  set("Times", 1, 60);
  set("Times", 2, 30);
  set("Coins", 1, 5);
  // Coins has no entry for kind 2, so that kind adds time but no coins: 2 * 60 + 1 * 30 = 150 and
  // 2 * 5 = 10.
  Step();
  EXPECT_EQ(std::pair(Stored<Int64>("Time"), Stored<Int64>("Total")), std::pair(int64_t{150}, int64_t{10}));
  // The count is changed inside the stored dictionary and not through the storage, so the totals
  // have to follow the entry itself: 2 * 60 + 3 * 30 = 210.
  const Ref<Int64> second = Cast<SodaCounts>(Part<DataProvider>("Counts").Value())->GetItem(2);
  second->SetValue(3);
  Step();
  EXPECT_EQ(Stored<Int64>("Time"), 210);
  Cast<SodaCounts>(Part<DataProvider>("Counts").Value())->DelItem(2);
  Step();
  EXPECT_EQ(Stored<Int64>("Time"), 120) << "a kind taken out no longer counts";
}

TEST_F(Soda, EveryUnlockedFormulaPulsesTheNotice) {
  Show(Replace(R"("Formulas": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "Tid": {"components": {"DPStorageForInt64": {}}}, "Rise": {"components": {"DPStorageForBool": {}}},
      "Rises": {"components": {"DPStorageForInt64": {}}},
      "Notice": {"components": {"DCSodaFormulaUnlockNotice": {"formulaListProvider": "/Formulas",
        "formulaTidStorage": "/Tid", "trigger": "/Rise"}}})",
               "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  int rises = 0;
  // Counts the changes to true alone. Both formulas are added before a single Step, so two rises
  // mean that the flag went back to false in between and that neither unlock was merged into the
  // other.
  const Subscription counting =
      Cast<Boolean>(Part<DataProvider>("Rise").Value())->OnValueChanged.Subscribe([&](Ptr<Object>, bool, bool now) {
        rises += now;
      });
  Part<DPStorageForList>("Formulas").Add(Int64::New(7));
  Part<DPStorageForList>("Formulas").Add(Int64::New(8));
  Step();
  EXPECT_EQ(Stored<Int64>("Tid"), 8);
  EXPECT_EQ(rises, 2);
}

class SodaPicks : public ScreenTest {
 protected:
  static constexpr int64_t kCola = 31, kLime = 32;
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceDBTypeTable
  4  container=1 repeat_num=5
table ResourceTable  db_type=4
  31
  32)");
    InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
    // The seven colas end up as one stack of 5 and one of 2, the sizes the loop below tells apart.
    OnWorker([&] { LogInInventory({{kCola, 7}, {kLime, 1}}); });
    const std::string map = "Orvanta|" + TypeOf<SodaCounts>().FullName();
    Show(Replace(Replace(R"("Picked": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Tids": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
        "Uids": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
        "Sell": {"components": {"DCSodaSellCalcList": {"dataProvider": "/Picked", "tidCountMapStorage": "/Tids",
          "uidCountMapStorage": "/Uids"}}})",
                         "$MAP", map),
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
    const Ref<ResourceContainer> backpack = ResourceManager::Instance()->GetResourceContainer(1);
    // The uids are read from the backpack rather than fixed, so the stacks are known by kind and
    // count: the cola stack of 5 is m_Full, the other cola stack m_Part, and what is left m_Lime.
    for (const Ref<Resource>& stack : *backpack->Resources())
      (stack->Tid() == kCola ? (stack->Count() == 5 ? m_Full : m_Part) : m_Lime) = stack->Uid();
  }
  // Copies the dictionary into a std::map, so that a comparison depends neither on its order nor
  // on the identity of its Int64 values.
  std::map<int64_t, int64_t> Counts(std::string_view path) {
    std::map<int64_t, int64_t> counts;
    for (const auto& [key, count] : *Cast<SodaCounts>(Part<DataProvider>(path).Value())) counts[key] = count->Value();
    return counts;
  }
  void Pick(int64_t tid) {
    Part<DPStorageForList>("Picked").Add(Int64::New(tid));
    Step();
  }
  int64_t m_Full = 0, m_Part = 0, m_Lime = 0;
};

TEST_F(SodaPicks, PicksTakeTheLastStacksFirstAndGiveBackAPartlyTakenOneFirst) {
  for (int i = 0; i < 3; ++i) Pick(kCola);
  EXPECT_EQ(Counts("Tids"), (std::map<int64_t, int64_t>{{kCola, 3}}));
  // Three colas use up the stack of 2 and then take 1 from the stack of 5.
  EXPECT_EQ(Counts("Uids"), (std::map<int64_t, int64_t>{{m_Part, 2}, {m_Full, 1}}));
  Pick(kLime);
  Pick(kCola);
  EXPECT_EQ(Counts("Uids"), (std::map<int64_t, int64_t>{{m_Part, 2}, {m_Full, 2}, {m_Lime, 1}}));
  // Index 0 is a cola pick. m_Part is wholly taken while m_Full has 2 of its 5 taken, so the pick
  // comes back from m_Full, which drops to 1.
  Part<DPStorageForList>("Picked").Delete(0);
  Step();
  EXPECT_EQ(Counts("Tids"), (std::map<int64_t, int64_t>{{kCola, 3}, {kLime, 1}}));
  EXPECT_EQ(Counts("Uids"), (std::map<int64_t, int64_t>{{m_Part, 2}, {m_Full, 1}, {m_Lime, 1}}));
}

// With every stack of the kind wholly taken, a pick taken back comes off the last one met; a stack that has left the
// backpack leaves the assignment then.
TEST_F(SodaPicks, APickTakenBackFromWholeStacksComesOffTheLastAndGoneStacksLeave) {
  Pick(kLime);
  for (int i = 0; i < 7; ++i) Pick(kCola);
  EXPECT_EQ(Counts("Uids"), (std::map<int64_t, int64_t>{{m_Lime, 1}, {m_Part, 2}, {m_Full, 5}}));
  // The lime leaves the backpack but stays in Picked, which is why Tids still counts it below
  // while Uids does not.
  ASSERT_TRUE(OnWorker([&] { return ResourceManager::Instance()->Change(0, {.subTidMap = {{kLime, 1}}}); }));
  Settle();
  // Index 0 is the lime pick, so index 1 is the first cola.
  Part<DPStorageForList>("Picked").Delete(1);
  Step();
  EXPECT_EQ(Counts("Tids"), (std::map<int64_t, int64_t>{{kCola, 6}, {kLime, 1}}));
  EXPECT_EQ(Counts("Uids"), (std::map<int64_t, int64_t>{{m_Part, 2}, {m_Full, 4}}));
}

TEST_F(SodaPicks, PicksMadeBeforeTheCountStartsAreAssignedAsThoseMadeAfter) {
  const std::string map = "Orvanta|" + TypeOf<SodaCounts>().FullName();
  Show(Replace(Replace(R"("LatePicked": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
      "LateTids": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "LateUids": {"components": {"DPStorageForDictionary": {"typeName": "$MAP"}}},
      "Late": {"active": false, "components": {"DCSodaSellCalcList": {"dataProvider": "/LatePicked",
        "tidCountMapStorage": "/LateTids", "uidCountMapStorage": "/LateUids"}}})",
                       "$MAP", map),
               "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  // The node is inactive while these are added, so the component has to take in the list as it
  // stands when it is activated and cannot count on hearing of each pick.
  for (int i = 0; i < 3; ++i) Part<DPStorageForList>("LatePicked").Add(Int64::New(kCola));
  Node("Late")->SetActive(true);
  Step();
  Settle();
  EXPECT_EQ(Counts("LateTids"), (std::map<int64_t, int64_t>{{kCola, 3}}));
  EXPECT_EQ(Counts("LateUids"), (std::map<int64_t, int64_t>{{m_Part, 2}, {m_Full, 1}}));
}

}  // namespace
}  // namespace project
