#include "binding/common.h"
#include "binding/decorator/assert_task_state.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "support/binding/binding_test.h"
#include "support/orvanta/memory_tasks.h"

namespace binding {
namespace {

class ResourceDecorators : public BindingTest {
 protected:
  using Game = MemoryResources;

  // The fixture's members are initialised before this runs, so the in-memory game is already
  // installed when the managers start.
  void SetUp() override { Start<TransactionManager, ResourceManager, BindingDriver>(); }
  Ptr<DataProvider> OverStacks(std::string_view type) { return AddBound(type, {{"dataProvider", Given(stacks)}}); }

  std::shared_ptr<Game> game = Game::Install();
  Ref<List<Resource>> stacks = List<Resource>::New();
};

TEST_F(ResourceDecorators, TotalsSurviveAStackThatIsRecycledBeforeTheyHearOfIt) {
  // The stacks are 3 and 2 of wood, and -2 and 0 of stone. The total is 5, so the negative stack
  // is not subtracted, yet all four uids are listed.
  stacks->AddItems({Resource::New(1, Game::kWood, 3), Resource::New(2, Game::kWood, 2),
                    Resource::New(3, Game::kStone, -2), Resource::New(4, Game::kStone, 0)});
  Ptr<DataProvider> count = OverStacks("DDCalcResourceCount"), uids = OverStacks("DDExtractResourcesUid");
  // The dictionary is fetched once and kept, so the later checks also show that it is updated in
  // place.
  const auto byTid = Cast<Dictionary<int64_t, Int64>>(OverStacks("DDExtractResourcesTidCount")->Value());
  EXPECT_TRUE(Shown<Int64>(count) == 5 && Shown<List<Int64>>(uids).size() == 4);
  EXPECT_EQ(byTid->Count(), 1) << "the stone stacks are empty or below it: no total";

  // The stack of 3 is recycled before anything hears that it left, so its share cannot be read
  // from it afterwards. Index 1 is then the first stone stack, which rises from -2 to 4, and the
  // total becomes 2 + 4 = 6.
  stacks->DelItem(0)->Recycle();
  stacks->GetItem(1)->SetCount(4);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 6);
  EXPECT_TRUE(byTid->GetItem(Game::kWood)->Value() == 2 && byTid->GetItem(Game::kStone)->Value() == 4);
  EXPECT_EQ(Shown<List<Int64>>(uids).front()->Value(), 2);
}

TEST_F(ResourceDecorators, AUidIsListedOnceAndLeavesWithTheFirstOfItsStacks) {
  stacks->AddItems({Resource::New(1, Game::kWood, 1), Resource::New(2, Game::kWood, 1)});
  const Ptr<DataProvider> uids = OverStacks("DDExtractResourcesUid");
  const auto shown = [&] {
    std::vector<int64_t> values;
    for (const Ref<Int64>& uid : Shown<List<Int64>>(uids)) values.push_back(uid->Value());
    return values;
  };
  EXPECT_THAT(shown(), testing::ElementsAre(1, 2));
  // The same stack object now stands at both ends of the list, but its uid is still shown once.
  stacks->AddItem(stacks->GetItem(0));
  Step();
  EXPECT_THAT(shown(), testing::ElementsAre(1, 2));
  // The list keeps uid 2 and the second occurrence of uid 1, yet 1 goes with the first deletion
  // and does not come back.
  stacks->DelItem(0);
  stacks->AddItem(Resource::New(3, Game::kWood, 1));
  Step();
  EXPECT_THAT(shown(), testing::ElementsAre(2, 3));
}

// A stack that leaves, comes back and leaves again before the list is heard takes its uid along only once: by the
// second leave another stack may hold that uid.
TEST_F(ResourceDecorators, AStackThatLeavesTwiceUnheardTakesNoOtherStacksUid) {
  const Ref<Resource> first = Resource::New(1, Game::kWood, 1);
  stacks->AddItem(first);
  const Ptr<DataProvider> uids = OverStacks("DDExtractResourcesUid");
  EXPECT_THAT(NumbersOf(uids), testing::ElementsAre(1));
  stacks->DelItem(0);
  stacks->AddItem(first);
  stacks->AddItem(Resource::New(1, Game::kWood, 2));  // the stack anew, as a sync delivers it
  // This removes `first` a second time. The stack that stays has the same uid 1, which would be
  // lost if both leaves were counted.
  stacks->DelItem(0);
  Step();
  EXPECT_THAT(NumbersOf(uids), testing::ElementsAre(1));
}

TEST_F(ResourceDecorators, VesselsAreCountedByWhatTheyHold) {
  // Sets what a bucket holds as two separate extras, the liquid first and then its amount.
  const auto fill = [&](int index, Tid liquid, int64_t count) {
    stacks->GetItem(index)->SetExtra(Game::kHeldTid, liquid);
    stacks->GetItem(index)->SetExtra(Game::kHeldCount, count);
  };
  stacks->AddItems({Resource::New(1, Game::kBucket, 1), Resource::New(2, Game::kBucket, 1)});
  fill(0, Game::kWater, 2);
  Ptr<DataProvider> water =
      AddBound("DDCalcResourceCountForRequireContainerResource",
               {{"dataProvider", Given(stacks)}, {"resourceDataProvider", Given(Int64::New(Game::kWater))}});
  EXPECT_EQ(Shown<Int64>(water), 2);
  // The first bucket changes liquid with its amount unchanged, so its 2 must leave the water total
  // while the second bucket brings 5.
  fill(0, Game::kMilk, 2);
  fill(1, Game::kWater, 5);
  Step();
  EXPECT_EQ(Shown<Int64>(water), 5);

  // A vessel that leaves the list takes what it holds along, and is heard of no more.
  stacks->AddItem(Resource::New(3, Game::kBucket, 1));
  // The empty bucket is taken in first, so that filling it is heard as a change to a vessel
  // already listed and not as part of its arrival. It brings the total to 5 + 3 = 8.
  Step();
  fill(2, Game::kWater, 3);  // an empty vessel, filled
  Step();
  EXPECT_EQ(Shown<Int64>(water), 8);
  // This is the bucket with 5 of water, which leaves 3. It is kept here so that changes made to it
  // after it has left can be shown to have no effect.
  const Ref<Resource> gone = stacks->DelItem(1);
  Step();
  EXPECT_EQ(Shown<Int64>(water), 3);
  gone->SetExtra(Game::kHeldCount, 9);
  gone->SetExtra(Game::kHeldTid, Game::kMilk);
  Step();
  EXPECT_EQ(Shown<Int64>(water), 3);
  // Only the liquid changes. The amount of 2 set earlier has to be picked up with it, giving 3 +
  // 2.
  stacks->GetItem(0)->SetExtra(Game::kHeldTid, Game::kWater);
  Step();
  EXPECT_EQ(Shown<Int64>(water), 5) << "the milk bucket, now of water";

  const auto needsAVessel = [&](Ref<Object> resource) {
    return Shown<Boolean>(AddBound("DDAssertResourceRequireContainerHold", {{"dataProvider", Given(resource)}}));
  };
  EXPECT_TRUE(needsAVessel(Int64::New(Game::kWater)));
  EXPECT_FALSE(needsAVessel(stacks->GetItem(0))) << "a bucket is carried as it is";
}

TEST_F(ResourceDecorators, ATypeIsAskedOfAStackOrOfATid) {
  const Ref<Object> bucket = Resource::New(1, Game::kBucket, 1), water = Int64::New(Game::kWater);
  for (const Ref<Object>& resource : {bucket, water}) {
    const bool isBucket = Same(resource, bucket);
    for (const Tid type : {Game::kContainerType, Game::kLiquidType}) {
      SCOPED_TRACE(Format("{0} {1}", isBucket ? "bucket" : "water", type));
      // True for a bucket asked about the container type and for water asked about the liquid
      // type, false for the two mixed pairs.
      const bool expected = isBucket == (type == Game::kContainerType);
      EXPECT_EQ(Shown<Boolean>(AddBound("DDAssertResourceType", {{"dataProvider", Given(resource)},
                                                                 {"typeDataProvider", Given(Int64::New(type))}})),
                expected);
      // Asks the same question with the type fixed in a field instead of read from a provider, and
      // both must agree.
      EXPECT_EQ(Shown<Boolean>(AddBound("DDAssertResourceTypeByCustom",
                                        {{"dataProvider", Given(resource)}, {"resourceTypeTid", type}})),
                expected);
    }
  }
}

TEST_F(ResourceDecorators, EnoughFollowsBothTheNeedAndTheBag) {
  // The bag holds exactly the 12 that are needed, so an equal amount counts as enough.
  OnWorker([&] { game->Login({{Game::kWood, 12}}); });
  stacks->AddItem(Resource::New(0, Game::kWood, 12));
  Ptr<DataProvider> enough =
      AddBound("DDAssertResourceEnough", {{"dataProvider", Given(stacks)}, {"resourceContainer", Game::kBag}});
  EXPECT_TRUE(Shown<Boolean>(enough));
  stacks->GetItem(0)->SetCount(13);
  Step();
  EXPECT_FALSE(Shown<Boolean>(enough));

  // This stack is only a part of the wood in the bag: the event gives its count as going from 2 to
  // 3, and that one more raises the bag from 12 to the required 13.
  const Ref<Resource> held = ResourceManager::Instance()->GetResourceContainer(Game::kBag)->SelectByTid(Game::kWood);
  held->SetCount(3);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(Game::kBag, held, 2, 3);
  EXPECT_TRUE(Shown<Boolean>(enough));

  // A count of another tid, or of another container, is no reason to ask again.
  held->SetCount(2);
  const Ref<Resource> other = Resource::New(0, Game::kWood + 1, 1);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(Game::kBag, other, 0, 1);
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(Game::kBag + 1, held, 3, 2);
  // The bag is already back at 12, one short, but the answer stays true until an event names both
  // the bag and the wood.
  EXPECT_TRUE(Shown<Boolean>(enough));
  TaskHandleAutoComplete::ResourceCountChangedEvent.Raise(Game::kBag, held, 3, 2);
  EXPECT_FALSE(Shown<Boolean>(enough));
}

using TaskStateDecorator = TaskTest;

TEST_F(TaskStateDecorator, FollowsEveryTaskOfAList) {
  using Asked = DDAssertTaskState::TaskState;
  // Both tasks take package 1 as their input, which is 3 wood. With the 5 wood given at login one
  // of them can be paid for, but not both, since that takes 6.
  inventory->packages[1] = {.resources = {{MemoryResources::kWood, 3}}};
  catalogue->rows[7] = {.counters = {{MemoryCounters::kFish, 3}}, .input = 1};
  catalogue->rows[8] = {.counters = {{MemoryCounters::kFish, 5}}, .input = 1};
  catalogue->rows[11] = {.counters = {{MemoryCounters::kFish, 99}}, .isCondition = true};
  // A need of 0 is met from the start, while the 99 of row 11 is never reached here. The two rows
  // give a met and an unmet condition side by side.
  catalogue->rows[12] = {.counters = {{MemoryCounters::kFish, 0}}, .isCondition = true};
  singletons = {&TypeOf<BindingDriver>()};
  LogIn({MakeTask(7), MakeTask(8)}, {}, {{MemoryResources::kWood, 5}});
  Ptr<DataProvider> complete =
      AddBound("DDAssertTaskState",
               {{"dataProvider", Given(List<Int64>::New(std::vector{7, 8}))}, {"taskState", Asked::Complete}});
  // Three fish complete task 7 but not task 8, which needs 5, so the list as a whole is not
  // complete until two more are counted.
  Count(MemoryCounters::kFish, 3);
  EXPECT_FALSE(Shown<Boolean>(complete));
  Count(MemoryCounters::kFish, 2);
  EXPECT_TRUE(Shown<Boolean>(complete));
  // Instances stand for their tids; anything else in the list is no task, and so never in the state asked for.
  const auto completeOf = [&](Ref<Object> source) {
    return Shown<Boolean>(
        AddBound("DDAssertTaskState", {{"dataProvider", Given(source)}, {"taskState", Asked::Complete}}));
  };
  EXPECT_TRUE(completeOf(List<Task>::New(std::vector{tasks->GetTask(7), tasks->GetTask(8)})));
  EXPECT_TRUE(completeOf(tasks->GetTask(8)));
  // Task 8 is complete by now, so only the empty slot can make this answer false.
  Ref<List<Int64>> gap = List<Int64>::New(std::vector{8});
  gap->AddItem(nullptr);
  EXPECT_FALSE(completeOf(gap)) << "an empty position is no task";
  // The class that the source declares decides, not what it happens to hold.
  Ref<List<Object>> numbers = List<Object>::New();
  numbers->AddItems({Int64::New(7), Int64::New(8)});
  EXPECT_FALSE(completeOf(numbers));

  EXPECT_FALSE(DDAssertTaskState::CalcTaskState(Asked::CompleteInputOrOver, 7)) << "its input is still due";
  // Task 9 is neither in the catalogue nor among those logged in; asking about it gives false and
  // does not throw.
  EXPECT_FALSE(DDAssertTaskState::CalcTaskState(Asked::RunningOrComplete, 9));
  EXPECT_NO_THROW(DDAssertTaskState::CalcTaskState(Asked::CompleteAndInputEnough, 7)) << "the last state asked for";
  // A number outside the known states is refused with an error instead of being answered with
  // false.
  EXPECT_THROW(DDAssertTaskState::CalcTaskState(static_cast<Asked>(12), 7), Error);
  // A condition has no instance: it runs until it is met, and is then complete and over; it never fails.
  std::string unmet, met;
  for (const Asked asked : {Asked::Running, Asked::Failure, Asked::Over, Asked::CompleteOrOver,
                            Asked::RunningOrComplete, Asked::RunningOrCompleteNoInput}) {
    unmet += DDAssertTaskState::CalcTaskState(asked, 11) ? 'T' : 'F';
    met += DDAssertTaskState::CalcTaskState(asked, 12) ? 'T' : 'F';
  }
  EXPECT_EQ(unmet, "TFFFTT");
  EXPECT_EQ(met, "FFTTTT");
  // A replacement lookup answers for a component only; without one, the built-in reckoning stands.
  DDAssertTaskState::IsComplete1Callback =
      Callback<bool(Ptr<Component>, Tid)>([](Ptr<Component>, Tid) { return true; });
  // The callback is static and would outlive this test, so it is cleared on every way out of the
  // scope.
  ScopeExit unhook([] { DDAssertTaskState::IsComplete1Callback = nullptr; });
  // This call passes no component, so the replacement is not asked and the unmet condition is not
  // over. The next call passes one and gets the replacement's answer.
  EXPECT_FALSE(DDAssertTaskState::CalcTaskState(Asked::Over, 11));
  EXPECT_TRUE(TaskStateRule::CalcTaskState(complete, Asked::Over, 11, 0, [](Tid, Uid) { return false; }));
  // The 5 wood cover one package of 3, but the inputs of both tasks are added up to 6 and are not
  // covered.
  EXPECT_TRUE(DDAssertTaskState::CheckTaskInputEnough(std::vector<Tid>{7}));
  EXPECT_FALSE(DDAssertTaskState::CheckTaskInputEnough(std::vector<Tid>{7, 8}));
}

TEST_F(TaskStateDecorator, AConditionStopsRunningOnceItIsMet) {
  using Asked = DDAssertTaskState::TaskState;
  catalogue->rows[11] = {.counters = {{MemoryCounters::kFish, 3}}, .isCondition = true};
  singletons = {&TypeOf<BindingDriver>()};
  LogIn();
  Ptr<DataProvider> running =
      AddBound("DDAssertTaskState", {{"dataProvider", Given(Int64::New(11))}, {"taskState", Asked::Running}});
  // This read has to come before the count, so that the decorator already holds a true answer
  // which the completion must turn over.
  ASSERT_TRUE(Shown<Boolean>(running));
  Count(MemoryCounters::kFish, 3);
  EXPECT_FALSE(Shown<Boolean>(running)) << "told of the completion while it still said running";
}

}  // namespace
}  // namespace binding
