#include "base/text/text.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class SeedMachineLog : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string flags;
    for (const char* name : {"Recovering", "Update", "Push", "Clear"})
      flags += Format(R"("{0}": {{"components": {{"DPStorageForBool": {{}}}}}}, )", name);
    Show(Replace(flags + R"("Recovery": {"components": {"DPStorageForString": {}}},
        "Process": {"components": {"DPStorageForString": {}}},
        "Log": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Machine": {"components": {"DCAddSeedMachineLogToList": {"dpLogTextRecovery": "/Recovery",
          "dpProcessLogText": "/Process", "dpMachineIsRecovering": "/Recovering", "dpUpdateLog": "/Update",
          "dpPushLog": "/Push", "dpClearLog": "/Clear", "dpsLogList": "/Log"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<String>>().FullName()));
  }
  void Flip(std::string_view trigger) { Store(trigger, !Stored<Boolean>(trigger)); }
  std::vector<std::string> Log() {
    std::vector<std::string> entries;
    for (const Ref<Object>& each : *Cast<ICollectionList>(Part<DataProvider>("Log").Value()))
      entries.push_back(Cast<String>(each)->Value());
    return entries;
  }
};

TEST_F(SeedMachineLog, TheNewestFiveEntriesStayWithTheTextOfTheirUpdate) {
  for (int entry = 1; entry <= 6; ++entry) {
    Store("Process", Format("seed {0}", entry));
    Flip("Update");
    Store("Process", std::string("later"));
    Flip("Push");
  }
  Flip("Push");
  EXPECT_EQ(Log(), (std::vector<std::string>{"seed 2", "seed 3", "seed 4", "seed 5", "seed 6"}));
  Flip("Clear");
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(SeedMachineLog, RecoveringAppendsThePendingEntryAndThenTheRecoveryText) {
  Store("Recovery", std::string("mended"));
  Store("Process", std::string("seed"));
  Flip("Update");
  Flip("Recovering");
  EXPECT_EQ(Log(), (std::vector<std::string>{"seed", "mended"}));
  Node("Machine")->SetActive(false);
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

}  // namespace
}  // namespace project
