/*
 * Checks the bound providers for insect boxes, the case machine and the recycling machine against
 * small tables. The tests bind a provider to given values and read what it shows. Where it must
 * follow its inputs, they change a value or a collection in place, step, and read again. Some also
 * compare the value object from before and after the change, since the provider must then hold a
 * new object rather than write into the old one.
 */
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

class InsectBuildings : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTypeTable
        Beetles = 901  name=71
        Moths = 902  name=72
        Ghosts = 903  name=79
      table ResourceTable  db_type=2
        Beetle = 11
        Moth = 12
        Shell = 13
      table InsectBoxInfoTable
        Jar = 21  habitable_insect_species=[Beetles, Ghosts, Moths]
        Cup = 22  habitable_insect_species=[Moths]
        Bare = 23
      table InsectRecycleInfoTable
        Beetle  resource=[ResourceCode.INSECT_COIN, Shell, ResourceCode.INSECT_COIN] count=[3, 5, 2]
        Moth  resource=[Shell] count=[4]
    )");
    // Only 71 and 72 get a text. Ghosts is named by 79, which has none, so box 21 shows an empty
    // entry between two separators.
    LocalizationManager::Instance()->AddRawString(71, "beetles");
    LocalizationManager::Instance()->AddRawString(72, "moths");
    Step(3);
  }
};

TEST_F(InsectBuildings, ABoxNamesItsSpecies) {
  // Box 23 has a row without species and box 99 has no row; both give an empty string.
  const struct {
    int64_t box;
    const char* text;
  } cases[] = {{21, "beetles, , moths"}, {22, "moths"}, {23, ""}, {99, ""}};
  for (const auto& c : cases) {
    const auto text = AddBound("DPInsectBoxHabitabilityString",
                               {{"dpCapsuleTid", Given(Int64::New(c.box))}, {"separateText", std::string(", ")}});
    EXPECT_EQ(Shown<String>(text), c.text) << c.box;
  }
}

TEST_F(InsectBuildings, TheCaseMachineFindsItsFirstFreeSlot) {
  // A slot is free if its index is below the slot count and is not a key of the map: with {0, 1}
  // of 3 the first free one is 2, with {1} it is 0. A full map, or a machine without slots, gives
  // -1.
  const struct {
    std::vector<int64_t> taken;
    int64_t slots, free;
  } cases[] = {{{0, 1}, 3, 2}, {{0, 1, 2}, 3, -1}, {{}, 0, -1}, {{1}, 3, 0}};
  for (const auto& c : cases) {
    const Ref<Dictionary<int64_t, Resource>> map = Dictionary<int64_t, Resource>::New();
    for (const int64_t slot : c.taken) map->SetItem(slot, Resource::New(slot + 1, 11, 1));
    const auto next = AddBound("DpInsectCaseMachineNextAvailableSlotIndex",
                               {{"dpUnlockingMap", Given(map)}, {"dpMaxSlotCount", Given(Int64::New(c.slots))}});
    EXPECT_EQ(Shown<Int64>(next), c.free) << c.slots;
    // Only the first case gets here; it has one slot left, so a single new item must turn the
    // answer to -1.
    if (c.free == 2) {
      const Ptr<Object> before = next->Value();
      map->SetItem(2, Resource::New(9, 11, 1));
      Step();
      EXPECT_EQ(Shown<Int64>(next), -1) << "follows the map";
      EXPECT_FALSE(Same(before, next->Value())) << "a change of the map starts it afresh";
    }
  }
  // A list is not the kind of map the provider reads, so no slot counts as taken and the first is
  // free.
  const auto other =
      AddBound("DpInsectCaseMachineNextAvailableSlotIndex",
               {{"dpUnlockingMap", Given(List<Int64>::New())}, {"dpMaxSlotCount", Given(Int64::New(3))}});
  EXPECT_EQ(Shown<Int64>(other), 0) << "a map of another class";

  // A map's provider that has no map yet: the first slot, until it has one.
  const Ptr<binding::GivenProvider> later = Given(nullptr);
  const auto waiting = AddBound("DpInsectCaseMachineNextAvailableSlotIndex",
                                {{"dpUnlockingMap", later}, {"dpMaxSlotCount", Given(Int64::New(3))}});
  EXPECT_EQ(Shown<Int64>(waiting), 0);
  const Ref<Dictionary<int64_t, Resource>> map = Dictionary<int64_t, Resource>::New();
  // Slot 0 is taken before the map is handed over, so a move from 0 to 1 proves that the map was
  // read. The item added afterwards proves that the provider also follows a map that came late.
  map->SetItem(0, Resource::New(1, 11, 1));
  later->Give(map);
  Step();
  EXPECT_EQ(Shown<Int64>(waiting), 1) << "the map that came";
  map->SetItem(1, Resource::New(2, 11, 1));
  Step();
  EXPECT_EQ(Shown<Int64>(waiting), 2) << "and its items";
}

TEST_F(InsectBuildings, RecyclingPaysTheCoinsOfEachInsectOnce) {
  const Ref<List<Resource>> insects = List<Resource>::New();
  // The 7 does not multiply the pay: a Beetle gives 3 + 2 = 5 from its two INSECT_COIN entries,
  // and the Moth adds nothing because its row pays only in Shell.
  insects->AddItem(Resource::New(1, 11, 7));
  insects->AddItem(Resource::New(2, 12, 1));
  const auto coins = AddBound("DpInsectRecycleCoinCount", {{"dataProvider", Given(insects)}});
  EXPECT_EQ(Shown<Int64>(coins), 5);
  const Ptr<Object> before = coins->Value();
  // A second Beetle is an entry of its own and pays another 5.
  insects->AddItem(Resource::New(3, 11, 1));
  Step();
  EXPECT_EQ(Shown<Int64>(coins), 10);
  EXPECT_FALSE(Same(before, coins->Value())) << "a change of the list starts it afresh";
  // A value that is not a list still gives a count, and it is 0.
  EXPECT_EQ(Shown<Int64>(AddBound("DpInsectRecycleCoinCount", {{"dataProvider", Given(Resource::New(4, 12, 1))}})), 0);
  EXPECT_EQ(Shown<Int64>(AddBound("DpInsectRecycleCoinCount", {{"dataProvider", Given(Int64::New(11))}})), 0);
}

TEST_F(InsectBuildings, TheMachineHasIncomeOnceAnInsectWasThereAtASettlement) {
  // There is income if at least one start time is at or before the last settlement. Both 500 and
  // 300 lie after 200, but 300 is reached once the settlement itself moves to 300.
  const Ref<List<Int64>> starts = List<Int64>::New(std::vector<int64_t>{500, 300});
  const Ref<Int64> settled = Int64::New(200);
  const auto income = AddBound("DpInsectRecycleMachineHasIncome",
                               {{"dpStartTimeList", Given(starts)}, {"dpLastSettleTime", Given(settled)}});
  EXPECT_FALSE(Shown<Boolean>(income));
  const Ptr<Object> before = income->Value();
  settled->SetValue(300);
  Step();
  EXPECT_TRUE(Shown<Boolean>(income)) << "at its start time";
  EXPECT_FALSE(Same(before, income->Value())) << "a change of a value starts it afresh";
  // Index 1 holds the 300, which leaves only 500, a time after the settlement.
  starts->DelItem(1);
  Step();
  EXPECT_FALSE(Shown<Boolean>(income));
  // This changes an element and not the list, so the provider has to follow the items as well.
  starts->GetItem(0)->SetValue(100);
  Step();
  EXPECT_TRUE(Shown<Boolean>(income)) << "a start time that changes";
}

TEST_F(InsectBuildings, TheNextSettlementIsTodaysUntilItComes) {
  const int64_t now = Time::NowMillisecond();
  // GetZeroTime works in seconds, while the settle time is given in milliseconds after midnight,
  // hence the division and the multiplication.
  const int64_t midnight = Time::GetZeroTime(now / 1000) * 1000;
  const int64_t settleAt = now - midnight + 60'000;  // a minute from now
  const auto next =
      AddBound("DpInsectRecycleMachineNextSettleTimestamp", {{"dpSettleTime", Given(Int64::New(settleAt))}});
  EXPECT_EQ(Shown<Int64>(next), now + 60'000);
  // One second past the settle time is enough to move the timestamp to the same time on the next
  // day, 86'400'000 ms later.
  StepSeconds(61);
  EXPECT_EQ(Shown<Int64>(next), now + 60'000 + 86'400'000) << "moved on by a day at the moment";

  const int64_t later = Time::NowMillisecond();
  const auto atNow = AddBound("DpInsectRecycleMachineNextSettleTimestamp",
                              {{"dpSettleTime", Given(Int64::New(later - Time::GetZeroTime(later / 1000) * 1000))}});
  EXPECT_EQ(Shown<Int64>(atNow), later + 86'400'000) << "a settle time that is now has passed";
}

}  // namespace
}  // namespace project
