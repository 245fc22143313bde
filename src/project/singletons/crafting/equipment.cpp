/*
 * Works out the level the player has for each equipment type and answers whether a tool may be
 * used with it. Derive walks the entities once for the tool ball and the player's base entity,
 * reads the base levels and then takes the additional levels, either at once or when their
 * property appears. Compute merges both maps into the one that IsEquipmentAvailable reads. Later
 * changes to the additional map go through OnLevelChange, which recomputes before it tells the
 * listeners.
 */
#include "project/singletons/crafting/equipment.h"

#include "base/text/text.h"
#include "project/singletons/scene_configs.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace project {

namespace {

// ReadBaseLevels gives up without a level when these props are missing, and Derive does not come
// back to it, so they must be there before it runs.
bool HasStaticProps() { return static_cast<bool>(EquipmentStaticProps::Instance()); }

}  // namespace

DESCRIBE(Equipment, "Project.Singletons");

StateSingletonCore::Preconditions Equipment::Ready() const { return {&ready::Logic, &HasStaticProps}; }

void Equipment::Derive() {
  bool baseHandled = false;
  for (const auto& [uid, entity] : TarnwickManager::Instance()->GetEntities()) {
    if (!entity) continue;
    if (entity->Tid() == EntityCodeCode::TOOL_BALL) {
      s_TollBallEntity = entity;
      // The loop ends once both entities are found, in whichever order they come; the check after
      // Compute is the other half of this.
      if (baseHandled) break;
      continue;
    }
    if (entity->Tid() != EntityCodeCode::GLOBAL_PLAYER_BASE_OPERATE) continue;
    baseHandled = true;
    ReadBaseLevels(entity);
    const Ref<PropertyMap> properties = entity->DynamicPropertyMap();
    if (const Ref<Object> value = properties->GetItem(logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE)) {
      if (const Ref<LevelMap> additional = As<LevelMap>(value)) {
        m_AdditionalEquipmentAvailableLevelMap = additional;
        s_AdditionalChanged = additional->OnValueChanged.Subscribe(
            [](Ptr<Object>, const Reference&, const Reference&) { OnLevelChange(); });
      } else {
        LogWrongPropertyClass(logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, TypeOf<LevelMap>(), value);
      }
    } else {
      // The property may not exist yet. The base levels count alone until it does, and its arrival
      // is announced as a level change.
      s_AdditionalWait.Start(properties, logic::DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE, [](Ptr<LevelMap> map) {
        m_AdditionalEquipmentAvailableLevelMap = map;
        OnLevelChange();
        s_AdditionalChanged =
            map->OnValueChanged.Subscribe([](Ptr<Object>, const Reference&, const Reference&) { OnLevelChange(); });
      });
    }
    Compute();
    if (s_TollBallEntity) break;
  }
}

void Equipment::ReadBaseLevels(Ptr<Entity> entity) {
  const Ptr<EquipmentStaticProps> props = EquipmentStaticProps::Instance();
  const RowPtr<EntityVariant> variant = rules::TarnwickUtility::VariantOf(entity);
  if (!props || !variant) return;
  const auto types = rules::TarnwickUtility::GetStaticValue(variant, entity->Uid(), props->propIdForTypeList);
  const auto levels = rules::TarnwickUtility::GetStaticValue(variant, entity->Uid(), props->propIdForLevelList);
  if (!types || !levels) return;
  // The two lists are parallel: types "4", "7" with levels "2", "1" give type 4 level 2 and type 7
  // level 1. Surplus entries of the longer list are ignored.
  for (size_t index = 0; index < types->size() && index < levels->size(); ++index) {
    const auto type = ParseBareInt64((*types)[index]);
    const auto level = ParseBareInt64((*levels)[index]);
    if (!type || !level) {
      Log::Error("Equipment levels of entity {0}: \"{1}\" and \"{2}\" are no numbers", entity->Uid(), (*types)[index],
                 (*levels)[index]);
      continue;
    }
    m_BaseEquipmentAvailableLevelMap.Set(*type, *level);
  }
}

void Equipment::Compute() {
  // Starting again from the base keeps repeated calls from adding twice: base 2 and additional 1
  // give 3 however often this runs.
  m_EquipmentAvailableLevelMap = m_BaseEquipmentAvailableLevelMap;
  if (!m_AdditionalEquipmentAvailableLevelMap) return;
  for (const auto& [type, level] : m_AdditionalEquipmentAvailableLevelMap) {
    m_EquipmentAvailableLevelMap[type] += ValueOf(level);
  }
}

void Equipment::OnLevelChange() {
  Compute();
  try {
    OnAvailableLevelChanged();
  } catch (...) {
  }
}

bool Equipment::IsEquipmentAvailable(Tid resTid, int64_t& currentLevel) {
  // The level stays 0 unless a type is too low, so it is 0 on success too and says something only
  // beside a false result.
  currentLevel = 0;
  const auto row = ResourceTable::Get(resTid);
  if (!row || row->type.empty()) return false;
  bool enough = false;
  for (const Tid type : row->type) {
    const int64_t* level = m_EquipmentAvailableLevelMap.Find(type);
    if (!level) continue;
    // With levels 3 and 1 for the tool's two types and 2 required, the first type passes, the
    // second returns false with currentLevel 1.
    if (*level < row->level) {
      currentLevel = *level;
      return false;
    }
    enough = true;
  }
  return enough;
}

void Equipment::Release() {
  s_AdditionalChanged = {};
  m_AdditionalEquipmentAvailableLevelMap = nullptr;
  s_AdditionalWait.Stop();
  m_BaseEquipmentAvailableLevelMap.Clear();
  m_EquipmentAvailableLevelMap.Clear();
  s_TollBallEntity = nullptr;
}

}  // namespace project
