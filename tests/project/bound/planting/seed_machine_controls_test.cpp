/*
 * Checks two data controls of the seed machine by feeding their inputs and reading the storages
 * they write. The log control works on a screen built from JSON, where flipping a Boolean storage
 * acts as a trigger that captures, appends or clears text in a list. The upgrade control watches a
 * map from packet tid to remaining time on an entity and writes out the packet that finishes
 * first, together with its time. Its inputs are bound in code, and frames are stepped before the
 * results are read.
 */
#include "base/text/text.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

// Each input of the control sits in a storage node of its own, so a test can change one without
// touching the others.
class SeedMachineLog : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string flags;
    // Each piece ends in a comma because more nodes follow it in the JSON. The doubled braces are
    // Format's way of writing single ones.
    for (const char* name : {"Recovering", "Update", "Push", "Clear"})
      flags += Format(R"("{0}": {{"components": {{"DPStorageForBool": {{}}}}}}, )", name);
    // The list's type name is known only at run time. Replace puts it in without the braces of
    // this JSON having to be doubled, as Format would require.
    Show(Replace(flags + R"("Recovery": {"components": {"DPStorageForString": {}}},
        "Process": {"components": {"DPStorageForString": {}}},
        "Log": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Machine": {"components": {"DCAddSeedMachineLogToList": {"dpLogTextRecovery": "/Recovery",
          "dpProcessLogText": "/Process", "dpMachineIsRecovering": "/Recovering", "dpUpdateLog": "/Update",
          "dpPushLog": "/Push", "dpClearLog": "/Clear", "dpsLogList": "/Log"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<String>>().FullName()));
  }
  // The control reacts to the change and not to the value, so going from true to false triggers it
  // just as well. The loop of six entries below relies on this, as its flips alternate.
  void Flip(std::string_view trigger) { Store(trigger, !Stored<Boolean>(trigger)); }
  // The list is read from the storage node that the control writes to, so this shows what a view
  // bound to that node would get.
  std::vector<std::string> Log() {
    std::vector<std::string> entries;
    for (const Ref<Object>& each : *Cast<ICollectionList>(Part<DataProvider>("Log").Value()))
      entries.push_back(Cast<String>(each)->Value());
    return entries;
  }
};

TEST_F(SeedMachineLog, TheNewestFiveEntriesStayWithTheTextOfTheirUpdate) {
  // Six entries are pushed into a log that keeps five, so "seed 1" drops out at the front.
  for (int entry = 1; entry <= 6; ++entry) {
    Store("Process", Format("seed {0}", entry));
    Flip("Update");
    // The text changes between the update and the push. The entry must keep what it read at the
    // update, so "later" may not appear in the log.
    Store("Process", std::string("later"));
    Flip("Push");
  }
  // No update came since the last push, so nothing is pending. An entry added here would push
  // "seed 2" out of the list.
  Flip("Push");
  EXPECT_EQ(Log(), (std::vector<std::string>{"seed 2", "seed 3", "seed 4", "seed 5", "seed 6"}));
  Flip("Clear");
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(SeedMachineLog, RecoveringAppendsThePendingEntryAndThenTheRecoveryText) {
  Store("Recovery", std::string("mended"));
  Store("Process", std::string("seed"));
  // Makes "seed" pending without pushing it, so that only the recovery can bring it into the log.
  Flip("Update");
  Flip("Recovering");
  EXPECT_EQ(Log(), (std::vector<std::string>{"seed", "mended"}));
  // Switching the machine off empties the log as well, without the clear trigger.
  Node("Machine")->SetActive(false);
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

using SeedMachineUpgrades = ScreenTest;

TEST_F(SeedMachineUpgrades, TheFirstUpgradeToEndIsShownWhileTheControlRuns) {
  const Ref<Entity> machine = Entity::New(5, 1, 1, 0);
  const auto times = orvanta::Dictionary<int64_t, Int64>::New();
  // The least time above zero wins: 22 with 4000 comes before 21 with 9000, and 23 is passed over
  // although its 0 is the smallest number.
  times->SetItem(21, Int64::New(9000));
  times->SetItem(22, Int64::New(4000));
  times->SetItem(23, Int64::New(0));  // not upgrading
  machine->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::SEED_MACHINE_UPGRADE_TIME_MAP, times);
  const Ptr<DataProvider> time = AddBound("DPStorageForInt64"), packet = AddBound("DPStorageForInt64");
  const Ptr<Component> control = AddBound<Component>("Project.Tarnwick.DataControl.DCSeedMachineCalcPacketUpgradeInfo",
                                                     {{"dpEntity", Given(machine)},
                                                      {"dpsUpgradeTimeForFirstComplete", time},
                                                      {"dpsPacketTidForFirstComplete", packet}});
  Step(3);
  EXPECT_EQ(std::pair(Shown<Int64>(packet), Shown<Int64>(time)), std::pair(int64_t{22}, int64_t{4000}));
  // The time changes inside the stored Int64 and the map itself stays as it is, so the control has
  // to follow the single values too. At 3000, packet 21 now comes before 22 with 4000.
  times->GetItem(21)->SetValue(3000);
  Step();
  EXPECT_EQ(std::pair(Shown<Int64>(packet), Shown<Int64>(time)), std::pair(int64_t{21}, int64_t{3000}));
  times->GetItem(22)->SetValue(3000);
  Step();
  EXPECT_EQ(Shown<Int64>(packet), 21) << "a packet that only draws level does not take the place of the first";
  // Disabling the control resets both storages to zero, so no stale packet stays on show.
  control->SetEnabled(false);
  Step();
  EXPECT_EQ(std::pair(Shown<Int64>(packet), Shown<Int64>(time)), std::pair(int64_t{0}, int64_t{0}))
      << "none once stopped";
}

// The control writes both storages or neither: one given alone keeps what it holds.
TEST_F(SeedMachineUpgrades, AControlGivenOnlyOneStorageWritesNothing) {
  const Ref<Entity> machine = Entity::New(5, 1, 1, 0);
  const auto times = orvanta::Dictionary<int64_t, Int64>::New();
  times->SetItem(21, Int64::New(9000));
  machine->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::SEED_MACHINE_UPGRADE_TIME_MAP, times);
  for (const char* given : {"dpsUpgradeTimeForFirstComplete", "dpsPacketTidForFirstComplete"}) {
    SCOPED_TRACE(given);
    const Ptr<DataProvider> storage = AddBound("DPStorageForInt64");
    // A value that the control would not produce from this map, so a write of either a result or a
    // zero would show.
    Cast<DPStorage>(storage)->SetValue(int64_t{7});
    AddBound<Component>("Project.Tarnwick.DataControl.DCSeedMachineCalcPacketUpgradeInfo",
                        {{"dpEntity", Given(machine)}, {given, storage}});
    Step(3);
    EXPECT_EQ(Shown<Int64>(storage), 7);
  }
}

TEST_F(SeedMachineUpgrades, AMachineWithoutUpgradeTimesIsWaitedForAndThenFollowed) {
  const Ref<Entity> machine = Entity::New(5, 1, 1, 0);
  const Ptr<DataProvider> time = AddBound("DPStorageForInt64"), packet = AddBound("DPStorageForInt64");
  // Starting from 9 tells a storage that was left alone from one that was reset to zero.
  Cast<DPStorage>(time)->SetValue(int64_t{9});
  Cast<DPStorage>(packet)->SetValue(int64_t{9});
  AddBound<Component>("Project.Tarnwick.DataControl.DCSeedMachineCalcPacketUpgradeInfo",
                      {{"dpEntity", Given(machine)},
                       {"dpsUpgradeTimeForFirstComplete", time},
                       {"dpsPacketTidForFirstComplete", packet}});
  Step(3);
  const auto shown = [&] { return std::pair(Shown<Int64>(packet), Shown<Int64>(time)); };
  EXPECT_EQ(shown(), std::pair(int64_t{9}, int64_t{9})) << "nothing is written while the times are missing";
  // Any key other than the map's own will do; its neighbour is simply certain to differ.
  constexpr int64_t kOther = logic::DynamicPropertyCode::SEED_MACHINE_UPGRADE_TIME_MAP + 1;
  machine->DynamicPropertyMap()->SetItem(kOther, Int64::New(1));
  Step();
  machine->DynamicPropertyMap()->DelItem(kOther);
  Step();
  EXPECT_EQ(shown(), std::pair(int64_t{9}, int64_t{9})) << "other properties come and go unheeded";

  const auto times = orvanta::Dictionary<int64_t, Int64>::New();
  times->SetItem(21, Int64::New(6000));
  // The map arrives after the control has started, so the control must notice a property being
  // added to the entity, not just look once.
  machine->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::SEED_MACHINE_UPGRADE_TIME_MAP, times);
  Step();
  EXPECT_EQ(shown(), std::pair(int64_t{21}, int64_t{6000}));
  // The new packet is added to a map already in use. Its 2000 is below the 6000 of packet 21, so
  // it takes the first place.
  times->SetItem(22, Int64::New(2000));
  Step();
  EXPECT_EQ(shown(), std::pair(int64_t{22}, int64_t{2000}));
}

}  // namespace
}  // namespace project
