// The name tip that floats at the sprite the player stands at.
#include "project/fight/sprite_marks/sprite_tips.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/fight/sprite_interaction/sprite_in_interaction.h"
#include "project/fight/sprite_interaction/sprite_interaction_info.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

// A matching uid is not enough, as it identifies a sprite only within its scene, so the sprite's
// scene must also be the current one. Without a SceneManager, any scene the sprite is in will do.
bool IsCurrentTarget(const SpriteAlive& sprite) {
  if (sprite.uidInScene != SpriteInInteraction::Uid()) return false;
  const Ptr<Scene> scene = sprite.GetScene();
  return scene && (!SceneManager::Instance() || scene->Handle() == SceneManager::CurrentScene());
}

// Switches the renderers rather than the object, which therefore stays active while hidden.
// Inactive children are included, so a part activated later already has the right state.
void SetRenderers(Ptr<SceneObject> tip, bool enabled) {
  for (const Ptr<Renderer>& each : tip->FindAllInChildren<Renderer>(Inactive::Include)) each->SetEnabled(enabled);
}

}  // namespace

void SpriteTip::LoadTip(const std::string& templateName) {
  // A tip can be asked for from outside before OnEnabled has found the sprite, so it is looked up
  // here as well.
  if (!m_Sprite) m_Sprite = FindComponent<SpriteAlive>();
  const Ptr<SpriteAlive> sprite = m_Sprite;
  // The tip point wins, then the sprite's root, then this component's own transform, so there is a
  // parent even without a sprite.
  const Ptr<Transform> parent = tipPoint                   ? Ptr<Transform>(tipPoint)
                                : sprite && sprite->Root() ? sprite->Root()->GetTransform()
                                                           : GetTransform();
  // Set before the request goes out, since PlaceTip clears it: set afterwards, it would stay true
  // if the load finished at once.
  m_LoadingState = true;
  AssetManager::InstantiateAssetAsync(templateName, Callback<void(Ptr<SceneObject>)>(this, &SpriteTip::OnTipLoaded),
                                      parent->Owner());
}

void SpriteTip::PlaceTip(Ptr<SceneObject> tip) {
  tip->GetTransform()->SetLocalPosition({});
  tip->SetActive(true);
  // Uses the state as it is now, not as it was when the load began: a tip shown and then hidden
  // during its load arrives hidden.
  SetRenderers(tip, m_RenderState);
  m_TipObject = tip;
  m_LoadingState = false;
}

void SpriteNameTip::OnEnabled() {
  m_Sprite = FindComponent<SpriteAlive>();
  m_InteractionChange = SpriteInInteraction::Changed.Subscribe(this, &Self::OnInteractionChange);
}

// Hides only a tip that was asked to show. Without that check, every sprite that is not the target
// would load a tip just to hide it.
void SpriteNameTip::OnInteractionChange() {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (sprite && IsCurrentTarget(*sprite)) {
    SetNameTipRenderState(true);
  } else if (m_RenderState) {
    SetNameTipRenderState(false);
  }
}

// The first call loads the tip even when the state is false; the tip then arrives with its
// renderers off. Later calls only switch the renderers of the loaded tip.
void SpriteNameTip::SetNameTipRenderState(bool state) {
  m_RenderState = state;
  if (m_LoadingState) return;  // the load applies the last state asked for
  if (const Ptr<SceneObject> tip = m_TipObject) {
    SetRenderers(tip, state);
    return;
  }
  LoadTip(nameTipTemplate);
}

void SpriteNameTip::OnTipLoaded(Ptr<SceneObject> tip) {
  // Returning here leaves m_LoadingState set, so later calls only record their state and start no
  // new load.
  if (!tip) return;
  const Ptr<SpriteNameReceiver> receiver = tip->FindInChildren<SpriteNameReceiver>(Inactive::Include);
  if (!receiver) {
    // The tip is never asked for again.
    Log::Error("预制体[{0}]未包含组件：SpriteNameReceiver", tip->Name());
    DestroyNow(tip);
    return;
  }
  // The ids are written before PlaceTip activates the tip, so it does not appear with the
  // template's values. The entity id is filled in for buildings only.
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (sprite && receiver->spriteUid) receiver->spriteUid->SetValue(int64_t{sprite->uidInScene});
  if (const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite); building && receiver->entityId)
    receiver->entityId->SetValue(building->EntityUid()->Value());
  PlaceTip(tip);
}

// The favour tip.

namespace {

using FavorMap = Dictionary<int64_t, Double>;

// Scans the entities for the first with the favour tid; null when there is no manager or no such
// entity yet.
Ptr<tarnwick::Entity> FavorEntity() {
  const Ptr<tarnwick::TarnwickManager> logic = tarnwick::TarnwickManager::Instance();
  if (!logic) return nullptr;
  for (const Ref<tarnwick::Entity>& each : logic->GetEntities()->Values())
    if (each && each->Tid() == table::EntityCodeCode::FAVOR) return each;
  return nullptr;
}

}  // namespace

void SpriteFavorTip::OnEnabled() {
  m_Sprite = FindComponent<SpriteAlive>();
  Init();
}

// Binds in stages: the favour entity, its map property, then this character's entry in the map. A
// missing stage subscribes to additions in the collection that should hold it and returns;
// OnItemAdd then runs Init again from the top. For example, with the entity present but no map,
// only m_PropertyAdd is set; once the map arrives, the next run clears it and looks for the entry.
void SpriteFavorTip::Init() {
  const Ptr<tarnwick::TarnwickManager> logic = tarnwick::TarnwickManager::Instance();
  if (!logic) return;
  const Ptr<tarnwick::Entity> entity = FavorEntity();
  if (!entity) {
    m_EntityAdd = {};
    if (!m_FavorValue) m_EntityAdd = logic->GetEntities()->OnItemAdd.Subscribe(this, &Self::OnItemAdd);
    return;
  }
  // Found: the entities that come later are no concern of the favour, and would read as a leaked subscription.
  m_EntityAdd = {};
  const Ref<FavorMap> favors =
      As<FavorMap>(entity->DynamicPropertyMap()->GetItem(logic::DynamicPropertyCode::NPC_FAVOR_VALUE_MAP));
  if (!favors) {
    // An addition of any property runs Init again. If it was not the map, the run ends here once
    // more and the new subscription replaces the old.
    m_PropertyAdd = entity->DynamicPropertyMap()->OnItemAdd.Subscribe(this, &Self::OnItemAdd);
    return;
  }
  m_PropertyAdd = {};
  const Ptr<SpriteAlive> sprite = m_Sprite;
  // The map is keyed by spriteId, not by the uid that IsCurrentTarget compares.
  const Ref<Double> value = sprite ? favors->GetItem(sprite->spriteId) : nullptr;
  if (value) {
    // With the value found, the last of the add subscriptions goes and only the value's own change
    // event is followed.
    m_FavorAdd = {};
    m_FavorValue = value;
    m_FavorChange = value->OnValueChanged.Subscribe(this, &Self::OnFavorValueChange);
  } else {
    m_FavorAdd = favors->OnItemAdd.Subscribe(this, &Self::OnItemAdd);
  }
}

// Binding the value clears all three add subscriptions, so an addition heard after that is logged
// as a leak and the whole binding is dropped. It is built again when the component is next
// enabled.
void SpriteFavorTip::OnItemAdd(Ptr<Object>, const Reference&, const Reference&) {
  if (m_FavorValue) {
    Log::Error("事件泄露");
    Recycle();
    return;
  }
  Init();
}

void SpriteFavorTip::Recycle() {
  if (!tarnwick::TarnwickManager::Instance()) return;
  // Every subscription goes, whichever stage the binding had reached.
  m_EntityAdd = {};
  m_PropertyAdd = {};
  m_FavorAdd = {};
  m_FavorChange = {};
  m_FavorValue = nullptr;
}

// Switching the tip off and on makes a tip that is already showing appear afresh. On the first
// change no tip exists: the first call starts the load, and the second only records that it should
// be shown. For a change from 3 to 5, both calls store 3 as the old value and 5 as the new.
void SpriteFavorTip::OnFavorValueChange(Ptr<Object>, const double& oldValue, const double& newValue) {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (!sprite || !IsCurrentTarget(*sprite)) return;
  SetFavorTipRenderState(false, oldValue, newValue);
  SetFavorTipRenderState(true, oldValue, newValue);
}

// Each target on the helper is optional, and a template without a helper still shows, only without
// values.
void SpriteFavorTip::WriteValues(Ptr<SceneObject> tip) const {
  const Ptr<SpriteFavorHelper> helper = tip->FindComponent<SpriteFavorHelper>();
  if (!helper) return;
  if (const Ptr<binding::DPStorageForDouble> value = helper->favorValue) value->SetValue(m_Value);
  if (const Ptr<binding::DPStorageForDouble> old = helper->favorOldValue) old->SetValue(m_OldValue);
  if (const Ptr<binding::DPStorageForInt64> tid = helper->spriteTid; tid && m_Sprite)
    tid->SetValue(int64_t{m_Sprite.Get()->spriteId});
}

void SpriteFavorTip::SetFavorTipRenderState(bool state, double oldValue, double value) {
  m_RenderState = state;
  // Stored before the loading check, so that a change during a load is kept and OnTipLoaded writes
  // the latest values.
  m_OldValue = oldValue;
  m_Value = value;
  if (m_LoadingState) return;
  if (const Ptr<SceneObject> tip = m_TipObject) {
    SetRenderers(tip, state);
    WriteValues(tip);
    return;
  }
  LoadTip(favorTemplate);
}

void SpriteFavorTip::OnTipLoaded(Ptr<SceneObject> tip) {
  if (!tip) return;
  WriteValues(tip);
  PlaceTip(tip);
}

void SpriteNameTipExtension::SetNameTipRenderState(Ptr<SpriteBase> sprite, bool state) {
  if (!sprite) return;
  if (const Ptr<SpriteNameTip> tip = sprite->FindComponent<SpriteNameTip>()) tip->SetNameTipRenderState(state);
}

// SpriteTip declares no reflection of its own, so each derived tip lists tipPoint itself.
DESCRIBE(SpriteNameTip, "Project.Runtime.Fight.Sprite.Extension").Field(FIELD(tipPoint)).Field(FIELD(nameTipTemplate));
DESCRIBE(SpriteFavorTip, "Project.Runtime.Fight.Sprite.Extension").Field(FIELD(tipPoint)).Field(FIELD(favorTemplate));
DESCRIBE(SpriteFavorHelper, "Project.Runtime.Function")
    .Field(FIELD(favorOldValue))
    .Field(FIELD(favorValue))
    .Field(FIELD(spriteTid));

}  // namespace project
