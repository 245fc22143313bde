/*
 * Checks the seed machine's bound components against a handful of small tables: what a resource
 * produces, how durance comes back, which packets are offered at a level and what a packet holds.
 * The tests hand a component its inputs as boxed values, change those values in place, and step
 * before reading what it shows. The two list tests also depend on the player's unlocked resources,
 * which Unlock extends through a commit on a worker. Seeds, the plants they grow into and the
 * packets that hold them are linked by tid alone, so the expected numbers below are tids from
 * SetUp.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/bound/general/auto_flush.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using binding::NumbersOf;

/// Beans and corn are machined at level 1, rice at level 2. A packet's seeds grow into the plants 21 to 25; bran has
/// no seed row.
class SeedMachine : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // Values after a table's name are the defaults of its rows, and a row may override them:
    // RicePlant is machined at level 2, and Single has level 1 alone while the other packets have
    // levels 1 and 2.
    Install(R"(
      table ResourceTable  db_type=2 level=1
        Bean = 11
        Corn = 12
        Rice = 13
        Pea = 14
        Oat = 15
        Bran = 16
        BeanPlant = 21
        CornPlant = 22
        RicePlant = 23
        PeaPlant = 24
        OatPlant = 25
      table SeedInfoTable
        Bean  plant_tid=BeanPlant
        Corn  plant_tid=CornPlant
        Rice  plant_tid=RicePlant
        Pea  plant_tid=PeaPlant
        Oat  plant_tid=OatPlant
      table SeedMachiningInfoTable  level=1
        BeanPlant  seed=[Bean, Pea]
        CornPlant  seed=[Corn]
        RicePlant  level=2 seed=[Rice]
      table SeedPacketTable  level=[1, 2]
        Garden = 31  seed=[Pea, Corn, Bean]  count=[3, 5] high_quality_desc=[700, 701] input=[801, 802]
          weight0=[1, 0] weight1=[1, 0] weight2=[2, 0] weight3=[0, 0] weight4=[0, 0] weight5=[0, 0]
        Paddy = 32  seed=[Rice]
        Single = 33  seed=[Bean] level=[1]
        Wild = 34  seed=[Oat]
        Mixed = 35  seed=[Bran, Bean]
        Short = 36  seed=[Bean] count=[4]
    )");
    Step(3);
  }
  // Takes plants, not seeds: a seed counts as unlocked through the plant its SeedInfoTable row
  // names, so unlocking PeaPlant (24) is what makes the pea seed (14) available.
  void Unlock(std::vector<Named> plants) {
    CommitOnWorker([&] {
      for (const Named& plant : plants) Inventory().GetUnlockResourceList()->AddItem(Int64::New(Id(plant)));
    });
    Settle();
    Step();
  }
};

TEST_F(SeedMachine, AResourceProducesTheSeedsOfItsRow) {
  // The same box stays bound for the whole test, so the later answers come from changing its
  // value, not from binding again. Pea stands in BeanPlant's seed list but not in CornPlant's.
  const Ref<Int64> input = Int64::New(Id("BeanPlant"));
  const auto can = AddBound("DPCanResourceProduceSpecifiedSeed",
                            {{"dpInputResTid", Given(input)}, {"dpSeedTid", Given(Int64::New(Id("Pea")))}});
  EXPECT_TRUE(Shown<Boolean>(can));
  input->SetValue(Id("CornPlant"));
  Step();
  EXPECT_FALSE(Shown<Boolean>(can));
  // No table has a row 999; a resource without a row produces nothing and is no error.
  input->SetValue(999);
  Step();
  EXPECT_FALSE(Shown<Boolean>(can));
}

TEST_F(SeedMachine, TheDuranceIsRegainedUntilFull) {
  struct Case {
    // The stored durance, the milliseconds since it was stored, and the durance regained per
    // second.
    int64_t durance, ago, recovery;
    double shown;
    // Milliseconds until full, counted from now and not from the update: 50 short at 2 a second
    // takes 25 s, and 10 s have passed, which leaves 15'000. Once full it is 0, however long ago
    // that was.
    int64_t remaining;
  };
  // Full is 100; 50 short at 2 a second is full 25 s after the update.
  const Case cases[] = {
      {50, 10'000, 2, 70, 15'000}, {50, 25'000, 2, 100, 0},    {50, 90'000, 2, 100, 0},
      {50, 10'000, 0, 50, -1},     {50, 10'000, 3, 80, 6'000},  // 50 / 3 is 16 whole seconds
  };
  for (const Case& c : cases) {
    const auto remaining = AddBound<DPStorageForInt64>("DPStorageForInt64");
    // Filled beforehand because the case with no recovery expects -1, the very value the storage
    // started with; there is no time to full when nothing is regained.
    remaining->SetValue(Int64::New(-1));
    const auto durance = AddBound("DPSeedMachineDurancePercent",
                                  {{"duranceProvider", Given(Int64::New(c.durance))},
                                   {"lastUpdateTimeProvider", Given(Int64::New(Time::NowMillisecond() - c.ago))},
                                   {"maxDuranceProvider", Given(Int64::New(100))},
                                   {"duranceRecoveryPerSecondProvider", Given(Int64::New(c.recovery))},
                                   {"remainingRecoveryTimeDPStorage", remaining}});
    // The shown value is the stored one plus the whole gain, capped at the maximum: 50 + 10 * 3 is
    // 80, while 50 + 90 * 2 stops at 100.
    EXPECT_DOUBLE_EQ(Shown<Double>(durance), c.shown) << c.ago << " " << c.recovery;
    EXPECT_EQ(Shown<Int64>(remaining), c.remaining) << c.ago << " " << c.recovery;
  }
}

TEST_F(SeedMachine, ATimerMovesTheDuranceOnlyWhenItIsAsked) {
  FieldValues fields = {{"duranceProvider", Given(Int64::New(0))},
                        {"lastUpdateTimeProvider", Given(Int64::New(Time::NowMillisecond()))},
                        {"maxDuranceProvider", Given(Int64::New(100))},
                        {"duranceRecoveryPerSecondProvider", Given(Int64::New(1))}};
  const auto still = AddBound("DPSeedMachineDurancePercent", fields);
  const auto ticking = AddBound("DPSeedMachinePacketSeedCount", {});  // no value without its inputs
  EXPECT_FALSE(ticking->Value());
  const auto polled = AddBound("DPSeedMachineDurancePercent", fields);
  // Set before the first step, so that the component already has its speed when it starts; the
  // other one is given the same speed only after that step.
  SetField(*polled, "flushType", DPAutoFlushBase::FlushType::Second);
  EXPECT_EQ(Shown<Double>(still), 0);
  EXPECT_EQ(Shown<Double>(polled), 0);
  Step();
  // The timer is the component's, armed at its start: a speed given after that, and a rebuild, arm none.
  SetField(*still, "flushType", DPAutoFlushBase::FlushType::Second);
  still->ReDoInitialize();
  // Kept as the base of comparison, since the rebuild may itself have taken up the time passed so
  // far.
  const double rebuilt = Shown<Double>(still);
  StepSeconds(2);
  EXPECT_EQ(Shown<Double>(still), rebuilt);
  // Two seconds at 1 a second bring about 2. The tolerance takes up the step before them and the
  // moment at which the last tick falls.
  EXPECT_NEAR(Shown<Double>(polled), 2, 0.6);
}

TEST_F(SeedMachine, PacketsAreOfferedAtTheirLevelOnceASeedIsUnlocked) {
  const Ref<Int64> level = Int64::New(1);
  // The list closes with a 0 that is no packet, so even an empty offer has one entry.
  const auto packets = AddBound("DPSeedMachinePacketList", {{"dataProvider", Given(level)}});
  EXPECT_EQ(NumbersOf(packets), (std::vector<int64_t>{0})) << "nothing unlocked: all left out";
  Unlock({"PeaPlant", "RicePlant"});
  // Garden is machined by its first machined seed, the pea, at 1; Single has one level; Wild has nothing unlocked.
  EXPECT_EQ(NumbersOf(packets), (std::vector<int64_t>{31, 0}));
  // Held across the change of level to show that the component refills this list instead of
  // handing out a new one, which would leave its subscribers behind.
  const Ref<List<Int64>> list = Cast<List<Int64>>(packets->Value());
  std::string heard;
  const Subscription adding = list->OnItemAdd.Subscribe([&] { heard += "+"; });
  const Subscription deleting = list->OnItemDeleted.Subscribe([&] { heard += "-"; });
  level->SetValue(2);
  Step();
  // Rice is machined at level 2, so Paddy takes the place of Garden, whose pea belongs to level 1.
  // The two removals heard are 31 and 0, the two additions 32 and 0.
  EXPECT_EQ(NumbersOf(packets), (std::vector<int64_t>{32, 0}));
  EXPECT_EQ(heard, "--++") << "emptied and filled again, though the trailing 0 stays";
  EXPECT_TRUE(Same(packets->Value(), list));
}

TEST_F(SeedMachine, APacketsSeedsPutUnlockedPlantsFirstAndFollowThePacket) {
  const Ref<Int64> packet = Int64::New(31);
  const auto seeds = AddBound("DPSeedMachinePacketSeedList", {{"tidProvider", Given(packet)}});
  // Garden's row names pea, corn and bean in that order; with nothing unlocked the seeds come
  // sorted by tid instead.
  EXPECT_EQ(NumbersOf(seeds), (std::vector<int64_t>{11, 12, 14}));
  Unlock({"PeaPlant"});
  EXPECT_EQ(NumbersOf(seeds), (std::vector<int64_t>{14, 11, 12})) << "sorted again on an unlock";
  packet->SetValue(32);
  Step();
  EXPECT_EQ(NumbersOf(seeds), (std::vector<int64_t>{13})) << "filled again for another packet";
  packet->SetValue(35);
  Step();
  EXPECT_EQ(NumbersOf(seeds), (std::vector<int64_t>{11, 16})) << "a seed without its row grows nothing unlocked";
  // A packet without a row leaves the list empty rather than keeping the seeds of the packet
  // before.
  packet->SetValue(99);
  Step();
  EXPECT_TRUE(NumbersOf(seeds).empty());
}

TEST_F(SeedMachine, PacketLookupsReadTheColumnOfTheLevel) {
  struct Case {
    int64_t packet, level;
    // In the order of the three types looked up below: seed count, description, upgrade input.
    std::vector<int64_t> countDescInput;
    // The chance of each star from 0 to 6, in percent of the sum of the weights. At level 1
    // Garden's weights are 1, 1 and 2 of 4, hence 25, 25 and 50. The columns end at weight5, so
    // star 6 shows 0, and a sum of 0 gives 0 throughout.
    std::vector<double> chances;
  };
  // Level 1 reads the first entry of a column and level 2 the second. A level the packet lacks, an
  // unknown packet and an entry past a column's end read as 0.
  const Case cases[] = {
      {31, 1, {3, 700, 801}, {25, 25, 50, 0, 0, 0, 0}},
      {31, 2, {5, 701, 802}, {0, 0, 0, 0, 0, 0, 0}},  // all weights 0
      {31, 3, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {99, 1, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {36, 1, {4, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {36, 2, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},  // its columns are shorter than its levels
  };
  for (const Case& c : cases) {
    const FieldValues at = {{"tidProvider", Given(Int64::New(c.packet))},
                            {"levelProvider", Given(Int64::New(c.level))}};
    std::vector<int64_t> columns;
    for (auto type :
         {"DPSeedMachinePacketSeedCount", "DPSeedMachinePacketSeedDesc", "DPSeedMachinePacketSeedUpgradeInput"}) {
      columns.push_back(Shown<Int64>(AddBound(type, at)));
    }
    EXPECT_EQ(columns, c.countDescInput) << c.packet << " " << c.level;
    std::vector<double> chances;
    for (uint32_t star = 0; star <= 6; ++star) {
      const auto chance = AddBound("DPSeedMachinePacketSeedProbability", at);
      SetField(*chance, "star", star);
      // The star is a plain field set after binding, so the component has to be rebuilt before its
      // value reflects it.
      chance->ReDoInitialize();
      chances.push_back(Shown<Double>(chance));
    }
    EXPECT_EQ(chances, c.chances) << c.packet << " " << c.level;
  }
}

}  // namespace
}  // namespace project
