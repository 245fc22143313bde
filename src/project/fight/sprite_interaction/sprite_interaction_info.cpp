/*
 * Offers a sprite's name and interaction type to a single receiver while that sprite is the chosen
 * target, and takes them back afterwards. A change of SpriteInInteraction reaches each enabled
 * info, which compares uid and scene and calls the receiver's Set or Clear. The receiver then
 * points its two references at the info's providers, or at the defaults it remembered when
 * enabled, and raises OnSourceChanged. Infos built in code first add constant providers to their
 * own object.
 */
#include "project/fight/sprite_interaction/sprite_interaction_info.h"

#include "orvanta/localization/localization_manager.h"
#include "project/fight/sprite_interaction/sprite_in_interaction.h"
#include "project/scene/scene_manager.h"
#include "rules/table/sprites.schema.h"

namespace project {

namespace {

constexpr char kExtensionSpace[] = "Project.Runtime.Fight.Sprite.Extension";

/// Adds a constant provider of the registered class and sets its authored value.
template <class Value>
Ptr<DataProvider> AddConstant(SceneObject& object, std::string_view typeName, Value value) {
  const TypeInfo* type = TypeRegistry::Find(typeName);
  if (!type) throw Error(Format("There is no data provider {0}", typeName));
  return Cast<DataProvider>(object.AddComponent(*type, [&](Component& made) {
    // The value is written through an untyped pointer, so the field's type must match exactly; a
    // mismatch throws instead of overwriting memory as the wrong type.
    const FieldInfo* field = type->FindField("value");
    if (!field || !(field->Type() == TypeOf<Value>()))
      throw Error(Format("The data provider {0} has no field value of that type", typeName));
    *static_cast<Value*>(field->In(made)) = std::move(value);
  }));
}

bool IsInteractionTarget(const SpriteAlive& sprite) { return sprite.uidInScene == SpriteInInteraction::Uid(); }

bool InCurrentScene(const Component& component) {
  const Ptr<Scene> scene = component.GetScene();
  // Without a scene manager any scene counts as current; a component in no scene never does.
  return scene && (!SceneManager::Instance() || scene->Handle() == SceneManager::CurrentScene());
}

}  // namespace

// The info

void SpriteInteractionInfoBase::OnEnabled() {
  if (!m_Sprite) return;
  m_InteractionChange = SpriteInInteraction::Changed.Subscribe(this, &Self::OnInteractionChange);
  // The target may have been chosen while this was disabled, so the present state is applied at
  // once.
  OnInteractionChange();
}

void SpriteInteractionInfoBase::OnDisabled() {
  m_InteractionChange = {};
  SetNameTipRenderState(false);
}

void SpriteInteractionInfoBase::OnInteractionChange() {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (!sprite) return;
  SetNameTipRenderState(IsInteractionTarget(*sprite) && InCurrentScene(*sprite));
}

void SpriteInteractionInfoBase::SetNameTipRenderState(bool state) {
  if (SceneManager::Instance()) {
    const Ptr<Scene> scene = GetScene();
    const int32_t handle = scene ? scene->Handle() : 0;
    // Infos from scenes other than these two may neither take over the receiver nor clear it.
    if (handle != SceneManager::CurrentScene() && handle != SceneManager::OwnScene()) return;
  }
  const Ptr<SpriteInteractionInfoReceiver> receiver = SpriteInteractionInfoReceiver::Instance();
  if (!receiver) return;
  if (state) {
    SpriteInteractionInfoReceiver::Set(this);
  } else if (Same(receiver->usingComponent, this)) {
    SpriteInteractionInfoReceiver::Clear();
  }
}

// The text is looked up once, here; the provider then holds that string as a constant.
void SpriteInteractionInfoOfConstants::AddProviders(int64_t nameKey, int64_t type) {
  const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
  const std::optional<std::string> name = texts ? texts->GetString(nameKey) : std::nullopt;
  m_DisplayName = AddConstant(*Owner(), "Tarnwick.DataProvider.Default.DPDefaultForString", name.value_or(""));
  m_InteractionType = AddConstant(*Owner(), "Tarnwick.DataProvider.Default.DPDefaultForInt64", type);
}

void SpriteInteractionInfoForSprite::OnCreated() {
  // The base finds the sprite, so it has to run before Sprite() is asked.
  SpriteInteractionInfoOfConstants::OnCreated();
  const Ptr<SpriteAlive> sprite = Sprite();
  if (!sprite) return;
  const auto map = SpriteMapInfoTable::Get(sprite->spriteId);
  int64_t key = 0;
  // A map row whose mapName is 0 does not count, and the sprite table's name is used. With neither
  // row the key stays 0.
  if (map && map->mapName > 0) {
    key = map->mapName;
  } else if (const auto row = SpriteTable::Get(sprite->spriteId)) {
    key = row->name;
  }
  AddProviders(key, 2);
}

// The receiver

void SpriteInteractionInfoReceiver::OnEnabled() {
  // The first receiver enabled wins; a later one stays without effect, and its OnDisabled leaves
  // the active one alone.
  if (s_Instance || !displayNameRef || !interactionTypeRef) return;
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, [] { Clear(); });
  // Whatever the references point at now becomes the fallback that Set and Clear restore, so this
  // must be read before any info is shown.
  m_DisplayNameRefDefaultValue = displayNameRef->dataProvider.Provider();
  m_InteractionTypeRefDefaultValue = interactionTypeRef->dataProvider.Provider();
  s_Instance = this;
}

void SpriteInteractionInfoReceiver::OnDisabled() {
  if (!Same(s_Instance, this)) return;
  s_Instance = nullptr;
  // Dropped together with the instance, because the handler calls Clear, which throws when there
  // is none.
  m_SceneChange = {};
}

void SpriteInteractionInfoReceiver::Set(Ptr<SpriteInteractionInfoBase> info) {
  const Ptr<SpriteInteractionInfoReceiver> receiver = s_Instance;
  if (!receiver) throw Error("没有交互信息接收器");
  receiver->usingComponent = info;
  const Ptr<DataProvider> name = info ? info->DisplayName() : nullptr;
  const Ptr<DataProvider> type = info ? info->InteractionType() : nullptr;
  // Each reference falls back separately: an info with a name but no type shows its name beside
  // the default type.
  receiver->displayNameRef->SetDataProvider(name ? name : Ptr<DataProvider>(m_DisplayNameRefDefaultValue));
  receiver->interactionTypeRef->SetDataProvider(type ? type : Ptr<DataProvider>(m_InteractionTypeRefDefaultValue));
  OnSourceChanged();
}

void SpriteInteractionInfoReceiver::Clear() {
  const Ptr<SpriteInteractionInfoReceiver> receiver = s_Instance;
  if (!receiver) throw Error("没有交互信息接收器");
  receiver->usingComponent = nullptr;
  receiver->displayNameRef->SetDataProvider(m_DisplayNameRefDefaultValue);
  receiver->interactionTypeRef->SetDataProvider(m_InteractionTypeRefDefaultValue);
  OnSourceChanged();
}

DESCRIBE(SpriteInteractionInfoBase, kExtensionSpace);
DESCRIBE(SpriteInteractionInfo, kExtensionSpace).Field(FIELD(dpDisplayName)).Field(FIELD(dpInteractionType));
// No fields are listed for the two constant forms, since their providers are made in OnCreated.
DESCRIBE(SpriteInteractionInfoOfConstants, kExtensionSpace);
DESCRIBE(SpriteInteractionInfoForSprite, kExtensionSpace);
DESCRIBE(SpriteInteractionInfoReceiver, kExtensionSpace)
    .Field(FIELD(usingComponent))
    .Field(FIELD(displayNameRef))
    .Field(FIELD(interactionTypeRef));
DESCRIBE(SpriteNameReceiver, kExtensionSpace).Field(FIELD(spriteUid)).Field(FIELD(entityId));

}  // namespace project
