/*
 * Keeps a scene sprite's switches, renderers, root and position consistent with the shared tables
 * of SpriteRegistry. Creation settles the renderers, from which root, animator and skeletons are
 * found; enabling lists the sprite under its scene; the first frame finds the body and registers
 * it. Visibility runs through SetVisible, which combines view, running state and request before
 * touching components. Moves end in OnTransformChanged or ResetPosition, which queue a measure
 * through CalcBounds instead of measuring at once. The scene handle stored on enabling keys the
 * lists, so it must not change before OnDisabled has left them.
 */
#include "project/fight/sprite/sprite_base.h"

#include "display/physics/physics.h"
#include "display/render/components/sprite_renderer.h"
#include "display/skeleton/sprite_skin.h"
#include "display/skeleton/world_skeleton.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/ui/resource_icon.h"

namespace project {

namespace {

constexpr std::string_view kInteractionLayer = "Interaction";

// A renderer without a SpriteSkin is left as it is.
void EnableSkin(const Renderer& renderer, bool enabled) {
  if (const Ptr<SpriteSkin> skin = renderer.FindComponent<SpriteSkin>()) skin->SetEnabled(enabled);
}

// The early return also covers the skin: it is switched only when the renderer itself changes
// state.
void SetRendererEnabled(const Ptr<Renderer>& renderer, bool enabled) {
  if (!renderer || renderer->Enabled() == enabled) return;
  EnableSkin(*renderer, enabled);
  renderer->SetEnabled(enabled);
}

/// A hidden figure freezes: its skeleton stops stepping with its renderer.
void EnableSkeleton(const Weak<WorldSkeleton>& skeleton, bool enabled) {
  if (skeleton) skeleton->SetEnabled(enabled);
}

/// The collider's own object and its trigger switch go together.
void EnableTrigger(const Ptr<Collider>& trigger, bool enabled) {
  if (trigger) trigger->SetEnabled(enabled);
}

// Fields are written through the type description of `from`, so `to` must be of the same type, as
// it is when InitInteraction builds it from the source's type info.
void CopyShape(const Collider& from, Collider& to) {
  for (const FieldInfo* field : from.GetTypeInfo().Fields()) field->Type().Assign(field->In(to), field->In(from));
  // The assignments go straight into the fields, so the collider has to be told afterwards.
  to.NotifyFieldsChanged();
}

}  // namespace

// Lookups

const std::vector<Ptr<SpriteBase>>& SpriteBase::SpriteList() { return SpriteRegistry::Sprites(CurrentSpriteScene()); }

const std::vector<Ptr<SpriteBase>>& SpriteBase::SpriteVisibleList() {
  return SpriteRegistry::VisibleSprites(CurrentSpriteScene());
}

const OrderedMap<Weak<SpriteBase>, Vec3>& SpriteBase::SpriteMap() {
  return SpriteRegistry::ViewSprites(CurrentSpriteScene());
}

// Climbs from the collider's object towards the top, and the first object with a mapped transform
// decides. Sprites map their own transform and those of their renderers, so a collider on a child
// of a renderer's object still finds the sprite. Gives null for a null collider or an unmapped
// chain.
Ptr<SpriteBase> SpriteBase::FindSprite(Ptr<const Collider> collider) {
  if (!collider) return nullptr;
  for (Ptr<SceneObject> object = collider->Owner(); object; object = object->Parent())
    if (const Weak<SpriteBase>* sprite = SpriteRegistry::s_TransformSpriteMap.Find(object->GetTransform()))
      return *sprite;
  return nullptr;
}

// Empty while there is no body collider, which OnFirstFrame looks up.
std::vector<Ptr<Collider>> SpriteBase::BodyContacts() const {
  return m_Attach2D ? m_Attach2D->Contacts() : std::vector<Ptr<Collider>>{};
}

// Switches

void SpriteBase::SetActive(bool state) {
  if (m_Active == state) return;
  m_Active = state;
  OnActiveChange(state);
}

// Works on two levels. Renderers and skeletons need both `shown` and the render state; animators,
// triggers and the body follow `shown`. With `shown` true and the render state off, the sprite
// draws nothing but still animates and collides.
void SpriteBase::ApplySwitches(bool shown) {
  const bool draws = shown && m_RenderState;
  for (const Ptr<Renderer> each : m_Renderers) SetRendererEnabled(each, draws);
  EnableSkeletons(draws);
  if (m_Animator) m_Animator->SetEnabled(shown);
  for (const Weak<Animator>& each : m_Animators)
    if (each) each->SetEnabled(shown);
  // The interaction trigger has a further condition of its own, so hiding and showing the sprite
  // keeps a switched-off interaction off.
  EnableTrigger(m_InteractionAttach2D, shown && m_InteractionState);
  EnableTrigger(m_Attach2D, shown);
  if (m_Body) m_Body->SetSimulated(shown);
}

void SpriteBase::EnableSkeletons(bool enabled) {
  EnableSkeleton(m_Skeleton, enabled);
  for (const Weak<WorldSkeleton>& each : m_Skeletons) EnableSkeleton(each, enabled);
}

// The request is not remembered: m_Visible holds the combined result, so asking for true while out
// of view leaves the sprite hidden until a later call.
void SpriteBase::SetVisible(bool state) {
  const bool shown = InView() && IsRunning() && state;
  ApplySwitches(shown);
  // The switches above are applied even without a change, which is how renderers newly given to
  // SetRenderers take on the current state. Lists, bounds and the event need a real change.
  if (shown == m_Visible) return;
  if (shown) {
    JoinVisibleList();
  } else {
    LeaveVisibleList();
  }
  m_Visible = shown;
  // Ship sprites, moving sprites and those without a measured size go through CalcBounds, which
  // also drops the sort state. Of the rest, only animated ones are measured again, and their sort
  // state stays.
  if (IsShipSpriteScene(CurrentSpriteScene()) || dynamic_cast<ISpriteDynamic*>(this) || m_MergedBounds.size == Vec3{}) {
    CalcBounds();
  } else if (m_Animator && !SpriteRegistry::IsQueuedForBounds(*this)) {
    m_MergedBounds.size = {};
    SpriteRegistry::QueueForBounds(*this);
  }
  // Raised last, so listeners already see the new m_Visible and the updated visible list.
  OnVisibleChange(this, shown);
}

// The flag keeps the sprite from being listed twice, since both SetVisible and OnFirstFrame may
// call this.
void SpriteBase::JoinVisibleList() {
  if (m_InVisibleList) return;
  if (!m_Renderers.empty() && m_Animator) m_StateName = 0;
  SpriteRegistry::s_SpritesVisibleMap[m_SceneHandle].push_back(this);
  m_InVisibleList = true;
}

void SpriteBase::LeaveVisibleList() {
  // Reads and clears the flag in one step, so a second call, as in OnDisabled after
  // SetVisible(false), does nothing.
  if (!std::exchange(m_InVisibleList, false)) return;
  SpriteRegistry::RemoveFrom(SpriteRegistry::s_SpritesVisibleMap, m_SceneHandle, *this);
}

// A state set while hidden is stored and takes effect when ApplySwitches next shows the sprite.
void SpriteBase::SetRenderState(bool state) {
  const bool draws = state && m_Visible;
  for (const Ptr<Renderer> each : m_Renderers) SetRendererEnabled(each, draws);
  EnableSkeletons(draws);
  // The check comes after the switching on purpose: the skeleton's rebuild handler calls this with
  // the unchanged state just to apply it again.
  if (m_RenderState == state) return;
  m_RenderState = state;
  MarkViewDirty();
  OnRenderStateChange(this, state);
}

void SpriteBase::SetInteractionState(bool state) {
  if (state == m_InteractionState) return;
  // Uses `state`, because the field still holds the old value here. If no trigger exists yet,
  // InitInteraction applies the stored state when it finds or makes one.
  EnableTrigger(m_InteractionAttach2D, state && m_Visible);
  m_InteractionState = state;
  OnInteractionStateChange();
}

// Renderers

void SpriteBase::SetRenderers(std::vector<Ptr<Renderer>> renderers) {
  // The sprite underneath is told how many renderers lie on it and is queued for a new measure.
  if (layerSort == SortType::OnTop && bottomSprite) {
    bottomSprite->CalcBounds();
    bottomSprite->m_TopSpriteCount = static_cast<int32_t>(renderers.size());
  }
  // Stays true for an empty list; one renderer that is not a SpriteRenderer makes it false.
  bool plain = true;
  std::vector<Weak<WorldSkeleton>> skeletons;
  for (const Ptr<Renderer>& each : renderers) {
    if (!each) {
      Log::Error("精灵配置的渲染器存在空对象！[{0}]", BaseUtility::GetPath(this));
      return;
    }
    if (Is<SpriteRenderer>(each)) continue;
    plain = false;
    if (const Ptr<WorldSkeleton> skeleton = each->FindComponent<WorldSkeleton>()) skeletons.emplace_back(skeleton);
  }
  // Only an accepted set counts: a refused one leaves the creation to set the configured renderer.
  m_RenderersSet = true;
  m_IsSpriteRenderer = plain;

  // Old mappings go before the new ones are set. In the other order, a renderer present in both
  // sets would lose its entry.
  for (const Ptr<Renderer> old : m_Renderers)
    if (old) SpriteRegistry::s_TransformSpriteMap.Remove(old->GetTransform());
  m_Renderers.assign(renderers.begin(), renderers.end());
  for (const Ptr<Renderer> each : m_Renderers) SpriteRegistry::s_TransformSpriteMap.Set(each->GetTransform(), this);

  // While the main renderer is still in the set, it stays the main one and the root is kept. Going
  // from [icon] to [icon, star, star] changes neither; going to [star] makes the star the main
  // renderer and, without a custom root, discovers the root anew.
  const bool kept =
      std::ranges::any_of(m_Renderers, [this](const Weak<Renderer>& each) { return Same(each, renderer); });
  if (!renderer || !kept) {
    if (!m_CustomRoot) m_Root = nullptr;
    renderer = m_Renderers.empty() ? nullptr : m_Renderers.front();
  }
  // A custom root stays, but its animator and skeleton are looked up again for the new renderers.
  if (!m_Root || m_CustomRoot) DiscoverRoot();

  // The main skeleton is switched on its own; the list holds only the others.
  std::erase_if(skeletons, [this](const Weak<WorldSkeleton>& each) { return Same(each, m_Skeleton); });
  m_Skeletons = std::move(skeletons);

  m_Animators.clear();
  // The list is filled only when several animators are found; a single one is already covered by
  // m_Animator.
  if (m_Animator) {
    const std::vector<Ptr<Animator>> all = m_Animator->FindAllInChildren<Animator>(Inactive::Include);
    if (all.size() > 1)
      for (const Ptr<Animator>& each : all) m_Animators.emplace_back(each);
  }
  InitializeSortingLayer();
  // Visibility is worked out afresh from view and running state, and the call also brings the new
  // renderers into line.
  SetVisible(InView() ? IsRunning() : false);
}

// Without a root, starts at the sprite's own object and climbs until the main renderer's object
// lies within it. With the sprite on A/B and the renderer on A/C, B does not contain C, so the
// root becomes A. A root already set is kept.
void SpriteBase::DiscoverRoot() {
  m_Animator = nullptr;
  m_Skeleton = nullptr;
  if (!m_Root) {
    m_Root = Owner();
    if (renderer) {
      m_Animator = renderer->FindComponent<Animator>();
      m_Skeleton = renderer->FindComponent<WorldSkeleton>();
      while (m_Root->Parent() && !renderer->Owner()->IsWithin(m_Root)) m_Root = m_Root->Parent();
    }
  } else if (renderer) {
    m_Animator = renderer->FindComponent<Animator>();
    m_Skeleton = renderer->FindComponent<WorldSkeleton>();
  }
  if (renderer) {
    // The search runs from the renderer up to and including the root, and the nearest component
    // wins. For a root without a parent, `stop` is null and the walk ends at the top.
    const Ptr<SceneObject> stop = m_Root->Parent();
    for (Ptr<SceneObject> object = renderer->Owner(); object && !Same(object, stop); object = object->Parent()) {
      if (!m_Animator) m_Animator = object->FindComponent<Animator>();
      if (!m_Skeleton) m_Skeleton = object->FindComponent<WorldSkeleton>();
      if (m_Animator && m_Skeleton) break;
    }
  }
  // A rebuild handler is subscribed once and applies the render state again, so that the skeleton
  // and renderers match the sprite's switches.
  if (m_Skeleton && !m_RebuildSubscription)
    m_RebuildSubscription = m_Skeleton->OnRebuilt.Subscribe(this, [this] { SetRenderState(m_RenderState); });
  // The last resort is an animator on the sprite's own object, which need not lie between renderer
  // and root.
  if (!m_Animator) m_Animator = FindComponent<Animator>();
}

// Null ends the custom root, and the next SetRenderers discovers one. Animator and skeleton are
// not looked up here, so call this before SetRenderers if they depend on the root.
void SpriteBase::SetCustomRoot(Ptr<SceneObject> root) {
  m_Root = root;
  m_CustomRoot = static_cast<bool>(root);
}

// Interaction trigger

Ptr<Collider> SpriteBase::InitInteraction() {
  // Made on first need and then reused. The order of choice is a collider on the layer below the
  // root, then one on the sprite's own object if that is on the layer, then a copy of the root's
  // collider.
  if (m_InteractionAttach2D) return m_InteractionAttach2D;
  const int layer = Layers::Find(kInteractionLayer);
  const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
  if (!root) return nullptr;
  Ptr<Collider> trigger;
  if (layer >= 0) {
    for (const Ptr<Collider>& each : root->FindAllInChildren<Collider>(Inactive::Include)) {
      if (!Same(each->Owner(), root) && each->Owner()->Layer() == layer) {
        trigger = each;
        break;
      }
    }
    if (!trigger && Owner()->Layer() == layer) trigger = Owner()->FindComponent<Collider>();
  }
  if (!trigger) {
    const Ptr<Collider> source = root->FindComponent<Collider>();
    // Nothing is stored on this path, so a later call searches again.
    if (!source) return nullptr;
    const Ptr<SceneObject> child = SceneObject::Create(std::string(kInteractionLayer), root);
    child->SetSiblingIndex(0);
    // At the root's origin the copied shape coincides with the collider it came from.
    child->GetTransform()->SetLocalPosition({});
    if (layer >= 0) child->SetLayer(layer);
    trigger = Cast<Collider>(child->AddComponent(source->GetTypeInfo(), [&](Component& made) {
      auto& copy = static_cast<Collider&>(made);
      // The copy must come before the two setters, since it writes the source's described fields
      // over the new collider's.
      CopyShape(*source, copy);
      copy.SetTrigger(true);
      copy.SetUsedByEffector(false);
    }));
    // Lets physics see the new object's placement now instead of at its next step.
    Physics::SyncTransforms();
  }
  m_InteractionAttach2D = trigger;
  // The trigger may be requested while the sprite is hidden or its interaction is off, so it
  // starts with the current switches.
  EnableTrigger(trigger, m_Visible && m_InteractionState);
  return trigger;
}

// Position

int32_t SpriteBase::SceneHandle() const {
  const Ptr<Scene> scene = GetScene();
  return scene ? scene->Handle() : 0;
}

// Measured at the root, not at the sprite's own object. A root at world x 1003 in a scene with
// offset 1000 gives 3; SetPosition adds the offset back.
Vec3 SpriteBase::Position() const {
  const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
  if (!root) return {};
  return root->GetTransform()->Position() - SpriteSceneOffset(SceneHandle());
}

std::vector<Ptr<SpriteBase>> SpriteBase::SpritesUnderRoot() const {
  const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
  return root ? root->FindAllInChildren<SpriteBase>(Inactive::Include) : std::vector<Ptr<SpriteBase>>{};
}

void SpriteBase::SetPosition(Vec3 position) {
  if (IsDestroyed() || !Owner()) return;
  const Vec3 target = position + SpriteSceneOffset(SceneHandle());
  // With a body the move goes through physics and finishes in a later frame, so Position() may not
  // show the target right after this call.
  if (m_Body) return MoveBody(target);
  const std::vector<Ptr<SpriteBase>> sprites = SpritesUnderRoot();
  const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
  root->GetTransform()->SetPosition(target);
  OnTransformChanged();
  // Sprites nested under the root moved along with it; this one has already been notified.
  for (const Ptr<SpriteBase>& each : sprites)
    if (each && each.Get() != this) each->OnTransformChanged();
}

void SpriteBase::MoveBody(Vec3 target) {
  const Ptr<PhysicsBody> body = m_Body;
  const bool continuous = body->Continuous();
  // Continuous detection is off for the move itself and comes back one frame later.
  body->SetContinuous(false);
  body->MoveTo(target.XY());
  RoutineUtility::DelayOneFrame(
      this,
      [this, target, continuous] {
        const Ptr<PhysicsBody> moved = m_Body;
        if (!moved) return;
        // Restored before a possible retry, because MoveBody reads the setting anew and would
        // otherwise carry on with false.
        moved->SetContinuous(continuous);
        const Vec2 miss = moved->Position() - target.XY();
        // Twice the distance covered in one frame at the current speed, with a small floor for a
        // body at rest. At speed 3 and a frame of 0.02, a miss below 0.12 counts as arrived.
        const float tolerance = std::max(2 * moved->Velocity().Length() * Frame::Delta(), 0.00001f);
        const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
        // A body held back tries again in the next frame, for as long as its root is active.
        if (miss.Length() >= tolerance && root && root->IsActive()) return MoveBody(target);
        const std::vector<Ptr<SpriteBase>> sprites = SpritesUnderRoot();
        OnTransformChanged();
        for (const Ptr<SpriteBase>& each : sprites)
          if (each && each.Get() != this) each->OnTransformChanged();
      },
      "SpriteBase.Position");
}

void SpriteBase::OnTransformChanged() {
  OrderedMap<Weak<SpriteBase>, Vec3>* positions = SpriteRegistry::s_SpriteMap.Find(m_SceneHandle);
  Vec3* registered = positions ? positions->Find(this) : nullptr;
  // Sprites without a registered position, such as those not yet registered, ignore the notice.
  if (!registered) return;
  const Vec3 now = Position();
  // Same place, but scale, rotation or children may have changed: footprint and bounds are renewed
  // without a position event.
  if (now == *registered) {
    ComputeFootprint();
    return CalcBounds();
  }
  ResetPosition();
}

void SpriteBase::ResetPosition() {
  ComputeFootprint();
  const Vec3 now = Position();
  // Unlike OnTransformChanged, this neither asks for an existing entry nor compares positions, so
  // the event below is raised on each call.
  SpriteRegistry::s_SpriteMap[m_SceneHandle].Set(this, now);
  OnSpritePositionChange(this, now);
  CalcBounds();
}

void SpriteBase::ComputeFootprint() { ResetSize(); }

void SpriteBase::RootMoved(const Ptr<SceneObject>& root) {
  if (!root) return;
  // Inactive sprites are included, but those without a registered position drop out in
  // OnTransformChanged.
  for (const Ptr<SpriteBase>& sprite : root->FindAllInChildren<SpriteBase>(Inactive::Include))
    if (sprite) sprite->OnTransformChanged();
}

void SpriteBase::CalcBounds() {
  // Several moves before the next measure queue the sprite once.
  if (SpriteRegistry::IsQueuedForBounds(*this)) return;
  m_SortState = false;
  SpriteRegistry::QueueForBounds(*this);
}

// Life cycle

void SpriteBase::OnCreated() {
  m_SceneHandle = SceneHandle();
  // Renderers accepted before creation take precedence over the configured one.
  if (!m_RenderersSet)
    SetRenderers(renderer ? std::vector<Ptr<Renderer>>{Ptr<Renderer>(renderer)} : std::vector<Ptr<Renderer>>{});
  SetVisible(false);
  // A sprite drawn on top takes its orders anew whenever the one beneath it has been assigned its
  // own.
  if (layerSort == SortType::OnTop && bottomSprite)
    m_BottomSubscription = bottomSprite->OnLayerSort.Subscribe(this, &Self::InitializeSortingLayer);
}

void SpriteBase::OnEnabled() {
  // The object may have changed scenes while disabled, so the key for the lists is refreshed
  // first.
  m_SceneHandle = SceneHandle();
  SpriteRegistry::s_SpritesMap[m_SceneHandle].push_back(this);
  OnSpriteAdd(this);
  SetVisible(InView());
  OnTransformChanged();
  // The first time round, registration waits for OnFirstFrame, which finds body and footprint;
  // later enablings register here.
  if (m_IsStart) Register(this);
}

void SpriteBase::OnFirstFrame() {
  ResetCombine(false);
  const Ptr<SceneObject> root = m_Root ? Ptr<SceneObject>(m_Root) : Owner();
  // Looked up below the root, so the body may sit on another object than the sprite; its collider
  // is taken from the body's object.
  m_Body = root->FindInChildren<PhysicsBody>(Inactive::Include);
  if (m_Body) m_Attach2D = m_Body->FindComponent<Collider>();
  for (const Ptr<Renderer> each : m_Renderers)
    if (each) SpriteRegistry::s_TransformSpriteMap.Set(each->GetTransform(), this);
  SpriteRegistry::s_TransformSpriteMap.Set(GetTransform(), this);
  m_IsStart = true;
  ComputeFootprint();
  CalcBounds();
  Register(this);
  OnTransformChanged();
  // OnEnabled may have shown the sprite already; joining again is harmless because of the list
  // flag.
  if (m_Visible) JoinVisibleList();
}

void SpriteBase::OnDisabled() {
  UnRegister(this);
  // Uses the stored handle, so the sprite leaves the list it joined even if its object now belongs
  // to another scene.
  SpriteRegistry::RemoveFrom(SpriteRegistry::s_SpritesMap, m_SceneHandle, *this);
  OnSpriteRemove(this);
  SetVisible(false);
  // A sprite hidden while not running still leaves the visible list.
  LeaveVisibleList();
  m_Visible = false;
  m_Bounds.clear();
  m_HasBounds = false;
  MarkViewDirty();
}

void SpriteBase::OnDestroyed() {
  m_RebuildSubscription = {};
  m_BottomSubscription = {};
  // Without this, FindSprite could still come upon entries for a sprite that is gone. Renderers
  // already destroyed are skipped.
  for (const Ptr<Renderer> each : m_Renderers)
    if (each) SpriteRegistry::s_TransformSpriteMap.Remove(each->GetTransform());
  SpriteRegistry::s_TransformSpriteMap.Remove(GetTransform());
}

DESCRIBE_ENUM(ColliderType, "Project.Tarnwick.DataProvider.DPSpriteInteractionTag", Interaction, Movement);

DESCRIBE(SpriteBase, "Project.Fight.Sprite")
    .Field(FIELD_AS(range, "m_Range"))
    .Field(FIELD_AS(allowCheckInView, "m_AllowCheckInView"))
    .Field(FIELD(renderer))
    .Field(FIELD(layerSort))
    .Field(FIELD(sortingOffset))
    .Field(FIELD(bottomSprite));
DESCRIBE_ENUM(SpriteBase::SortType, "Project.Fight.Sprite.SpriteBase", None, Auto, Lowest, Highest, OnTop);

ON_LOAD(SpritesAsScenesChange) {
  SceneManager::PutBackSpritesOf = [](Ptr<Scene> scene) {
    // A copy, because ResetPosition raises an event whose listeners may change the registry's list
    // during the walk.
    const std::vector<Ptr<SpriteBase>> sprites = SpriteBase::SpriteList();
    for (auto each = sprites.rbegin(); each != sprites.rend(); ++each) {
      const Ptr<SpriteBase>& sprite = *each;
      // Only moving sprites are put back, and the player's is left out.
      if (!sprite || !dynamic_cast<ISpriteDynamic*>(sprite.Get()) || As<SpritePlayer>(sprite)) continue;
      if (Same(sprite->GetScene(), scene)) sprite->ResetPosition();
    }
  };
  SceneManager::SpritesExitView = &SpriteBase::AllExitView;
  // Only marks the sort as due; no sorting happens in this call.
  SceneManager::ResortSpriteLayers = [] { SpriteBase::LayerSortDirtyState = true; };
  // The ship's roots are moved as its scene comes in; a sprite that is not measured again would be sorted against the
  // others by bounds from where the ship stood before, for as long as the game runs.
  SceneManager::ShipRootMoved.Add([](Ptr<SceneObject> root, Vec3, Vec3) { SpriteBase::RootMoved(root); });
}

// The stars of a resource icon are drawn with the sprite that carries the icon.
ON_LOAD(ShipSpritesOfAVisit) {
  OtherPlayerDisplayManager::ShowShipSprites = [](bool shown) { SpriteBase::ShowShipSprite = shown; };
  OtherPlayerDisplayManager::RefreshSprites = [](Vec3 around) {
    // The late pass goes first so that queued bounds are measured before the view check uses them.
    SpriteBase::ExecuteLateUpdate();
    SpriteBase::ExecuteCheckInView(around);
  };
}

ON_LOAD(SceneIconStarRenderers) {
  SceneIconStarController::AddStarRenderers = [](Ptr<SceneObject> icon, const std::vector<Ptr<SpriteRenderer>>& stars) {
    const Ptr<SpriteBase> sprite = icon ? icon->FindComponent<SpriteBase>() : nullptr;
    if (!sprite) return;
    // SetRenderers replaces the whole set, so the present renderers are passed along with the
    // stars. They come first: one renderer and three stars give a list of four, with the main
    // renderer unchanged.
    std::vector<Ptr<Renderer>> renderers(sprite->Renderers().begin(), sprite->Renderers().end());
    renderers.insert(renderers.end(), stars.begin(), stars.end());
    sprite->SetRenderers(std::move(renderers));
  };
}

}  // namespace project
