// What the player can interact with, and what touches a sprite's triggers.
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "forms/form/form_manager.h"
#include "project/base/global_variable.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/bound/sprites/sprite_trigger_provider.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_manager.h"
#include "rules/table/sprites.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

using fight_scene::component::TriggerAttach2D;

namespace {

bool InMainBand(const Form& form) {
  return form.Layer() / FormManager::LAYER_CAPACITY == FormManager::DefaultLayer / FormManager::LAYER_CAPACITY;
}

bool AnyFormInMainBand() {
  return std::ranges::any_of(FormManager::AllForms(), [](const Ptr<Form>& form) { return form && InMainBand(*form); });
}

}  // namespace

Ref<Object> DPSpriteInteractionInstanceId::Initialize() {
  Listen(FormManager::FormOpen, &Self::OnFormOpen);
  Listen(FormManager::FormClose, &Self::OnFormClose);
  Listen(SceneManager::SceneChange, &Self::OnSceneChange);
  m_FormOpened = AnyFormInMainBand();
  const Ptr<SpriteAlive> player = FindPlayer();
  m_Sprite = player;
  if (!player) {
    // The per-frame update makes the choice once the player is there, and only it takes the player as tracked; this
    // only binds its trigger, so that the hooks choose nothing until the update has seen the player in the current
    // scene.
    const auto waited = std::make_shared<Weak<SpriteAlive>>();
    m_DelayInitializing.Start(
        *this,
        [this, waited] {
          if (!*waited) *waited = FindPlayer();
          const Ptr<SpriteAlive> sprite = *waited;
          return sprite && sprite->InteractionAttach2D();
        },
        [this, waited] {
          const Ptr<SpriteAlive> sprite = *waited;
          const Ptr<TriggerAttach2D> trigger = SpriteTrigger(sprite, ColliderType::Interaction);
          if (!trigger || !CurrentValue()) return;
          Listen(trigger->OnTriggerEnter, &Self::OnSpriteTriggerEnter2D);
          Listen(trigger->OnTriggerExit, &Self::OnSpriteTriggerExit2D);
        },
        "DPSpriteInteractionInstanceId.DelayInitialize");
    return Int64::New(0);
  }
  if (const Ptr<TriggerAttach2D> trigger = Owner()->FindComponent<TriggerAttach2D>()) {
    Listen(trigger->OnTriggerEnter, &Self::OnSpriteTriggerEnter2D);
    Listen(trigger->OnTriggerExit, &Self::OnSpriteTriggerExit2D);
  }
  Choose();
  return Int64::New(SpriteInInteraction::Uid());
}

void DPSpriteInteractionInstanceId::UnRegisterEvent() {
  DataProviderOf::UnRegisterEvent();
  m_DelayInitializing.Stop();
  if (!m_Sprite.IsSet()) return;
  m_SpriteInteractionList.clear();
  SpriteInInteraction::Set(0);
  m_Sprite = nullptr;
  m_SpriteAlive = nullptr;
}

void DPSpriteInteractionInstanceId::OnUpdate() {
  // It chooses for the highlights also while nothing reads its value: only the publishing needs one.
  if (!spriteDataProvider.Value() || SceneLoadingForCircularForm::IsLoading) return;
  const Ptr<Scene> scene = GetScene();
  if (!scene || scene->Handle() != SceneManager::CurrentScene()) return;
  if (!m_FormOpened && SpriteInInteraction::Uid() == 0 && m_ResetFrameCount >= 1 &&
      Frame::Count() - m_ResetFrameCount >= 1) {
    m_ResetFrameCount = 0;
    Publish(0);
  }
  const Ptr<SpriteAlive> player = FindPlayer();
  m_Sprite = player;
  if (!player || !GlobalVariable::Instance() || !player->Visible() || !player->RenderState()) return;
  Choose();
  PublishChoice(SpriteInInteraction::Uid());
}

void DPSpriteInteractionInstanceId::OnTrigger() {
  if (!GlobalVariable::Instance() || !m_Sprite) return;
  Choose();
  PublishChoice(SpriteInInteraction::Uid());
}

void DPSpriteInteractionInstanceId::OnFormOpen(Ptr<Form> form) {
  if (form && InMainBand(*form)) m_FormOpened = true;
}

void DPSpriteInteractionInstanceId::OnFormClose(Ptr<Form> form) {
  if (!CurrentValue() || !form || !InMainBand(*form)) return;
  // The closing form may still be listed.
  const std::vector<Ptr<Form>> forms = FormManager::AllForms();
  if (std::ranges::any_of(forms, [&](const Ptr<Form>& each) { return each && !Same(each, form) && InMainBand(*each); }))
    return;
  m_FormOpened = false;
  PublishChoice(SpriteInInteraction::Uid());
}

void DPSpriteInteractionInstanceId::OnSceneChange() {
  if (!m_Sprite) ReDoInitialize();
}

Ptr<SpriteAlive> DPSpriteInteractionInstanceId::FindPlayer() const {
  return spriteDataProvider.Value() ? FindSpriteByUid(*this, *spriteDataProvider) : nullptr;
}

void DPSpriteInteractionInstanceId::Choose() {
  m_SpriteAlive = nullptr;
  m_SpriteInteractionList.clear();
  const Ptr<SpriteAlive> player = m_Sprite;
  std::vector<Ptr<SpriteAlive>> found;
  if (player) player->GetInteractionSpritesByInteraction(found);
  m_SpriteInteractionList.assign(found.begin(), found.end());
  float best = std::numeric_limits<float>::max();
  const Vec3 from = player ? player->Position() : Vec3{};
  for (const Ptr<SpriteAlive> candidate : m_SpriteInteractionList) {
    if (!candidate || !candidate->Active() || !candidate->Visible() || !candidate->RenderState() ||
        !candidate->InteractionState())
      continue;
    if (!Is<SpriteResource>(candidate)) {
      const auto row = SpriteTable::Get(candidate->spriteId);
      if (std::ranges::find(spriteTypes, row ? row->type : 0) == spriteTypes.end()) continue;
    }
    const Vec3 to = candidate->Position();
    const float distance = Vec2{to.x - from.x, to.y - from.y}.Length();
    // Strictly nearer: of two at the same distance the earlier stays.
    if (distance < best) {
      best = distance;
      m_SpriteAlive = candidate;
    }
  }
  const Ptr<SpriteAlive> chosen = m_SpriteAlive;
  SpriteInInteraction::Set(chosen ? chosen->uidInScene : 0);
}

void DPSpriteInteractionInstanceId::PublishChoice(int64_t choice) {
  const Ptr<Int64> value = Result();
  if (!value || choice == value->Value() || m_FormOpened) return;
  if (choice != 0) {
    m_ResetFrameCount = 0;
    Publish(choice);
  } else {
    m_ResetFrameCount = Frame::Count();
  }
}

DESCRIBE(DPSpriteInteractionInstanceId, kProviderSpace)
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(spriteTypes), "精灵类型");

/// Whether the configured sprite is the one that the game's variable of the sprite in interaction names.
class DPSpriteInInteract : public DataProviderOf<Boolean> {
  REFLECTED(DPSpriteInInteract);

  Weak<SpriteAlive> spriteAlive;

  Ref<Object> Initialize() override {
    const Ptr<GlobalVariableSerialization> settings = GlobalVariableSerialization::Instance();
    const Ref<Int64> uid = settings ? Cast<Int64>(GlobalVariable::GetVariable(settings->spriteUidInInteract)) : nullptr;
    if (!uid) return nullptr;
    RegisterChangeEvent(uid);
    return Boolean::New(Names(uid->Value()));
  }
  /// Each change in turn, by the value that it carried: a sprite named only for a moment is in interaction too.
  void OnEachValueChange(const ValueChange& change) override { Publish(Names(change.value.int64Value())); }
  bool Names(int64_t uid) const { return spriteAlive && spriteAlive->uidInScene == uid; }
};
DESCRIBE(DPSpriteInInteract, kProviderSpace).Field(FIELD(spriteAlive), "精灵对象");

/// Whether the interact button may be used for the sprite that a uid names in the current scene: unless it is marked
/// otherwise, and always when there is none.
class DPSpriteInteractButtonEnable : public ComputedProvider<Boolean> {
  REFLECTED(DPSpriteInteractButtonEnable);

  Input<Int64> spriteDataProvider;

  bool Compute() override {
    const Ptr<SpriteAlive> sprite =
        SpriteAlive::GetSpriteByUid(SceneManager::CurrentScene(), static_cast<int32_t>(*spriteDataProvider));
    return !sprite || !sprite->Owner()->FindComponent<SpriteInteractButtonDisable>();
  }
};
DESCRIBE(DPSpriteInteractButtonEnable, kProviderSpace).Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

/// Whether an interaction info is on show.
class DPSpriteInteractionAvailable : public ComputedProvider<Boolean> {
  REFLECTED(DPSpriteInteractionAvailable);

  void Subscribe() override { Listen(SpriteInteractionInfoReceiver::OnSourceChanged, &Self::Refresh); }
  bool Compute() override {
    const Ptr<SpriteInteractionInfoReceiver> receiver = SpriteInteractionInfoReceiver::Instance();
    return receiver && receiver->usingComponent;
  }
};
DESCRIBE(DPSpriteInteractionAvailable, kProviderSpace);

/// Whether a given collider touches a trigger of the sprite that a uid names.
class DPSpriteInteractionCollider : public SpriteTriggerProvider {
  REFLECTED(DPSpriteInteractionCollider);

  Input<Int64> spriteDataProvider;
  Weak<Collider> interactionCollider;
  ColliderType colliderType = ColliderType::Interaction;

  Ptr<SpriteBase> FindSprite() override { return FindSpriteByUid(*this, *spriteDataProvider); }
  ColliderType SelectedTrigger() const override { return colliderType; }
  bool Test(TriggerAttach2D& trigger) override {
    const Ptr<Collider> wanted = interactionCollider;
    return wanted && std::ranges::any_of(trigger.TriggerList(),
                                         [&](const Weak<Collider>& each) { return Same(each.Get(), wanted); });
  }
};
DESCRIBE(DPSpriteInteractionCollider, kProviderSpace)
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(interactionCollider), "交互碰撞体")
    .Field(FIELD(colliderType), "碰撞器类型");

/// Whether an object with a given interaction tag touches a trigger of the configured sprite. Without a sprite it is
/// false, and waits for none.
class DPSpriteInteractionTag : public SpriteTriggerProvider {
  REFLECTED(DPSpriteInteractionTag);

  Weak<SpriteBase> sprite;
  int64_t interactionTagId = 0;
  ColliderType colliderType = ColliderType::Interaction;

  Ptr<SpriteBase> FindSprite() override { return sprite; }
  ColliderType SelectedTrigger() const override { return colliderType; }
  bool WaitsForSprite() const override { return false; }
  bool Test(TriggerAttach2D& trigger) override {
    const std::vector<Weak<Collider>>& touching = trigger.TriggerList();
    for (auto each = touching.rbegin(); each != touching.rend(); ++each) {
      if (!*each) continue;
      const std::vector<Ptr<InteractionTag>> tags = (*each)->Owner()->FindComponents<InteractionTag>();
      if (std::ranges::any_of(
              tags, [&](const Ptr<InteractionTag>& tag) { return tag->interactionTagId == interactionTagId; }))
        return true;
    }
    return false;
  }
};
DESCRIBE(DPSpriteInteractionTag, kProviderSpace)
    .Field(FIELD(sprite), "精灵对象")
    .Field(FIELD(interactionTagId), "交互标签")
    .Field(FIELD(colliderType), "碰撞器类型");

/// The configured kind of interaction, as a number.
class DPSpriteInteractionType : public DataProviderOf<Int64> {
  REFLECTED(DPSpriteInteractionType);

 public:
  enum class InteractionType : int32_t { None = 0, Hand = 1, Talk = 2, UseAxe = 3, UsePickaxe = 4, PortalUnEnough = 5 };

 private:
  InteractionType interactionType = InteractionType::None;

  Ref<Object> Initialize() override { return Int64::New(static_cast<int64_t>(interactionType)); }
};
DESCRIBE_ENUM(DPSpriteInteractionType::InteractionType, "Project.Tarnwick.DataProvider.DPSpriteInteractionType", None,
              Hand, Talk, UseAxe, UsePickaxe, PortalUnEnough);
DESCRIBE(DPSpriteInteractionType, kProviderSpace).Field(FIELD(interactionType), "交互类型");

}  // namespace project
