#include "rules/logic/planting/harvest.h"

#include "rules/logic/planting/crop.h"
#include "server/common.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

/// The server's half of CUFPlantingResourceDrop. It keeps no scenes to drop a crop into, so it stores every one.
class CUStoreHarvest : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto containerTid = param.GetMemory<Tid>(logic::role::RES_CONTAINER_TID);
    if (logic::StoreHarvest(param, logic::CropOfSeed(logic::PlantedSeedTid(param)), containerTid)) return Success;
    // What the client's storing step would say of a full container.
    return Fail(ErrorOf(tarnwick::ComputeUnitCode::RESOURCE_HANDLE_OUTPUT, tarnwick::role::RESOURCE_FULL));
  }
};
// The packer sees this declaration in place of the client's, so it names the same properties.
COMPUTE_UNIT(CUStoreHarvest, logic::ComputeUnitCode::F_PLANTING_RESOURCE_DROP).UsesAsItReplaces();

}  // namespace
}  // namespace server
