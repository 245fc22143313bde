// Renderers that carry logic values into what the building displays show: visibility, pick-up, a unique building's
// build animation, the tip of a cancelled build and the data of a building locator.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "engine/scene/scene_object.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/error_handler.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/general/state_writer.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "rules/logic/batch_execute_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

namespace {

bool IsTrue(Ptr<Object> value) {
  const Ptr<Boolean> flag = As<Boolean>(value);
  return flag && flag->Value();
}

int64_t Int64Of(Ptr<Object> value) {
  const Ptr<Int64> number = As<Int64>(value);
  return number ? number->Value() : 0;
}

/// Writes the flag for one uid into a display's map of states, `states`.
template <auto states>
class UidStateWriter : public StateWriter<Boolean> {
  REFLECTED(UidStateWriter);

 public:
  /// Registers it by its name; the labels are what an editor calls its flag and its uid.
  static void Name(std::string_view name, const char* flagLabel, const char* uidLabel) {
    DescribeAs<Self>("Project.Tarnwick.DataRenderer." + std::string(name))
        .Relied(FIELD(dataProvider), flagLabel)
        .Relied(FIELD(uidDataProvider), uidLabel);
  }

 private:
  Input<Int64> uidDataProvider;

  void Execute() override { states()->SetItem(*uidDataProvider, *dataProvider); }
};

}  // namespace

ON_LOAD(UidStateWriters) {
  // Shows or hides one building, or one decoration; marks a ship module as picked up for moving, or put down.
  UidStateWriter<&BuildDisplayForIsometric::EntityStateMap>::Name("DRBuildingVisibleModify", "是否显示",
                                                                  "实体唯一编号");
  UidStateWriter<&DecorationDisplayForIsometric::EntityStateMap>::Name("DRDecorationVisibleModify", "是否显示",
                                                                       "资源唯一编号");
  UidStateWriter<&ShipDisplayForIsometric::PickUpStateMap>::Name("DRShipPickUpStateModify", "是否拾起", "实体唯一编号");
}

/// Shows or hides every building of one kind; showing puts back those that were picked up, without picking up more.
class DRBuildingVisibleModifyForAll : public StateWriter<Boolean> {
  REFLECTED(DRBuildingVisibleModifyForAll);

  int64_t entityTid = 0;

  void Execute() override {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!logic) return;
    const bool shown = *dataProvider;
    const Ref<ShipDisplayForIsometric::StateMap>& pickedUp = ShipDisplayForIsometric::PickUpStateMap();
    std::vector<Uid> uids;
    for (const auto& [uid, entity] : *logic->GetEntities()) {
      const Ptr<Entity> each = As<Entity>(entity);
      if (each && each->Tid() == entityTid) uids.push_back(each->Uid());
    }
    for (const Uid uid : uids) {
      if (shown && pickedUp->GetItem(uid)) pickedUp->SetItem(uid, true);
      BuildDisplayForIsometric::EntityStateMap()->SetItem(uid, shown);
    }
  }
};

DESCRIBE(DRBuildingVisibleModifyForAll, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "是否显示")
    .Field(FIELD(entityTid), "实体编号");

/// Shows or hides every decoration of one container, in container order.
class DRDecorationVisibleModifyForAll : public StateWriter<Boolean> {
  REFLECTED(DRDecorationVisibleModifyForAll);

  int64_t resourceContainer = 0;

  void Execute() override {
    const Ref<ResourceContainer> container = FindResourceContainer(resourceContainer);
    if (!container) return;
    const bool shown = *dataProvider;
    std::vector<Uid> uids;
    for (const Ref<Resource>& resource : *container->Resources()) uids.push_back(resource->Uid());
    for (const Uid uid : uids) DecorationDisplayForIsometric::EntityStateMap()->SetItem(uid, shown);
  }
};

DESCRIBE(DRDecorationVisibleModifyForAll, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "是否显示")
    .Field(FIELD(resourceContainer), "资源容器");

/// Shows a unique building's preview until it is built, then its build animation for a while, then the building.
class DRUniqueBuildingShowBuildAnimation : public SourceRenderer<Boolean> {
  REFLECTED(DRUniqueBuildingShowBuildAnimation);

  Input<Boolean> dataProvider;
  Weak<SceneObject> buildingSceneObject;
  Weak<SceneObject> animationSceneObject;
  Weak<SceneObject> previewSceneObject;
  /// In ms.
  uint32_t animationDuration = 0;

  uint32_t m_Timer = 0;

  static void SetActive(const Weak<SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
  }
  void Initialize() override {
    if (*dataProvider) {
      SetActive(previewSceneObject, false);
      SetActive(buildingSceneObject, true);
      return;
    }
    SetActive(buildingSceneObject, false);
    SetActive(previewSceneObject, true);
    Watch(dataProvider);
  }
  void OnEachValueChange(const ValueChange& change) override {
    const auto truth = [](const Reference& value) {
      return value.Is<bool>() ? value.Get<bool>() : IsTrue(value.ObjectValue());
    };
    const bool built = truth(change.value);
    if (!built || built == truth(change.oldValue)) return;
    SetActive(previewSceneObject, false);
    SetActive(animationSceneObject, true);
    TimerManager::Remove(m_Timer);
    m_Timer = TimerManager::Add(
        this, animationDuration, 0, 1,
        [this] {
          m_Timer = 0;
          SetActive(animationSceneObject, false);
          SetActive(buildingSceneObject, true);
        },
        "DRUniqueBuildingShowBuildAnimation.OnValueChange");
  }
  void Execute() override {}
  void Dispose() override {
    TimerManager::Remove(m_Timer);
    m_Timer = 0;
  }
};

DESCRIBE(DRUniqueBuildingShowBuildAnimation, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "是否建成")
    .Field(FIELD(buildingSceneObject), "建筑")
    .Field(FIELD(animationSceneObject), "建造动画")
    .Field(FIELD(previewSceneObject), "预览")
    .Field(FIELD(animationDuration), "动画时长");

/// Shows the error of a cancelled build, unless the resource was placed after all.
class DRBuildingCancelBuildErrorTip : public StateWriter<String> {
  REFLECTED(DRBuildingCancelBuildErrorTip);

  Input<Int64> resourceUidDataProvider;

  void Execute() override { DoError(resourceUidDataProvider.Or(0), dataProvider.Or("")); }

 public:
  void DoError(Uid uid, std::string text) {
    // Until the worker's transaction and a batch submit are over, the placement read here is not the committed one.
    const Ptr<TransactionManager> transactions = TransactionManager::Instance();
    const Ptr<TarnwickBatchExecuteManager> batches = TarnwickBatchExecuteManager::Instance();
    if ((transactions && transactions->Layer() > 0) || (batches && batches->Submitting())) {
      RoutineUtility::DelayOneFrame(
          this, [this, uid, text] { DoError(uid, text); }, "DRBuildingCancelBuildErrorTip.DoError");
      return;
    }
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<Resource> resource = resources ? resources->GetResource(uid) : nullptr;
    if (!resource || IsPlaced(*resource) || text.empty()) return;
    ErrorHandler::ShowError(std::move(text));
  }

 private:
  static bool IsPlaced(const Resource& resource) {
    using logic::DynamicPropertyCode;
    using logic::ResourcePropertyCode;
    const auto row = ResourceTable::Get(resource.Tid());
    if (row && std::ranges::find(row->type, ResourceTypeCode::CAPSULE) != row->type.end()) {
      const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
      const Uid entityUid = Int64Of(resource.GetExtra(tarnwick::table::ResourcePropertyCode::ENTITY_UID));
      const Ref<Entity> entity = logic ? logic->GetEntity(entityUid) : nullptr;
      if (!entity) return false;
      return IsTrue(entity->DynamicPropertyMap()->GetItem(DynamicPropertyCode::SHOW_IN_SCENE)) ||
             Int64Of(entity->DynamicPropertyMap()->GetItem(DynamicPropertyCode::F_PORTAL_OWNER)) != 0;
    }
    return Int64Of(resource.GetExtra(ResourcePropertyCode::DECORATION_ENTITY_UID)) != 0 ||
           Int64Of(resource.GetExtra(ResourcePropertyCode::DECORATION_SCENE_ID)) != 0;
  }
};

DESCRIBE(DRBuildingCancelBuildErrorTip, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "错误文本")
    .Relied(FIELD(resourceUidDataProvider), "资源唯一编号");

/// Tells a building locator what it stands for.
class DRInitializeBuildingLocator : public WatchingRenderer {
  REFLECTED(DRInitializeBuildingLocator);

  Input<Int64> dpData;
  Weak<BuildingLocator> buildingLocator;
  int64_t dataTypeTid = 0;

  void Execute() override {
    if (const Ptr<BuildingLocator> locator = buildingLocator) locator->SetData(*dpData, dataTypeTid);
  }
};

DESCRIBE(DRInitializeBuildingLocator, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpData), "数据")
    .Field(FIELD(buildingLocator), "建筑定位")
    .Field(FIELD(dataTypeTid), "数据类型");

}  // namespace project
