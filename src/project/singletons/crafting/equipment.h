#pragma once

#include "orvanta/data_structure/dictionary.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// Whether the player may use a tool: the available level of each equipment type is the base level that the player's
/// base entity brings plus the additional level gained since.
class Equipment : public StateSingletonOf<Equipment> {
  REFLECTED(Equipment);

 public:
  static inline Event<> OnAvailableLevelChanged;

  /// The first of the tool's types whose level is too low decides, with that level; types without a level are passed
  /// over, and at least one must be enough.
  static bool IsEquipmentAvailable(Tid resTid, int64_t& currentLevel);
  static Ref<Entity> TollBallEntity() { return s_TollBallEntity; }
  static const OrderedMap<int64_t, int64_t>& EquipmentAvailableLevelMap() { return m_EquipmentAvailableLevelMap; }

 protected:
  Preconditions Ready() const override;
  void Derive() override;
  void Release() override;

 private:
  using LevelMap = Dictionary<int64_t, Int64>;

  static void ReadBaseLevels(Ptr<Entity> entity);
  static void Bind(Ptr<LevelMap> additional);
  static void Compute();
  static void OnLevelChange();

  static inline Ref<Entity> s_TollBallEntity;
  static inline Ref<LevelMap> m_AdditionalEquipmentAvailableLevelMap;
  static inline PropertyWait<LevelMap> s_AdditionalWait;
  static inline Subscription s_AdditionalChanged;
  static inline OrderedMap<int64_t, int64_t> m_BaseEquipmentAvailableLevelMap;
  static inline OrderedMap<int64_t, int64_t> m_EquipmentAvailableLevelMap;
};

}  // namespace project
