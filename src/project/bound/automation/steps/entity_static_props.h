// Which static logic properties hold the automation's settings. The latest holder created is the Instance, and stays
// so.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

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
