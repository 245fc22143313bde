#include "server/role/laid_drops.h"

#include "rules/fight/scene_positions.h"
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/resource.schema.h"
#include "server/common.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

/// The scene that the entity is placed in; 0 when it is placed in none.
Tid SceneOf(const Ref<Entity>& entity) {
  const Ref<Int64> scene = entity ? entity->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::SCENE_TID) : nullptr;
  return scene ? scene->Value() : 0;
}

/// The server's half of the drop units: the staged stacks leave the flow for the ground of its entity's scene (else
/// of the scene fetched last), at the position fed to the unit or else where the player stands.
class CUServerDrop : public ComputeUnit {
 public:
  explicit CUServerDrop(bool ignorePickup, tarnwick::Role position = logic::role::RESOURCE_DROP_POSITION)
      : m_IgnorePickup(ignorePickup), m_Position(position) {}

  Status Run(ComputeUnitParam& param) override {
    const ResourceArray stacks = tarnwick::PrepareDelivery(param, tarnwick::StagedOutput(*param.flowRunning));
    tarnwick::ClearStagedOutput(param);
    // The check run before the real one lays nothing.
    if (stacks.empty() || TarnwickManager::Instance()->CheckState()) return Success;
    constexpr auto kNowhere = static_cast<float>(kNoPosition);
    const Vec3 at = param.FindMemory<Vec3>(m_Position).value_or(Vec3{kNowhere, kNowhere, kNowhere});
    pb::net_scene_resource_change drop;
    drop.set_scene_id(SceneOf(param.entity));
    drop.set_ignore_pickup(m_IgnorePickup);
    drop.set_entity_uid(param.entity ? param.entity->Uid() : 0);
    drop.set_flow_tid(param.flowTid);
    for (const Ref<Resource>& stack : stacks) {
      pb::scene_resource& lying = *drop.add_resources();
      *lying.mutable_resource() = ResourceUtility::ToResource(stack);
      lying.mutable_position()->set_x(at.x);
      lying.mutable_position()->set_y(at.y);
      lying.mutable_position()->set_z(at.z);
      lying.set_drop(true);
    }
    LaidDrops::Add(std::move(drop));
    return Success;
  }

 private:
  bool m_IgnorePickup;
  tarnwick::Role m_Position;
};

class CUServerDropForPickup : public CUServerDrop {
 public:
  CUServerDropForPickup() : CUServerDrop(/*ignorePickup=*/false) {}
};
class CUServerDropIgnoringPickup : public CUServerDrop {
 public:
  CUServerDropIgnoringPickup() : CUServerDrop(/*ignorePickup=*/true) {}
};

/// Ship experience to be picked up: as many points as its count input, with what else the flow has staged.
class CUServerDropShipMainExp : public CUServerDrop {
 public:
  CUServerDropShipMainExp() : CUServerDrop(/*ignorePickup=*/false, logic::role::POSITION) {}

  Status Run(ComputeUnitParam& param) override {
    const int64_t count = param.GetMemory<int64_t>(logic::role::COUNT);
    if (count < 0) return Fail();
    if (count > 0) tarnwick::StageCount(param, rules::table::ResourceCode::SHIP_MAIN_EXP, count);
    return CUServerDrop::Run(param);
  }
};

// The packer sees these declarations in place of the client's, so they name the same properties.
COMPUTE_UNIT(CUServerDropForPickup, logic::ComputeUnitCode::RESOURCE_HANDLE_DROP).UsesAsItReplaces();
COMPUTE_UNIT(CUServerDropIgnoringPickup, logic::ComputeUnitCode::RESOURCE_HANDLE_DROP_IGNORE_PICKUP).UsesAsItReplaces();
COMPUTE_UNIT(CUServerDropShipMainExp, logic::ComputeUnitCode::RESOURCE_HANDLE_DROP_SHIP_MAIN_EXP).UsesAsItReplaces();

}  // namespace

}  // namespace server
