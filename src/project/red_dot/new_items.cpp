/*
 * Decides which ids may carry a "new" dot, and builds the dots that gather others. Each Exists
 * tests one id against a table, a formula's entities or the type of a resource. Each Initialize
 * adds child nodes: the profile entry holds the skin node, which holds one node for each skin
 * part, which in turn holds the skins of that part. The facility list is filled from the task
 * table in the same way.
 */
#include "project/red_dot/new_items.h"

#include "project/table/books.schema.h"
#include "project/table/container.schema.h"
#include "project/table/entities.schema.h"
#include "project/table/resource.schema.h"
#include "project/table/ships.schema.h"
#include "project/table/social.schema.h"
#include "project/table/tasks.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

bool RedDotCapsuleFormulaIsNew::Exists(Tid formulaTid) {
  IResourceComposeStatic* formulas = GetExternalAction<IResourceComposeStatic>();
  // Without the compose action no formula counts as a capsule formula.
  return formulas && formulas->GetEntity(formulaTid) == EntityCodeCode::CAPSULE_MAKER;
}

bool RedDotCultivateEggIsNew::Exists(Tid resourceTid) {
  return ResourceHasType(resourceTid, ResourceTypeCode::CULTIVATE_ANIMAL);
}

bool RedDotSeedIsNew::Exists(Tid seedTid) { return ResourceHasType(seedTid, ResourceTypeCode::SEED); }

bool RedDotInsectIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::BACKPACK, ResourceTypeCode::INSECT);
}

bool RedDotCultivateGearIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::CULTIVATE, ResourceTypeCode::CULTIVATE_GEAR);
}

bool RedDotSkinIsNew::Exists(Tid skinTid) { return bool(SkinStoreTable::Get(skinTid)); }

bool RedDotShipIsNew::Exists(Tid shipTid) { return bool(ShipInfoTable::Get(shipTid)); }

bool RedDotFacilityIsNew::Exists(Tid facilityTaskTid) { return bool(TaskTable::Get(facilityTaskTid)); }

bool RedDotWorldBookIsNew::Exists(Tid bookTid) { return bool(WorldBookTable::Get(bookTid)); }

bool RedDotSodaFormulaIsNew::Exists(Tid formulaTid) {
  IResourceConversion* formulas = GetExternalAction<IResourceConversion>();
  if (!formulas) return false;
  const std::vector<Tid> entities = formulas->GetEntities(formulaTid);
  // A formula can have several entities here, so one SODA_MAKER among them is enough.
  return std::ranges::find(entities, EntityCodeCode::SODA_MAKER) != entities.end();
}

bool RedDotAnySkinPartNew::Initialize() {
  // An unknown part fails before any child is added; a known part without skins succeeds with no
  // children.
  if (!SkinPartTable::Get(param())) return false;
  for (const auto& row : SkinStoreTable::Get()) {
    // Skins point to their part, so the whole table is scanned: for param 3, the rows whose
    // skin_part is 3 become children.
    if (row.skin_part == param()) AddNode(RedDotSkinIsNew::Get(row.tid), false);
  }
  return true;
}

bool RedDotAnySkinNew::Initialize() {
  for (const auto& row : SkinPartTable::Get()) AddNode(RedDotAnySkinPartNew::Get(row.tid), false);
  return true;
}

bool RedDotFacilityList::Initialize() {
  for (const auto& row : TaskTable::Get()) {
    // This filter is what limits the list to unlock tasks, since RedDotFacilityIsNew::Exists
    // accepts any row of the task table.
    if (row.type == TaskTypeCode::FACILITY_UNLOCK) AddNode(RedDotFacilityIsNew::Get(row.tid), false);
  }
  return true;
}

bool RedDotEntryForPlayerProfile::Initialize() {
  AddNode(RedDotAnySkinNew::Get(), false);
  return true;
}

}  // namespace project
