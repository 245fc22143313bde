/*
 * Builds endless colour pulses out of one-way tweens. The graphic classes drop each finished tween
 * and let OnTweenDone start one the other way, at once or after a pause routine, while the
 * renderer class restarts the same tween. Mesh renderers share material copies through static
 * lists, so a tween may pass from a component being disabled to one still enabled. OnDisabled puts
 * back the colour or material that OnEnabled found.
 */
#include "project/effect/color_flash.h"

#include "display/render/components/mesh_renderer.h"
#include "display/render/material.h"
#include "project/isometric/build/build_grid.h"

namespace project {
namespace {

// Compares the squared distance, so colours closer than about 0.00001 count as equal and rounding
// at the end of a tween does no harm. One channel off by 0.001 gives 0.000001 and counts as
// different.
bool SameColor(Rgba a, Rgba b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

/// Kills them from the last to the first, without their completions.
void KillAll(std::vector<Ref<Tween>>& tweens) {
  for (size_t i = tweens.size(); i-- > 0;) {
    // The local reference keeps the tween alive while Kill runs.
    const Ref<Tween> tween = tweens[i];
    tween->Kill();
  }
  tweens.clear();
}

}  // namespace

// Graphics

void GraphicDoColorFlash::OnEnabled() {
  if (!graphic) return;
  // Read before the first tween writes to the graphic, and on each enabling, so OnDisabled
  // restores the latest colour set from elsewhere.
  m_OriginColor = graphic->Color();
  RunTween(startColor, endColor);
}

void GraphicDoColorFlash::OnDisabled() {
  // The tweens must stop before the colour is restored, or one could write over it.
  KillAll(m_TweenList);
  if (graphic) graphic->SetColor(m_OriginColor);
}

void GraphicDoColorFlash::RunTween(Rgba from, Rgba to) {
  const Ptr<Graphic> target = graphic;
  if (!target) return;
  // The getter returns the fixed `from`, so the tween does not depend on the colour shown at the
  // moment. A duration of 200 becomes 0.2 seconds.
  Ref<Tween> tween = Tweens::To<Rgba>([from] { return from; }, {target, &Graphic::SetColor}, to,
                                      static_cast<float>(duration) / 1000.f);
  tween->SetTarget(target);
  // The callback belongs to the tween, so a strong reference to the tween in it would keep the
  // tween alive through itself.
  tween->OnComplete({this, [this, weak = Weak<Tween>(tween), from, to] {
                       if (const Ref<Tween> done = weak.Lock()) OnTweenDone(done, from, to);
                     }});
  m_TweenList.push_back(std::move(tween));
}

void GraphicDoColorFlash::Forget(const Ref<Tween>& tween) {
  tween->Kill();
  std::erase_if(m_TweenList, [&](const Ref<Tween>& each) { return Same(each, tween); });
}

void GraphicDoColorFlash::OnTweenDone(const Ref<Tween>& tween, Rgba from, Rgba to) {
  Forget(tween);
  // The colours change places: after start to end comes end to start.
  RunTween(to, from);
}

DESCRIBE(GraphicDoColorFlash, "Project.Effect")
    .Field(FIELD(graphic))
    .Field(FIELD(startColor))
    .Field(FIELD(endColor))
    .Field(FIELD(duration));

void GraphicDoColorFlashPause::OnDisabled() {
  // A pause still waiting would otherwise start a new tween after the base class has killed the
  // others and restored the colour.
  m_Routine.Stop();
  GraphicDoColorFlash::OnDisabled();
}

void GraphicDoColorFlashPause::OnTweenDone(const Ref<Tween>& tween, Rgba from, Rgba to) {
  Forget(tween);
  // The end reached is judged by the colour now shown. If both colours are equal, the end pause is
  // used both ways.
  const bool atEnd = graphic && SameColor(graphic->Color(), endColor);
  const uint32_t pause = atEnd ? endPauseDuration : startPauseDuration;
  // `to` and `from` are passed swapped, so the tween after the pause goes back.
  m_Routine = StartRoutine(PauseTime(static_cast<float>(pause) / 1000.f, to, from));
}

Routine GraphicDoColorFlashPause::PauseTime(float seconds, Rgba from, Rgba to) {
  co_await Wait::Seconds(seconds);
  RunTween(from, to);
}

DESCRIBE(GraphicDoColorFlashPause, "Project.Effect").Field(FIELD(startPauseDuration)).Field(FIELD(endPauseDuration));

// Renderers

void RendererDoColorFlash::OnEnabled() {
  const Ptr<Renderer> target = renderer;
  if (!target) return;
  if (Is<MeshRenderer>(target)) {
    const Ref<Material> own = target->SharedMaterial();
    if (!own) return;
    // The copy is made once for a material; later renderers with the same material find it here
    // and so flash in step.
    auto found = std::ranges::find_if(s_MaterialMap, [&](const auto& entry) { return Same(entry.first, own); });
    if (found == s_MaterialMap.end()) {
      s_MaterialMap.emplace_back(own, own->Copy());
      found = std::prev(s_MaterialMap.end());
    }
    const Ref<Material> copy = found->second;
    // Added before the size check below, so the first component counts itself and starts the
    // tween.
    s_InstanceList.emplace_back(this);
    target->SetSharedMaterial(copy);
    CombineGrid();
    if (s_InstanceList.size() == 1) {
      RunTween(copy, {copy, [material = copy.Get()](Rgba color) { material->SetMainColor(color); }}, startColor,
               endColor);
    }
    return;
  }
  for (const Ref<Material>& material : target->OwnMaterials()) {
    // The colours are recorded before the tweens change them; OnDisabled writes them back.
    m_OriginColorMap.emplace_back(material, material->Color());
    RunTween(material, {material, [each = material.Get()](Rgba color) { each->SetMainColor(color); }}, startColor,
             endColor);
  }
}

void RendererDoColorFlash::OnDisabled() {
  const Ptr<Renderer> target = renderer;
  const bool mesh = target && Is<MeshRenderer>(target);
  if (mesh) {
    // Destroyed components are dropped as well, so the front of the list can take over the tweens
    // below.
    std::erase_if(s_InstanceList, [&](const Weak<RendererDoColorFlash>& each) { return !each || each.Is(this); });
    const Ref<Material> shown = target->SharedMaterial();
    // Searched backwards, from the copy now shown to the material it stands in for.
    for (const auto& [own, copy] : s_MaterialMap) {
      if (Same(copy, shown)) {
        target->SetSharedMaterial(own);
        break;
      }
    }
    CombineGrid();
    if (!s_InstanceList.empty()) {
      const Ptr<RendererDoColorFlash> heir = s_InstanceList.front();
      // The remaining renderers still show a flashing copy, so the tweens move to the first of
      // them instead of being killed.
      for (Ref<Tween>& tween : m_TweenList) heir->m_TweenList.push_back(std::move(tween));
      m_TweenList.clear();
      return;
    }
  }
  KillAll(m_TweenList);
  if (!mesh) {
    for (const auto& [material, color] : m_OriginColorMap) material->SetMainColor(color);
  }
  m_OriginColorMap.clear();
}

void RendererDoColorFlash::RunTween(Ptr<RefCounted> target, Callback<void(Rgba)> setter, Rgba from, Rgba to) {
  Ref<Tween> tween =
      Tweens::To<Rgba>([from] { return from; }, std::move(setter), to, static_cast<float>(duration) / 1000.f);
  // The material is the target, not the renderer: the tween outlives the renderer that started it when others flash
  // with the same copy.
  tween->SetTarget(target);
  // Bound to nothing but the tween, so that it runs on after this component hands it over or goes.
  tween->OnComplete([weak = Weak<Tween>(tween)] {
    if (const Ref<Tween> again = weak.Lock()) again->Restart();
  });
  m_TweenList.push_back(std::move(tween));
}

void RendererDoColorFlash::CombineGrid() const {
  const Ptr<Renderer> target = renderer;
  if (target && target->Owner()->FindComponent<BuildGridForIsometric>()) BuildGridForIsometric::Combine();
}

DESCRIBE(RendererDoColorFlash, "Project.Effect")
    .Field(FIELD(renderer))
    .Field(FIELD(startColor))
    .Field(FIELD(endColor))
    .Field(FIELD(duration));

}  // namespace project
