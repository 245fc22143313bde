/*
 * Outlines a sprite when it becomes the interaction target, or flickers the outline between two
 * colours. SpriteOutline follows SpriteInInteraction and either swaps normal materials for outline
 * ones or, for a sprite of several sprite renderers, enables the batch component. The batch
 * redraws those renderers each late update into one texture on a separate quad, so that they are
 * outlined as a single shape. A steady outline takes precedence: a flicker asked for meanwhile is
 * remembered and starts when the outline ends.
 */
#include "project/fight/sprite_interaction/sprite_outline.h"

#include "display/skeleton/world_skeleton.h"
#include "project/fight/sprite_interaction/sprite_in_interaction.h"
#include "project/scene/scene_manager.h"

namespace project {

namespace {

constexpr char kExtension[] = "Project.Fight.Sprite.Extension";

/// The smallest power of two not below `value`.
int PowerOfTwo(float value) {
  // 100 gives 128 and 128 stays 128; anything up to 1 gives 1. Doubling stops at 2^30, since the
  // next step would overflow an int.
  int side = 1;
  while (static_cast<float>(side) < value && side < (1 << 30)) side *= 2;
  return side;
}

Vec3 Abs(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

bool IsAncestorOrSelf(const Ptr<Transform>& ancestor, Ptr<Transform> of) {
  for (; of; of = of->Parent())
    if (Same(of, ancestor)) return true;
  return false;
}

}  // namespace

// The renderer batch.

Ref<Material> SpriteBatchForSpriteRenderer::QuadMaterial() const {
  // Null while there is no quad or it has no shared material, so the result has to be tested
  // before use.
  const Ptr<display::MeshRenderer> quad = m_MeshRenderer;
  if (!quad || !quad->SharedMaterial()) return nullptr;
  return quad->OwnMaterial();
}

void SpriteBatchForSpriteRenderer::OnCreated() {
  m_SpriteBase = FindComponent<SpriteBase>();
  // The quad lives on an object of its own, placed in this component's scene but not parented
  // here. It stays inactive until OnEnabled, and OnDestroyed has to remove it explicitly.
  const Ref<SceneObject> object = SceneObject::CreateDormant("SpriteBatchForSpriteRenderer");
  const Ptr<display::MeshRenderer> quad = object->AddComponent<display::MeshRenderer>();
  quad->SetSharedMaterial(rendererMaterial);
  m_MeshFilter = Make<SharedMesh>();
  quad->mesh = m_MeshFilter;
  object->SetActive(false);
  object->MoveToScene(GetScene());
  m_MeshRenderer = quad;
  m_BatchObject = object;
}

void SpriteBatchForSpriteRenderer::OnEnabled() {
  if (const Ptr<SceneObject> object = m_BatchObject) object->SetActive(true);
}

void SpriteBatchForSpriteRenderer::OnDisabled() {
  m_RenderTexture = nullptr;  // back to the pool
  if (const Ptr<SceneObject> object = m_BatchObject) object->SetActive(false);
}

void SpriteBatchForSpriteRenderer::OnDestroyed() {
  if (const Ptr<SceneObject> object = m_BatchObject) Destroy(object);
}

// The authored list names the renderers to leave out of the batch, not those to draw.
bool SpriteBatchForSpriteRenderer::Excluded(const Ptr<SpriteRenderer>& renderer) const {
  for (const Weak<SpriteRenderer>& each : renderers)
    if (Same(Ptr<SpriteRenderer>(each), renderer)) return true;
  return false;
}

// Works in a fixed order: collect the renderers, find their common ancestor, undo its mirroring,
// measure, draw into the texture, then restore the ancestor and mirror the quad instead.
void SpriteBatchForSpriteRenderer::OnLateUpdate() {
  const Ptr<display::MeshRenderer> quad = m_MeshRenderer;
  const Ptr<SceneObject> batch = m_BatchObject;
  const Ref<Material> material = QuadMaterial();
  if (!quad || !batch || !material) return;
  const Ptr<SpriteBase> sprite = m_SpriteBase;

  m_List.clear();
  if (sprite)
    for (const Ptr<Renderer> each : sprite->Renderers()) {
      const Ptr<SpriteRenderer> drawn = As<SpriteRenderer>(each);
      if (drawn && drawn->Enabled() && !Excluded(drawn) && drawn->Owner()->IsActive() && drawn->sprite)
        m_List.push_back(drawn);
    }

  // Finds the nearest common ancestor: starts at the first renderer's transform and climbs until
  // it also contains each of the others. Climbing never loses those already covered. Renderers
  // under separate roots leave it null.
  Ptr<Transform> parent = m_List.empty() ? nullptr : m_List.front()->GetTransform();
  for (size_t i = 1; i < m_List.size() && parent; ++i)
    while (parent && !IsAncestorOrSelf(parent, m_List[i]->GetTransform())) parent = parent->Parent();

  // Read before the scale below is changed, as the original values are needed to restore the
  // ancestor and to mirror the quad.
  const Vec3 p0 = parent ? parent->Position() : Vec3{};
  const Vec3 lossy = parent ? parent->Scale() : Vec3::One();
  const Vec3 local = parent ? parent->LocalScale() : Vec3::One();
  // Flips the local scale on each axis whose world scale is negative, so that drawing happens
  // unmirrored. A local x of 1 under a parent of -1 becomes -1, giving a world x of +1. Each exit
  // from here on must put `local` back.
  if (parent)
    parent->SetLocalScale(
        {lossy.x < 0 ? -local.x : local.x, lossy.y < 0 ? -local.y : local.y, lossy.z < 0 ? -local.z : local.z});

  // Starts low so that the first renderer replaces it; the quad ends 10 above the highest, so
  // orders 3 and 7 give 17.
  quad->sortingOrder = -32768;
  float ppu = 1;
  Rect area;
  for (const Ptr<SpriteRenderer> each : m_List) {
    const Bounds bounds = each->sprite->LocalBounds();
    const Ptr<Transform> at = each->GetTransform();
    const Vec3 p = at->Position();
    const Vec3 s = Abs(at->Scale());
    // The last renderer in the list decides the pixels per unit for the whole texture.
    ppu = each->sprite->PixelsPerUnit();
    quad->sortingOrder = std::max(quad->sortingOrder, each->sortingOrder + 10);
    const Vec3 e = bounds.Extents();
    // Bounds are scaled by magnitude only and ignore rotation, which the square below makes up
    // for.
    const Vec2 min{p.x + (bounds.center.x - e.x) * s.x, p.y + (bounds.center.y - e.y) * s.y};
    const Vec2 size{2 * e.x * s.x, 2 * e.y * s.y};
    // Grown to a square of its diagonal, so that it fits at any turn.
    const float d = std::sqrt(size.x * size.x + size.y * size.y);
    // A 3 by 4 sprite has a diagonal of 5: its corner moves by 1 and 0.5, and the centre stays
    // where it was.
    const Rect square{min.x - (d - size.x) / 2, min.y - (d - size.y) / 2, d, d};
    // An empty rectangle marks the first renderer, which also gives the quad its layer and sorting
    // layer; the later ones only widen the area.
    if (area == Rect{}) {
      batch->SetLayer(each->Owner()->Layer());
      quad->sortingLayer = each->sortingLayer;
      area = square;
    } else {
      area = Rect::FromMinMax({std::min(area.x, square.x), std::min(area.y, square.y)},
                              {std::max(area.Max().x, square.Max().x), std::max(area.Max().y, square.Max().y)});
    }
  }
  if (area == Rect{}) {
    // Puts the mirroring back, as this exit skips the restore further down.
    if (parent) parent->SetLocalScale(local);
    m_List.clear();
    return;
  }

  // Around the parent, when there is one, so that mirroring it mirrors the quad in place.
  Vec2 frameMin = area.Min();
  Vec2 frameSize = area.Size();
  Vec3 centre{area.Center().x, area.Center().y, 0};
  if (parent) {
    // Takes the farther side on each axis. With the parent at x 2 and an area from 1 to 5, half is
    // 3 and the frame runs from -1 to 5.
    const Vec2 half{std::max(std::abs(p0.x - area.x), std::abs(p0.x - area.Max().x)),
                    std::max(std::abs(p0.y - area.y), std::abs(p0.y - area.Max().y))};
    centre = p0;
    frameMin = {p0.x - half.x, p0.y - half.y};
    frameSize = {2 * half.x, 2 * half.y};
  }

  // 16 spare pixels are added before rounding up: 2.5 units at 100 pixels per unit make 266, hence
  // 512.
  const int width = PowerOfTwo(ppu * frameSize.x + 16);
  const int height = PowerOfTwo(ppu * frameSize.y + 16);
  // The texture is kept while its size fits; a new one must be bound to the material again.
  // OnDisabled drops it, so the first update after enabling also comes through here.
  if (!m_RenderTexture || m_RenderTexture->Width() != width || m_RenderTexture->Height() != height) {
    m_RenderTexture = display::RenderTexture::Temporary(width, height);
    material->SetMainTexture(m_RenderTexture);
  }
  // The texture is reused from frame to frame, so the previous picture has to be wiped before the
  // copies are drawn.
  m_RenderTexture->Clear(Rgba{0, 0, 0, 0});
  batch->GetTransform()->SetPosition(centre);

  // The texture's size in world units, and the margin that centres the frame in it. 512 pixels at
  // 100 per unit are 5.12, so a frame of 2.5 gets a margin of 1.31 on each side.
  const float wt = static_cast<float>(width) / ppu;
  const float ht = static_cast<float>(height) / ppu;
  const float mx = (wt - frameSize.x) / 2;
  const float my = (ht - frameSize.y) / 2;
  for (const Ptr<SpriteRenderer> each : m_List) {
    const Sprite& drawn = *each->sprite;
    if (!drawn.GetTexture() || !copyMaterial) continue;
    const Texture& texture = *drawn.GetTexture();
    const Ptr<Transform> at = each->GetTransform();
    const Vec3 p = at->Position();
    const Vec3 s = at->Scale();
    const Bounds bounds = drawn.LocalBounds();
    const Vec3 e = bounds.Extents();
    const Rect& rect = drawn.TextureRect();
    const float tw = static_cast<float>(texture.Width());
    const float th = static_cast<float>(texture.Height());
    // Position and size as fractions of the target. With the margin of 1.31 and width of 5.12, a
    // left edge 1.25 into the frame lands at 0.5. The scale keeps its sign here, so a renderer
    // mirrored on its own yields a negative size.
    copyMaterial->SetVector("_Rect", {(mx + p.x + s.x * (bounds.center.x - e.x) - frameMin.x) / wt,
                                      (my + p.y + s.y * (bounds.center.y - e.y) - frameMin.y) / ht, s.x * 2 * e.x / wt,
                                      s.y * 2 * e.y / ht});
    // The pivot is a fraction of the sprite's own rectangle, while the bounds below are fractions
    // of the whole source texture, which may hold more than this sprite.
    copyMaterial->SetVector("_Pivot", {drawn.Pivot().x / rect.width, drawn.Pivot().y / rect.height, 0, 0});
    copyMaterial->SetVector("_Bounds", {rect.x / tw, rect.y / th, rect.width / tw, rect.height / th});
    // Degrees to radians; the turn is reversed for a renderer mirrored in x.
    const float turn = at->Angles().z * 0.017453292f;
    copyMaterial->SetFloat("_RotationZ", s.x > 0 ? turn : -turn);
    Blit(texture, *m_RenderTexture, *copyMaterial);
  }

  Mesh& mesh = m_MeshFilter->Edit();
  mesh.Clear();
  // Spans the whole texture, margins included, so that the picture keeps its world size. The
  // corners run bottom left, top left, top right, bottom right and are paired by index with
  // m_TempUv.
  m_TempVertexes = {Vec3{-wt / 2, -ht / 2, 0}, Vec3{-wt / 2, ht / 2, 0}, Vec3{wt / 2, ht / 2, 0},
                    Vec3{wt / 2, -ht / 2, 0}};
  // Hands the mirroring over from the ancestor to the quad. Only the sign is passed on, as the
  // size is already in the vertices: a world x of -2 gives -1.
  if (parent) {
    parent->SetLocalScale(local);
    batch->GetTransform()->SetLocalScale(
        {lossy.x < 0 ? -1.f : 1.f, lossy.y < 0 ? -1.f : 1.f, lossy.z < 0 ? -1.f : 1.f});
  }
  for (size_t i = 0; i < m_TempVertexes.size(); ++i) mesh.AddVertex({m_TempVertexes[i], m_TempUv[i]});
  for (size_t i = 0; i < m_TempTriangles.size(); i += 3)
    mesh.AddTriangle(m_TempTriangles[i], m_TempTriangles[i + 1], m_TempTriangles[i + 2]);
  quad->mesh = m_MeshFilter;
  m_List.clear();
}

DESCRIBE(SpriteBatchForSpriteRenderer, kExtension)
    .Field(FIELD(rendererMaterial))
    .Field(FIELD(copyMaterial))
    .Field(FIELD(renderers));

// The outline.

const PropertyId& SpriteOutline::OutlineReferenceTexWidth() {
  static const PropertyId id("_OutlineReferenceTexWidth");
  return id;
}

const PropertyId& SpriteOutline::OutlineReferenceTexHeight() {
  static const PropertyId id("_OutlineReferenceTexHeight");
  return id;
}

const PropertyId& SpriteOutline::OutlineColor() {
  static const PropertyId id("_OutlineColor");
  return id;
}

void SpriteOutline::OnFirstFrame() {
  // Until this lookup has run IsMultiRenderer is false, and outlines go through the materials.
  m_BatchRenderer = FindComponent<SpriteBatchForSpriteRenderer>();
  if (const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer) batch->SetEnabled(m_Outline);
}

void SpriteOutline::OnEnabled() {
  // m_Outline survives a disable, so a batch that OnDisabled switched off comes back here.
  if (const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer) batch->SetEnabled(m_Outline);
  m_Sprite = FindComponent<SpriteAlive>();
  if (const Ptr<SpriteAlive> sprite = m_Sprite)
    m_ActiveChange = sprite->OnActiveChange.Subscribe(this, &Self::OnSpriteActiveChange);
  m_InteractionChange = SpriteInInteraction::Changed.Subscribe(this, &Self::OnSpriteInInteractionChange);
}

void SpriteOutline::OnDisabled() {
  if (const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer) batch->SetEnabled(false);
  m_ActiveChange = {};
  m_InteractionChange = {};
}

void SpriteOutline::OnDestroyed() {
  // The tween's callbacks hold a plain pointer to this component, so it must not outlive it.
  KillTweener();
  if (const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer) Destroy(batch);
}

void SpriteOutline::KillTweener() {
  // Emptied before the kill, so that the tween's own kill callback finds nothing left to clear.
  if (const Ref<Tween> tween = std::exchange(m_Tweener, nullptr)) tween->Kill();
}

void SpriteOutline::SetOutline(bool state) {
  if (state == m_Outline) return;
  if (state) {
    // The flicker's materials are taken off first, so that the steady outline starts from the
    // normal ones. m_OutlineFlicker stays set, which is how the flicker resumes later.
    if (m_OutlineFlicker) {
      KillTweener();
      SetOutlineInternal(false);
    }
    m_Outline = true;
    SetOutlineInternal(true);
    return;
  }
  m_Outline = false;
  if (m_OutlineFlicker) {
    // Cleared so that the call below is not turned away as a repeat of the same state.
    m_OutlineFlicker = false;
    SetOutlineFlicker(true, m_OutlineFlickerStartColor, m_OutlineFlickerEndColor, m_OutlineFlickerTime);
  } else {
    SetOutlineInternal(false);
  }
}

void SpriteOutline::SetOutlineFlicker(bool state, Rgba startColor, Rgba endColor, uint32_t time) {
  // A repeated call changes nothing, not even the colours: to alter a running flicker, switch it
  // off and on again. The time is in milliseconds.
  if (state == m_OutlineFlicker) return;
  m_OutlineFlickerStartColor = startColor;
  m_OutlineFlickerEndColor = endColor;
  m_OutlineFlicker = state;
  m_OutlineFlickerTime = time;
  if (m_Outline) return;  // starts when the steady outline ends
  SetOutlineInternal(state);
  if (!state) {
    KillTweener();
    return;
  }
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (materials.empty() || !sprite || sprite->Renderers().empty()) return;
  auto list = std::make_shared<std::vector<Ref<Material>>>();
  if (IsMultiRenderer()) {
    const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer;
    list->push_back(batch->QuadMaterial());
  } else {
    for (const Ptr<Renderer>& each : HandledRenderers()) {
      if (const Ptr<WorldSkeleton> skeleton = each->FindComponent<WorldSkeleton>()) {
        // Each its own copy, so that the flicker shows on this sprite alone.
        OrderedMap<Ref<Material>, Ref<Material>> copies;
        // Copies are gathered first and stored in a second loop, because storing them here would
        // change the map being walked. Null overrides stay null and are skipped when colours are
        // written.
        for (const auto& [source, outline] : skeleton->materialOverrides)
          copies.Set(source, outline ? outline->Copy() : outline);
        for (const auto& [source, copy] : copies) {
          skeleton->materialOverrides.Set(source, copy);
          list->push_back(copy);
        }
      } else {
        for (const Ref<Material>& own : each->OwnMaterials()) list->push_back(own);
      }
    }
  }
  DoTween(std::move(list), startColor, endColor);
}

// Runs one way and, on completion, starts again with the colours exchanged. At a time of 500 each
// direction takes half a second, until KillTweener ends it.
void SpriteOutline::DoTween(MaterialList materialList, Rgba from, Rgba to) {
  const auto write = [materialList](Rgba color) {
    for (const Ref<Material>& each : *materialList)
      if (each) each->SetColor(OutlineColor(), color);
  };
  const Ref<Tween> tween =
      Tweens::To<Rgba>([from] { return from; }, write, to, static_cast<float>(m_OutlineFlickerTime) / 1000.f);
  tween->SetTarget(this);
  m_Tweener = tween;
  // Used only for comparison: a callback clears m_Tweener just when it still names this tween, and
  // so cannot drop a newer one.
  Tween* self = tween.Get();
  tween->OnComplete([this, self, materialList, from, to] {
    if (m_Tweener.Get() == self) m_Tweener = nullptr;
    DoTween(materialList, to, from);
  });
  tween->OnKill([this, self] {
    if (m_Tweener.Get() == self) m_Tweener = nullptr;
  });
}

bool SpriteOutline::IsMultiRenderer() const {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  return sprite && sprite->Renderers().size() > 1 && sprite->IsSpriteRenderer() && m_BatchRenderer;
}

std::vector<Ptr<Renderer>> SpriteOutline::HandledRenderers() const {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (!sprite) return {};
  // A sprite drawn by sprite renderers is handled through its main renderer alone, or not at all
  // when that is missing; other kinds use their full list.
  if (sprite->IsSpriteRenderer()) {
    if (const Ptr<Renderer> main = sprite->renderer) return {main};
    return {};
  }
  return {sprite->Renderers().begin(), sprite->Renderers().end()};
}

void SpriteOutline::SetOutlineInternal(bool state) {
  // SetOutline can be called from outside before OnEnabled has found the sprite.
  if (!m_Sprite) m_Sprite = FindComponent<SpriteAlive>();
  const Ptr<SpriteAlive> sprite = m_Sprite;
  const Ptr<SpriteBatchForSpriteRenderer> batch = m_BatchRenderer;
  if (IsMultiRenderer()) {
    // A flicker may have left its last colour on the quad, so the authored one is written back
    // before the batch is switched.
    if (batch->rendererMaterial && batch->MeshRenderer())
      if (const Ref<Material> quad = batch->QuadMaterial())
        quad->SetColor(OutlineColor(), batch->rendererMaterial->GetColor(OutlineColor()));
    batch->SetEnabled(state);
    return;
  }
  if (materials.empty() || !sprite || sprite->Renderers().empty()) {
    if (batch) batch->SetEnabled(false);
    return;
  }
  if (batch) batch->SetEnabled(false);
  for (const Ptr<Renderer>& each : HandledRenderers()) {
    const Ptr<WorldSkeleton> skeleton = each->FindComponent<WorldSkeleton>();
    // Its overrides show from its next mesh on: posed now, its materials are those that it draws with.
    if (skeleton) skeleton->Refresh();
    const std::vector<Ref<Material>>& shared = each->SharedMaterials();
    if (shared.empty()) return;
    std::vector<Ref<Material>> list;
    list.reserve(shared.size());
    bool changed = false;
    for (const Ref<Material>& material : shared) {
      // Null slots are kept, so that indexes in the new list still match the shared one.
      list.push_back(material ? ReplaceMaterial(state, material) : nullptr);
      changed = changed || !Same(list.back(), material);
    }
    if (!changed) return;  // the remaining renderers stay as they are
    if (skeleton && state) {
      // Overrides are keyed by the material they replace, so only the slots that differ are
      // entered.
      for (size_t i = 0; i < list.size(); ++i)
        if (!Same(list[i], shared[i])) skeleton->materialOverrides.Set(shared[i], list[i]);
    } else if (skeleton) {
      // Empties the whole map, flicker copies included, which brings the skeleton's own materials
      // back.
      skeleton->materialOverrides.Clear();
    } else {
      each->SetSharedMaterials(std::move(list));
    }
  }
}

// Pairs are matched by shader, not by material, so a flicker's copy of an outline material still
// leads back to its normal one. The first match wins; with none the same material is returned,
// which the caller reads as unchanged.
Ref<Material> SpriteOutline::ReplaceMaterial(bool state, const Ref<Material>& material) const {
  for (const Materials& pair : materials) {
    if (!pair.normal || !pair.outline) continue;
    if (!state) {
      if (&pair.outline->GetShader() == &material->GetShader()) return pair.normal;
      continue;
    }
    if (&pair.normal->GetShader() != &material->GetShader()) continue;
    // An outline lacking either size property is used as it is. One that has both needs a main
    // texture to fill them from; without it the search moves on to the next pair.
    if (!pair.outline->Has(OutlineReferenceTexWidth()) || !pair.outline->Has(OutlineReferenceTexHeight()))
      return pair.outline;
    if (const Texture* texture = pair.outline->MainTexture()) {
      pair.outline->SetFloat(OutlineReferenceTexWidth(), static_cast<float>(texture->Width()));
      pair.outline->SetFloat(OutlineReferenceTexHeight(), static_cast<float>(texture->Height()));
      return pair.outline;
    }
  }
  return material;
}

void SpriteOutline::OnSpriteInInteractionChange() {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  const Ptr<Scene> scene = sprite ? sprite->GetScene() : nullptr;
  // The uid is only meaningful within a scene, so the scene has to be the current one as well.
  if (sprite && sprite->uidInScene == SpriteInInteraction::Uid() && scene &&
      scene->Handle() == SceneManager::CurrentScene()) {
    SetOutline(true);
  } else if (m_Outline) {
    SetOutline(false);
  }
}

void SpriteOutline::OnSpriteActiveChange(bool active) {
  // Passes the stored colours and time back unchanged. Becoming active again does not restart the
  // flicker.
  if (!active) SetOutlineFlicker(false, m_OutlineFlickerStartColor, m_OutlineFlickerEndColor, m_OutlineFlickerTime);
}

void SpriteOutlineExtension::SetOutline(Ptr<SpriteBase> sprite, bool state) {
  if (!sprite) return;
  // A sprite without an outline component is passed over silently.
  if (const Ptr<SpriteOutline> outline = sprite->FindComponent<SpriteOutline>()) outline->SetOutline(state);
}

DESCRIBE(SpriteOutline, kExtension).Field(FIELD(materials));
DESCRIBE(SpriteOutline::Materials, "Project.Fight.Sprite.Extension.SpriteOutline")
    .Field(FIELD(normal))
    .Field(FIELD(outline));

}  // namespace project
