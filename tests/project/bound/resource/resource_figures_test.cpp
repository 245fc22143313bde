/*
 * Checks the data providers that turn resource tables, containers and change events into counts,
 * shares, lists and names for display. The fixture installs small tables, and tests that need
 * stacks log in with them before they bind a provider. A test then alters an input value, a list
 * or the inventory and lets a step pass before it reads the result, or raises an event and reads
 * it straight afterwards. Uids are handed out from 1 at login, so 14 wood become stacks 1 and 2,
 * and many expected lists are lists of such uids.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

/// The backpack (1) has the warehouse (2) as its child; coins are a currency. Stacks hold 10.
class ResourceFigures : public GameLogicTest {
 protected:
  // Several tests read these tables alone, so the login is left to the tests that need stacks. Ids
  // 71 and 72 have to match the name fields in the table; Nameless has none and so stands for a
  // type without text.
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTypeTable
        Wooden = 901  name=71
        Heavy = 902  name=72
        Nameless = 903
      table ResourceTable  db_type=2
        Wood = 11  type=[Wooden, Nameless, Heavy]
        Stone = 12  type=[Heavy]
        Coin = 13  db_type=1
        Gem = 14
      table BoxRandomTable
        Chest = 21  resource=[Wood, Stone, Wood] count=[1, 1, 1] weight=[1, 2, 1]
        Nest = 22  resource=[Pack, Gem] count=[1, 1] weight=[1, 1]
        Loop = 23  resource=[Loop, Gem] count=[1, 1] weight=[1, 1]
        Empty = 24  resource=[Gem] count=[1] weight=[0]
      table BoxAllTable
        Pack = 31  resource=[Stone, Sealed] count=[2, 1]
        Sealed = 32  manual_unpack resource=[Gem] count=[1]
    )");
    LocalizationManager::Instance()->AddRawString(71, "wooden");
    LocalizationManager::Instance()->AddRawString(72, "heavy");
    Step(3);
  }
  // Reads uids from a list of stacks and plain values from a list of numbers, so one helper serves
  // providers of either kind. The provider must hold a list by the time of the call.
  static std::vector<int64_t> Numbers(Ptr<DataProvider> provider) {
    std::vector<int64_t> numbers;
    for (const Ref<Object>& each : *Cast<ICollectionList>(provider->Value())) {
      numbers.push_back(Is<Resource>(each) ? Cast<Resource>(each)->Uid() : Cast<Int64>(each)->Value());
    }
    return numbers;
  }
  // The change runs as a commit on the worker; settling and two more steps let its effects arrive
  // before the test goes on.
  void Change(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step(2);
  }
};

TEST_F(ResourceFigures, CountsTakeTheChildContainersAndFollowTheirChanges) {
  LogIn({{"Wood", 14}, {"Coin", 30}});
  // Uid 40 is far from those of the login stacks, so the warehouse stack can't be mistaken for one
  // of them.
  Change([&] { Inventory().GetResourceContainer(2)->Resources()->AddItem(Resource::New(40, Id("Wood"), 5)); });
  const auto wood = AddBound("DPResourceCountForRelativeContainer",
                             {{"resTidProvider", Given(Int64::New(Id("Wood")))}, {"containerTid", int64_t{1}}});
  const auto inWarehouse = AddBound("DPResourceCountForRelativeContainer",
                                    {{"resTidProvider", Given(Int64::New(Id("Wood")))}, {"containerTid", int64_t{2}}});
  const auto coins = AddBound("DPResourceCountForRelativeContainer",
                              {{"resTidProvider", Given(Int64::New(Id("Coin")))}, {"containerTid", int64_t{1}}});
  // The login wood of 10 and 4 in the backpack plus 5 in the child warehouse makes 19. Asking for
  // container 2 leaves the parent out and gives 5.
  EXPECT_EQ(Shown<Int64>(wood), 19);
  EXPECT_EQ(Shown<Int64>(inWarehouse), 5);
  EXPECT_EQ(Shown<Int64>(coins), 30);
  // The old and new counts are applied as a difference: 5 to 2 in the warehouse takes 3 off, so 19
  // becomes 16. No stored stack is touched, since the resources passed here are made for the
  // events.
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(2, Resource::New(40, Id("Wood"), 2), 5, 2);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(3, Resource::New(41, Id("Wood"), 9), 0, 9);
  EXPECT_EQ(Shown<Int64>(wood), 16) << "another container does not count";
  // The first event takes 30 off 30. The second takes off another 10, which would leave -10
  // without the lower bound.
  TaskHandleAutoComplete::CurrencyCountChangedEvent.Raise(3, 30, 0);
  TaskHandleAutoComplete::CurrencyCountChangedEvent.Raise(3, 10, 0);
  EXPECT_EQ(Shown<Int64>(coins), 0) << "never below 0";

  // Stacks of 3 and 4: a wanted 5 takes 3 of the first and 2 of the second.
  Change([&] { Inventory().GetResourceContainer(1)->Resources()->GetItem(0)->SetCount(3); });
  const Ref<Int64> wanted = Int64::New(5);
  // Container 1 alone is drawn on here: the warehouse still holds 5 wood, yet a wanted 50 stops at
  // the 3 and 4 of the backpack.
  const auto stacks = AddBound("DPResourceUidCountMapByTidCount", {{"dpResTid", Given(Int64::New(Id("Wood")))},
                                                                   {"dpResCount", Given(wanted)},
                                                                   {"dpContainerTid", Given(Int64::New(1))}});
  EXPECT_EQ(Dump(stacks->Value()), "{1: 3, 2: 2}");
  const Ref<Object> first = Cast<ICollection>(stacks->Value())->Items()->front().element;
  // A changed life number shows that the old count was given back, even if the same object is put
  // to use again.
  const int32_t firstLife = first->Life();
  wanted->SetValue(50);
  Step();
  EXPECT_EQ(Dump(stacks->Value()), "{1: 3, 2: 4}");
  EXPECT_NE(first->Life(), firstLife) << "each fill gives back the counts of the last";
}

TEST_F(ResourceFigures, ACountTooLargeToAddUpStopsAtTheLargestNumber) {
  LogIn({});
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  // Each stack alone holds the largest int64, so a plain sum over backpack and warehouse would
  // overflow, which is undefined behaviour for signed numbers in C++.
  Change([&] {
    Inventory().GetResourceContainer(1)->Resources()->AddItem(Resource::New(40, Id("Wood"), kMost));
    Inventory().GetResourceContainer(2)->Resources()->AddItem(Resource::New(41, Id("Wood"), kMost));
  });
  const auto wood = AddBound("DPResourceCountForRelativeContainer",
                             {{"resTidProvider", Given(Int64::New(Id("Wood")))}, {"containerTid", int64_t{1}}});
  EXPECT_EQ(Shown<Int64>(wood), kMost);
}

TEST_F(ResourceFigures, ABoxGivesTheSharesOfWhatItHoldsInTheEnd) {
  // A share is a weight over the total. Chest weighs 1, 2 and 1: its two wood entries add up to (1
  // + 1) / 4 = 0.5 and stone gets 2 / 4 = 0.5. Loop holds itself, and the inner one is kept as an
  // entry with its 0.5 instead of being opened again. Empty has a total weight of 0 and yields no
  // entry. Gem is no box and stands for itself with share 1.
  const struct {
    Named box;
    const char* shares;
  } cases[] = {
      {"Chest", "{11: 0.5, 12: 0.5}"},
      {"Nest", "{12: 0.5, 14: 0.5}"},  // the pack unpacks what it holds, and so the sealed box is opened too
      {"Sealed", "{14: 1}"},           // the box named is opened whatever its own flag
      {"Loop", "{23: 0.5, 14: 0.5}"},
      {"Empty", "{}"},
      {"Gem", "{14: 1}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Dump(AddBound("DPResourceBoxAllPossibleResult", {{"dpResTid", Given(Int64::New(Id(c.box)))}})->Value()),
              c.shares)
        << Id(c.box);
  }

  const Ref<Int64> box = Int64::New(Id("Chest"));
  const auto shares = AddBound("DPResourceBoxAllPossibleResult", {{"dpResTid", Given(box)}});
  // Kept for a comparison by identity, not by content, with the value made after the tid changes.
  const Ref<Object> before = shares->Value();
  box->SetValue(Id("Gem"));
  Step();
  EXPECT_EQ(Dump(shares->Value()), "{14: 1}");
  EXPECT_FALSE(Same(shares->Value(), before)) << "another box makes a new value";
}

TEST_F(ResourceFigures, ListsOfResourcesAndOfTheirTids) {
  LogIn({{"Wood", 14}, {"Stone", 3}});
  // No stack has uid 99, so it brings no entry, and the others keep the order of the uid list.
  const Ref<List<Int64>> uids = List<Int64>::New(std::vector<int64_t>{3, 99, 1});
  const auto byUid = AddBound("DPResourceListByUidList", {{"dpUidList", Given(uids)}});
  EXPECT_EQ(Numbers(byUid), (std::vector<int64_t>{3, 1}));
  uids->DelItem(0);
  Step();
  EXPECT_EQ(Numbers(byUid), std::vector<int64_t>{1});
  // The list follows each step: 99 brought no entry, so its change to 2 has none to replace; a changed uid's stack
  // takes the place of the first entry with the old one.
  uids->GetItem(0)->SetValue(2);
  // The uid list now reads 2, 1, 1. The second entry for stack 1 comes from this addition, while
  // uid 2 stays without one.
  uids->AddItem(Int64::New(1));
  Step();
  EXPECT_EQ(Numbers(byUid), (std::vector<int64_t>{1, 1}));
  // The last uid goes from 1 to 3, but the entry replaced is the first that shows stack 1. The
  // result therefore reads 3, 1 while the uid list reads 2, 1, 3.
  uids->GetItem(2)->SetValue(3);
  Step();
  EXPECT_EQ(Numbers(byUid), (std::vector<int64_t>{3, 1}));

  const Ref<List<Resource>> stacks = List<Resource>::New();
  // The stacks go into a separate list, so the additions and removals below leave the container as
  // it was.
  for (const Ref<Resource>& stack : *Inventory().GetResourceContainer(1)->Resources()) stacks->AddItem(stack);
  const Ref<Int64> uid = Int64::New(2);
  const auto one =
      AddBound("DPResourceInListByUid", {{"dpResourceUid", Given(uid)}, {"dpResourceList", Given(stacks)}});
  EXPECT_EQ(Cast<Resource>(one->Value())->Uid(), 2);
  // A uid that no stack in the list has gives a null value, not the last stack found.
  uid->SetValue(77);
  Step();
  EXPECT_FALSE(one->Value());

  const auto tids = AddBound("DPResourceTidListByResources", {{"dpResources", Given(stacks)}});
  EXPECT_EQ(Numbers(tids), (std::vector<int64_t>{11, 12})) << "ascending as it starts";
  stacks->AddItem(Resource::New(62, Id("Wood"), 1));
  Step();
  EXPECT_EQ(Numbers(tids), (std::vector<int64_t>{12, 11}))
      << "an addition sorts it largest first, also of a tid it has";
  stacks->AddItem(Resource::New(60, Id("Gem"), 1));
  // Tid 5 has no row in the resource table, and it is listed all the same.
  stacks->AddItem(Resource::New(61, 5, 1));
  Step();
  EXPECT_EQ(Numbers(tids), (std::vector<int64_t>{14, 12, 11, 5}));
  // Takes out the first stack of the tid and needs at least one in the list. The first call leaves
  // two of three wood stacks, so 11 stays; the gem has a single stack, so 14 goes.
  const auto removeOne = [&](Tid tid) {
    stacks->DelItem(stacks->GetItemIndexWhere([&](const Ref<Resource>& stack) { return stack->Tid() == tid; }));
    Step();
  };
  removeOne(Id("Wood"));
  EXPECT_EQ(Numbers(tids), (std::vector<int64_t>{14, 12, 11, 5})) << "another wood stack is left";
  removeOne(Id("Gem"));
  EXPECT_EQ(Numbers(tids), (std::vector<int64_t>{12, 11, 5})) << "the rest keep their order";

  // Type 902 is among the types of wood as well as stone, so both wood stacks and the stone one
  // match.
  const auto heavy = AddBound("DPResourcesByCustomContainerAndCustomResourceTypes",
                              {{"containerTid", int64_t{1}}, {"resourceTypes", std::vector<int64_t>{902}}});
  EXPECT_THAT(Numbers(heavy), testing::UnorderedElementsAre(1, 2, 3));
  // The event alone takes the stack out of the result; nothing here removes it from the container.
  TaskHandleAutoComplete::ResourceDeleteEvent.Raise(1, Inventory().GetResourceContainer(1)->Resources()->GetItem(1));
  EXPECT_EQ(Numbers(heavy).size(), 2u);
  // An absent type filter matches nothing, not everything.
  EXPECT_TRUE(
      Numbers(AddBound("DPResourcesByCustomContainerAndCustomResourceTypes", {{"containerTid", int64_t{1}}})).empty());
}

TEST_F(ResourceFigures, AResourceNamesItsNamedTypes) {
  // Wood has Nameless between its two named types; it is skipped together with its separator, so
  // no doubled one appears. A resource without types and a tid without a row, 999, both give an
  // empty text.
  const struct {
    Named resource;
    const char* text;
  } cases[] = {{"Wood", "wooden / heavy"}, {"Stone", "heavy"}, {"Gem", ""}, {999, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Shown<String>(AddBound("DPResourceTypeString", {{"dataProvider", Given(Int64::New(Id(c.resource)))},
                                                              {"dpSeparateText", Given(String::New(" / "))}})),
              c.text);
  }

  // A new separator shows with the next resource.
  const Ref<Int64> resource = Int64::New(Id("Stone"));
  const Ref<String> separator = String::New(" / ");
  const auto names =
      AddBound("DPResourceTypeString", {{"dataProvider", Given(resource)}, {"dpSeparateText", Given(separator)}});
  separator->SetValue(" + ");
  resource->SetValue(Id("Wood"));
  Settle();
  EXPECT_EQ(Shown<String>(names), "wooden + heavy");
  separator->SetValue(", ");
  Settle();
  EXPECT_EQ(Shown<String>(names), "wooden + heavy");
}

TEST_F(ResourceFigures, NewResourcesAndInsectCasesPulse) {
  const auto tids = AddBound<DPStorageForList>("DPStorageForList");
  const auto got = AddBound("DPNewResourceGet", {{"resTypeFilter", std::vector<int64_t>{902}}, {"resTidList", tids}});
  int heard = 0;
  const Subscription hearing = Cast<Boolean>(got->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++heard; });
  BatchResourceChangeInfo batch;
  // Each change goes from 0 to 3 in container 1. Wood and stone have type 902 and gem has not, so
  // the stored tids are 11 and 12, in batch order.
  batch.AddChangeInfo({1, Id("Wood"), 7, 0, 3}, true);
  batch.AddChangeInfo({1, Id("Gem"), 8, 0, 3}, true);
  batch.AddChangeInfo({1, Id("Stone"), 9, 0, 3}, true);
  BatchResourceChangeInfo::Pushed.Raise(batch);
  EXPECT_EQ(heard, 2) << "true, then false";
  EXPECT_FALSE(Shown<Boolean>(got));
  EXPECT_EQ(Dump(tids->Value()), "[11, 12]");
  // A batch without a match neither pulses nor clears the tids that the last match stored.
  BatchResourceChangeInfo gems;
  gems.AddChangeInfo({1, Id("Gem"), 10, 0, 1}, true);
  BatchResourceChangeInfo::Pushed.Raise(gems);
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(Dump(tids->Value()), "[11, 12]");

  const Ref<List<Resource>> cases = List<Resource>::New();
  const auto waiting = AddBound("DPHasUnacquiredInsectCase", {{"dpList", Given(cases)}});
  int pulses = 0;
  const Subscription pulsing = Cast<Boolean>(waiting->Value())->OnValueChanged.Subscribe([&](auto&&...) { ++pulses; });
  // The addition turns the value true and back to false, which makes two changes; emptying the
  // list makes none.
  cases->AddItem(Resource::New(1, 1, 1));
  Step();
  EXPECT_EQ(pulses, 2);
  cases->DelItem(0);
  Step();
  EXPECT_EQ(pulses, 2) << "empty again";
}

}  // namespace
}  // namespace project
