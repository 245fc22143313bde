// Entering a dungeon, on the server: its scene starts anew.
#include "rules/logic/compute_unit_code.schema.h"
#include "rules/table/dungeons.schema.h"
#include "server/common.h"
#include "server/role/laid_drops.h"
#include "tarnwick/runtime/step_failure.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace server {
namespace {

/// Every sprite of the dungeon's scene stands again, and what lay there is gone, once the request holds.
class CUFDungeonSceneReset : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& dungeon = tarnwick::RequireRow<DungeonTable>(param.GetMemory<Tid>(logic::role::DUNGEON_TID));
    // The check run before the real one changes nothing.
    if (!TarnwickManager::Instance()->CheckState()) LaidDrops::Reset(dungeon.scene);
    return Success;
  }
};
// The packer sees this declaration in place of the client's, so it names the same properties.
COMPUTE_UNIT(CUFDungeonSceneReset, logic::ComputeUnitCode::F_DUNGEON_SCENE_RESET).UsesAsItReplaces();

}  // namespace
}  // namespace server
