/*
 * Carries a sprite from creation to destruction. Creation makes its fight and fills the
 * attributes; enabling lists it by scene and uid in a map that all sprites share; the first frame
 * starts the fight's initialization and, if there is an asset, the behaviour tree. The fight and
 * the tree come up in either order, and whichever is later wakes the tree and shows the sprite.
 * From then on the tree runs while the sprite is visible and the tree is wanted on, which
 * ApplyTree settles for both SetVisible and SetBehaviorTreeState.
 */
#include "project/fight/sprite/sprite_alive.h"

#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/scene/scene_tid.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/scene/scene_manager.h"
#include "rules/fight/attribute_set.h"
#include "rules/fight/fight_calculate.h"
#include "rules/logic/sprite_variable.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {

// Reflection knows the field as m_Sprite, so renaming the C++ member must leave that string alone.
DESCRIBE(InteractionTagForSprite, "Project.Physics").Field(FIELD_AS(sprite, "m_Sprite"), "精灵对象");

namespace {

using Code = FightAttributeTypeCode;

/// Uid -> sprite, per scene handle.
OrderedMap<int32_t, OrderedMap<int32_t, Weak<SpriteAlive>>> s_UidSpriteMap;

void WriteAll(const fight_scene::Fight::Attribute& attr, int64_t id, int64_t current, int64_t max, int64_t base) {
  attr.AttributeMap->SetItem(id, current);
  attr.MaxAttributeMap->SetItem(id, max);
  attr.BaseAttributeMap->SetItem(id, base);
}

/// Behind the worker's queue, on the main thread; at once without a worker.
void PostToMainThread(std::function<void()> work) {
  // The work may run inside this call or later, when the sprite may be gone, so callers capture
  // the sprite weakly and test it.
  if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
    threads->Do(nullptr, nullptr, [work = std::move(work)] { work(); }, "SpriteAlive.Start");
  } else {
    work();
  }
}

std::string PathOf(const Component& component) { return BaseUtility::GetPath(&component); }

}  // namespace

Ptr<SpriteAlive> SpriteAlive::GetSpriteByUid(int32_t sceneHandle, int32_t uid) {
  // The fallback is for a scene without listed sprites, not for a missing uid: if the given scene
  // has sprites but none with this uid, the answer is null.
  if (sceneHandle == 0 || !s_UidSpriteMap.Contains(sceneHandle)) {
    // A scene loaded on its own becomes the asset manager's current one, though the scene manager may name another.
    const Ptr<Scene> current = Scene::FindByPath(AssetManager::CurrentScene());
    sceneHandle = current ? current->Handle() : 0;
  }
  if (sceneHandle == 0) return nullptr;
  const auto* sprites = s_UidSpriteMap.Find(sceneHandle);
  const Weak<SpriteAlive>* sprite = sprites ? sprites->Find(uid) : nullptr;
  return sprite ? Ptr<SpriteAlive>(*sprite) : nullptr;
}

// Life cycle

void SpriteAlive::OnCreated() {
  SpriteBase::OnCreated();
  m_Fight = Make<fight_scene::Fight>();
  m_Fight->SetMoveDirection({1, 0, 0});
  const auto velocityRow = FightAttributeTypeTable::Get(Code::VELOCITY);
  const float velocityScale = velocityRow ? static_cast<float>(velocityRow->base_value) : 0.f;
  // A map without HP reads as 0; the new object is not stored in the map.
  m_Fight->HpGetter = [](const fight::AttributeMap& map) {
    const Ref<Int64> hp = map.GetItem(Code::HP);
    return hp ? hp : Int64::New(0);
  };
  // The table's base_value is the divisor: with 1000 there, a velocity of 1500 gives 1.5. A
  // missing row, a zero base_value or a missing velocity gives 0.
  m_Fight->MoveVelocityGetter = [velocityScale](const fight::AttributeMap& map) {
    const Ref<Int64> velocity = map.GetItem(Code::VELOCITY);
    return velocity && velocityScale != 0 ? static_cast<float>(velocity->Value()) / velocityScale : 0.f;
  };
  m_Fight->InvincibleSetter = [](fight_scene::Fight::Attribute& attr, bool state) {
    attr.BaseAttributeMap->SetItem(Code::INVINCIBLE, int64_t{state ? 1 : 0});
  };
  m_Fight->PositionSetter = [sprite = Weak<SpriteAlive>(this)](Vec3 position) {
    if (sprite) sprite->SetPosition(position);
  };
  m_Fight->CalcHarm = &FightCalculate::CalcHarm;
  InitializeAttributes();

  m_BirthPosition = Position();
  // The position and this flag are set before the event, so its handlers can already read both.
  m_BirthPositionInitialized = true;
  OnBirthPositionInitialize();
  // A kind without a row keeps the range that the sprite was placed with.
  if (const auto row = SpriteTable::Get(spriteId)) {
    const float reach = static_cast<float>(row->ai_range);
    range = {reach, reach};
  }
}

void SpriteAlive::InitializeAttributes() {
  fight_scene::Fight::Attribute& attr = m_Fight->Attr();
  WriteBaseAttributes(attr, FightAttributeTable::Get(FightAttributeTid()));
  if (const auto row = FightSpriteTable::Get(spriteId)) {
    WriteAll(attr, Code::ATTACK_LEVEL, row->level, row->level, row->level);
    WriteAll(attr, Code::DEFENCE_LEVEL, row->level, row->level, row->level);
  }
  const auto skewRow = FightAttributeTypeTable::Get(Code::HARM_SKEW_FACTOR);
  const auto constantCode = dynamic_cast<const SpritePlayer*>(this) ? FightConstantCode::PLAYER_HARM_SKEW_FACTOR
                                                                    : FightConstantCode::MONSTER_HARM_SKEW_FACTOR;
  const auto constant = FightConstantTable::Get(constantCode);
  if (skewRow && constant) {
    // A base_value below 1 counts as 1. With a base_value of 100 and a constant of 0.5 the factor
    // is 50; with a base_value of 0 it is 0.5 before the conversion to an integer.
    const double skew = std::max(static_cast<double>(skewRow->base_value), 1.0) * constant->value;
    const int64_t value = ToInt64(skew);
    WriteAll(attr, Code::HARM_SKEW_FACTOR, value, value, value);
  } else {
    Log::Error(
        "The fight tables lack a row of the damage's spread: FightAttributeTypeTable {0} or FightConstantTable {1}",
        Code::HARM_SKEW_FACTOR, constantCode);
  }
  FightCalculate::Reset(attr);
  // Comes after Reset, so each current value starts full at the maximum that Reset leaves,
  // whatever was written to it above.
  for (const auto& [id, max] : attr.MaxAttributeMap->Value()) attr.AttributeMap->SetItem(id, max->Value());
}

int32_t SpriteAlive::RegistryScene() const {
  // A sprite that lives beside the scene manager counts as one of the scene the player is in.
  if (SceneManager::Instance() && SceneHandle() == SceneManager::OwnScene()) return SceneManager::CurrentScene();
  return SceneHandle();
}

void SpriteAlive::OnEnabled() {
  SpriteBase::OnEnabled();
  // The uid stays with the sprite, so one that is disabled and enabled again keeps its number.
  if (uidInScene == 0) uidInScene = s_UidForDynamic++;
  // Once its scene's state is in, that says whether it is there. The marker learns of the answer at its next poll, and
  // the state has already been handed to the sprites that were there: one that wakes in between asks for itself.
  const Ptr<SceneTid> marker = SceneTid::Of(Owner());
  // Without a marker or an answer the sprite is active; it takes a definite "not there" to switch
  // it off.
  SetActive(!marker || PresenceOf(marker->sceneTid, uidInScene, marker->IsLoading()).value_or(true));
  auto& sprites = s_UidSpriteMap[RegistryScene()];
  if (const Weak<SpriteAlive>* other = sprites.Find(uidInScene); other && *other && !Same(*other, this)) {
    // Two sprites of one scene may not share a uid: the first stays listed and the newcomer is
    // left out. If they merely share a registry scene, one of them living beside the scene
    // manager, the newcomer takes the entry.
    if ((*other)->SceneHandle() == SceneHandle()) {
      Log::Error("精灵[{0}][{1}]与精灵[{2}][{3}]的唯一编号重复", (*other)->uidInScene, PathOf(**other), uidInScene,
                 PathOf(*this));
      return;
    }
  }
  sprites.Set(uidInScene, this);
}

void SpriteAlive::OnDisabled() {
  const int32_t scene = RegistryScene();
  SpriteBase::OnDisabled();
  auto* sprites = s_UidSpriteMap.Find(scene);
  if (!sprites) return;
  // A sprite refused as a duplicate must not remove the entry of the one that holds the uid.
  if (const Weak<SpriteAlive>* listed = sprites->Find(uidInScene); listed && listed->Get() == this) {
    sprites->Remove(uidInScene);
    // An empty map left behind would count as a scene with sprites and keep GetSpriteByUid from
    // falling back to the current scene.
    if (sprites->Empty()) s_UidSpriteMap.Remove(scene);
  }
}

void SpriteAlive::OnDestroyed() {
  SpriteBase::OnDestroyed();
  if (const Ptr<display::BehaviourTree> tree = m_BehaviorTree) DestroyNow(tree);
  m_TreeStarted = {};
  // Disposed of explicitly, since others may still hold a reference. The frame passes test for the
  // null that follows.
  if (m_Fight) m_Fight->Dispose();
  m_Fight = nullptr;
  m_VariableMap.Clear();
}

Ref<Object> SpriteAlive::GetVariable(int64_t id) const {
  const Ref<Object>* variable = m_VariableMap.Find(id);
  return variable ? *variable : nullptr;
}

void SpriteAlive::SetVariable(int64_t id, Ptr<const Object> value) {
  if (!value) return;
  if (const Ref<Object> variable = GetVariable(id)) {
    // Assigning into the existing object keeps its identity, so whoever holds it sees the new
    // value.
    variable->Assign(value);
    return;
  }
  // A new variable is of the class declared for its id, whatever the value's; an undeclared id is ignored.
  const Ptr<SpriteVariable> declarations = SpriteVariable::Instance();
  const TypeInfo* type = declarations ? declarations->GetVariableType(id) : nullptr;
  const Ref<Object> made = type && type->CanCreate() ? As<Object>(type->Create()) : nullptr;
  if (!made) return;
  // Stored and filled before the event: a handler can read the variable, and one that writes the
  // same id takes the branch for existing variables.
  m_VariableMap.Set(id, made);
  made->Assign(value);
  OnVariableInitialize(id, made);
}

void SpriteAlive::SetVariable(int64_t id, bool value) { SetVariable(id, Boolean::New(value)); }

void SpriteAlive::OnFirstFrame() {
  SpriteBase::OnFirstFrame();
  const Ptr<SceneObject> root = Root() ? Root() : Owner();
  m_Fight->Initialize(root, ability, this, [sprite = Weak<SpriteAlive>(this)] {
    if (sprite) sprite->OnFightInitialized();
  });
  if (const Ptr<SceneObject> parent = root->Parent()) {
    // Inactive sprites count too. With a second sprite under the parent, the animators found there
    // could belong to that one, so none are added.
    if (parent->FindAllInChildren<SpriteAlive>(Inactive::Include).size() == 1) {
      for (const Ptr<display::Animator>& animator : parent->FindAllInChildren<display::Animator>(Inactive::Include)) {
        const auto& held = m_Fight->Animators();
        if (std::ranges::none_of(held, [&](const Weak<display::Animator>& each) { return Same(each, animator); }))
          m_Fight->AddAnimator(animator);
      }
    }
  }
  if (!behaviorTree) return;
  const Ptr<display::BehaviourTree> tree =
      Owner()->AddComponent<display::BehaviourTree>([&](display::BehaviourTree& made) {
        // Kept off during setup, because enabling starts it. The subscription to OnStarted has to
        // be in place first, or the start could be missed.
        made.SetEnabled(false);
        made.startWhenEnabled = true;
        made.pauseWhenDisabled = true;
        made.restartWhenComplete = false;
        made.resetValuesOnRestart = false;
        made.logTaskChanges = false;
        made.asynchronousLoad = true;
        made.tree = behaviorTree;
      });
  m_BehaviorTree = tree;
  m_TreeStarted = tree->OnStarted.Subscribe(this, &Self::OnTreeStarted);
  tree->SetEnabled(true);
}

// The tree

void SpriteAlive::OnTreeStarted() {
  // Just the first start matters here; the Restart in OnFightInitialized must not run this again.
  m_TreeStarted = {};
  m_BehaviorTreeInitialized = true;
  const Ptr<display::BehaviourTree> tree = m_BehaviorTree;
  if (!tree) return;
  tree->SetVariableValue(std::string(kTreeVariable), Any(Ptr<Reflected>(this)));
  // The tree came up before the fight, so it waits switched off until OnFightInitialized restarts
  // it.
  if (!m_FightInitialized) {
    ApplyBehaviorTreeState(false);
    tree->SetEnabled(false);
    return;
  }
  PostToMainThread([sprite = Weak<SpriteAlive>(this)] {
    if (!sprite) return;
    // Waking comes first, so that SetVisible already finds the tree wanted on.
    sprite->WakeTree();
    sprite->ShowAsInView();
  });
}

void SpriteAlive::OnFightInitialized() {
  m_FightInitialized = true;
  if (!behaviorTree) {
    WakeTree();
    return ShowAsInView();
  }
  // The tree is not up yet; OnTreeStarted will find m_FightInitialized set and do the waking.
  if (!m_BehaviorTreeInitialized) return;
  PostToMainThread([sprite = Weak<SpriteAlive>(this)] {
    if (!sprite) return;
    if (const Ptr<display::BehaviourTree> tree = sprite->m_BehaviorTree) {
      tree->SetEnabled(true);
      tree->Restart();
    }
    sprite->WakeTree();
    sprite->ShowAsInView();
  });
}

void SpriteAlive::ApplyTree() {
  const Ptr<display::BehaviourTree> tree = m_BehaviorTree;
  if (!tree) return;
  const bool on = Visible() && m_BehaviorTreeState;
  tree->SetEnabled(on);
  if (on) tree->SetVariableValue(std::string(kTreeVariable), Any(Ptr<Reflected>(this)));
}

void SpriteAlive::SetBehaviorTreeState(bool state) {
  // Noted even if the state does not change: a request for false before waking must still keep
  // WakeTree from switching the tree on.
  m_BehaviorTreeStateAsked = true;
  ApplyBehaviorTreeState(state);
}

// A scene wakes over several frames: the story, say, may have placed a sprite, and switched its tree off, before the
// sprite's fight is up.
void SpriteAlive::WakeTree() {
  if (!m_BehaviorTreeStateAsked) ApplyBehaviorTreeState(true);
}

void SpriteAlive::ApplyBehaviorTreeState(bool state) {
  if (IsDestroyed() || state == m_BehaviorTreeState) return;
  m_BehaviorTreeState = state;
  const Ptr<display::BehaviourTree> tree = m_BehaviorTree;
  // Until the tree has started, the wish is merely recorded, and a later ApplyTree acts on it.
  if (!IsRunning() || !m_BehaviorTreeInitialized || !tree) return;
  if (Visible()) {
    if (tree->Enabled() == state) return;
    if (state) return ApplyTree();
  } else if (!tree->Enabled()) {
    return;
  }
  // Switching on happens at once, switching off at the end of the frame. ApplyTree reads the state
  // at that time, so off and on again within one frame leaves the tree running without a break.
  RoutineUtility::EndOfFrameRun(this, [this] { ApplyTree(); }, "SpriteAlive.SetBehaviorTreeState");
}

void SpriteAlive::SetVisible(bool state) {
  if (IsDestroyed()) return;
  const bool shown = InView() && IsRunning() && state;
  SpriteBase::SetVisible(state);
  const Ptr<display::BehaviourTree> tree = m_BehaviorTree;
  // If the tree already is as it should be, the animator is left alone too.
  if (!IsRunning() || !m_BehaviorTreeInitialized || !tree || tree->Enabled() == (shown && m_BehaviorTreeState)) return;
  const auto apply = [this] {
    if (const Ptr<display::Animator> animator = GetAnimator()) animator->SetEnabled(Visible());
    ApplyTree();
  };
  if (Visible() && m_BehaviorTreeState) return apply();
  RoutineUtility::EndOfFrameRun(this, apply, "SpriteAlive.SetVisible");
}

// The frame

void SpriteAlive::DoUpdate() {
  if (Visible() && m_Fight) m_Fight->Update();
}

void SpriteAlive::DoFixedUpdate() {
  if (Visible() && m_Fight) m_Fight->FixedUpdate();
}

void SpriteAlive::DoLateUpdate() {
  if (!Visible()) return;
  // A moving body shifts the sprite without a call to SetPosition, so the change is passed on
  // here, before the fight's late pass.
  if (const Ptr<PhysicsBody> body = Body(); body && body->Velocity() != Vec2{}) OnTransformChanged();
  if (m_Fight) m_Fight->LateUpdate();
}

DESCRIBE(SpriteAlive, "Project.Fight.Sprite")
    .Field(FIELD(uidInScene))
    .Field(FIELD(spriteId), RowOf{"SpriteTable"})
    .Field(FIELD(behaviorTree))
    .Field(FIELD(ability));

// The ship's offset counts for nothing in GetOffset, so what its sprites were born at moves with it: a player put back
// at its birth position stays aboard.
ON_LOAD(BirthPositionsMoveWithTheShip) {
  SceneManager::ShipRootMoved.Add([](Ptr<SceneObject> root, Vec3 shift, Vec3) {
    for (const Ptr<SpriteAlive>& sprite : root->FindAllInChildren<SpriteAlive>(Inactive::Include)) {
      // Born at (3, 0, 0) and shifted by (1, 2, 0), a sprite is now born at (4, 2, 0). One not yet
      // created is skipped, as OnCreated will read its position after the move.
      if (sprite->BirthPositionInitialized()) sprite->SetBirthPosition(sprite->BirthPosition() + shift);
    }
  });
}

}  // namespace project
