// Game actions on contacts in a sprite's area: attack pairings with the player, the player's automatic pick-up of
// drops, and an animator trigger when the player touches something.
#include "base/system/fresh_start.h"
#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/ui/object_fly_effect.h"

namespace project {

using fight_scene::component::TriggerAttach2D;

namespace {

/// The recorder on the area's object, added when missing.
Ptr<TriggerAttach2D> RecorderOf(Ptr<Collider> area) {
  // Components that use colliders on the same object share one recorder, so switching it off for
  // one switches it off for the others.
  return area ? area->Owner()->FindOrAddComponent<TriggerAttach2D>() : nullptr;
}

void EnableArea(Ptr<TriggerAttach2D> recorder, Ptr<Collider> area, bool enabled) {
  if (recorder) recorder->SetEnabled(enabled);
  if (area) area->SetEnabled(enabled);
}

/// Drops with a pick-up request under way, with the time it was made. Shared by the players of all scenes.
OrderedMap<Weak<SpriteResource>, int64_t> s_SpriteResourceMap;

}  // namespace

// The map is static and outlives any one component, so it is emptied here; otherwise an old
// request time could hold back a new pick-up.
ON_FRESH_START(SpritePlayerAutomaticPick) { s_SpriteResourceMap.Clear(); }

/// Opens an attack pairing between its sprite and each fighting sprite in its area, when one of the two is the player.
class SpriteFightAttack : public Component {
  // OnEnter opens pairings in m_FightAttackMap. They are closed by OnExit, by the sweep in
  // OnUpdate or by OnDisabled, and each of these calls AttackEnd if both fights still exist.
  REFLECTED(SpriteFightAttack);

 public:
  Weak<Collider> collider2d;

 protected:
  // OnEnabled subscribes through these two references, so they have to be found first.
  void OnCreated() override {
    m_SpriteFight = Owner()->FindComponent<SpriteFight>();
    m_TriggerAttach2D = RecorderOf(collider2d.Get());
  }
  void OnEnabled() override {
    if (const Ptr<TriggerAttach2D> recorder = m_TriggerAttach2D.Get()) {
      m_Hooks.push_back(recorder->OnTriggerEnter.Subscribe(this, &SpriteFightAttack::OnEnter));
      m_Hooks.push_back(recorder->OnTriggerExit.Subscribe(this, &SpriteFightAttack::OnExit));
    }
    if (const Ptr<SpriteFight> sprite = m_SpriteFight.Get()) {
      m_Hooks.push_back(sprite->OnActiveChange.Subscribe(this, &SpriteFightAttack::OnActive));
      m_Hooks.push_back(sprite->OnVisibleChange.Subscribe(this, &SpriteFightAttack::OnVisible));
      // OnVisibleChange reports only later changes, so the area is brought in line with the
      // present visibility here.
      EnableArea(m_TriggerAttach2D.Get(), collider2d.Get(), sprite->Visible());
    }
  }
  void OnUpdate() override {
    const Ptr<TriggerAttach2D> recorder = m_TriggerAttach2D.Get();
    if (!recorder || m_FightAttackMap.Empty()) return;
    // The pairs are copied because Remove below changes the map, which must not happen while it is
    // being iterated.
    std::vector<std::pair<Weak<SpriteFight>, Weak<Collider>>> pairings;
    for (const auto& [sprite, collider] : m_FightAttackMap) pairings.emplace_back(sprite, collider);
    for (const auto& [sprite, collider] : pairings) {
      // Catches pairings that no exit event closed, for example because a fight was already gone
      // and Partner returned null in OnExit.
      const bool inside = std::ranges::any_of(
          recorder->TriggerList(), [&](const Weak<Collider>& each) { return Same(each.Get(), collider.Get()); });
      if (inside) continue;
      // Close accepts a partner that no longer exists, so the entry is removed in either case.
      Close(sprite.Get());
      m_FightAttackMap.Remove(sprite);
    }
  }
  void OnDisabled() override {
    // The hooks go first and the map is emptied before any closing, so whatever AttackEnd sets off
    // can neither add a pairing through these events nor find one still listed.
    m_Hooks.clear();
    std::vector<Weak<SpriteFight>> open;
    for (const auto& [sprite, collider] : m_FightAttackMap) open.push_back(sprite);
    m_FightAttackMap.Clear();
    for (const Weak<SpriteFight>& sprite : open) Close(sprite.Get());
  }

 private:
  /// The fighting sprite of the collider, when a pairing with it may be made.
  Ptr<SpriteFight> Partner(Ptr<Collider> other) const {
    const Ptr<SpriteFight> owner = m_SpriteFight.Get();
    const Ptr<SpriteFight> entering = other ? other->Owner()->FindComponent<SpriteFight>() : nullptr;
    // Both sides need a fight, and one of them has to be the player, so two sprites that are not
    // players never pair up.
    if (!owner || !owner->Fight() || !entering || !entering->Fight()) return nullptr;
    return Is<SpritePlayer>(owner) || Is<SpritePlayer>(entering) ? entering : nullptr;
  }
  void OnEnter(Ptr<Collider> other) {
    const Ptr<SpriteFight> entering = Partner(other);
    // A sprite with two colliders in the area still gets one AttackBegin, and the map keeps the
    // collider that came first.
    if (!entering || m_FightAttackMap.Contains(entering)) return;
    // Partner has just checked the owner and both fights, so they are used here without another
    // test.
    m_SpriteFight->Fight()->AttackBegin(entering->Fight());
    m_FightAttackMap.Set(entering, other);
  }
  void OnExit(Ptr<Collider> other) {
    const Ptr<SpriteFight> leaving = Partner(other);
    if (!leaving || !m_FightAttackMap.Contains(leaving)) return;
    m_SpriteFight->Fight()->AttackEnd(leaving->Fight());
    m_FightAttackMap.Remove(leaving);
  }
  void Close(Ptr<SpriteFight> partner) {
    const Ptr<SpriteFight> owner = m_SpriteFight.Get();
    if (owner && owner->Fight() && partner && partner->Fight()) owner->Fight()->AttackEnd(partner->Fight());
  }
  // Activity switches the collider alone, while OnVisible switches the recorder with it.
  void OnActive(bool active) {
    if (const Ptr<Collider> area = collider2d.Get()) area->SetEnabled(active);
  }
  void OnVisible(Ptr<SpriteBase>, bool visible) { EnableArea(m_TriggerAttach2D.Get(), collider2d.Get(), visible); }

  Weak<SpriteFight> m_SpriteFight;
  Weak<TriggerAttach2D> m_TriggerAttach2D;
  /// Its handlers on the area's and the sprite's events, while it is enabled.
  std::vector<Subscription> m_Hooks;
  // Keyed by partner; the value is the collider that opened the pairing, which OnUpdate looks for
  // in the recorder's list.
  OrderedMap<Weak<SpriteFight>, Weak<Collider>> m_FightAttackMap;
};

/// Picks up the drops that enter the player's area, once they have come to rest and loaded.
class SpritePlayerAutomaticPick : public Component {
  // OnEnter decides about a drop, and Later calls it again a frame on when the drop is not ready.
  // The request's callback clears the drop from the shared map and starts the fly effect.
  REFLECTED(SpritePlayerAutomaticPick);

 public:
  /// A drop is asked for at most once in this time.
  static constexpr int64_t kRequestMilliseconds = 5000;

  Weak<Collider> collider2d;
  std::string resourceFlyTemplate;

 protected:
  void OnCreated() override {
    m_SpritePlayer = Owner()->FindComponent<SpritePlayer>();
    m_TriggerAttach2D = RecorderOf(collider2d.Get());
  }
  void OnEnabled() override {
    if (const Ptr<TriggerAttach2D> recorder = m_TriggerAttach2D.Get())
      m_Entering = recorder->OnTriggerEnter.Subscribe(this, &SpritePlayerAutomaticPick::OnEnter);
    if (const Ptr<SpritePlayer> player = m_SpritePlayer.Get())
      m_Activity = player->OnActiveChange.Subscribe(this, &SpritePlayerAutomaticPick::OnActive);
  }
  void OnDisabled() override {
    m_Entering.End();
    m_Activity.End();
  }

 private:
  void OnActive(bool active) {
    if (const Ptr<Collider> area = collider2d.Get()) area->SetEnabled(active);
  }
  void OnEnter(Ptr<Collider> other) {
    // The search includes inactive objects, so the drop's own Active state is tested separately.
    const Ptr<SpriteResource> drop =
        other ? other->Owner()->FindInChildren<SpriteResource>(Inactive::Include) : nullptr;
    if (!drop || !drop->Active()) return;
    const int64_t now = orvanta::Time::NowMillisecond();
    // A drop asked for at 10000 is refused at 14999 and accepted at 15000. The callback removes
    // the entry, so the time limit matters for requests whose callback has not run.
    if (const int64_t* asked = s_SpriteResourceMap.Find(drop); asked && now - *asked < kRequestMilliseconds) return;
    // A drop that is still loading is tried again without a position, so it may move in the
    // meantime.
    if (drop->AsyncLoad() >= 1) return Later(other, drop, std::nullopt);
    // Copied now because the callback needs them when the drop itself may be gone.
    const Vec3 position = drop->Position();
    const Tid tid = drop->resourceTid;
    // Each try uses up one count. A resting drop with a count of 2 is put off twice and asked for
    // on the third try. If it moves in between, the retry ends and another enter event has to
    // start a new one.
    if (drop->IgnoreAutomaticPickTimes() >= 1) {
      drop->SetIgnoreAutomaticPickTimes(drop->IgnoreAutomaticPickTimes() - 1);
      return Later(other, drop, position);
    }
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    if (!persistence) return;
    // Noted before the request is made: a callback that runs at once must find the entry to
    // remove, not have it written after it.
    s_SpriteResourceMap.Set(drop, now);
    // The callback captures no pointer to this component, so it can still finish after the
    // component is gone.
    persistence->PickupResource(
        drop, {}, [weak = Weak<SpriteResource>(drop), name = resourceFlyTemplate, position, tid] {
          s_SpriteResourceMap.Remove(weak);
          ObjectFlyEffect::Take(name, [position, tid](Ptr<SceneObject> fly) {
            fly->GetTransform()->SetPosition(position);
            // The flying object starts where the drop lay and is given the same resource, so it
            // looks like what was picked up.
            if (const Ptr<SpriteResource> shown = fly->FindInChildren<SpriteResource>(Inactive::Include))
              shown->SetResource(tid);
          });
        });
  }
  /// Tries again at the end of the next frame; with a position, only once the drop rests there.
  void Later(Ptr<Collider> other, Ptr<SpriteResource> drop, std::optional<Vec3> restsAt) {
    // Collider and drop are held weakly across the wait; if either disappears, the retry ends
    // quietly.
    RoutineUtility::EndOfFrameNextRun(
        this,
        [this, collider = Weak<Collider>(other), weak = Weak<SpriteResource>(drop), restsAt] {
          const Ptr<Collider> live = collider.Get();
          const Ptr<SpriteResource> still = weak.Get();
          if (!live || !still) return;
          // The limit is on the squared distance, so a shift of 0.00001 or more counts as
          // movement.
          if (restsAt && (still->Position() - *restsAt).LengthSquared() >= 1e-10f) return;
          // Runs through all the checks again, including the request time, since another player
          // may have asked for the drop meanwhile.
          OnEnter(live);
        },
        orvanta::ProfilerTag::Of("SpritePlayerAutomaticPick.OnAutomaticPickTriggerEnter2D"));
  }

  Weak<SpritePlayer> m_SpritePlayer;
  Weak<TriggerAttach2D> m_TriggerAttach2D;
  Subscription m_Entering, m_Activity;
};

/// Fires an animator trigger when the player's body or interaction trigger touches its area.
class SpriteAnimatorTriggerParameterByAttachPlayer : public Component {
  // Its subscriptions are made once on the first frame and last until destruction, so disabling
  // the component does not end them.
  REFLECTED(SpriteAnimatorTriggerParameterByAttachPlayer);

 public:
  Weak<Collider> collider2d;
  Weak<display::Animator> animator;
  std::string parameterName;
  std::string playerTag;
  ColliderType colliderType = ColliderType::Interaction;

 protected:
  void OnFirstFrame() override {
    m_SpriteBase = Owner()->FindComponent<SpriteBase>();
    m_TriggerAttach2D = RecorderOf(collider2d.Get());
    if (const Ptr<TriggerAttach2D> recorder = m_TriggerAttach2D.Get())
      m_Touching = recorder->OnTriggerEnter.Subscribe(this, &SpriteAnimatorTriggerParameterByAttachPlayer::OnTouch);
    if (const Ptr<SpriteBase> sprite = m_SpriteBase.Get()) {
      m_Visibility = sprite->OnVisibleChange.Subscribe(this, &SpriteAnimatorTriggerParameterByAttachPlayer::OnVisible);
      // Sets the starting state, as the subscription above tells only of changes.
      EnableArea(m_TriggerAttach2D.Get(), collider2d.Get(), sprite->Visible());
    }
  }
  void OnDestroyed() override {
    m_Touching.End();
    m_Visibility.End();
  }

 private:
  void OnTouch(Ptr<Collider> other) {
    if (parameterName.empty()) return;
    const Ptr<SpriteBase> sprite = SpriteBase::GetSprite<SpriteBase>(other);
    const Ptr<SceneObject> root = sprite ? sprite->Root() : nullptr;
    // The tag is read from the root of the touching sprite, not from the collider's own object.
    if (!root || root->Tag() != playerTag) return;
    const Ptr<Collider> trigger = sprite->Trigger(colliderType);
    const Ptr<display::Animator> shown = animator.Get();
    // The collider that entered has to be the very trigger the sprite has for colliderType, so the
    // player's other colliders do not fire the parameter.
    if (trigger && Same(trigger, other) && shown) shown->SetTrigger(parameterName);
  }
  void OnVisible(Ptr<SpriteBase>, bool visible) { EnableArea(m_TriggerAttach2D.Get(), collider2d.Get(), visible); }

  Weak<SpriteBase> m_SpriteBase;
  Weak<TriggerAttach2D> m_TriggerAttach2D;
  Subscription m_Touching, m_Visibility;
};

DESCRIBE(SpriteFightAttack, "Project.Fight").Field(FIELD(collider2d));
DESCRIBE(SpritePlayerAutomaticPick, "Project.Fight").Field(FIELD(collider2d)).Field(FIELD(resourceFlyTemplate));
DESCRIBE(SpriteAnimatorTriggerParameterByAttachPlayer, "Project.Fight")
    .Field(FIELD(collider2d))
    .Field(FIELD(animator))
    .Field(FIELD(parameterName))
    .Field(FIELD(playerTag))
    .Field(FIELD(colliderType));

}  // namespace project
