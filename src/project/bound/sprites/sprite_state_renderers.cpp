// Renderers that switch a state of a scene sprite from a logic value: active, behaviour, interaction, drawing,
// visibility, outline, and the picture of a plain sprite renderer.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/renderer/renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "project/bound/general/state_writer.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/sprite_outline.h"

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

namespace {

/// A hidden one is kept out of view culling, so that nothing shows it again by itself.
void ShowOrHide(SpriteBase& sprite, bool visible) {
  sprite.SetAllowCheckInView(visible);
  sprite.SetVisible(visible);
}

/// Switches one state of a sprite with `set`, which takes the flag.
template <class Sprite, auto set>
class SpriteFlagWriter : public StateWriter<Boolean> {
  REFLECTED(SpriteFlagWriter);

 public:
  /// Registers it by its name; `flagLabel` is what an editor calls its flag, and `spriteField` is its sprite's name in
  /// files.
  static void Name(std::string_view name, const char* flagLabel, std::string_view spriteField = "targetSprite") {
    DescribeAs<Self>("Project.Tarnwick.DataRenderer." + std::string(name))
        .Relied(FIELD(dataProvider), flagLabel)
        .Field(FIELD_AS(targetSprite, spriteField), "精灵");
  }

 private:
  Weak<Sprite> targetSprite;

  void Execute() override {
    if (const Ptr<Sprite> target = targetSprite) std::invoke(set, *target, Flag());
  }
};

}  // namespace

ON_LOAD(SpriteFlagWriters) {
  SpriteFlagWriter<SpriteAlive, &SpriteAlive::SetBehaviorTreeState>::Name("DRSpriteBehaviorState", "是否运行",
                                                                          "sprite");
  SpriteFlagWriter<SpriteBase, &SpriteBase::SetInteractionState>::Name("DRSpriteInteractionState", "可交互");
  SpriteFlagWriter<SpriteBase, &SpriteBase::SetRenderState>::Name("DRSpriteRenderState", "是否渲染");
  SpriteFlagWriter<SpriteBase, &ShowOrHide>::Name("DRSpriteVisible", "是否可见");
}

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
    .Relied(FIELD(dataProvider), "是否渲染")
    .Field(FIELD(targetSceneObject), "目标对象");

/// Shows or hides a sprite's outline, only when it is fired.
class DRSpriteSetOutline : public SourceRenderer<Boolean> {
  REFLECTED(DRSpriteSetOutline);

  Input<Boolean> dataProvider;
  Weak<SpriteBase> targetSprite;

  void Execute() override {
    if (const Ptr<SpriteBase> target = targetSprite) SpriteOutlineExtension::SetOutline(target, dataProvider.Or(false));
  }
};

DESCRIBE(DRSpriteSetOutline, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "显示描边")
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
    .Relied(FIELD(dataProvider), "图片路径")
    .Field(FIELD(targetImage), "目标图片");

}  // namespace project
