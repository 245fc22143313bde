// Renderers that act on scene sprites: fire their abilities, tie the player's hit points to its soda, put them at a
// position, and let a screen element follow one.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/fight.h"
#include "forms/form/form_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "rules/fight/fight_calculate.h"
#include "rules/table/fight.schema.h"

namespace project {

using fight_scene::container::Ability;

namespace {

Ptr<SpriteAlive> SpriteOf(int32_t sceneHandle, const Input<Int64>& uid) {
  const Ptr<Int64> value = uid.Value();
  // An input without a value names no sprite, so callers need only the one null test on the
  // result.
  return value ? SpriteAlive::GetSpriteByUid(sceneHandle, static_cast<int32_t>(value->Value())) : nullptr;
}

bool HasAbilities(const SpriteAlive& sprite) { return sprite.Fight() && !sprite.Fight()->AbilityList().empty(); }

}  // namespace

/// Fires a sprite's abilities, the first it has of a priority list, while a flag is true; with
/// defaultStateForFirstAbility the sprite stays hidden until its first listed ability has fired. Its routines run on
/// the shared host, outlive its disabling, and end when it is gone.
class DRSpriteFireAbility : public WithSourceType<WatchingRenderer, Boolean> {
  REFLECTED(DRSpriteFireAbility);

 public:
  Input<Boolean> dataProvider;
  Weak<SpriteAlive> sprite;
  std::vector<uint32_t> abilities{0};
  bool defaultStateForFirstAbility = false;

  int32_t AbilityIndex() const { return m_AbilityIndex; }

 protected:
  void OnCreated() override {
    if (const Ptr<SpriteAlive> target = sprite) target->SetRenderState(false);
    DataRenderer::OnCreated();
  }

  void Execute() override {
    const Ptr<SpriteAlive> target = sprite;
    // A false flag ends only the check here. UpdateFire reads the flag itself on each turn of its
    // loop and lets go of its ability there.
    if (!Firing()) return StopCheck();
    // A held ability blocks a new shot, so firing this renderer again while m_Ability is set
    // changes nothing.
    if (!target || m_Ability || abilities.empty()) return;
    StopCheck();
    if (m_UpdateRoutine.IsRunning()) {
      ShowForFirst();
      m_UpdateRoutine.Stop();
    }
    m_UpdateRoutine = {};
    if (HasAbilities(*target)) return FireFrom(0);
    StartCheck();
  }

 private:
  bool Firing() const { return dataProvider.Or(false); }

  /// Shows the sprite once its first listed ability is the one held.
  void ShowForFirst() {
    const Ptr<SpriteAlive> target = sprite;
    if (target && defaultStateForFirstAbility && m_AbilityIndex == 0 && !target->RenderState()) {
      target->SetRenderState(true);
    }
  }
  void Forget() {
    // The handle is dropped, not stopped, because UpdateFire calls this on itself and still has
    // steps to run. With the handle empty, a following FireFrom can start a fresh UpdateFire.
    m_Ability = nullptr;
    m_AbilityIndex = -1;
    m_UpdateRoutine = {};
  }

  void StartCheck() {
    if (!m_CheckRoutine.IsRunning()) m_CheckRoutine = RoutineUtility::StartRoutine(nullptr, Check(this));
  }
  void StopCheck() {
    if (!m_CheckRoutine.IsRunning()) return;
    const Ptr<SpriteAlive> target = sprite;
    // The check may have hidden the sprite while it waited. Ending it without a shot has to show
    // the sprite again, or it would stay hidden with nothing left to bring it back.
    if (target && defaultStateForFirstAbility && !target->RenderState()) target->SetRenderState(true);
    m_CheckRoutine.Stop();
  }

  void FireFrom(size_t start) {
    const Ptr<SpriteAlive> target = sprite;
    if (!target) return;
    // Nothing is fired out of view; the check takes over and calls back with 0 once the sprite is
    // seen and has abilities.
    if (!target->Visible()) return StartCheck();
    // This has to run before the index is cleared below, since it acts only while the index is 0.
    ShowForFirst();
    m_Ability = nullptr;
    m_AbilityIndex = -1;
    // The conditional yields a vector value, and the const reference keeps it alive to the end of
    // the method, also when the sprite has no fight.
    const auto& owned = target->Fight() ? target->Fight()->AbilityList() : std::vector<Ref<Ability>>{};
    // The outer loop walks the priority list and the inner one what the sprite has, so list order
    // wins over ownership order. With abilities {7, 3} and a sprite that has 9 and 3, index 0
    // finds nothing and index 1 takes 3, leaving m_AbilityIndex at 1.
    for (size_t index = start; index < abilities.size() && !m_Ability; ++index) {
      for (const Ref<Ability>& ability : owned) {
        if (ability->id != abilities[index]) continue;
        m_Ability = ability;
        m_AbilityIndex = static_cast<int32_t>(index);
        break;
      }
    }
    // With no listed ability on the sprite, the index stays -1 and no routine is started here, so
    // the next try needs another call.
    if (!m_Ability) return;
    m_FireState = m_Ability->Fire(Time::NowMillisecond());
    const bool success = m_FireState == Ability::Status::Success;
    // The sprite stays hidden in one case only: the flag is set, the first listed ability was
    // chosen and it has not succeeded yet. A fallback at index 1 shows the sprite at once, even if
    // its shot has to wait.
    if (!(defaultStateForFirstAbility && m_AbilityIndex == 0 && !success)) target->SetRenderState(true);
    if (!success && !m_UpdateRoutine.IsRunning()) {
      m_UpdateRoutine = RoutineUtility::StartRoutine(nullptr, UpdateFire(this));
    }
  }

  /// While the sprite is out of view, or has no abilities yet: fires once it has and is seen.
  static Routine Check(DRSpriteFireAbility* self) {
    // The routine can outlive the renderer, so it holds it weakly and tests it again after each
    // wait. The lambda below dereferences it and may be called only once that test has passed.
    const Weak<DRSpriteFireAbility> owner(self);
    const auto hidden = [&] { return owner->defaultStateForFirstAbility; };
    if (const Ptr<SpriteAlive> target = owner ? owner->sprite : nullptr) {
      if (hidden() && target->Visible() && target->RenderState()) target->SetRenderState(false);
    }
    while (owner) {
      const Ptr<SpriteAlive> target = owner->sprite;
      if (!target) co_return;
      if (HasAbilities(*target) && target->Visible()) {
        if (hidden() && !target->RenderState()) target->SetRenderState(true);
        // This routine is about to end, so its handle is cleared before firing; otherwise a
        // StopCheck or StartCheck reached from FireFrom would take it for one still waiting.
        owner->m_CheckRoutine = {};
        owner->FireFrom(0);
        co_return;
      }
      // In view but without abilities, the sprite is hidden if the flag asks for it. Out of view
      // its render state is turned back on, with or without the flag.
      if (hidden() && target->Visible() && target->RenderState()) {
        target->SetRenderState(false);
      } else if (!target->Visible() && !target->RenderState()) {
        target->SetRenderState(true);
      }
      co_await Wait::NextFrame();
    }
  }

  /// Follows the held ability until it is over, firing again what failed, and from the first listed one once it ends.
  static Routine UpdateFire(DRSpriteFireAbility* self) {
    const Weak<DRSpriteFireAbility> owner(self);
    // The loop ends when the renderer is gone, the ability is released or the flag turns false;
    // the steps after it then clean up for whichever it was.
    while (owner && owner->m_Ability && owner->Firing()) {
      const Ptr<SpriteAlive> target = owner->sprite;
      if (!target) break;
      const Ref<Ability> ability = owner->m_Ability;
      if (owner->m_FireState == Ability::Status::Waiting) {
        if (ability->WaitingState()) {
          if (target->Visible()) {
            co_await Wait::NextFrame();
          } else {
            // Leaving view while waiting gives the ability up. The continue then fails the loop
            // condition without waiting a frame, and the last line of this routine hands the
            // sprite to the check.
            owner->m_Ability = nullptr;
          }
          continue;
        }
        // A wait that is over counts as a successful shot, and the block below handles it in the
        // same frame.
        owner->m_FireState = Ability::Status::Success;
      }
      if (owner->m_FireState == Ability::Status::Success) {
        owner->ShowForFirst();
        // With three abilities, index 2 is the last. The size is cast before the subtraction so
        // that an emptied list gives -1, which makes every index the last, instead of wrapping to
        // a huge unsigned number.
        const bool last = owner->m_AbilityIndex >= static_cast<int32_t>(owner->abilities.size()) - 1;
        // The ability has ended, so the choice starts over from the top of the list. Forget must
        // come first: FireFrom starts no new UpdateFire while the handle still shows this one
        // running.
        if (!ability->FireState()) {
          owner->Forget();
          if (!owner->abilities.empty()) owner->FireFrom(0);
          co_return;
        }
        // The last listed ability is not followed to its end; it is let go while still firing, and
        // the routine finishes.
        if (last) {
          owner->Forget();
          co_return;
        }
      } else {
        // Any other status means the shot did not take, so the same ability is tried once a frame
        // until the status changes.
        owner->m_FireState = ability->Fire(Time::NowMillisecond());
      }
      co_await Wait::NextFrame();
    }
    if (!owner) co_return;
    // ShowForFirst needs index 0 and Forget sets it to -1, so swapping these two could leave the
    // sprite hidden.
    owner->ShowForFirst();
    owner->Forget();
    const Ptr<SpriteAlive> target = owner->sprite;
    if (target && !target->Visible() && !owner->m_CheckRoutine.IsRunning()) owner->StartCheck();
  }

  // -1 while no ability is chosen; otherwise the position in `abilities` of the chosen one.
  int32_t m_AbilityIndex = -1;
  Ref<Ability> m_Ability;
  Ability::Status m_FireState = Ability::Status::Success;
  RoutineHandle m_CheckRoutine;
  RoutineHandle m_UpdateRoutine;
};

DESCRIBE(DRSpriteFireAbility, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "是否释放")
    .Field(FIELD(sprite), "精灵")
    .Field(FIELD(abilities), "技能列表")
    .Field(FIELD(defaultStateForFirstAbility), "首个技能前隐藏");

/// Ties the player's hit points to its soda: the soda sets them, and a loss of hit points, no more than the soda left,
/// is asked for as a soda deduction.
class DRSpriteFightAttributeSync : public SourceRenderer<Int64> {
  REFLECTED(DRSpriteFightAttributeSync);

 public:
  Input<Int64> dataProvider;
  Input<Int64> maxValueDataProvider;
  Input<Int64> sodaDeductValueDataProvider;
  Input<Boolean> sodaDeductStateDataProvider;

 protected:
  void Initialize() override {
    const Ptr<SpritePlayer> player = Player();
    if (!player || !player->Fight()) return Log::Warning("This scene has no player ({0})", Owner()->Name());
    // The order matters: Reset reads m_Soda for the starting hit points, the old values are taken
    // after it, and the change events come last, so the set-up is not mistaken for a loss.
    m_Soda = dataProvider.Value();
    Reset(*player);
    m_AttrHp = player->Fight()->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HP);
    m_OldAttrHp = m_AttrHp ? m_AttrHp->Value() : 0;
    m_OldSoda = m_Soda ? m_Soda->Value() : 0;
    RegisterChangeEvent(m_Soda);
    RegisterChangeEvent(m_AttrHp);
    player->RevertLastPosition();
  }
  void Dispose() override {
    // Execute returns at once when either reference is empty, so a late call after this does
    // nothing.
    m_Soda = nullptr;
    m_AttrHp = nullptr;
  }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    if (!m_Soda || !m_AttrHp) return;
    const int64_t soda = m_Soda->Value();
    if (soda != m_OldSoda) {
      // Both old values are moved before SetValue, because that may notify this renderer and enter
      // Execute again; the nested call then finds no difference and asks for no deduction.
      m_OldSoda = soda;
      m_OldAttrHp = soda;
      m_AttrHp->SetValue(soda);
    }
    const int64_t hp = m_AttrHp->Value();
    if (hp == m_OldAttrHp) return;
    // From 100 to 70 hit points with 100 soda, 30 is lost and 30 is asked for; with 10 soda left
    // only 10 is. A gain from 70 to 90 gives -20 and is dropped below, yet m_OldAttrHp has moved,
    // so later losses count from 90.
    const int64_t lost = m_OldAttrHp - hp;
    m_OldAttrHp = hp;
    const int64_t deduction = std::min(soda, lost);
    const Ptr<Int64> value = sodaDeductValueDataProvider.Value();
    const Ptr<Boolean> request = sodaDeductStateDataProvider.Value();
    if (deduction <= 0 || !value || !request) return;
    // The amount goes in before the request, so whoever reacts to the request reads the new one.
    // Passing through false makes the true a change even if the last request was never cleared.
    value->SetValue(deduction);
    request->SetValue(false);
    request->SetValue(true);
  }

 private:
  Ptr<SpritePlayer> Player() const {
    for (const Ptr<SpritePlayer>& player : SpritePlayer::PlayerList()) {
      if (player->SceneHandle() == SceneHandle()) return player;
    }
    return nullptr;
  }
  void Reset(SpritePlayer& player) {
    fight_scene::Fight::Attribute& attr = player.Fight()->Attr();
    // A missing maximum counts as 0, and so does missing soda. The current value is not clamped to
    // the maximum here.
    const int64_t max = maxValueDataProvider.Or(0);
    attr.BaseAttributeMap->SetItem(FightAttributeTypeCode::HP, max);
    attr.MaxAttributeMap->SetItem(FightAttributeTypeCode::HP, max);
    attr.AttributeMap->SetItem(FightAttributeTypeCode::HP, m_Soda ? m_Soda->Value() : 0);
    FightCalculate::Reset(attr);
  }

  Ref<Int64> m_Soda;
  int64_t m_OldSoda = 0;
  Ref<Int64> m_AttrHp;
  int64_t m_OldAttrHp = 0;
};

DESCRIBE(DRSpriteFightAttributeSync, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "汽水值")
    .Field(FIELD(maxValueDataProvider), "汽水最大值")
    .Field(FIELD(sodaDeductValueDataProvider), "扣除汽水值")
    .Field(FIELD(sodaDeductStateDataProvider), "扣除汽水状态");

/// Puts a sprite back at its birth position.
class DRSpriteMoveToBirthPosition : public DataRenderer {
  REFLECTED(DRSpriteMoveToBirthPosition);

  Input<Int64> spriteDataProvider;
  Weak<DPStorageForBool> storageComplete;

  void Execute() override {
    const Ptr<SpriteAlive> target = SpriteOf(SceneHandle(), spriteDataProvider);
    if (!target) return;
    target->SetPosition(target->BirthPosition());
    // Reported only after the move; when the sprite is not found, the storage stays as it was.
    if (const Ptr<DPStorageForBool> complete = storageComplete) complete->SetValue(true);
  }
};

DESCRIBE(DRSpriteMoveToBirthPosition, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号")
    .Field(FIELD(storageComplete), "完成暂存器");

/// Puts a sprite at a position: once, or held there every frame while the status is true, and at least until the
/// sprite stands on its collider layer.
class DRSpriteMoveToPosition : public DataRenderer {
  REFLECTED(DRSpriteMoveToPosition);

  Input<Int64> spriteDataProvider;
  Input<Boolean> statusDataProvider;
  Input<Vector3> positionDataProvider;

  void Dispose() override { m_Routine.Stop(); }

  void Execute() override {
    const Ptr<SpriteAlive> target = SpriteOf(SceneHandle(), spriteDataProvider);
    if (!target) {
      // The sprite may not be made yet.
      return RoutineUtility::DelayOneFrame(
          this,
          [this] {
            // The renderer may have been disabled within that frame. While it is not, Execute
            // repeats this each frame until the uid finds a sprite.
            if (Initialized() && Enabled()) Execute();
          },
          "DRSpriteMoveToPosition.Execute");
    }
    // Without a position the single move goes to the origin, whereas Hold leaves the sprite where
    // it stands.
    if (!statusDataProvider.Or(false)) return target->SetPosition(positionDataProvider.Or(Vec3{}));
    if (!m_Routine.IsRunning()) m_Routine = StartRoutine(Hold(this, target));
  }

  static Routine Hold(DRSpriteMoveToPosition* self, Weak<SpriteAlive> sprite) {
    while (const Ptr<SpriteAlive> target = sprite) {
      // Holding ends only when the sprite has its combined collider and the status is false. A
      // false status alone keeps a sprite without one in place.
      if (target->Combine2D() && !self->statusDataProvider.Or(false)) break;
      const Vec3 wanted = self->positionDataProvider.Or(target->Position());
      const Vec3 delta = target->Position() - wanted;
      // The squared distance is compared, so the limit is 0.00001 units: a sprite 0.001 off gives
      // 0.000001 and is moved, while a smaller drift costs no write.
      if (Dot(delta, delta) >= 1e-10f) target->SetPosition(wanted);
      co_await Wait::NextFrame();
    }
    self->m_Routine = {};
  }

  RoutineHandle m_Routine;
};

DESCRIBE(DRSpriteMoveToPosition, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号")
    .Field(FIELD(statusDataProvider), "保持位置")
    .Relied(FIELD(positionDataProvider), "位置");

/// Keeps a screen element over a sprite while a status is true. The screen canvas has its world origin at the
/// screen's centre, one unit a design unit.
class DRSpritePositionSync : public SourceRenderer<Int64> {
  REFLECTED(DRSpritePositionSync);

 public:
  Input<Int64> dataProvider;
  Input<Boolean> statusDataProvider;
  /// In design units.
  Vec2 offset;

  /// Where a world point shows on the screen canvas.
  static Vec3 CanvasPointOf(Vec3 screenPoint, Vec2 offset) {
    const Vec2 screen = Screen::Size();
    // The point becomes a share of the screen from its centre, then design units. If the screen is
    // 2000 by 1000 and Resolution 1000 by 500, (1500, 500) lies (500, 0) from the centre, a share
    // of (0.25, 0), and lands at (250, 0) plus the offset.
    const Vec2 at = (Vec2{screenPoint.x, screenPoint.y} - screen * 0.5f) / screen * FormManager::Resolution + offset;
    return {at.x, at.y, 0};
  }

 protected:
  void Initialize() override { Watch(dataProvider, statusDataProvider); }
  void Dispose() override { m_Routine.Stop(); }
  void OnValueChange() override { Execute(); }

  void Execute() override {
    if (!statusDataProvider.Or(false)) return m_Routine.Stop();
    // The lookup uses the current scene, not the scene of this component as the two move renderers
    // above do.
    const Ptr<SpriteAlive> target = SpriteOf(SceneManager::CurrentScene(), dataProvider);
    if (target) m_Routine = StartRoutine(FollowSprite(this, target));
  }

 private:
  static Routine FollowSprite(DRSpritePositionSync* self, Weak<SpriteAlive> sprite) {
    // The sprite is held weakly, so the loop ends by itself once it is destroyed.
    while (const Ptr<SpriteAlive> target = sprite) {
      if (!self->statusDataProvider.Or(false)) break;
      // In a frame without a main camera the element keeps its last place, and following resumes
      // when there is one.
      if (const Ptr<Camera> camera = Camera::Main()) {
        const Vec3 point = camera->WorldToScreen(target->GetTransform()->Position());
        self->GetTransform()->SetPosition(CanvasPointOf(point, self->offset));
      }
      co_await Wait::NextFrame();
    }
  }

  RoutineHandle m_Routine;
};

DESCRIBE(DRSpritePositionSync, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "精灵唯一编号")
    .Field(FIELD(statusDataProvider), "是否跟随")
    .Field(FIELD(offset), "偏移");

}  // namespace project
