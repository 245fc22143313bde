// Renderers that switch a state of a scene sprite from a logic value: active, behaviour, interaction, drawing,
// visibility, outline, and the picture of a plain sprite renderer.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "project/data_renderer/world/state_writer.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_outline.h"

namespace project {

/// Switches a sprite on or off by a configured flag, whenever it is fired.
class DRSpriteActiveByCustom : public DataRenderer {
  REFLECTED(DRSpriteActiveByCustom);

  Weak<SpriteAlive> targetSpriteAlive;
  bool targetActiveState = true;

  void Execute() override {
    if (const Ptr<SpriteAlive> sprite = targetSpriteAlive) sprite->SetActive(targetActiveState);
  }
};

DESCRIBE(DRSpriteActiveByCustom, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetSpriteAlive), "目标精灵")
    .Field(FIELD(targetActiveState), "目标状态");

/// Runs or stops a sprite's behaviour tree.
class DRSpriteBehaviorState : public StateWriter<Boolean> {
  REFLECTED(DRSpriteBehaviorState);

  Weak<SpriteAlive> sprite;

  void Execute() override {
    if (const Ptr<SpriteAlive> target = sprite) target->SetBehaviorTreeState(Flag());
  }
};

DESCRIBE(DRSpriteBehaviorState, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "是否运行")
    .Field(FIELD(sprite), "精灵");

/// Lets the player interact with a sprite, or not.
class DRSpriteInteractionState : public StateWriter<Boolean> {
  REFLECTED(DRSpriteInteractionState);

  Weak<SpriteBase> targetSprite;

  void Execute() override {
    if (const Ptr<SpriteBase> target = targetSprite) target->SetInteractionState(Flag());
  }
};

DESCRIBE(DRSpriteInteractionState, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "可交互")
    .Field(FIELD(targetSprite), "精灵");

/// Turns a sprite's renderers on or off.
class DRSpriteRenderState : public StateWriter<Boolean> {
  REFLECTED(DRSpriteRenderState);

  Weak<SpriteBase> targetSprite;

  void Execute() override {
    if (const Ptr<SpriteBase> target = targetSprite) target->SetRenderState(Flag());
  }
};

DESCRIBE(DRSpriteRenderState, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "是否渲染")
    .Field(FIELD(targetSprite), "精灵");

/// The same for the sprite with a uid in this component's scene.
class DRSpriteRenderStateBySpriteUid : public StateWriter<Boolean> {
  REFLECTED(DRSpriteRenderStateBySpriteUid);

  Input<Int64> uidDataProvider;

  void Initialize() override { Watch(dataProvider, uidDataProvider); }
  void Execute() override {
    const Ptr<Int64> uid = uidDataProvider.Value();
    if (!uid) return;
    const Ptr<SpriteAlive> target = SpriteAlive::GetSpriteByUid(SceneHandle(), static_cast<int32_t>(uid->Value()));
    if (target) target->SetRenderState(Flag());
  }
};

DESCRIBE(DRSpriteRenderStateBySpriteUid, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "是否渲染")
    .Relied(FIELD(uidDataProvider), "精灵唯一编号");

/// The same for every sprite in an object and its children, inactive ones included.
class DRSpriteRenderStateForSceneObject : public StateWriter<Boolean> {
  REFLECTED(DRSpriteRenderStateForSceneObject);

  Weak<SceneObject> targetSceneObject;

  void Execute() override {
    const Ptr<SceneObject> target = targetSceneObject;
    if (!target) return;
    const bool state = Flag();
    for (const Ptr<SpriteBase>& sprite : target->FindAllInChildren<SpriteBase>(Inactive::Include)) {
      sprite->SetRenderState(state);
    }
  }
};

DESCRIBE(DRSpriteRenderStateForSceneObject, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "是否渲染")
    .Field(FIELD(targetSceneObject), "目标对象");

/// Shows or hides a sprite's outline, only when it is fired.
class DRSpriteSetOutline : public DataRenderer, public ISourceDataType {
  REFLECTED(DRSpriteSetOutline);

  Input<Boolean> dataProvider;
  Weak<SpriteBase> targetSprite;

  Types SourceType() const override { return TypesOf<Boolean>(); }
  void Execute() override {
    if (const Ptr<SpriteBase> target = targetSprite) SpriteOutlineExtension::SetOutline(target, dataProvider.Or(false));
  }
};

DESCRIBE(DRSpriteSetOutline, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "显示描边")
    .Field(FIELD(targetSprite), "精灵");

/// Shows or hides a sprite. A hidden one is kept out of view culling, so that nothing shows it again by itself.
class DRSpriteVisible : public StateWriter<Boolean> {
  REFLECTED(DRSpriteVisible);

  Weak<SpriteBase> targetSprite;

  void Execute() override {
    const Ptr<SpriteBase> target = targetSprite;
    if (!target) return;
    const bool visible = Flag();
    target->SetAllowCheckInView(visible);
    target->SetVisible(visible);
  }
};

DESCRIBE(DRSpriteVisible, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "是否可见")
    .Field(FIELD(targetSprite), "精灵");

/// Shows the picture at an asset path. Of loads that overlap, one that no longer matches the path asked for now is
/// dropped, whichever finishes last.
class DRSpriteRendererImage : public StateWriter<String> {
  REFLECTED(DRSpriteRendererImage);

  Weak<SpriteRenderer> targetImage;

  void Execute() override {
    const Ptr<SpriteRenderer> image = targetImage;
    if (!image) return;
    const Ptr<String> path = dataProvider.Value();
    std::string requested = path ? path->Value() : std::string();
    if (requested.empty()) {
      image->sprite = nullptr;
      return;
    }
    LoadSpriteAsync(requested,
                    {this, [this, requested](Ref<Sprite> sprite) { OnLoaded(requested, std::move(sprite)); }});
  }

  void OnLoaded(const std::string& requested, Ref<Sprite> sprite) {
    const Ptr<SpriteRenderer> image = targetImage;
    if (!image) return;
    const Ptr<String> current = dataProvider.Value();
    if (!current || current->Value() != requested) return;
    image->sprite = std::move(sprite);
  }
};

DESCRIBE(DRSpriteRendererImage, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), "图片路径")
    .Field(FIELD(targetImage), "目标图片");

}  // namespace project
