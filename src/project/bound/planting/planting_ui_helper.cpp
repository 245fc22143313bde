/*
 * Registers the helper's two storage references, previewSeedTid and state, under "Project".
 */
#include "project/bound/planting/planting_ui_helper.h"

namespace project {

DESCRIBE(PlantingUIHelper, "Project").Field(FIELD(previewSeedTid)).Field(FIELD(state));

}  // namespace project
