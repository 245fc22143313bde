/*
 * Runs the renderers that report analytics events and compares what was recorded, event name and
 * properties, with the expected text. Fire creates a renderer by name, binds its fields and runs
 * it once; the recorder collects what is sent until Take hands it over. One fixture also starts an
 * AssetManager, for the report that depends on the current scene.
 */
#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "rules/table/scenes.schema.h"
#include "rules/zendik_sdk/initializer_for_zendik_sdk.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;

class AnalyticsRenderers : public GameLogicTest {
 protected:
  // The renderer is run directly after settling, so a report needs no change of a bound value to
  // go out.
  void Fire(std::string_view name, FieldValues fields) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>(Format("Project.Tarnwick.DataRenderer.ZendikSdk.{0}", name), fields);
    Settle();
    renderer->Do();
  }

  // Set up while the fixture is constructed, before SetUp and the test body, so recording is on by
  // the first Fire.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

TEST_F(AnalyticsRenderers, EachSendsItsEventWithItsPropertiesInOrder) {
  // With custom set, the customEntityTid 9 goes out as the machine_id and the entityTid 5 is left
  // aside.
  Fire("DRReportBuildingInteractionEvent",
       {{"entityTid", int64_t{5}}, {"custom", true}, {"customEntityTid", int64_t{9}}});
  Fire("DRReportButtonClickEvent", {{"dpButtonId", Given(Int64::New(42))}});
  // The water is given as a double but sent as a whole number with its fraction cut off: 2.9
  // becomes 2, not 3.
  Fire("DRReportPlantingCheckEvent", {{"dataProvider", Given(Int64::New(7))},
                                      {"timeDataProvider", Given(Int64::New(60))},
                                      {"waterDataProvider", Given(Double::New(2.9))},
                                      {"fertilityDataProvider", Given(Int64::New(3))}});
  // Water that is no number is no water, rather than whatever the cast makes of it.
  Fire("DRReportPlantingCheckEvent", {{"dataProvider", Given(Int64::New(7))},
                                      {"timeDataProvider", Given(Int64::New(60))},
                                      {"waterDataProvider", Given(Double::New(std::nan("")))},
                                      {"fertilityDataProvider", Given(Int64::New(3))}});
  Fire("DRReportPlantingSeedCheckEvent", {{"dataProvider", Given(Int64::New(7))}});
  Fire("DRReportTimeAccelerateEvent", {{"dataProvider", Given(Int64::New(3001))},
                                       {"timeDataProvider", Given(Int64::New(100))},
                                       {"countDataProvider", Given(Int64::New(2))}});
  Fire("DRReportBackToShipSceneEvent", {});  // no scene of the table is loaded
  // ElementsAre fixes both the order and the number of events, so a renderer that sent its event
  // twice would fail here.
  EXPECT_THAT(analytics->Take(),
              ElementsAre(R"(machine_intr {"intr_action":1,"machine_id":9})",
                          R"(button_click {"button_type":"按钮","button_id":"42","trace_id":""})",
                          R"(crop_check {"crop_id":7,"mature_time":60,"watering":2,"fertility":3})",
                          R"(crop_check {"crop_id":7,"mature_time":60,"watering":0,"fertility":3})",
                          R"(seed_info {"crop_id":7})",
                          R"(sands_cost {"sands_action":1,"item_id":3001,"time_left":100,"sands_num":2})",
                          R"(back_toship {"island_id":0})"));
}

class BackToShip : public AnalyticsRenderers {
 protected:
  void SetUp() override { StartGame<AssetManager>(); }
};

TEST_F(BackToShip, TheReportNamesTheSceneThatTheGameStillPlays) {
  // The table ties a tid to a scene by its engine name: island is 11 and ship is 12.
  InstallTable<SceneTable>(R"({"11": {"tid": 11, "engine": "island"}, "12": {"tid": 12, "engine": "ship"}})");
  const Ptr<Scene> island = Scene::Create("island");
  Scene::Create("ship");
  // Only its scene table is needed, not its start-up.
  SceneObject::Create("Scenes")->AddComponent<SceneManager>([](SceneManager& scenes) { scenes.SetEnabled(false); });
  // The two managers are made to disagree: the scene in play is the island, while the asset
  // manager already names the ship. The report has to follow the former, hence 11.
  SceneManager::SetCurrentScene(island->Handle());
  AssetManager::Instance()->SetCurrentScene("ship");  // as once the ship's load has begun
  Fire("DRReportBackToShipSceneEvent", {});
  // The current scene is set through a static call, so it is put back to 0 before the test ends.
  // The event has been recorded by then.
  SceneManager::SetCurrentScene(0);
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(back_toship {"island_id":11})"));
}

TEST_F(AnalyticsRenderers, ABuildingIsReportedByItsTidOffsetByItsLevel) {
  Install("entity Mill = 3001");
  AddEntity("Mill");
  // The provider picks Mill by its tid; the report adds the entity's level to that tid, 3001 + 1 =
  // 3002.
  const Ptr<DataProvider> picked = AddBound("Tarnwick.DataProvider.DPEntity", {{"entityTid", int64_t{3001}}});
  Fire("DRReportBuildingInteractionEventByEntityLevelOffset", {{"dataProvider", picked}});
  EXPECT_THAT(analytics->Take(),
              ElementsAre(R"(machine_intr {"intr_action":1,"machine_id":3002})"));  // new, at level 1
}

TEST_F(AnalyticsRenderers, NothingGoesOutBeforeTheSdkIsUp) {
  // The recorder is already running, so the empty result comes from this flag and not from a lack
  // of recording.
  InitializerForZendikSdk::Initialized = false;
  Fire("DRReportMapFormClickEvent", {});
  EXPECT_TRUE(analytics->Take().empty());
}

}  // namespace
}  // namespace project
