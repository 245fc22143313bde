/*
 * Runs one fighter: its abilities, buffs, attributes, animators and the listeners that its effects
 * and limits register. Initialize clones the asset's abilities as a job and attaches them on
 * completion, with a serial number to drop results that come too late; Dispose undoes it. An
 * attack passes through AttackBegin and AttackEnd, which tell the attacker's listeners, then the
 * target's, then run the attacker's queued actions. Animator state changes come in by animator and
 * reach the fights through a shared map, which holds bare pointers, so a fight has to leave it
 * before it dies.
 */
#include "fight_scene/fight.h"

#include "display/animation/animator.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/asset/nodes_asset.h"
#include "orvanta/thread/thread_manager.h"

namespace fight_scene {

namespace {

/// Which fights registered each animator, in order. Main thread.
std::unordered_map<const display::Animator*, std::vector<Fight*>>& FightMap() {
  static std::unordered_map<const display::Animator*, std::vector<Fight*>> map;
  return map;
}

// Compares squared lengths, which spares the root: vectors less than 1e-5 apart count as equal.
bool Equal(Vec3 a, Vec3 b) { return (a - b).LengthSquared() < 1e-5f * 1e-5f; }

Vec3 Normalise(Vec3 v) {
  // A vector too short to have a direction becomes zero instead of being divided by almost
  // nothing. For example (3, 4, 0) has length 5 and gives (0.6, 0.8, 0).
  const float length = v.Length();
  return length > 1e-5f ? v / length : Vec3{};
}

template <class List, class T>
bool Contains(const List& list, const T* item) {
  // Compares addresses, not ids: two nodes with the same id are different items here.
  for (const auto& entry : list)
    if (&*entry == item) return true;
  return false;
}

template <class T>
void Remove(std::vector<T*>& list, T* item) {
  std::erase(list, item);
}

/// From the last to the first, so that listeners run in registration order and may leave during their call.
template <class Listener, class... Params, class... Args>
void CallBackwards(const std::vector<Listener*>& list, void (Listener::*hook)(Params...), Args&... args) {
  // The index is checked again because one call may remove several listeners. With [C, B, A], A
  // runs first at 2; if it leaves, B is still at 1 and runs next.
  for (size_t i = list.size(); i-- > 0;)
    if (i < list.size()) (list[i]->*hook)(args...);
}

/// An effect's owner is its parent; a limit's is its parent, or the parent's parent when that is an effect.
bool OwnedByBuff(const void* listener) {
  // The cast from void is valid only if the pointer was a Reflected pointer before, so callers
  // pass the result of NodeOf and not the listener itself. With multiple bases the two addresses
  // can differ.
  const auto* node = static_cast<const Reflected*>(listener);
  Ptr<ParentNode> owner;
  if (const auto* effect = dynamic_cast<const effect::FightEffect*>(node)) {
    owner = effect->Parent();
  } else if (const auto* limit = dynamic_cast<const limit::FightLimit*>(node)) {
    owner = limit->Parent();
    if (auto parentEffect = As<effect::FightEffect>(owner)) owner = parentEffect->Parent();
  }
  return Is<container::Buff>(owner);
}

template <class Listener>
const Reflected* NodeOf(Listener* listener) {
  // A cast across from the listener interface to the node that implements it; null when the
  // listener is no node.
  return dynamic_cast<const Reflected*>(listener);
}

/// Asks for an object's memory ahead of its use, `bytes` from its start.
void Fetch(const void* object, size_t bytes) {
  const auto* start = static_cast<const char*>(object);
  // Prefetching is a hint and does not fault on a bad address, so reading past a small object or
  // from an empty list's data does no harm. 256 bytes take four hints, at 0, 64, 128 and 192.
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(start + at);
}

/// Disposing walks a fight's whole tree from pointer to pointer, long after the tree was built: by then most of it has
/// left the processor's caches, and every step would wait for memory on its own. Fetching the tree a level at a time
/// first lets those waits overlap.
template <class Container>
void FetchTree(const std::vector<Ref<Container>>& containers) {
  constexpr size_t kNodeBytes = 256;
  // Each loop follows pointers that the loop before it asked for: containers, their child arrays,
  // the children, the effects' limit arrays, then those limits. Merging the loops would bring back
  // the waits one by one.
  for (const auto& container : containers) Fetch(container.Get(), kNodeBytes);
  for (const auto& container : containers) {
    Fetch(container->Effects().data(), container->Effects().size() * sizeof(void*));
    Fetch(container->Limits().data(), container->Limits().size() * sizeof(void*));
  }
  for (const auto& container : containers) {
    for (const auto& effect : container->Effects()) Fetch(effect.Get(), kNodeBytes);
    for (const auto& limit : container->Limits()) Fetch(limit.Get(), kNodeBytes);
  }
  for (const auto& container : containers) {
    for (const auto& effect : container->Effects()) {
      Fetch(effect->Limits().data(), effect->Limits().size() * sizeof(void*));
      Fetch(effect->WaitLimits().data(), effect->WaitLimits().size() * sizeof(void*));
    }
  }
  for (const auto& container : containers) {
    for (const auto& effect : container->Effects()) {
      for (const auto& limit : effect->Limits()) Fetch(limit.Get(), kNodeBytes);
      for (const auto& wait : effect->WaitLimits()) Fetch(wait.Get(), kNodeBytes);
    }
  }
}

void Guarded(const std::function<void()>& step) {
  // Keeps one failing listener or action from stopping those after it. Exceptions not derived from
  // std::exception still pass through.
  try {
    step();
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

}  // namespace

// The map holds bare pointers, so a fight that died while still in it would be called at the next
// animator state change.
Fight::~Fight() { ForgetAnimators(); }

Ptr<engine::SceneObject> Fight::SceneObject() const { return m_SceneObject.Get(); }

int64_t Fight::Hp() const {
  // With no getter or no such attribute the health reads 0, which ApplyingHarm and AttackEnd treat
  // as having none left.
  if (!HpGetter) return 0;
  Ref<Int64> hp = HpGetter(*m_Attr.AttributeMap);
  return hp ? hp->Value() : 0;
}

int64_t Fight::MaxHp() const {
  if (!HpGetter) return 0;
  // The same getter serves both maps, so the current and the maximum value are found by the same
  // rule.
  Ref<Int64> hp = HpGetter(*m_Attr.MaxAttributeMap);
  return hp ? hp->Value() : 0;
}

float Fight::Velocity() const { return MoveVelocityGetter ? MoveVelocityGetter(*m_Attr.AttributeMap) : 0; }

void Fight::SetMoveDirection(Vec3 direction) {
  // Stopping clears the move direction and raises its event once, but leaves the look direction,
  // so the fighter keeps facing the way it last moved.
  if (Equal(direction, Vec3{})) {
    if (Equal(m_MoveDirection, Vec3{})) return;
    m_MoveDirection = Vec3{};
    OnMoveDirectionChange.Raise(m_MoveDirection);
    return;
  }
  const Vec3 normal = Normalise(direction);
  // Only a change of direction is reported: after (3, 4, 0), a call with (6, 8, 0) normalises to
  // the same (0.6, 0.8, 0) and raises nothing.
  if (Equal(m_MoveDirection, normal)) return;
  m_MoveDirection = normal;
  OnMoveDirectionChange.Raise(m_MoveDirection);
  // A move along z alone has no length in the plane and does not turn the look direction.
  if (Vec2{m_MoveDirection.x, m_MoveDirection.y}.Length() > 1e-5f) {
    m_LookAtDirection = m_MoveDirection;
    OnLookAtDirectionChange.Raise(m_LookAtDirection);
  }
}

void Fight::Initialize(Ptr<engine::SceneObject> sceneObject, Ptr<asset::AbilitiesAsset> abilitiesAsset,
                       Ptr<RefCounted> customData, std::function<void()> callback) {
  // Makes any completion still under way from an earlier call out of date.
  ++m_Serial;
  m_Initialized = true;
  if (sceneObject) {
    for (Ptr<display::Animator> animator : sceneObject->FindAllInChildren<display::Animator>(engine::Inactive::Include))
      AddAnimator(animator);
  }
  m_SceneObject = sceneObject;
  m_CustomData = customData;
  // With no asset there is nothing to clone, and the callback runs before this call returns;
  // otherwise it waits for the completion.
  if (!abilitiesAsset) {
    if (callback) callback();
    return;
  }
  m_MainAnimatorController = abilitiesAsset->animatorController;
  const int32_t sceneHandle = sceneObject && sceneObject->GetScene() ? sceneObject->GetScene()->Handle() : 0;
  // The completion is skipped once this fight is gone, and does nothing if it was disposed or initialised since.
  const uint64_t serial = m_Serial;
  orvanta::ThreadManager::Instance()->Do(
      this,
      [asset = Ref<asset::AbilitiesAsset>(abilitiesAsset)] {
        // Each fight gets its own clones, so attaching and initialising them leaves the shared
        // asset's abilities alone. The job holds a reference to the asset while it clones.
        std::vector<Ref<container::Ability>> copies;
        for (const Ref<container::Ability>& ability : asset->Abilities())
          copies.push_back(Cast<container::Ability>(ability->Clone()));
        return copies;
      },
      sceneHandle,
      [this, serial, callback = std::move(callback)](std::vector<Ref<container::Ability>> copies) {
        CompleteInitialize(serial, copies, callback);
      },
      "Fight.Initialize");
}

void Fight::CompleteInitialize(uint64_t serial, std::vector<Ref<container::Ability>>& copies,
                               const std::function<void()>& callback) {
  // If Initialize made the serial 5 and Dispose then made it 6, the completion carrying 5 stops
  // here: the copies are dropped and the callback is not called.
  if (serial != m_Serial) return;
  // Two loops, so that all the copies have been added to the fight before the first one
  // initialises.
  for (const auto& copy : copies) copy->AddToTarget(this);
  for (const auto& copy : copies) copy->DoInitialize();
  if (callback) callback();
}

void Fight::Dispose() {
  ++m_Serial;
  m_Initialized = false;
  // Detaching abilities and buffs may drop the last outside reference to this fight; this one
  // keeps it alive to the end of the call.
  Ref<Fight> keep(this);
  FetchTree(m_AbilityList);
  FetchTree(m_BuffList);
  m_SceneObject.Reset();
  m_CustomData.Reset();
  // All abilities are disposed before the first is removed. Both walks go from the end and check
  // the index again, since a step may shrink the list, and the local reference keeps an ability
  // alive after the list lets go of it.
  for (size_t i = m_AbilityList.size(); i-- > 0;)
    if (i < m_AbilityList.size()) Ref<container::Ability>(m_AbilityList[i])->DoDispose();
  for (size_t i = m_AbilityList.size(); i-- > 0;)
    if (i < m_AbilityList.size()) Ref<container::Ability>(m_AbilityList[i])->RemoveFromTarget();
  for (size_t i = m_BuffList.size(); i-- > 0;)
    if (i < m_BuffList.size()) Ref<container::Buff>(m_BuffList[i])->RemoveFromTarget();
  // Has to come before m_Animators is cleared, because that list says which map entries to leave.
  ForgetAnimators();
  m_FiredAbilityList.clear();
  m_AbilityList.clear();
  m_BuffList.clear();
  m_Animators.clear();
  m_MainAnimatorController.Reset();
}

void Fight::ForgetAnimators() {
  auto& map = FightMap();
  for (const Weak<display::Animator>& weak : m_Animators) {
    // A destroyed animator's memory lasts while its Weak does, so its address is still its key here.
    const auto* animator = static_cast<const display::Animator*>(weak.Get());
    for (auto it = map.begin(); it != map.end(); ++it) {
      // Is recognises an animator that has been destroyed, for which Get gives null. Null itself
      // matches no key, since AddAnimator refuses it.
      if (!weak.Is(it->first) && it->first != animator) continue;
      std::erase(it->second, this);
      // An entry goes with its last fight. The erase invalidates the iterator, so the loop has to
      // end right after it.
      if (it->second.empty()) map.erase(it);
      break;
    }
  }
}

void Fight::SetPosition(Vec3 position) {
  if (PositionSetter) PositionSetter(position);
}

void Fight::SetInvincible(bool state) {
  if (InvincibleSetter) InvincibleSetter(m_Attr, state);
}

bool Fight::ApplyingHarm(Ptr<Fight> attacker) {
  // A fighter with no health left cannot be harmed again, and without CalcHarm the answer is
  // false.
  if (!attacker || Hp() < 1) return false;
  const bool result = CalcHarm ? CalcHarm(attacker->m_Attr, m_Attr) : false;
  // A hit that leaves no health resets the count to 0, the same value that AttackEnd records for a
  // target with none left.
  if (Hp() < 1) m_AttackedFrameCount = 0;
  return result;
}

namespace {

/// Whether an effect of an ability that does not fire, or whose own limits fail, sits this attack out.
bool Skipped(const void* listener) {
  const auto* effect = dynamic_cast<const effect::FightEffect*>(static_cast<const Reflected*>(listener));
  if (!effect) return false;
  Ptr<container::Ability> ability = effect->ParentAbility();
  // An effect with no ability above it is not skipped here. The cast is needed because CheckLimit
  // is not const.
  return ability && (!ability->FireState() || !const_cast<effect::FightEffect*>(effect)->CheckLimit());
}

template <class Listener>
bool IsLimit(Listener* listener) {
  return dynamic_cast<const limit::FightLimit*>(NodeOf(listener)) != nullptr;
}

/// How one side of an attack is told of it: the other fight, the state, and the two calls.
template <class Listener>
struct Side {
  void (Listener::*setOther)(Ptr<Fight>);
  void (Listener::*setState)(bool);
  void (Listener::*begin)(Ptr<Fight>);
  void (Listener::*end)(Ptr<Fight>);
};

// The two tables let Tell serve both interfaces, whose methods do the same jobs under different
// names.
constexpr Side<IAttack> kAttacker{&IAttack::SetAttackTarget, &IAttack::SetAttackBeginState, &IAttack::AttackBegin,
                                  &IAttack::AttackEnd};
constexpr Side<IAttacked> kAttacked{&IAttacked::SetAttacker, &IAttacked::SetAttackedBeginState,
                                    &IAttacked::AttackedBegin, &IAttacked::AttackedEnd};

/// Tells a list of one side of the attack's begin or end: its limits first, so that the effects they gate see this
/// attack, then the rest. The walks go by index and re-read the count, since a listener may leave during its call. The
/// other fight is known only between the calls: an end clears it on every listener, limits included.
template <class Listener>
void Tell(const std::vector<Listener*>& list, const Side<Listener>& side, Ptr<Fight> other, bool begin) {
  const auto call = begin ? side.begin : side.end;
  // First pass, limits only. For a list of effect A, limit L and effect B, the order of calls is
  // L, A, B.
  for (size_t i = 0; i < list.size(); ++i) {
    Listener* listener = list[i];
    if (!IsLimit(listener)) continue;
    Guarded([&] {
      (listener->*side.setOther)(other);
      (listener->*side.setState)(begin);
      (listener->*call)(other);
    });
  }
  for (size_t i = 0; i < list.size(); ++i) {
    Listener* listener = list[i];
    Guarded([&] {
      // Runs on each way out of this step, including the early returns and an exception, so at the
      // end of an attack the other fight is cleared even on listeners that were not called.
      ScopeExit clear([&] {
        if (!begin) (listener->*side.setOther)(nullptr);
      });
      // Limits were told in the first pass; here they only get the clearing above.
      if (IsLimit(listener)) return;
      (listener->*side.setOther)(other);
      // The other fight is set before this test, so limits checked inside it run with the effect
      // already knowing its opponent. An effect that sits out gets neither the state nor the call.
      if (Skipped(NodeOf(listener))) return;
      (listener->*side.setState)(begin);
      (listener->*call)(other);
    });
  }
}

/// The actions queued for the end of this begin or end; those they queue wait for the next.
void RunQueued(std::vector<std::function<void()>>& queue) {
  // Taken out before any action runs, so the walk is not disturbed by actions that queue more. The
  // clear is there because a moved-from vector has no guaranteed content.
  std::vector<std::function<void()>> actions = std::move(queue);
  queue.clear();
  for (const auto& action : actions) Guarded(action);
}

}  // namespace

void Fight::AttackBegin(Ptr<Fight> target) {
  if (!target) return;
  // Listeners may release either fight during the calls, so both are held until the queue has run.
  // Only the attacker's queue runs here; actions queued on the target stay there.
  Ref<Fight> keep(this);
  Ref<Fight> held(target);
  Tell(m_AttackList, kAttacker, target, true);
  Tell(held->m_AttackedList, kAttacked, this, true);
  RunQueued(m_AttackBeginCallback);
}

void Fight::AttackEnd(Ptr<Fight> target) {
  if (!target) return;
  Ref<Fight> keep(this);
  Ref<Fight> held(target);
  // Recorded before the listeners are told, so during their end calls the target already knows its
  // attacker and the frame of the hit, or 0 when it has no health left.
  held->m_Attacker = this;
  held->m_AttackedFrameCount = held->Hp() < 1 ? 0 : static_cast<int32_t>(engine::Frame::Count());
  Tell(m_AttackList, kAttacker, target, false);
  Tell(held->m_AttackedList, kAttacked, this, false);
  RunQueued(m_AttackEndCallback);
}

void Fight::DoInAttackBeginOver(std::function<void()> action) {
  if (action) m_AttackBeginCallback.push_back(std::move(action));
}

void Fight::DoInAttackEndOver(std::function<void()> action) {
  if (action) m_AttackEndCallback.push_back(std::move(action));
}

void Fight::AddAbility(Ptr<container::Ability> ability) {
  // Abilities are unique by id: a second one with a known id is ignored, even if it is another
  // object.
  if (!ability || FindById(m_AbilityList, ability->id)) return;
  m_AbilityList.push_back(ability);
}

void Fight::RemoveAbility(Ptr<container::Ability> ability) {
  if (ability) RemoveFirst(m_AbilityList, ability.Get());
}

void Fight::AddBuff(Ptr<container::Buff> buff) {
  // Buffs are unique by object only, so two buffs with the same id can be held at once.
  if (!buff || Contains(m_BuffList, buff.Get())) return;
  m_BuffList.push_back(buff);
  BuffAddEvent.Raise(buff);
}

void Fight::RemoveBuff(Ptr<container::Buff> buff) {
  if (!buff) return;
  // Raised before the removal, so handlers still find the buff in the list; AddBuff raises its
  // event after the insertion for the same view.
  BuffRemoveEvent.Raise(buff);
  RemoveFirst(m_BuffList, buff.Get());
}

void Fight::AddToFiredAbilities(Ptr<container::Ability> ability) {
  // An ability that is added again while listed keeps its one entry, so a single removal is
  // enough.
  if (ability && !Contains(m_FiredAbilityList, ability.Get())) m_FiredAbilityList.push_back(ability);
}

void Fight::RemoveFromFiredAbilities(Ptr<container::Ability> ability) {
  if (ability) RemoveFirst(m_FiredAbilityList, ability.Get());
}

void Fight::AddAnimator(Ptr<display::Animator> animator) {
  if (!animator) return;
  for (const auto& known : m_Animators)
    if (known.Is(animator.Get())) return;
  m_Animators.emplace_back(animator);
  // Several fights may share an animator. They are kept in the order they registered, which is the
  // order DispatchState tells them.
  auto& fights = FightMap()[animator.Get()];
  if (std::find(fights.begin(), fights.end(), this) == fights.end()) fights.push_back(this);
}

template <class T>
static void RegisterFront(std::vector<T*>& list, T* listener) {
  if (!listener || std::find(list.begin(), list.end(), listener) != list.end()) return;
  // Inserting at the front suits the backward walk of CallBackwards: registering A, B, C stores
  // [C, B, A] and runs A, B, C.
  list.insert(list.begin(), listener);
}

template <class T>
static void RegisterBack(std::vector<T*>& list, T* listener) {
  if (!listener || std::find(list.begin(), list.end(), listener) != list.end()) return;
  // DispatchState also walks from the end, so for these lists the listener registered last hears
  // first.
  list.push_back(listener);
}

template <class Listener>
void Fight::ListenAttack(std::vector<Listener*>& list, Listener* listener) {
  if (!listener || std::find(list.begin(), list.end(), listener) != list.end()) return;
  // Keeps buff-owned listeners ahead of all others, each group in registration order. The place is
  // decided once, from the parent the node has now, so it should be attached before it registers.
  if (!OwnedByBuff(NodeOf(listener))) {
    list.push_back(listener);
    return;
  }
  size_t at = 0;
  // Finds the last buff-owned listener and inserts after it: b3 joining [b1, b2, a1] gets place 2
  // and gives [b1, b2, b3, a1]. With none found the place stays 0, the front.
  for (size_t i = list.size(); i-- > 0;) {
    if (OwnedByBuff(NodeOf(list[i]))) {
      at = i + 1;
      break;
    }
  }
  list.insert(list.begin() + static_cast<ptrdiff_t>(at), listener);
}

// The lists hold bare pointers and own nothing, so a listener has to unregister before it is
// destroyed. Registering twice or removing an absent listener changes nothing.
void Fight::RegisterUpdate(IUpdate* listener) { RegisterFront(m_UpdateList, listener); }
void Fight::UnRegisterUpdate(IUpdate* listener) { Remove(m_UpdateList, listener); }
void Fight::RegisterFixedUpdate(IFixedUpdate* listener) { RegisterFront(m_FixedUpdateList, listener); }
void Fight::UnRegisterFixedUpdate(IFixedUpdate* listener) { Remove(m_FixedUpdateList, listener); }
void Fight::RegisterLateUpdate(ILateUpdate* listener) { RegisterFront(m_LateUpdateList, listener); }
void Fight::UnRegisterLateUpdate(ILateUpdate* listener) { Remove(m_LateUpdateList, listener); }
void Fight::RegisterAttack(IAttack* listener) { ListenAttack(m_AttackList, listener); }
void Fight::UnRegisterAttack(IAttack* listener) { Remove(m_AttackList, listener); }
void Fight::RegisterAttacked(IAttacked* listener) { ListenAttack(m_AttackedList, listener); }
void Fight::UnRegisterAttacked(IAttacked* listener) { Remove(m_AttackedList, listener); }
void Fight::RegisterStateMachineInitialize(IStateMachineInitialize* listener) {
  RegisterBack(m_StateMachineInitializeList, listener);
}
void Fight::UnRegisterStateMachineInitialize(IStateMachineInitialize* listener) {
  Remove(m_StateMachineInitializeList, listener);
}
void Fight::RegisterStateMachineChange(IStateMachineChange* listener) {
  RegisterBack(m_StateMachineChangeList, listener);
}
void Fight::UnRegisterStateMachineChange(IStateMachineChange* listener) { Remove(m_StateMachineChangeList, listener); }

// These walks do not use Guarded: an exception from a listener ends the walk and reaches the
// caller, unlike in an attack.
void Fight::Update() { CallBackwards(m_UpdateList, &IUpdate::Update); }

void Fight::FixedUpdate() { CallBackwards(m_FixedUpdateList, &IFixedUpdate::FixedUpdate); }

void Fight::LateUpdate() { CallBackwards(m_LateUpdateList, &ILateUpdate::LateUpdate); }

std::vector<Ptr<Fight>> Fight::FightsOf(const display::Animator& animator) {
  std::vector<Ptr<Fight>> fights;
  // Looked up with find, since indexing would leave an empty entry for an animator that no fight
  // knows.
  auto found = FightMap().find(&animator);
  if (found != FightMap().end())
    for (Fight* fight : found->second) fights.emplace_back(fight);
  return fights;
}

namespace {

/// Tells every fight of the animator: its event first, then those of its listeners that are its effects and limits;
/// anything else that registered is passed over.
template <class Raised, class Listener, class... Params, class... Args>
void DispatchState(const display::Animator& animator, Raised Fight::* event, std::vector<Listener*> Fight::* list,
                   void (Listener::*hook)(Params...), Args&... args) {
  auto found = FightMap().find(&animator);
  if (found == FightMap().end()) return;
  // A copy, because handlers may add or forget animators, which changes or erases the map entry
  // during the walk.
  const std::vector<Fight*> fights = found->second;
  for (Fight* fight : fights) {
    // Keeps this fight alive through its own event and listeners, which may dispose or release it.
    Ref<Fight> keep(fight);
    if (!(fight->*event).Empty()) (fight->*event).Raise(args...);
    // A reference, not a copy, so listeners that leave during the walk are seen to be gone; the
    // index check below covers a list that shrank by several.
    const std::vector<Listener*>& listeners = fight->*list;
    for (size_t i = listeners.size(); i-- > 0;) {
      if (i >= listeners.size()) continue;
      const Reflected* node = NodeOf(listeners[i]);
      if (dynamic_cast<const effect::FightEffect*>(node) || dynamic_cast<const limit::FightLimit*>(node))
        (listeners[i]->*hook)(args...);
    }
  }
}

}  // namespace

void Fight::StateEnter(display::Animator& animator, const display::AnimatorState& state, int layerIndex) {
  DispatchState(animator, &Fight::OnStateEnter, &Fight::m_StateMachineChangeList, &IStateMachineChange::OnStateEnter,
                animator, state, layerIndex);
}

void Fight::StateExit(display::Animator& animator, const display::AnimatorState& state, int layerIndex) {
  DispatchState(animator, &Fight::OnStateExit, &Fight::m_StateMachineChangeList, &IStateMachineChange::OnStateExit,
                animator, state, layerIndex);
}

// Whole state machines use their own listener list, apart from that of single states, so a node
// that wants both registers twice.
void Fight::StateMachineEnter(display::Animator& animator, int32_t stateMachinePathHash) {
  DispatchState(animator, &Fight::OnStateMachineEnter, &Fight::m_StateMachineInitializeList,
                &IStateMachineInitialize::OnStateMachineEnter, animator, stateMachinePathHash);
}

void Fight::StateMachineExit(display::Animator& animator, int32_t stateMachinePathHash) {
  DispatchState(animator, &Fight::OnStateMachineExit, &Fight::m_StateMachineInitializeList,
                &IStateMachineInitialize::OnStateMachineExit, animator, stateMachinePathHash);
}

}  // namespace fight_scene
