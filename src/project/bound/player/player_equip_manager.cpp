/*
 * Dresses the player's skeleton from named skin pieces and puts a weapon or tool in its hands
 * while certain animation states play. Initialize reads and watches the bound values, then leaves
 * the first look to InitialLook once the skeleton has loaded; later changes come through
 * OnEachValueChange. A suit and the separate head, body and bag pieces exclude each other, so
 * putting on one side clears the other. StateEnter and StateExit share the utensil slot and
 * m_UtensilState, while m_Scale carries the weapon's scale from the value changes to the next
 * weapon state.
 */
#include "project/bound/player/player_equip_manager.h"

#include "display/animation/animator.h"
#include "display/skeleton/bone_link.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/fight.h"
#include "orvanta/utility/base_utility.h"
#include "project/fight/sprite/sprite_player.h"
#include "rules/fight/attribute_set.h"
#include "rules/table/fight.schema.h"
#include "rules/table/social.schema.h"
#include "rules/table/workshop.schema.h"

namespace project {

namespace {

// An unknown tid gives an empty name, which as a skin name empties the slot.
std::string UtensilSkinOf(int64_t utensilTid) {
  const auto row = UtensilTable::Get(utensilTid);
  return row ? row->skin : std::string();
}

}  // namespace

std::string DCPlayerEquipManager::SkinNameOf(int64_t skinTid) {
  const auto row = SkinStoreTable::Get(skinTid);
  return row ? row->skin : std::string();
}

void DCPlayerEquipManager::OnFirstFrame() {
  // Found before the base class goes on, since Figure() returns null without the player and no
  // skin could then be set.
  m_Player = Owner()->FindComponent<SpritePlayer>();
  DataControl::OnFirstFrame();
}

Ptr<display::WorldSkeleton> DCPlayerEquipManager::Figure() const {
  const Ptr<SpritePlayer> player = m_Player.Get();
  if (!player) return nullptr;
  // The first of the player's renderers with a skeleton wins; the search through the children,
  // inactive ones too, is the fallback.
  for (const Ptr<Renderer> renderer : player->Renderers())
    if (const Ptr<display::WorldSkeleton> figure = renderer->FindComponent<display::WorldSkeleton>()) return figure;
  return player->Owner()->FindInChildren<display::WorldSkeleton>(Inactive::Include);
}

void DCPlayerEquipManager::UpdateWeaponScale() {
  // Cleared first, so that a weapon without scale attributes doesn't keep the scale of the one
  // before.
  m_Scale = {};
  if (const auto set = weaponDataProvider ? UtensilAttributeSet(weaponDataProvider.Or(0)) : nullptr) {
    m_Scale.x = static_cast<float>(AttributeValue(*set, FightAttributeTypeCode::SCALE_X).value_or(0));
    m_Scale.y = static_cast<float>(AttributeValue(*set, FightAttributeTypeCode::SCALE_Y).value_or(0));
  }
  // Both axes missing leaves the zero vector, which StateEnter takes as no scaling. With one axis
  // given the other becomes 1: SCALE_X 1.5 alone gives x 1.5 and y 1, where a y of 0 would flatten
  // the bone.
  if (m_Scale.x * m_Scale.x + m_Scale.y * m_Scale.y < 1e-10f) return;
  if (m_Scale.x == 0) m_Scale.x = 1;
  if (m_Scale.y == 0) m_Scale.y = 1;
}

void DCPlayerEquipManager::Initialize() {
  if (weaponDataProvider) {
    UpdateWeaponScale();
    Follow(weaponDataProvider.Provider());
    Watch(weaponDataProvider.Provider());
  }
  // An unbound input yields its fallback and a bound one without a value yields 0, which
  // InitialLook turns into the default piece, or for the suit into no suit.
  const auto take = [&](const Input<Int64>& provider, int64_t fallback) {
    if (!provider) return fallback;
    Follow(provider.Provider());
    Watch(provider.Provider());
    return provider.Or(0);
  };
  const int64_t suit = take(suitSkinDataProvider, 0);
  const int64_t head = take(headSkinDataProvider, defaultHeadSkinTid);
  const int64_t body = take(bodySkinDataProvider, defaultBodySkinTid);
  const int64_t bag = take(bagSkinDataProvider, defaultBagSkinTid);
  WhenSkeletonReady([this, suit, head, body, bag] { InitialLook(suit, head, body, bag); });
}

void DCPlayerEquipManager::Dispose() {
  m_StateEnter = {};
  m_StateExit = {};
}

// Runs the action at once if the skeleton is loaded, otherwise when it has loaded. Without a
// figure the action is dropped.
void DCPlayerEquipManager::WhenSkeletonReady(std::function<void()> action) {
  const Ptr<display::WorldSkeleton> figure = Figure();
  if (!figure) return;
  if (figure->GetSkeleton()) return action();
  When([figure = Weak<display::WorldSkeleton>(figure)] { return figure && figure->GetSkeleton(); }, action,
       "DCPlayerEquipManager.WaitSkeleton");
}

void DCPlayerEquipManager::InitialLook(int64_t suit, int64_t head, int64_t body, int64_t bag) {
  const Ptr<SpritePlayer> player = m_Player.Get();
  if (const Ptr<fight_scene::Fight> fight = player ? player->Fight() : nullptr) {
    m_StateEnter = fight->OnStateEnter.Subscribe(this, &Self::StateEnter);
    m_StateExit = fight->OnStateExit.Subscribe(this, &Self::StateExit);
  }
  InitSkin();
  if (suit != 0) {
    SetSkin(kHead, {});
    SetSkin(kBody, {});
    SetSkin(kBag, {});
    SetSkin(kSuit, SkinNameOf(suit));
    return;
  }
  SetSkin(kSuit, {});
  SetSkin(kHead, SkinNameOf(head != 0 ? head : defaultHeadSkinTid));
  SetSkin(kBody, SkinNameOf(body != 0 ? body : defaultBodySkinTid));
  SetSkin(kBag, SkinNameOf(bag != 0 ? bag : defaultBagSkinTid));
}

void DCPlayerEquipManager::InitSkin() {
  const Ptr<display::WorldSkeleton> figure = Figure();
  // Composes the skin once, starting from the three default pieces; later calls return here, so
  // callers needn't check first.
  if (m_Look.Skin() || !figure) return;
  const std::pair<int, std::string> defaults[] = {{kHead, SkinNameOf(defaultHeadSkinTid)},
                                                  {kBody, SkinNameOf(defaultBodySkinTid)},
                                                  {kBag, SkinNameOf(defaultBagSkinTid)}};
  m_Look.Create(*figure, defaults);
}

void DCPlayerEquipManager::SetSkin(Slot slot, const std::string& name) {
  const Ptr<display::WorldSkeleton> figure = Figure();
  if (!figure) return;
  // Read before InitSkin, because once that has made the skin the test would come out false.
  const bool dirty = !m_Look.Skin();
  InitSkin();
  if (m_Look.SetPiece(*figure, slot, name, dirty) == display::SkinComposer::Change::Missing)
    Log::Error("动画[{0}]的皮肤[{1}]不存在！", BaseUtility::GetPath(figure->Owner(), true), name);
}

void DCPlayerEquipManager::FillDefaults(std::initializer_list<Slot> slots) {
  for (const Slot slot : slots) {
    // Pieces already worn stay. After a suit all three slots are empty, so choosing a head brings
    // back the default body and bag; with a body already chosen, that body is kept.
    if (m_Look.Piece(slot)) continue;
    const int64_t tid = slot == kHead ? defaultHeadSkinTid : slot == kBody ? defaultBodySkinTid : defaultBagSkinTid;
    SetSkin(slot, SkinNameOf(tid));
  }
}

void DCPlayerEquipManager::OnEachValueChange(const ValueChange& change) {
  // Comes before the check for 0, so that the scale also follows a weapon changed to 0. A skin
  // changed to 0 leaves the look as it is.
  if (weaponDataProvider && Same(change.obj, weaponDataProvider.Value())) UpdateWeaponScale();
  const int64_t tid = change.value.Is<int64_t>() ? change.value.int64Value() : 0;
  if (tid == 0) return;
  const std::string name = SkinNameOf(tid);
  if (suitSkinDataProvider && Same(change.obj, suitSkinDataProvider.Value())) {
    WhenSkeletonReady([this, name] {
      InitSkin();
      SetSkin(kHead, {});
      SetSkin(kBody, {});
      SetSkin(kBag, {});
      SetSkin(kSuit, name);
    });
  } else if (headSkinDataProvider && Same(change.obj, headSkinDataProvider.Value())) {
    WhenSkeletonReady([this, name] {
      InitSkin();
      SetSkin(kSuit, {});
      SetSkin(kHead, name);
      FillDefaults({kBody, kBag});
    });
  } else if (bodySkinDataProvider && Same(change.obj, bodySkinDataProvider.Value())) {
    WhenSkeletonReady([this, name] {
      InitSkin();
      SetSkin(kSuit, {});
      FillDefaults({kHead});
      SetSkin(kBody, name);
      FillDefaults({kBag});
    });
  } else if (bagSkinDataProvider && Same(change.obj, bagSkinDataProvider.Value())) {
    WhenSkeletonReady([this, name] {
      InitSkin();
      SetSkin(kSuit, {});
      FillDefaults({kHead, kBody});
      SetSkin(kBag, name);
    });
  }
}

bool DCPlayerEquipManager::Matches(const std::vector<std::string>& states, const display::AnimatorState& state) {
  // Blank entries in the list match no state.
  return std::ranges::any_of(states, [&](const std::string& name) { return !name.empty() && state.Is(name); });
}

// Weapon and tool states both fill the utensil slot, from their own inputs; a state named in both
// lists counts as a weapon state. The scale is applied here, so a weapon changed in the middle of
// a state is scaled from the next weapon state on.
void DCPlayerEquipManager::StateEnter(display::Animator& entered, const display::AnimatorState& stateInfo, int) {
  if (!Same(animator, &entered)) return;
  const Input<Int64>* source = nullptr;
  if (Matches(weaponStates, stateInfo)) {
    if (const Ptr<display::BoneLink> bone = scaleSkeletonUtilityBone.Get()) {
      if (m_Scale == Vec3{}) {
        bone->mode = display::BoneLink::Mode::Follow;
      } else {
        bone->mode = display::BoneLink::Mode::Override;
        bone->GetTransform()->SetLocalScale(m_Scale);
      }
    }
    source = &weaponDataProvider;
  } else if (Matches(utensilStates, stateInfo)) {
    source = &utensilDataProvider;
  }
  if (!source) {
    // While m_UtensilState is set, clearing the slot is left to StateExit.
    if (!m_UtensilState) SetSkin(kUtensil, {});
    return;
  }
  m_UtensilState = true;
  SetSkin(kUtensil, *source && source->Value() ? UtensilSkinOf(source->Or(0)) : std::string());
}

void DCPlayerEquipManager::StateExit(display::Animator& left, const display::AnimatorState& stateInfo, int layerIndex) {
  if (!Same(animator, &left)) return;
  if (Matches(weaponStates, stateInfo)) {
    m_UtensilState = false;
    if (const Ptr<display::BoneLink> bone = scaleSkeletonUtilityBone.Get())
      bone->mode = display::BoneLink::Mode::Follow;
    // If the layer is already in another weapon state, as when one listed attack leads straight
    // into the next, the weapon stays visible.
    if (!Matches(weaponStates, left.CurrentState(layerIndex))) SetSkin(kUtensil, {});
  } else if (Matches(utensilStates, stateInfo)) {
    m_UtensilState = false;
    SetSkin(kUtensil, {});
  }
}

// The required SpritePlayer is the one that OnFirstFrame looks up on the same object.
DESCRIBE(DCPlayerEquipManager, "Project.Tarnwick.DataControl")
    .Menu("交互响应器/玩家-玩家装备管理")
    .With(Requires<SpritePlayer>())
    .With(OnePerObject())
    .Field(FIELD(animator), "状态机")
    .Field(FIELD(utensilDataProvider), "工具数据提供器")
    .Field(FIELD(utensilStates), "工具状态列表")
    .Field(FIELD(weaponDataProvider), "武器数据提供器")
    .Field(FIELD(weaponStates), "武器状态列表")
    .Field(FIELD(suitSkinDataProvider), "套装皮肤数据提供器")
    .Field(FIELD(headSkinDataProvider), "头部皮肤数据提供器")
    .Field(FIELD(bodySkinDataProvider), "身体皮肤数据提供器")
    .Field(FIELD(bagSkinDataProvider), "背包皮肤数据提供器")
    .Field(FIELD(defaultHeadSkinTid), "默认头部皮肤资源编号", RowOf{"ResourceTable"})
    .Field(FIELD(defaultBodySkinTid), "默认身体皮肤资源编号", RowOf{"ResourceTable"})
    .Field(FIELD(defaultBagSkinTid), "默认背包皮肤资源编号", RowOf{"ResourceTable"})
    .Field(FIELD(scaleSkeletonUtilityBone), "碰撞框缩放控制骨骼");

}  // namespace project
