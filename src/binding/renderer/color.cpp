// Renderers of colours and textures.
#include "binding/renderer/renderer.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/sprite.h"
#include "display/ui/graphic.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {
namespace {

/// Others that share its materials keep their colour.
void PaintRenderer(Ptr<Renderer> renderer, Rgba color) {
  if (!renderer) return;
  // Other renderers are coloured through materials of their own, while a mesh renderer gets the
  // colour as a property laid over its materials, which stay untouched.
  if (!Is<MeshRenderer>(renderer)) {
    for (const Ref<Material>& material : renderer->OwnMaterials()) material->SetMainColor(color);
    return;
  }
  ShaderProperties properties;
  properties.SetColor(PropertyId::MainColor(), color);
  renderer->SetProperties(std::move(properties));
}

}  // namespace

class DRGraphicColor : public RendererOf<Color> {
  REFLECTED(DRGraphicColor);

  Weak<Graphic> targetGraphic;

  void Execute() override {
    if (targetGraphic) targetGraphic->SetColor(*dataProvider);
  }
};
DESCRIBE(DRGraphicColor, "Tarnwick.DataRenderer").Field(FIELD(targetGraphic));

class DRRendererColor : public RendererOf<Color> {
  REFLECTED(DRRendererColor);

  Weak<Renderer> targetRenderer;

  // A target that has gone is dealt with in PaintRenderer.
  void Execute() override { PaintRenderer(targetRenderer, *dataProvider); }
};
DESCRIBE(DRRendererColor, "Tarnwick.DataRenderer").Field(FIELD(targetRenderer));

class DRRendererColorForSceneObject : public RendererOf<Color> {
  REFLECTED(DRRendererColorForSceneObject);

  Weak<SceneObject> engineObject;

  void Execute() override {
    if (!engineObject) return;
    // Searched afresh at each run, so renderers added since the last one are included. Inactive
    // ones are painted too and have the right colour when they are shown.
    for (Ptr<Renderer> renderer : engineObject->FindAllInChildren<Renderer>(Inactive::Include)) {
      PaintRenderer(renderer, *dataProvider);
    }
  }
};
DESCRIBE(DRRendererColorForSceneObject, "Tarnwick.DataRenderer").Field(FIELD(engineObject));

/// Shows the named sprite's texture in each slot that has `targetMaterial`.
class DRRendererTexture : public RendererOf<String> {
  REFLECTED(DRRendererTexture);

  Weak<Renderer> targetRenderer;
  Ref<Material> targetMaterial;

  void Execute() override {
    // An empty name starts nothing and leaves the present texture in place. The name is read again
    // in Load, so a change within the delay takes effect.
    if (!(*dataProvider).empty()) RoutineUtility::DelayOneFrame(this, &Self::Load, "DRRendererTexture.Execute");
  }

  /// The slots give up what they showed as the load starts, so that a sprite that is not there shows none. The
  /// texture is the renderer's once it arrives, whatever becomes of this component meanwhile.
  void Load() {
    const Ptr<Renderer> target = targetRenderer;
    if (!target) return;
    std::vector<int> slots;
    // The index counts the slots that do not match too, because SetProperties goes by the position
    // in the whole list: with the target material second and fourth of four, the slots are 1 and
    // 3.
    for (int slot = 0; const Ref<Material>& material : target->SharedMaterials()) {
      if (Same(material, targetMaterial)) {
        target->SetProperties(slot, {});
        slots.push_back(slot);
      }
      ++slot;
    }
    // Without a matching slot there is nowhere to show the sprite, so it is not loaded.
    if (slots.empty()) return;
    // The callback holds the slots by value and the renderer weakly, and nothing of this
    // component, because the load may finish after either has gone.
    LoadSpriteAsync(dataProvider.Or(""), {target, [renderer = Weak<Renderer>(target), slots](Ref<Sprite> sprite) {
                                            if (!sprite || !renderer) return;
                                            ShaderProperties properties;
                                            properties.SetTexture(PropertyId::MainTexture(), sprite->GetTexture());
                                            for (const int slot : slots) renderer->SetProperties(slot, properties);
                                          }});
  }
};
DESCRIBE(DRRendererTexture, "Tarnwick.DataRenderer").Field(FIELD(targetRenderer)).Field(FIELD(targetMaterial));

/// Goes from one colour to another, and starts over each time it is fired.
class ColorFading : public DataRenderer {
  REFLECTED(ColorFading);

  Rgba sourceColor = Rgba::White();
  Rgba targetColor{0, 0, 0, 0};
  /// In milliseconds.
  uint32_t fadingTime = 1000;

  // Called from Execute and then on each update of the fade, so an implementation has to cope with
  // a target that has gone meanwhile.
  virtual void Show(Rgba color) = 0;

  void Execute() override {
    // The source colour appears at once, without waiting for the next update. Setting the start
    // time again is what makes a running fade start over.
    Show(sourceColor);
    m_StartTime = Time::NowMillisecond();
  }

  void OnUpdate() override {
    // No start time means that no fade is running.
    if (!m_StartTime) return;
    const int64_t elapsed = Time::NowMillisecond() - *m_StartTime;
    // At 250 of 1000 ms the fraction is 0.25, which takes a channel going from 1 to 0 to 0.75. As
    // the test is strict, a fadingTime of 0 never gets here and goes straight to the target
    // colour.
    if (elapsed < fadingTime) return Show(Lerp(sourceColor, targetColor, InverseLerp(0, fadingTime, elapsed)));
    m_StartTime.reset();
    // Updates seldom fall exactly on the end: after one at 990 ms the next may come at 1006, so
    // the target is shown outright to finish on the exact colour.
    Show(targetColor);
  }

  // Empty while idle, which keeps that state apart from any clock reading.
  std::optional<int64_t> m_StartTime;
};
DESCRIBE(ColorFading, "Tarnwick.DataRenderer")
    .Field(FIELD(sourceColor))
    .Field(FIELD(targetColor))
    .Field(FIELD(fadingTime));

class DRGraphicColorFading : public ColorFading {
  REFLECTED(DRGraphicColorFading);

  Weak<Graphic> targetGraphic;

  void Show(Rgba color) override {
    if (targetGraphic) targetGraphic->SetColor(color);
  }
};
DESCRIBE(DRGraphicColorFading, "Tarnwick.DataRenderer").Field(FIELD(targetGraphic));

class DRRendererColorFading : public ColorFading {
  REFLECTED(DRRendererColorFading);

  Weak<Renderer> targetRenderer;

  void Show(Rgba color) override { PaintRenderer(targetRenderer, color); }
};
DESCRIBE(DRRendererColorFading, "Tarnwick.DataRenderer").Field(FIELD(targetRenderer));

}  // namespace binding
