// Where the player has put a building or a decoration.
#include "project/logic/base/game_unit.h"
#include "project/table/scenes.schema.h"
#include "project/zendik_sdk/reporter/building_reporters.h"

namespace project::logic {
namespace {

using PlacedKind = DecorateEventReporter::EventType;
using Placing = DecorateEventReporter::ActionType;

// Copies the request's parameter into one dynamic property of the target. The value is stored as
// it comes, with no range check of its own, so a property that needs one wants its own unit, as
// the scene tid has below.
template <class T>
class StoreClientParam : public FamilyUnit {
 public:
  StoreClientParam(Tid property, int64_t errorId) : FamilyUnit(property), m_ErrorId(errorId) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(m_Target, param.RequireRequestParam<T>(m_ErrorId)->Value());
    return Success;
  }

  const int64_t m_ErrorId;
};

// The property goes both to the unit that writes it and to the Uses declaration, so the two cannot
// drift apart.
template <class T>
void DeclareStore(UnitName name, Tid tid, Tid property, int64_t errorId) {
  DeclareUnit<StoreClientParam<T>>(std::move(name), tid, property, errorId).Uses({property}).TakesRequestParam();
}

// Looks the scene up before it writes: a tid without a row in SceneTable fails the unit and leaves
// SCENE_TID as it was.
class CUSceneStoreTid : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid sceneTid = param.RequireRequestParam<Int64>(ErrorCode::SCENE_STORE_TID_CLIENT_PARAM_NOT_INT64)->Value();
    if (!SceneTable::Get(sceneTid)) return Fail(ErrorCode::SCENE_STORE_TID_SCENE_NOT_EXIST, sceneTid);
    param.SetDynamicProperty(DynamicPropertyCode::SCENE_TID, sceneTid);
    return Success;
  }
};
COMPUTE_UNIT(CUSceneStoreTid, ComputeUnitCode::SCENE_STORE_TID)
    .Uses({DynamicPropertyCode::SCENE_TID})
    .TakesRequestParam();

/// The report names the capsule that the building came from; one without any is placed all the same.
class CUSceneSetVisiable : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const bool shown = param.RequireRequestParam<Boolean>(ErrorCode::SCENE_SET_VISIABLE_CLIENT_PARAM_NOT_BOOL)->Value();
    // Written before the capsule is looked up, so the building is shown or hidden whatever that
    // lookup finds.
    param.SetDynamicProperty(DynamicPropertyCode::SHOW_IN_SCENE, shown);
    const Uid capsuleUid = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_RESOURCE_UID));
    if (const Ref<Resource> capsule = Inventory().GetResource(capsuleUid)) {
      ReportOnSuccess<DecorateEventReporter>(
          {PlacedKind::Building, shown ? Placing::Place : Placing::PutAway, capsule->Tid()});
    }
    return Success;
  }
};
COMPUTE_UNIT(CUSceneSetVisiable, ComputeUnitCode::SCENE_SET_VISIABLE)
    .Uses({DynamicPropertyCode::SHOW_IN_SCENE, DynamicPropertyCode::CAPSULE_RESOURCE_UID})
    .TakesRequestParam();

// Reports a decoration as placed or put away, without changing any property itself. The action is
// fixed when the unit is declared; only the resource comes from the flow.
class ReportDecoration : public FamilyUnit {
 public:
  explicit ReportDecoration(Placing action) : m_Action(action) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const Tid resourceTid = RequireInput<Ref<Resource>>(param, "RESOURCE")->Tid();
    ReportOnSuccess<DecorateEventReporter>({PlacedKind::Decorate, m_Action, resourceTid});
    return Success;
  }

  const Placing m_Action;
};

// Units that share a class are declared here, since each needs a name and constructor arguments of
// its own.
ON_LOAD(PlacementUnits) {
  using Code = ComputeUnitCode;

  DeclareStore<Vector3>("CUSceneStorePosition", Code::SCENE_STORE_POSITION, DynamicPropertyCode::POSITION_IN_SCENE,
                        ErrorCode::SCENE_STORE_POSITION_CLIENT_PARAM_NOT_VECTOR3);
  DeclareStore<Vector3>("CUSceneStoreOffsetForMesh", Code::SCENE_STORE_OFFSET_FOR_MESH,
                        DynamicPropertyCode::OFFSET_IN_SCENE_FOR_MESH,
                        ErrorCode::SCENE_STORE_OFFSET_FOR_MESH_CLIENT_PARAM_NOT_VECTOR3);
  DeclareStore<Boolean>("CUSceneSetOverturnX", Code::SCENE_SET_OVERTURN_X, DynamicPropertyCode::OVERTURN_X,
                        ErrorCode::SCENE_SET_OVERTURN_X_CLIENT_PARAM_NOT_BOOL);
  // Both declarations use the same class, so the action passed last is the only thing that tells
  // their reports apart.
  DeclareUnit<ReportDecoration>("CUFGlobalDecoratePlaceForSdk", Code::F_GLOBAL_DECORATE_PLACE_FOR_SDK, Placing::Place);
  DeclareUnit<ReportDecoration>("CUFGlobalDecoratePutAwayForSdk", Code::F_GLOBAL_DECORATE_PUT_AWAY_FOR_SDK,
                                Placing::PutAway);
}

}  // namespace
}  // namespace project::logic
