// Tints and flashes of every renderer of an entity, as colour tweens. Colours are written to the renderers' own
// materials, or, for a mesh renderer's flash, to its property block.
#include "fight_scene/ability/color_effects.h"

#include "display/render/components/mesh_renderer.h"
#include "display/render/material.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"

namespace fight_scene::effect {

namespace {

// Without a fight or a scene object the list is empty, so the callers' loops do nothing.
std::vector<Ptr<Renderer>> RenderersOf(Ptr<fight_scene::Fight> fight) {
  Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
  return owner ? owner->FindAllInChildren<Renderer>() : std::vector<Ptr<Renderer>>{};
}

}  // namespace

/// Tints the entity towards `color` over `duration` seconds, and ends when the first tint arrives. The colour stays.
class FightEffectDoColor : public FightEffect {
  REFLECTED(FightEffectDoColor);

 public:
  Rgba color;
  /// Whole seconds.
  uint32_t duration = 0;

  // One tween is made for each material of each renderer, starting from the material's present
  // colour. The first to complete calls Over, which kills the others where they stand.
  bool Fire(int64_t nowTime) override {
    if (!CanFire()) return false;
    for (Ptr<Renderer> renderer : RenderersOf(Fight())) {
      const bool mesh = Is<MeshRenderer>(renderer);
      for (const Ref<Material>& material : renderer->OwnMaterials()) {
        Ref<Tween> tween = Tweens::To<Rgba>({material, &Material::Color}, {material, &Material::SetMainColor}, color,
                                            static_cast<float>(duration));
        if (mesh) tween->SetTarget(material);
        tween->OnComplete({this, [this] { Over(); }});
        m_Tweens.Add(tween);
      }
    }
    return FightEffect::Fire(nowTime);
  }
  bool Over() override {
    // The base is asked first, so the tweens are killed only by a call that really ends the
    // effect.
    if (!FightEffect::Over()) return false;
    m_Tweens.KillAll();
    return true;
  }

 protected:
  void Dispose() override { m_Tweens.KillAll(); }

 private:
  TweenList m_Tweens;
};

// A mesh renderer is flashed through its property block, and an empty block brings its look back.
// Other renderers have the material's main colour written, so the colour they had has to be
// remembered.
bool FightEffectDoColorFlash::Fire(int64_t nowTime) {
  if (!CanFire()) return false;
  FightEffect::Fire(nowTime);  // first, so that a flash of no times can end it at once
  for (Ptr<Renderer> renderer : RenderersOf(Fight())) {
    if (Is<MeshRenderer>(renderer)) {
      // The tweens can outlive a renderer, so the callbacks hold it weakly and do nothing once it
      // is gone.
      Weak<Renderer> weak(renderer);
      auto write = [weak](Rgba color) {
        if (Ptr<Renderer> target = weak.Get()) {
          ShaderProperties block;
          block.SetColor(PropertyId::MainColor(), color);
          target->SetProperties(block);
        }
      };
      auto restore = [weak] {
        if (Ptr<Renderer> target = weak.Get()) target->SetProperties({});
      };
      Flash(Weak<RefCounted>(renderer), write, restore, times);
      continue;
    }
    for (const Ref<Material>& material : renderer->OwnMaterials()) {
      const Rgba former = material->Color();
      Weak<Material> weak(material);
      auto write = [weak](Rgba color) {
        if (Ptr<Material> target = weak.Get()) target->SetMainColor(color);
      };
      auto restore = [weak, former] {
        if (Ptr<Material> target = weak.Get()) target->SetMainColor(former);
      };
      Flash(Weak<RefCounted>(material), write, restore, times);
    }
  }
  return true;
}

bool FightEffectDoColorFlash::Over() {
  if (!FightEffect::Over()) return false;
  // Take empties the list before the restores run. Each flash cut short gets its own restore, so
  // no renderer keeps a colour from the middle of a flash.
  for (const Ref<Tween>& tween : m_Tweens.Take()) {
    tween->Kill(false);
    if (auto restore = m_Restores.find(tween.Get()); restore != m_Restores.end()) restore->second();
  }
  m_Restores.clear();
  return true;
}

void FightEffectDoColorFlash::Dispose() {
  m_Tweens.KillAll();
  m_Restores.clear();
}

// Runs one flash and calls itself for the next. With times = 3 the tweens carry left = 3, 2 and 1;
// the call with 0 restores the colour and ends the effect, and Over then also restores targets
// that are still flashing. With times = 0 it ends at once.
void FightEffectDoColorFlash::Flash(Weak<RefCounted> target, Writer write, std::function<void()> restore,
                                    uint32_t left) {
  if (left == 0) {
    restore();
    Over();
    return;
  }
  // The duration is made a float before dividing, so 250 milliseconds give 0.25 seconds rather
  // than 0.
  Ref<Tween> tween =
      Tweens::To<Rgba>({this, [this] { return startColor; }}, {this, [write](Rgba color) { write(color); }}, endColor,
                       static_cast<float>(duration) / 1000);
  tween->SetTarget(target);
  // The callback keeps a plain pointer, used only as a key; a counted reference would make the
  // tween hold itself alive.
  Tween* raw = tween.Get();
  tween->OnComplete({this, [this, raw, target, write, restore, left] {
                       // The finished tween is taken out of both collections before the next
                       // flash, so Over finds only flashes still running. That is why the last
                       // call runs restore itself.
                       m_Tweens.Remove(raw);
                       m_Restores.erase(raw);
                       Flash(target, write, restore, left - 1);
                     }});
  m_Restores[raw] = restore;
  m_Tweens.Add(tween);
}

DESCRIBE(FightEffectDoColor, "Fight.Effect")
    .Menu("基础效果-变色")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(color), "目标颜色")
    .Field(FIELD(duration), "持续时间");
// The duration here is in milliseconds for one flash, whereas FightEffectDoColor takes whole
// seconds.
DESCRIBE(FightEffectDoColorFlash, "Fight.Effect")
    .Menu("基础效果-闪烁")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(startColor), "闪烁开始颜色")
    .Field(FIELD(endColor), "闪烁结束颜色")
    .Field(FIELD(duration), "单次闪烁时长（毫秒）")
    .Field(FIELD(times), "闪烁次数");

}  // namespace fight_scene::effect
