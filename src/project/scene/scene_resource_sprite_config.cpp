#include "project/scene/scene_resource_sprite_config.h"

namespace project {

void SceneResourceSpriteConfig::OnCreated() {
  if (ShadowAsset.empty()) Log::Error("The scene's resource sprites name no shadow");
  s_Instance = this;
}

DESCRIBE(SceneResourceSpriteConfig, "Project.Tarnwick")
    .Field(FIELD(ShadowAsset))
    .Field(FIELD(InitSpeed))
    .Field(FIELD(Drag))
    .Field(FIELD(JumpAnimatorController))
    .Field(FIELD(eventAsset))
    .Field(FIELD(twinkleTip));

}  // namespace project
