#include "server/units/drops.h"

#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/logic/compute_unit_code.schema.h"
#include "project/structure/resource_utility.h"
#include "server/common.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

std::mutex s_Mutex;
std::vector<pb::net_scene_resource_change>& Laid() {
  static std::vector<pb::net_scene_resource_change> laid;
  return laid;
}

/// The server's half of the drop units: the staged stacks leave the flow for the ground, at the position fed to the
/// unit or else where the player stands.
class CUServerDrop : public ComputeUnit {
 public:
  explicit CUServerDrop(bool ignorePickup) : m_IgnorePickup(ignorePickup) {}

  Status Run(ComputeUnitParam& param) override {
    const ResourceArray stacks = tarnwick::PrepareDelivery(param, tarnwick::StagedOutput(*param.flowRunning));
    tarnwick::ClearStagedOutput(param);
    // The check run before the real one lays nothing.
    if (stacks.empty() || TarnwickManager::Instance()->CheckState()) return Success;
    constexpr auto kNowhere = static_cast<float>(FightPersistenceDataManager::kNoPosition);
    const Vec3 at =
        param.FindMemory<Vec3>(logic::role::RESOURCE_DROP_POSITION).value_or(Vec3{kNowhere, kNowhere, kNowhere});
    pb::net_scene_resource_change drop;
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
};

class CUServerDropForPickup : public CUServerDrop {
 public:
  CUServerDropForPickup() : CUServerDrop(/*ignorePickup=*/false) {}
};
class CUServerDropIgnoringPickup : public CUServerDrop {
 public:
  CUServerDropIgnoringPickup() : CUServerDrop(/*ignorePickup=*/true) {}
};
// The packer sees these declarations in place of the client's, so they name the same properties.
COMPUTE_UNIT(CUServerDropForPickup, logic::ComputeUnitCode::RESOURCE_HANDLE_DROP).UsesAsItReplaces();
COMPUTE_UNIT(CUServerDropIgnoringPickup, logic::ComputeUnitCode::RESOURCE_HANDLE_DROP_IGNORE_PICKUP).UsesAsItReplaces();

}  // namespace

void LaidDrops::Add(pb::net_scene_resource_change drop) {
  std::lock_guard lock(s_Mutex);
  Laid().push_back(std::move(drop));
}

size_t LaidDrops::Count() {
  std::lock_guard lock(s_Mutex);
  return Laid().size();
}

void LaidDrops::ForgetSince(size_t mark) {
  std::lock_guard lock(s_Mutex);
  if (mark < Laid().size()) Laid().resize(mark);
}

std::vector<pb::net_scene_resource_change> LaidDrops::Take() {
  std::lock_guard lock(s_Mutex);
  return std::exchange(Laid(), {});
}

}  // namespace server
