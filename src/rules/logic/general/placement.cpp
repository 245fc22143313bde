// Where the player has put a building or a decoration.
#include "rules/logic/base/game_unit.h"
#include "rules/table/scenes.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"

namespace rules::logic {
namespace {

using PlacedKind = DecorateEventReporter::EventType;
using Placing = DecorateEventReporter::ActionType;

// Copies the client's request parameter, of type T, into the property that the unit was declared
// with. One class thus serves positions, offsets and flags alike.
template <class T>
class StoreClientParam : public FamilyUnit {
 public:
  StoreClientParam(Tid property, Role notAT) : FamilyUnit(property), m_NotAT(notAT) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // The parameter is required before the property is set, so a request of the wrong type leaves
    // the old value in place.
    param.SetDynamicProperty(m_Target, param.RequireRequestParam<T>(ErrorId(m_NotAT))->Value());
    return Success;
  }

  // The error to give when the client's parameter is not a T. It has to be declared to match T, as
  // NOT_VECTOR3 is for Vector3.
  const Role m_NotAT;
};

// Names the property once for both the target and the Uses list, so that the two cannot drift
// apart.
template <class T>
void DeclareStore(UnitName name, Tid tid, Tid property, Role notAT) {
  DeclareUnit<StoreClientParam<T>>(std::move(name), tid, property, notAT).Uses({property}).TakesRequestParam();
}

class CUSceneStoreTid : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid sceneTid = ClientNumber(param);
    // Checked before storing, so this unit never leaves the property with a scene that has no row.
    if (!SceneTable::Get(sceneTid)) return Refuse(role::SCENE_NOT_EXIST, sceneTid);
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
    const bool shown = param.RequireRequestParam<Boolean>(ErrorId(role::CLIENT_PARAM_NOT_BOOL))->Value();
    // Stored before the capsule is looked up, because the lookup decides only whether a report is
    // sent and not whether the unit succeeds.
    param.SetDynamicProperty(DynamicPropertyCode::SHOW_IN_SCENE, shown);
    const Uid capsuleUid = ValueOf(param.GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_RESOURCE_UID));
    if (const Ref<Resource> capsule = Inventory().GetResource(capsuleUid)) {
      // One unit handles both directions: true is reported as placing and false as putting away.
      ReportOnSuccess<DecorateEventReporter>(
          {PlacedKind::Building, shown ? Placing::Place : Placing::PutAway, capsule->Tid()});
    }
    return Success;
  }
};
COMPUTE_UNIT(CUSceneSetVisiable, ComputeUnitCode::SCENE_SET_VISIABLE)
    .Uses({DynamicPropertyCode::SHOW_IN_SCENE, DynamicPropertyCode::CAPSULE_RESOURCE_UID})
    .TakesRequestParam();

// Changes nothing in the game and only reports. The action is fixed at declaration, and the
// decoration comes from the flow as a resource that must be present.
class ReportDecoration : public FamilyUnit {
 public:
  explicit ReportDecoration(Placing action) : m_Action(action) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const Tid resourceTid = RequireInput<Ref<Resource>>(param, role::RESOURCE)->Tid();
    ReportOnSuccess<DecorateEventReporter>({PlacedKind::Decorate, m_Action, resourceTid});
    return Success;
  }

  const Placing m_Action;
};

ON_LOAD(PlacementUnits) {
  using Code = ComputeUnitCode;

  // The position and the mesh offset share a type and an error but go to separate properties, so
  // storing one leaves the other alone.
  DeclareStore<Vector3>("CUSceneStorePosition", Code::SCENE_STORE_POSITION, DynamicPropertyCode::POSITION_IN_SCENE,
                        role::CLIENT_PARAM_NOT_VECTOR3);
  DeclareStore<Vector3>("CUSceneStoreOffsetForMesh", Code::SCENE_STORE_OFFSET_FOR_MESH,
                        DynamicPropertyCode::OFFSET_IN_SCENE_FOR_MESH, role::CLIENT_PARAM_NOT_VECTOR3);
  DeclareStore<Boolean>("CUSceneSetOverturnX", Code::SCENE_SET_OVERTURN_X, DynamicPropertyCode::OVERTURN_X,
                        role::CLIENT_PARAM_NOT_BOOL);
  DeclareUnit<ReportDecoration>("CUFGlobalDecoratePlaceForSdk", Code::F_GLOBAL_DECORATE_PLACE_FOR_SDK, Placing::Place);
  DeclareUnit<ReportDecoration>("CUFGlobalDecoratePutAwayForSdk", Code::F_GLOBAL_DECORATE_PUT_AWAY_FOR_SDK,
                                Placing::PutAway);
}

}  // namespace
}  // namespace rules::logic
