#pragma once

#include "binding/base/data_consumer.h"
#include "project/common.h"

namespace project {

/// Where a login leads: the game's scenes. It puts a copy of the template that holds the scene manager into the scene
/// that holds the renderer (the boot scene, which the login screen lives in), where it outlives the login screen. A
/// later login finds the manager there and makes no second one.
class DRSceneManagerLoad : public DataRenderer {
  REFLECTED(DRSceneManagerLoad);

 public:
  /// The template whose root holds the manager.
  std::string template_;

  /// The same for a template and a scene: nothing while a manager exists or one is on its way. Main thread.
  static void Load(const std::string& templateName, Ptr<Scene> into);

 protected:
  void Execute() override;

 private:
  static inline bool s_Loading = false;
};

}  // namespace project
