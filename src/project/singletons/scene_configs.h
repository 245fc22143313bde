// Settings of the singletons that the game's root scene carries.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Names the static properties of the player's base entity that hold the equipment types and their base levels. The
/// latest one created is the Instance, and stays so.
class EquipmentStaticProps : public Component {
  REFLECTED(EquipmentStaticProps);

 public:
  static Ptr<EquipmentStaticProps> Instance() { return s_Instance; }

  /// The entity provider of the player's base entity; the equipment levels find the entity by its kind.
  Weak<Component> entity;
  int64_t entityLevel = 1;
  /// Static-property ids: parallel lists of decimal texts.
  int64_t propIdForTypeList = 0;
  int64_t propIdForLevelList = 0;

 protected:
  void OnCreated() override { s_Instance = this; }

 private:
  static inline Weak<EquipmentStaticProps> s_Instance;
};

/// The task types whose tasks count as main tasks for the soda demand. The first one created is the Instance while it
/// lives.
class SodaInputMonoConfig : public Component {
  REFLECTED(SodaInputMonoConfig);

 public:
  static Ptr<SodaInputMonoConfig> Instance() { return s_Instance; }

  std::vector<int64_t> taskType;

 protected:
  void OnCreated() override {
    if (!s_Instance) s_Instance = this;
  }

 private:
  static inline Weak<SodaInputMonoConfig> s_Instance;
};

}  // namespace project
