/*
 * Decides which newness dots can exist and fills the containers that group them. The Exists checks
 * look an id up in a table, a container or a formula catalogue, and the persisted leaves call them
 * when they initialize. The containers add a leaf per table row, per listed island or per unlocked
 * formula. The island dot is not persisted here: it asks Island for its state once and then
 * follows the island's events.
 */
#include "project/bound/red_dot/new_items.h"

#include "project/singletons/crafting/formulas.h"
#include "project/singletons/island.h"
#include "rules/table/books.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/social.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

// False as well when the formula catalogue cannot be had, so no leaf initializes then.
bool RedDotCapsuleFormulaIsNew::Exists(Tid formulaTid) {
  IResourceComposeStatic* formulas = GetExternalAction<IResourceComposeStatic>();
  return formulas && formulas->GetEntity(formulaTid) == EntityCodeCode::CAPSULE_MAKER;
}

bool RedDotCultivateEggIsNew::Exists(Tid resourceTid) {
  return ResourceHasType(resourceTid, ResourceTypeCode::CULTIVATE_ANIMAL);
}

bool RedDotSeedIsNew::Exists(Tid seedTid) { return ResourceHasType(seedTid, ResourceTypeCode::SEED); }

// The id is a stack's uid, not a resource tid, so two stacks of the same insect have separate
// dots.
bool RedDotInsectIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::BACKPACK, ResourceTypeCode::INSECT);
}

bool RedDotCultivateGearIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::CULTIVATE, ResourceTypeCode::CULTIVATE_GEAR);
}

// A row is enough: whether the player owns the skin plays no part, and the recorded set alone
// decides if the dot shows.
bool RedDotSkinIsNew::Exists(Tid skinTid) { return bool(SkinStoreTable::Get(skinTid)); }

bool RedDotShipIsNew::Exists(Tid shipTid) { return bool(ShipInfoTable::Get(shipTid)); }

bool RedDotFacilityIsNew::Exists(Tid facilityTaskTid) { return bool(TaskTable::Get(facilityTaskTid)); }

bool RedDotWorldBookIsNew::Exists(Tid bookTid) { return bool(WorldBookTable::Get(bookTid)); }

bool RedDotSodaFormulaIsNew::Exists(Tid formulaTid) {
  IResourceConversion* formulas = GetExternalAction<IResourceConversion>();
  if (!formulas) return false;
  const std::vector<Tid> entities = formulas->GetEntities(formulaTid);
  // A formula may belong to several entities; one of them being the soda maker is enough.
  return std::ranges::find(entities, EntityCodeCode::SODA_MAKER) != entities.end();
}

// The node's id is the skin part. Only store rows of that same part are added, so each skin comes
// under the part its row names.
bool RedDotAnySkinPartNew::Initialize() {
  if (!SkinPartTable::Get(param())) return false;
  return AddEachRow<SkinStoreTable, RedDotSkinIsNew>([this](const auto& row) { return row.skin_part == param(); });
}

bool RedDotAnySkinNew::Initialize() { return AddEachRow<SkinPartTable, RedDotAnySkinPartNew>(); }

// The leaves are keyed by the unlocking task's tid, not by a facility's, which is why their Exists
// looks in TaskTable.
bool RedDotFacilityList::Initialize() {
  return AddEachRow<TaskTable, RedDotFacilityIsNew>(
      [](const auto& row) { return row.type == TaskTypeCode::FACILITY_UNLOCK; });
}

bool RedDotIslandIsNew::Initialize() {
  const Tid island = param();
  if (!IslandTable::Get(island)) return false;
  // Clears what an earlier initialization may have left, since the early returns below set neither
  // the flag nor the subscriptions.
  DropAll();
  m_IsNew = false;
  // Visited is asked before opened, because an island can be both and must then stay None. An
  // island that is visited or closed still gets a node, but one that listens to nothing.
  if (Island::IsIslandVisited(island)) return true;
  if (Island::IsIslandOpened(island)) {
    BecomeNew();
    return true;
  }
  if (Island::IsIslandClosed(island)) return true;
  m_OnOpened = Island::OnIslandOpened.Subscribe(this, [this](Tid opened) {
    if (opened != param()) return;
    // The visit may have come before the opening was announced; the dot then settles as old
    // without ever showing.
    if (Island::IsIslandVisited(opened)) return BecomeOld();
    BecomeNew();
    UpdateState();
  });
  return true;
}

// Sets the flag and listens for what ends it, but does not refresh the state: the opening handler
// calls UpdateState itself afterwards.
void RedDotIslandIsNew::BecomeNew() {
  m_IsNew = true;
  const auto old = [this](Tid island) {
    if (island == param()) BecomeOld();
  };
  m_OnVisited = Island::OnVisitedIslandAdded.Subscribe(this, old);
  m_OnClosed = Island::OnIslandClosed.Subscribe(this, old);
}

// The flag is cleared before UpdateState, which reads it. With all three subscriptions dropped, no
// later opening can make the island new again unless the node is initialized anew.
void RedDotIslandIsNew::BecomeOld() {
  m_IsNew = false;
  DropAll();
  UpdateState();
}

// An area without a row has no node; one with an empty island list has a node without children.
bool RedDotAreaAnyIslandNew::Initialize() {
  const RowPtr<IslandAreaTable> area = IslandAreaTable::Get(param());
  if (!area) return false;
  for (const Tid island : area->islands) AddNode(RedDotIslandIsNew::Get(island), false);
  return true;
}

// Succeeds even with nothing unlocked, since the subscription can bring the first formula later.
bool RedDotAnyCapsuleFormulaNew::Initialize() {
  for (const Tid formula : CapsuleFormula::UnLockedFormulaList())
    AddNode(RedDotCapsuleFormulaIsNew::Get(formula), false);
  m_OnUnlocked = CapsuleFormula::OnFormulaUnlocked.Subscribe(
      this, [this](Tid formula) { AddNode(RedDotCapsuleFormulaIsNew::Get(formula), true); });
  return true;
}

RED_DOT_NODE(RedDotCapsuleFormulaIsNew);
RED_DOT_NODE(RedDotCultivateEggIsNew);
RED_DOT_NODE(RedDotSeedIsNew);
RED_DOT_NODE(RedDotInsectIsNew);
RED_DOT_NODE(RedDotCultivateGearIsNew);
RED_DOT_NODE(RedDotSkinIsNew);
RED_DOT_NODE(RedDotShipIsNew);
RED_DOT_NODE(RedDotFacilityIsNew);
RED_DOT_NODE(RedDotWorldBookIsNew);
RED_DOT_NODE(RedDotSodaFormulaIsNew);
RED_DOT_NODE(RedDotIslandIsNew);
RED_DOT_NODE(RedDotAreaAnyIslandNew);
RED_DOT_NODE(RedDotAnyCapsuleFormulaNew);
RED_DOT_NODE(RedDotAnySkinPartNew);
RED_DOT_NODE(RedDotAnySkinNew);
RED_DOT_NODE(RedDotFacilityList);
RED_DOT_NODE(RedDotEntryForPlayerProfile);

}  // namespace project
