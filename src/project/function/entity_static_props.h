// Which static logic properties hold the automation's settings. The latest holder created is the Instance, and stays
// so.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Which tasks show and unlock each building's automation.
class AutomationUnlockTaskStaticProps : public Component {
  REFLECTED(AutomationUnlockTaskStaticProps);

 public:
  struct Item {
    RECORD(Item);
    /// The entity provider of the building's entity.
    Weak<Component> entity;
    int64_t entityLevel = 1;
    /// Static-property ids.
    int64_t propIdForDisplayTask = 0;
    int64_t propIdForUnlockTask = 0;
  };

  static Ptr<AutomationUnlockTaskStaticProps> Instance() { return s_Instance; }

  std::vector<Item> items;

 protected:
  void OnCreated() override { s_Instance = this; }

 private:
  static inline Weak<AutomationUnlockTaskStaticProps> s_Instance;
};

/// How many queues the materials processing has.
class MaterialsProcessingStaticProps : public Component {
  REFLECTED(MaterialsProcessingStaticProps);

 public:
  static Ptr<MaterialsProcessingStaticProps> Instance() { return s_Instance; }

  /// The entity provider of the processing entity.
  Weak<Component> entity;
  int64_t entityLevel = 1;
  /// A static-property id.
  int64_t propIdForQueueCount = 0;

 protected:
  void OnCreated() override { s_Instance = this; }

 private:
  static inline Weak<MaterialsProcessingStaticProps> s_Instance;
};

}  // namespace project
