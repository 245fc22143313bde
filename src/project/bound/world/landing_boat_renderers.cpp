// The landing boat on the island's side: it rows in to the landing point, rows out to sea, and tells the landing
// manager when its staging is over.
#include "binding/base/data_consumer.h"
#include "display/animation/animator.h"
#include "display/render/components/renderer.h"
#include "display/timeline/timeline_director.h"
#include "display/tween/tween.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_placement.h"
#include "project/player_control/landing_boat_manager.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

/// 0 mainly upward, 1 sideways while rising, 2 sideways while falling (and no direction), 3 mainly downward.
int DirectionIndex(Vec3 direction) {
  const float length = std::sqrt(direction.LengthSquared());
  const Vec3 unit = length > 1e-5f ? direction / length : Vec3{};
  const float ax = std::abs(unit.x);
  if (unit.y > 0) return unit.y > ax ? 0 : 1;
  return ax < -unit.y ? 3 : 2;
}

int64_t IslandProperty() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Int64> island = logic ? logic->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_ISLAND) : nullptr;
  return island ? island->Value() : 0;
}

void EndPreparation(std::optional<Vec3> position = std::nullopt) {
  if (const Ptr<LandingBoatManager> manager = LandingBoatManager::Instance()) manager->LandingPrepareComplete(position);
}

/// Sets the first trigger, then the one for the direction; nothing unless there are four and a first.
void Face(Ptr<Animator> animator, const std::string& first, const std::vector<std::string>& byDirection,
          Vec3 direction) {
  if (!animator || byDirection.size() != 4 || first.empty()) return;
  animator->SetTrigger(first);
  const std::string& trigger = byDirection[static_cast<size_t>(DirectionIndex(direction))];
  if (!trigger.empty()) animator->SetTrigger(trigger);
}

/// Moves the boat between two local positions over `seconds`, carrying the sprites' bounds along.
void Row(Ptr<SceneObject> boat, const std::vector<Weak<SpriteBase>>& sprites, Vec3 end, float seconds,
         Action completed = {}) {
  const Ptr<Transform> transform = boat->GetTransform();
  Tween& tween = *Tweens::MoveLocal(transform, end, std::max(seconds, 0.f));
  tween.OnStep([sprites] {
    for (const Weak<SpriteBase>& each : sprites) {
      if (const Ptr<SpriteBase> sprite = each) sprite->CalcBounds();
    }
  });
  if (completed) tween.OnComplete(std::move(completed));
}

Vec3 MirrorFor(float fromX, float toX) { return toX < fromX ? Vec3{-1, 1, 1} : Vec3::One(); }

/// What the boat's two renderers share: the boat, the sprites that ride in it, where it starts and its animator.
class BoatRenderer : public DataRenderer {
 public:
  Weak<SceneObject> boat;
  std::vector<Weak<SpriteBase>> sprites;
  Weak<Transform> startTransform;
  Weak<Animator> animator;

 protected:
  /// Faces the boat along the way from `end` to it, or with `toEnd` from it to `end`.
  void FaceAlong(const Weak<Transform>& end, bool toEnd, const std::string& first,
                 const std::vector<std::string>& byDirection) {
    const Ptr<SceneObject> rowed = boat;
    const Ptr<Transform> to = end;
    if (!rowed || !to) return;
    const Vec3 fromEnd = rowed->GetTransform()->LocalPosition() - to->LocalPosition();
    Face(animator, first, byDirection, toEnd ? -fromEnd : fromEnd);
  }
};

}  // namespace

/// Rows the boat in from the sea to the landing point while the landing timeline plays, and counts the landing.
class DRBoatLanding : public BoatRenderer {
  REFLECTED(DRBoatLanding);

 public:
  Weak<TimelineDirector> islandLandDirector;
  Weak<Transform> entryTransform;
  std::vector<std::string> parameterNames = std::vector<std::string>(4);
  std::string parameterName;

  /// From the landing timeline.
  void OnLandingSignal() { FaceAlong(entryTransform, false, parameterName, parameterNames); }

 protected:
  void Execute() override {
    const Ptr<SceneObject> rowed = boat;
    const Ptr<Transform> start = startTransform, entry = entryTransform;
    const Ptr<TimelineDirector> director = islandLandDirector;
    if (!rowed || !start || !entry || !director || director->IsPlaying()) return;
    Tweens::CompleteAll(rowed->GetTransform());
    rowed->GetTransform()->SetLocalPosition(start->LocalPosition());
    rowed->GetTransform()->SetLocalScale(MirrorFor(start->LocalPosition().x, entry->LocalPosition().x));
    Row(rowed, sprites, entry->LocalPosition(), static_cast<float>(director->Duration()));
    director->Stop();
    director->Play();
    const int64_t island = IslandProperty();
    const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
    if (island != 0 && counters) counters->Add(CounterTypeCode::LANDING_BY_BOAT, 1, {}, {island});
  }
};

DESCRIBE(DRBoatLanding, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(boat), "小船")
    .Field(FIELD(sprites), "精灵")
    .Field(FIELD(islandLandDirector), "登岛时间轴")
    .Field(FIELD(startTransform), "起点")
    .Field(FIELD(entryTransform), "登岛点")
    .Field(FIELD(animator), "动画机")
    .Field(FIELD(parameterNames), "方向参数")
    .Field(FIELD(parameterName), "参数")
    .Method(METHOD(OnLandingSignal));

/// Rows the boat out to sea while the leaving timeline plays; the landing preparation ends once, as the boat leaves
/// the view or, if it is still seen, as its move ends.
class DRBoatLeaving : public BoatRenderer {
  REFLECTED(DRBoatLeaving);

 public:
  Weak<Renderer> boatRenderer;
  Weak<TimelineDirector> islandLeaveDirector;
  Weak<Transform> exitTransform;
  std::vector<std::string> animParameterNames = std::vector<std::string>(4);
  std::string animParameterName;

  /// From the leaving timeline.
  void OnLeavingSignal() { FaceAlong(exitTransform, true, animParameterName, animParameterNames); }
  /// From the leaving timeline.
  void OnSignalMoveBoat() {
    const Ptr<SceneObject> rowed = boat;
    const Ptr<Transform> start = startTransform, exit = exitTransform;
    if (!rowed || !start || !exit) return;
    m_Watch.Stop();
    m_Mooring.Stop();
    rowed->GetTransform()->SetLocalPosition(start->LocalPosition());
    const Ptr<TimelineDirector> director = islandLeaveDirector;
    const float seconds = director ? static_cast<float>(director->Duration()) - 1 : 0;
    Row(rowed, sprites, exit->LocalPosition(), seconds, Action(this, [this] { OnMoved(); }));
    m_Watch = StartRoutine(WatchBoat(this));
  }

 protected:
  void Execute() override {
    const Ptr<SceneObject> rowed = boat;
    const Ptr<Transform> exit = exitTransform, start = startTransform;
    const Ptr<TimelineDirector> director = islandLeaveDirector;
    if (!rowed || !exit || !director || director->IsPlaying()) return;
    rowed->GetTransform()->SetLocalScale(
        MirrorFor(start ? start->LocalPosition().x : exit->LocalPosition().x, exit->LocalPosition().x));
    director->Stop();
    director->Play();
  }

 private:
  bool BoatSeen() const {
    const Ptr<Renderer> renderer = boatRenderer;
    return renderer && renderer->IsVisible();
  }
  void OnMoved() {
    if (BoatSeen()) {
      m_Watch.Stop();
      Moor();
      EndPreparation();
      return;
    }
    // Out of sight, the watch ends the preparation. The ship stays loaded while the player is ashore, so the boat
    // must be back at its mooring for the return aboard.
    m_Mooring = StartRoutine(MoorOnReturn(this));
  }
  /// Puts the boat back beside the ship, its sprites' bounds with it, which decide whether it is drawn.
  void Moor() {
    const Ptr<Transform> start = startTransform;
    const Ptr<SceneObject> rowed = boat;
    if (!start || !rowed) return;
    rowed->GetTransform()->SetLocalPosition(start->LocalPosition());
    for (const Weak<SpriteBase>& each : sprites) {
      if (const Ptr<SpriteBase> sprite = each) sprite->CalcBounds();
    }
  }
  bool ShipShown() const {
    const Ptr<Scene> scene = GetScene();
    return scene && scene->Handle() == SceneManager::CurrentScene();
  }
  static Routine WatchBoat(DRBoatLeaving* self) {
    while (self->BoatSeen()) co_await Wait::NextFrame();
    EndPreparation();
  }
  /// Once the player has left the ship (or no landing is under way any more, one that never switched scenes) and the
  /// ship is shown again: sprites measure their bounds only in the scene on show, so the boat moors under the cover
  /// of the loading screen that brings the player back.
  static Routine MoorOnReturn(DRBoatLeaving* self) {
    const auto landing = [] {
      const Ptr<LandingBoatManager> manager = LandingBoatManager::Instance();
      return manager && manager->LandingSceneId() != 0;
    };
    while (self->ShipShown() && landing()) co_await Wait::NextFrame();
    while (!self->ShipShown()) co_await Wait::NextFrame();
    self->Moor();
  }

  RoutineHandle m_Watch;
  RoutineHandle m_Mooring;
};

DESCRIBE(DRBoatLeaving, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(boat), "小船")
    .Field(FIELD(sprites), "精灵")
    .Field(FIELD(boatRenderer), "小船渲染器")
    .Field(FIELD(islandLeaveDirector), "离岛时间轴")
    .Field(FIELD(startTransform), "起点")
    .Field(FIELD(exitTransform), "终点")
    .Field(FIELD(animator), "动画机")
    .Field(FIELD(animParameterNames), "方向参数")
    .Field(FIELD(animParameterName), "参数")
    .Method(METHOD(OnSignalMoveBoat))
    .Method(METHOD(OnLeavingSignal));

/// Waits for the leaving timeline to run and the boat to vanish, then ends the landing preparation with where the
/// player is to appear on the island.
class DRLandingBoatPrepareComplete : public DataRenderer {
  REFLECTED(DRLandingBoatPrepareComplete);

 public:
  Weak<Renderer> boatRenderer;
  Weak<TimelineDirector> islandLeaveDirector;

  /// Where the player of the landing's island stands: at the place of its first task that is not over, else at its
  /// birth position; none leaves it to the manager.
  static std::optional<Vec3> PlayerPosition() {
    const Ptr<LandingBoatManager> manager = LandingBoatManager::Instance();
    const RowPtr<SceneTable> scene = manager ? SceneTable::Get(manager->LandingSceneId()) : nullptr;
    if (!scene || scene->island.empty() || !IslandTable::Get(scene->island.front())) return std::nullopt;
    const int64_t island = IslandProperty();
    const auto sceneTidOf = [](Ptr<Component> sprite) {
      const Ptr<Scene> home = sprite ? sprite->GetScene() : nullptr;
      return home ? SceneManager::GetSceneTid(home->Path()) : 0;
    };
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    Ptr<SpritePlayer> player = scenes ? As<SpritePlayer>(scenes->GetIslandPlayer()) : nullptr;
    if (!player || sceneTidOf(player) != island) {
      player = nullptr;
      for (const Ptr<SpritePlayer>& each : SpritePlayer::PlayerList()) {
        if (sceneTidOf(each) == island) {
          player = each;
          break;
        }
      }
    }
    if (!player) return std::nullopt;
    const Ptr<SpriteBirthPositionForTaskState> places = player->FindComponent<SpriteBirthPositionForTaskState>();
    if (!places) return player->BirthPosition();
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const BirthPosition& place : places->positions) {
      const RowPtr<TaskTidReferenceTable> reference = TaskTidReferenceTable::Get(place.referenceTid);
      if (reference && reference->task_tid != 0 && tasks && !tasks->IsOver(reference->task_tid)) return place.position;
    }
    return std::nullopt;
  }

 protected:
  void Execute() override { m_Routine = StartRoutine(WaitForBoat(this)); }

 private:
  static Routine WaitForBoat(DRLandingBoatPrepareComplete* self) {
    const auto playing = [self] {
      const Ptr<TimelineDirector> director = self->islandLeaveDirector;
      return director && director->IsPlaying();
    };
    while (!playing()) co_await Wait::NextFrame();
    for (;;) {
      const Ptr<Renderer> renderer = self->boatRenderer;
      if (!renderer || !renderer->IsVisible() || !playing()) break;
      co_await Wait::NextFrame();
    }
    EndPreparation(PlayerPosition());
  }

  RoutineHandle m_Routine;
};

DESCRIBE(DRLandingBoatPrepareComplete, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(boatRenderer), "小船渲染器")
    .Field(FIELD(islandLeaveDirector), "离岛时间轴");

}  // namespace project
