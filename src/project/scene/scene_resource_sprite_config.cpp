/*
 * Publishes the newest settings component as the shared instance; an empty shadow asset is logged
 * but does not prevent that.
 */
#include "project/scene/scene_resource_sprite_config.h"

namespace project {

void SceneResourceSpriteConfig::OnCreated() {
  if (ShadowAsset.empty()) Log::Error("场景资源阴影资源为空！");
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
