#include "project/common.h"
#include "rules/table/fight.schema.h"
#include "support/binding/screen_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class PlantingPreview : public ScreenTest {
 protected:
  PlantingPreview() { loadedScene = "island"; }  // where the plot is looked up by its uid
  void SetUp() override {
    ScreenTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  }
};

// The chosen plot shows the chosen seed, none for a seed below 1, and nothing once the preview goes; a plot chosen only
// after the preview started is found then.
TEST_F(PlantingPreview, TheChosenPlotShowsTheSeedUntilThePreviewGoes) {
  Show(R"("Uid": {"components": {"DPStorageForInt64": {}}}, "Seed": {"components": {"DPStorageForInt64": {}}},
      "Preview": {"components": {"DPStorageForInt64": {}}}, "On": {"components": {"DPStorageForBool": {}}},
      "Plot": {"components": {"SpriteAlive": {"uidInScene": 9},
        "PlantingUIHelper": {"previewSeedTid": "/Preview", "state": "/On"}}},
      "Chooser": {"components": {"DRPlantingPreview": {"uidDataProvider": "/Uid", "seedTidDataProvider": "/Seed"},
        "RTEventListener": {"dataRenderer": "."}}})");
  EXPECT_FALSE(Stored<Boolean>("On")) << "no plot chosen";
  Store("Seed", int64_t{31});
  Store("Uid", int64_t{9});
  EXPECT_TRUE(Stored<Boolean>("On"));
  EXPECT_EQ(Stored<Int64>("Preview"), 31);
  Store("Seed", int64_t{-1});
  EXPECT_EQ(Stored<Int64>("Preview"), 0);
  Store("Seed", int64_t{32});
  DestroyNow(Node("Chooser"));
  EXPECT_FALSE(Stored<Boolean>("On"));
  EXPECT_EQ(Stored<Int64>("Preview"), 0);
}

}  // namespace
}  // namespace project
