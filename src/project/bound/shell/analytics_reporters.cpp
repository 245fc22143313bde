// Renderers that send an analytics event each time they run: a return to the ship, a building interaction, a button
// click, a click in the map, a look at a crop or a seed, and the use of the time-accelerate currency.
#include "binding/provider/entity/entity_provider.h"
#include "engine/scene/scene.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "project/zendik_sdk/reporter/reporter_drivers.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// Reports the scene that the game plays as the one that the player leaves. That is the scene manager's, not the asset
/// manager's, which names the ship as soon as its load begins.
class DRReportBackToShipSceneEvent : public DRReporterDriverBase<BackToShipSceneEventReport> {
  REFLECTED(DRReportBackToShipSceneEvent);

  void Execute() override {
    const Ptr<Scene> played = Scene::FindByHandle(SceneManager::CurrentScene());
    Reporter.ReportEvent({SceneManager::GetSceneTid(played ? played->Path() : std::string())});
  }
};
DESCRIBE(DRReportBackToShipSceneEvent, "Project.Tarnwick.DataRenderer.ZendikSdk");

class DRReportBuildingInteractionEvent : public DRReporterDriverBase<BuildingInteractionEventReport> {
  REFLECTED(DRReportBuildingInteractionEvent);

  ReporterType::EventType eventType = ReporterType::EventType::Enter;
  int64_t entityTid = 0;
  /// Reports `customEntityTid` in place of `entityTid`.
  bool custom = false;
  int64_t customEntityTid = 0;

  void Execute() override { Reporter.ReportEvent({eventType, custom ? customEntityTid : entityTid}); }
};
DESCRIBE(DRReportBuildingInteractionEvent, "Project.Tarnwick.DataRenderer.ZendikSdk")
    .Field(FIELD(eventType))
    .Field(FIELD(entityTid))
    .Field(FIELD(custom))
    .Field(FIELD(customEntityTid));

/// The building's tid offset by its level, as the levels of one building have consecutive tids.
class DRReportBuildingInteractionEventByEntityLevelOffset
    : public DRReporterDriverBase<BuildingInteractionEventReport> {
  REFLECTED(DRReportBuildingInteractionEventByEntityLevelOffset);

  ReporterType::EventType eventType = ReporterType::EventType::Enter;
  EntityInput dataProvider;

  void Execute() override {
    const Ptr<Entity> entity = dataProvider.Value();
    if (!entity) return Reporter.ReportEvent({eventType, 0});
    const Ref<Int64> level = entity->GetDynamicProperty<Int64>(tarnwick::table::DynamicPropertyCode::LEVEL);
    Reporter.ReportEvent({eventType, entity->Tid() + (level ? level->Value() : 0)});
  }
};
DESCRIBE(DRReportBuildingInteractionEventByEntityLevelOffset, "Project.Tarnwick.DataRenderer.ZendikSdk")
    .Field(FIELD(eventType))
    .Relied(FIELD(dataProvider));

class DRReportButtonClickEvent : public DRReporterDriverBase<ButtonClickEventReporter> {
  REFLECTED(DRReportButtonClickEvent);

  Input<Int64> dpButtonId;

  void Execute() override {
    Reporter.ReportEvent({ReporterType::ButtonType::Button, std::to_string(dpButtonId.Or(0)), ""});
  }
};
DESCRIBE(DRReportButtonClickEvent, "Project.Tarnwick.DataRenderer.ZendikSdk").Relied(FIELD(dpButtonId));

class DRReportMapFormClickEvent : public DRReporterDriverBase<MapFormClickEventReport> {
  REFLECTED(DRReportMapFormClickEvent);

  ReporterType::EventType eventType = ReporterType::EventType::Collect;

  void Execute() override { Reporter.ReportEvent({eventType}); }
};
DESCRIBE(DRReportMapFormClickEvent, "Project.Tarnwick.DataRenderer.ZendikSdk").Field(FIELD(eventType));

class DRReportPlantingCheckEvent : public DRReporterDriverBase<PlantingCheckEventReport> {
  REFLECTED(DRReportPlantingCheckEvent);

  /// The seed's tid.
  Input<Int64> dataProvider;
  Input<Int64> timeDataProvider;
  Input<Double> waterDataProvider;
  Input<Int64> fertilityDataProvider;

  void Execute() override {
    Reporter.ReportEvent(
        {dataProvider.Or(0), timeDataProvider.Or(0), ToInt64(waterDataProvider.Or(0.0)), fertilityDataProvider.Or(0)});
  }
};
DESCRIBE(DRReportPlantingCheckEvent, "Project.Tarnwick.DataRenderer.ZendikSdk")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(timeDataProvider))
    .Relied(FIELD(waterDataProvider))
    .Relied(FIELD(fertilityDataProvider));

class DRReportPlantingSeedCheckEvent : public DRReporterDriverBase<PlantingSeedCheckEventReport> {
  REFLECTED(DRReportPlantingSeedCheckEvent);

  Input<Int64> dataProvider;

  void Execute() override { Reporter.ReportEvent({dataProvider.Or(0)}); }
};
DESCRIBE(DRReportPlantingSeedCheckEvent, "Project.Tarnwick.DataRenderer.ZendikSdk").Relied(FIELD(dataProvider));

/// Always the showing of the offer.
class DRReportTimeAccelerateEvent : public DRReporterDriverBase<TimeAccelerateEventReport> {
  REFLECTED(DRReportTimeAccelerateEvent);

  /// The entity's tid.
  Input<Int64> dataProvider;
  Input<Int64> timeDataProvider;
  Input<Int64> countDataProvider;

  void Execute() override {
    Reporter.ReportEvent(
        {ReporterType::EventType::Show, dataProvider.Or(0), timeDataProvider.Or(0), countDataProvider.Or(0)});
  }
};
DESCRIBE(DRReportTimeAccelerateEvent, "Project.Tarnwick.DataRenderer.ZendikSdk")
    .Relied(FIELD(dataProvider))
    .Relied(FIELD(timeDataProvider))
    .Relied(FIELD(countDataProvider));

}  // namespace project
