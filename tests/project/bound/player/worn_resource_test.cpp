#include "base/text/text.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using WornResource = ScreenTest;

TEST_F(WornResource, AWornResourceIsNotForeseenBeforeTheLogin) {
  std::string inputs;
  for (const char* name : {"Stored", "Max", "Start"})
    inputs += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
  Show(inputs +
       R"("Speed": {"components": {"DPStorageForDouble": {}}}, "Carry": {"components": {"DPStorageForDouble": {}}},
      "Worn": {"components": {"DPGlobalPlayerWearResourcePropertyHandleForAuto": {"dataProvider": "/Stored",
        "maxValueDataProvider": "/Max", "startTimeDataProvider": "/Start", "percentVelocityDataProvider": "/Speed",
        "tempValueDataProvider": "/Carry"}}})");
  Store("Stored", int64_t{50});
  Store("Start", int64_t{1000});
  EXPECT_EQ(Stored<Int64>("Worn"), 0);
}

}  // namespace
}  // namespace project
