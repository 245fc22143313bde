/*
 * Lets components beside a sprite change how it is set up, shown or removed, without the sprite
 * knowing about them. Some act once on creation and hand the sprite a root, renderers or a size.
 * Others subscribe when enabled to the sprite, a timeline, its hit points or a template renderer,
 * and keep the subscription or callback in a member so that disabling can end it. Handlers look
 * their target up again through a weak reference or a component search and do nothing when it is
 * gone.
 */
#include "project/fight/sprite_components/sprite_extensions.h"

#include "project/fight/sprite_components/tool_ball_bomb_effect.h"

#include "orvanta/asset/asset_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/animator/animator_effect.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/fight.schema.h"

namespace project {

namespace {

constexpr char kExtension[] = "Project.Fight.Sprite.Extension";

}  // namespace

// The sprite takes the object that owns `transform`, not the transform itself. With either one
// missing the sprite's root is left as it was.
void SpriteCustomRoot::OnCreated() {
  const Ptr<Transform> root = transform;
  const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>();
  if (root && sprite) sprite->SetCustomRoot(root->Owner());
}

void SpriteMultipleRenderer::OnCreated() {
  const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>();
  if (!sprite) return;
  std::vector<Ptr<Renderer>> list;
  // Each weak reference is turned into a strong one, in the order of `renderers`, and the list
  // goes over in a single call.
  for (const Weak<Renderer>& each : renderers) list.emplace_back(each);
  sprite->SetRenderers(std::move(list));
}

// The collider is switched off even when no sprite is found, so a footprint shape never takes part
// in collisions by way of this component.
void SpriteSize::OnCreated() {
  const Ptr<Collider> shape = size;
  if (shape) shape->SetEnabled(false);
  if (const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>()) sprite->SetSize(shape);
}

void SpriteForbidViewCheck::OnEnabled() {
  const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>();
  if (!sprite) return;
  m_VisibleChange = sprite->OnVisibleChange.Subscribe(this, [](Ptr<SpriteBase> changed, bool visible) {
    // Setting the sprite visible inside its own change event does not loop: a change to visible
    // fails the `!visible` test. Only changes are answered, so a sprite already hidden when this
    // is enabled stays hidden until its next one.
    if (!visible && changed) changed->SetVisible(true);
  });
}

void SpriteSceneObjectActiveBindVisible::OnEnabled() {
  const Ptr<SpriteBase> sprite = m_SpriteBase;
  if (!sprite) return;
  m_VisibleChange = sprite->OnVisibleChange.Subscribe(this, [this](Ptr<SpriteBase>, bool visible) { Apply(visible); });
  // The event reports later changes only, so the present state is applied here once.
  Apply(sprite->Visible());
}

void SpriteSceneObjectActiveBindVisible::Apply(bool visible) {
  if (const Ptr<SceneObject> target = targetSceneObject) target->SetActive(visible);
}

void SpriteCollider2D::OnEnabled() {
  const Ptr<SpriteBase> sprite = m_SpriteBase;
  if (!sprite) return;
  m_VisibleChange = sprite->OnVisibleChange.Subscribe(this, [this](Ptr<SpriteBase>, bool) { OnChanged(); });
  m_RenderStateChange = sprite->OnRenderStateChange.Subscribe(this, [this](Ptr<SpriteBase>, bool) { OnChanged(); });
  // The sprite's own triggers follow its switches already; only a change makes them follow this rule too.
  const bool on = sprite->Visible() && sprite->RenderState();
  // At this point the sprite's own two triggers are left alone, even when they are listed in
  // `collider2ds`.
  const Ptr<Collider> interaction = sprite->InteractionAttach2D();
  const Ptr<Collider> attach = sprite->Attach2D();
  for (const Weak<Collider>& each : collider2ds) {
    const Ptr<Collider> collider = each;
    if (!collider || Same(collider, interaction) || Same(collider, attach)) continue;
    collider->SetEnabled(on);
  }
}

void SpriteCollider2D::OnDisabled() {
  m_VisibleChange = {};
  m_RenderStateChange = {};
}

void SpriteCollider2D::OnChanged() {
  const Ptr<SpriteBase> sprite = m_SpriteBase;
  if (!sprite) return;
  // Both switches are read afresh because either event tells of just one of them. A sprite that is
  // visible but has its render state off gets its colliders switched off.
  const bool on = sprite->Visible() && sprite->RenderState();
  for (const Weak<Collider>& each : collider2ds)
    if (const Ptr<Collider> collider = each) collider->SetEnabled(on);
}

void SpriteBehaviorStateInPlayableDirectorState::OnEnabled() {
  const Ptr<TimelineDirector> director = playableDirector;
  if (!sprite || !director) return;
  // Equality covers both modes. With `isPlaying` false and the timeline playing, false == true
  // gives false and the behaviour pauses; with the timeline idle, false == false gives true and it
  // runs.
  SetState(isPlaying == director->IsPlaying());
  m_DirectorEvents.push_back(director->OnPlayed.Subscribe(this, [this] { SetState(isPlaying); }));
  m_DirectorEvents.push_back(director->OnPaused.Subscribe(this, [this] { SetState(!isPlaying); }));
  m_DirectorEvents.push_back(director->OnStopped.Subscribe(this, [this] { SetState(!isPlaying); }));
}

void SpriteBehaviorStateInPlayableDirectorState::OnDisabled() {
  // Whatever the timeline is doing, a disabled component leaves the behaviour running, so the
  // sprite is not stuck in a pause that nothing would lift.
  SetState(true);
  m_DirectorEvents.clear();
}

// Without fight data or an HP attribute nothing is watched, and the sprite never disappears
// through this component.
void SpriteDisappearOnAttacked::OnEnabled() {
  const Ptr<SpriteAlive> sprite = FindComponent<SpriteAlive>();
  if (!sprite || !sprite->Fight()) return;
  if (const Ref<Int64> hp = sprite->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP))
    m_HpWatch = hp->OnValueChanged.Subscribe(this, &Self::OnHpChange);
}

void SpriteDisappearOnAttacked::OnHpChange(Ptr<Object>, const int64_t& oldHp, const int64_t& hp) {
  // Healing and unchanged values do not count as hits and leave a running countdown alone.
  if (hp >= oldHp) return;
  if (m_Timer != 0) {
    TimerManager::Remove(m_Timer);
    m_Timer = 0;
  }
  // Each hit restarts the countdown. With `life` at 5000, hits at 0 ms and 2000 ms deactivate the
  // sprite at about 7000 ms, not 5000.
  m_Timer = TimerManager::Add(
      this, life, 0, 1,
      [this](uint32_t) {
        // The timer has fired, so its id is forgotten before the sprite is deactivated; a later
        // hit then does not try to remove it.
        m_Timer = 0;
        if (const Ptr<SpriteAlive> sprite = FindComponent<SpriteAlive>()) sprite->SetActive(false);
      },
      "SpriteDisappearOnAttacked.OnHpChange");
}

void SpriteFacilityHelper::OnFirstFrame() {
  // The type needs its namespace here, because the method of the same name hides it inside this
  // class.
  const Ptr<project::SpriteAlive> sprite = SpriteAlive();
  const auto row = sprite ? FacilityInfoTable::Get(sprite->spriteId) : nullptr;
  // Only the first listed task counts. 0 stands for no sprite, no table row or an empty list, and
  // each of these is logged below.
  m_TaskForUnlock = row && !row->unlock_task.empty() ? row->unlock_task.front() : 0;
  if (m_TaskForUnlock == 0) Log::Error("未配置设施解锁任务 {0}", BaseUtility::GetPath(this, true));
}

void SpriteOnTopForTemplateLoad::OnEnabled() {
  const Ptr<binding::DRTemplateLoad> renderer = templateLoad;
  if (!renderer) return;
  // The callback is kept in a member because OnDisabled has to pass the same one back to withdraw
  // it.
  m_Callback = binding::DRTemplateLoad::InstanceCallback(this, &Self::OnLoaded);
  renderer->Handle(m_Callback, true);
}

void SpriteOnTopForTemplateLoad::OnDisabled() {
  if (const Ptr<binding::DRTemplateLoad> renderer = templateLoad; renderer && m_Callback)
    renderer->Handle(m_Callback, false);
}

void SpriteOnTopForTemplateLoad::OnLoaded(Ptr<binding::DRTemplateLoad>, Ptr<SceneObject> instance) {
  const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>();
  // Only a sprite that is sorted automatically takes the loaded ones on top; with any other sort
  // type the loaded sprites keep their own settings.
  if (!sprite || !instance || sprite->layerSort != SpriteBase::SortType::Auto) return;
  for (const Ptr<SpriteBase>& child : instance->FindAllInChildren<SpriteBase>()) {
    child->bottomSprite = sprite;
    child->layerSort = SpriteBase::SortType::OnTop;
    sprite->SetTopSpriteCount(static_cast<int32_t>(child->Renderers().size()));
    // Subscribed once, however often the template loads.
    sprite->OnLayerSort.Remove(child, &SpriteBase::InitializeSortingLayer);
    // From here on the child sorts itself again whenever the sprite below it is sorted.
    sprite->OnLayerSort.Add(child, &SpriteBase::InitializeSortingLayer);
  }
}

// Without a living sprite found at creation there is nothing to hit, so the component removes
// itself.
void SpriteToolBallTarget::OnEnabled() {
  if (!m_Sprite) Destroy(Ptr<SceneItem>(this));
}

void SpriteToolBallTarget::ShowHarmEffect(Ptr<display::Sprite> toolSprite) {
  if (effectAsset.empty()) return;
  // Only a pooled animator effect, which goes back to its pool when it has played: any other template would stay.
  const Ptr<SceneObject> effect = AnimatorEffect::GetEffect(effectAsset);
  if (!effect) return;
  // An unset or destroyed `effectPosition` falls back to this object's own place.
  const Ptr<Transform> point = effectPosition ? Ptr<Transform>(effectPosition) : GetTransform();
  if (const Ptr<Scene> scene = point->GetScene()) effect->MoveToScene(scene);
  effect->GetTransform()->SetPosition(point->Position());
  // The tool's icon is optional: an effect without the icon component still plays.
  if (const Ptr<ToolBallBombEffect> icons = effect->FindInChildren<ToolBallBombEffect>())
    icons->SetToolIcon(toolSprite);
}

// The descriptions list just the public fields; subscriptions, timer ids and cached sprites are
// left out, as they are filled in at run time.
DESCRIBE(SpriteCustomRoot, kExtension).Field(FIELD(transform));
DESCRIBE(SpriteMultipleRenderer, kExtension).Field(FIELD(renderers));
DESCRIBE(SpriteSize, kExtension).Field(FIELD(size));
DESCRIBE(SpriteForbidViewCheck, kExtension);
DESCRIBE(SpriteSceneObjectActiveBindVisible, kExtension).Field(FIELD(targetSceneObject));
DESCRIBE(SpriteCollider2D, kExtension).Field(FIELD(collider2ds));
DESCRIBE(SpriteBehaviorStateInPlayableDirectorState, kExtension)
    .Field(FIELD(sprite))
    .Field(FIELD(playableDirector))
    .Field(FIELD(isPlaying));
DESCRIBE(SpriteDisappearOnAttacked, kExtension).Field(FIELD(life));
DESCRIBE(SpriteFacilityHelper, kExtension);
DESCRIBE(SpriteOnTopForTemplateLoad, kExtension).Field(FIELD(templateLoad));
DESCRIBE(SpriteToolBallTarget, kExtension)
    .Field(FIELD(effectAsset))
    .Field(FIELD(effectPosition))
    .Field(FIELD(toolTypes));

}  // namespace project
