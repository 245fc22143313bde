/*
 * Places sprites, or shows and hides them, as their scene starts or becomes current. The task
 * component waits for the sprite's own birth position, saves it, then re-evaluates its list
 * whenever a task ends. The off-screen components put off their work to the end of the first
 * frame, where Prepare gathers player, camera and blocking polygons into one Search; TestAngle
 * then judges single angles against it and Place applies the first that passes. The random
 * component rolls on being enabled and again on scene changes.
 */
#include "project/fight/sprite_components/sprite_placement.h"

#include "base/system/random.h"
#include "display/render/components/camera.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_player.h"
#include "project/scene/scene_tid.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/utility/line_utility.h"
#include "project/utility/polygon_utility.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/tasks.schema.h"

namespace project {

// Birth position by task state

const BirthPosition* SpriteBirthPositionForTaskState::FirstPending() const {
  // Without a TaskManager no task counts as over, so the first entry with a usable row wins.
  // Entries whose row is missing or has a zero task_tid are skipped. The result points into
  // positions and holds only while that vector is unchanged.
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  for (const BirthPosition& entry : positions) {
    const auto row = TaskTidReferenceTable::Get(entry.referenceTid);
    if (row && row->task_tid != 0 && !(tasks && tasks->IsOver(row->task_tid))) return &entry;
  }
  return nullptr;
}

void SpriteBirthPositionForTaskState::OnCreated() {
  const Ptr<SpriteAlive> sprite = FindComponent<SpriteAlive>();
  m_SpriteAlive = sprite;
  if (!sprite) return;
  // Initialize saves the sprite's own birth position, so it must not run before the sprite has
  // one.
  if (sprite->BirthPositionInitialized()) {
    Initialize();
  } else {
    m_BirthInitialize = sprite->OnBirthPositionInitialize.Subscribe(this, &Self::Initialize);
  }
}

void SpriteBirthPositionForTaskState::Initialize() {
  const Ptr<SpriteAlive> sprite = m_SpriteAlive;
  if (!sprite) return;
  // Saved before anything below overwrites it: this is the position to return to once no listed
  // task is pending.
  m_BirthPosition = sprite->BirthPosition();
  m_BirthInitialize = {};
  m_TaskStateChange =
      TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(this, [this](Ptr<Task>, TaskState, TaskState state) {
        // The task that changed is not compared with the list; the end of any task leads to a
        // fresh look at all entries.
        if (state != TaskState::Over) return;
        const Ptr<SpriteAlive> alive = m_SpriteAlive;
        if (!alive) return;
        // Goes back to the saved position first, so that it stands when nothing is pending. With
        // entries for tasks A and B, the end of A gives B's position and the end of B then gives
        // the saved one.
        alive->SetBirthPosition(m_BirthPosition);
        if (const BirthPosition* pending = FirstPending()) alive->SetBirthPosition(pending->position);
      });
  if (const BirthPosition* pending = FirstPending()) {
    sprite->SetPosition(pending->position);
    sprite->SetBirthPosition(pending->position);
  }
}

// Off-screen placement

namespace {

// Null when the component has no scene or the scene has no player; both OnFirstFrame methods use
// that to leave the sprite where it is.
Ptr<Component> PlayerOf(const Component& component) {
  const Ptr<Scene> scene = component.GetScene();
  return scene ? ScenePlayers::FirstInScene(scene->Path()) : nullptr;
}

}  // namespace

std::optional<SpriteResetPositionOutScreenOnStart::Search> SpriteResetPositionOutScreenOnStart::Prepare() const {
  const Ptr<Component> player = PlayerOf(*this);
  const Ptr<Camera> camera = Camera::Main();
  if (!player || !camera) return std::nullopt;
  Search search;
  const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>();
  if (sprite && !sprite->Renderers().empty()) search.size = sprite->CombineBounds().size.XY();
  const Ptr<SpriteAlive> playerSprite = player->Owner()->FindInChildren<SpriteAlive>();
  search.centre = playerSprite ? playerSprite->Position().XY() : player->GetTransform()->Position().XY();
  // The first running polygon layer of this scene settles the matter, even when it has no trigger
  // polygons. The list then stays empty and no angle is blocked.
  for (const Weak<TilemapColliderCombine2D>& each : TilemapColliderCombine2D::InstanceList()) {
    const Ptr<TilemapColliderCombineForPolygonCollider2D> layer = As<TilemapColliderCombineForPolygonCollider2D>(each);
    if (!layer || !layer->IsRunning() || !Same(layer->GetScene(), GetScene())) continue;
    if (layer->TriggerPolygons()) search.polygons = *layer->TriggerPolygons();
    break;
  }
  const float halfHeight = camera->HalfHeight();
  const Vec2 pixels = camera->PixelSize();
  // A zero pixel height would divide by zero, so the view is then taken as square. With a half
  // height of 5 and 1920 by 1080 pixels, the half width is about 8.89.
  const float halfWidth = pixels.y > 0 ? halfHeight * pixels.x / pixels.y : halfHeight;
  const Vec2 at = camera->GetTransform()->Position().XY();
  search.view = {at.x - halfWidth, at.y - halfHeight, 2 * halfWidth, 2 * halfHeight};
  return search;
}

std::optional<Vec2> SpriteResetPositionOutScreenOnStart::TestAngle(const Search& search, float angle) {
  const Rect& view = search.view;
  const Vec2 middle = view.Center();
  // The ray is one unit longer than half the diagonal, so its end lies outside the view at every
  // angle. A view of 8 by 6 has its corners 5 from the middle, and the ray is 6 long.
  const Vec2 end = middle + Vec2::FromDegrees(angle) * (view.Size().Length() / 2 + 1);
  const Vec2 min = view.Min(), max = view.Max();
  // Left, bottom, top and right edge, in that order.
  const std::array<std::array<Vec2, 2>, 4> edges = {
      {{min, Vec2{min.x, max.y}}, {min, Vec2{max.x, min.y}}, {max, Vec2{min.x, max.y}}, {max, Vec2{max.x, min.y}}}};
  Vec2 point = end;
  for (const auto& [a, b] : edges) {
    if (const std::optional<Vec2> cross = LineUtility::SegmentCrossPoint(middle, end, a, b)) {
      point = *cross;
      break;
    }
  }
  // Pushes along one axis only, with x tested first, so a corner moves sideways. The full size
  // leaves a gap: for a right edge at 8 and a width of 2 the point becomes 10, and a sprite
  // centred there starts at 9.
  if (point.x <= min.x) {
    point.x -= search.size.x;
  } else if (point.x >= max.x) {
    point.x += search.size.x;
  } else if (point.y <= min.y) {
    point.y -= search.size.y;
  } else if (point.y >= max.y) {
    point.y += search.size.y;
  }
  // The ray above starts at the middle of the view, but the way tested here runs to the player,
  // who may stand elsewhere.
  for (const std::vector<Vec2>& polygon : search.polygons)
    if (PolygonUtility::IsCross(polygon, point, search.centre)) return std::nullopt;
  return point;
}

// Goes deep before it goes wide: from angle 100 with range 90 it tries 100, 55, 32.5 and so on
// before any larger angle. The range halves from 90 to about 0.7 over eight levels, so a search
// that fails costs 255 tests.
std::optional<Vec2> SpriteResetPositionOutScreenOnStart::SearchPoint(const Search& search, float angle, float range) {
  if (range < 0.5f) return std::nullopt;
  if (const std::optional<Vec2> found = TestAngle(search, angle)) return found;
  if (const std::optional<Vec2> found = SearchPoint(search, angle - range / 2, range / 2)) return found;
  return SearchPoint(search, angle + range / 2, range / 2);
}

void SpriteResetPositionOutScreenOnStart::Place(Vec2 point) {
  if (const Ptr<SpriteBase> sprite = FindComponent<SpriteBase>()) sprite->SetPosition({point.x, point.y, 0});
}

void SpriteResetPositionOutScreenOnStart::OnFirstFrame() {
  // The player is looked up here only to avoid a needless callback; Prepare looks again, as the
  // player may be gone by the end of the frame.
  if (!PlayerOf(*this)) return;
  RoutineUtility::EndOfFrameRun(this, [this] { Run(); }, "SpriteResetPositionOutScreenOnStart.Start");
}

void SpriteResetPositionOutScreenOnStart::Run() {
  const std::optional<Search> search = Prepare();
  if (!search) return;
  const float angle = static_cast<float>(Random::SeededByLocalTicks().Int32(0, 360));
  // Covers almost 90 degrees to either side of a random angle, then the opposite half. If both
  // fail, the sprite keeps its position.
  std::optional<Vec2> found = SearchPoint(*search, angle, 90);
  if (!found) found = SearchPoint(*search, angle + 180, 90);
  if (found) Place(*found);
}

void SpriteResetPositionOutScreenOnStartForCustomAngle::OnFirstFrame() {
  if (!PlayerOf(*this)) return;
  // A fair shuffle, from one generator seeded by the ticks: a sort by coin tosses favours the order it started from.
  Random random = Random::SeededByLocalTicks();
  random.Shuffle(angles);
  // Run is private and not virtual in both classes, so this override has to schedule its own; the
  // base's OnFirstFrame would start the bisecting search instead.
  RoutineUtility::EndOfFrameRun(this, [this] { Run(); }, "SpriteResetPositionOutScreenOnStartForCustomAngle.Start");
}

void SpriteResetPositionOutScreenOnStartForCustomAngle::Run() {
  const std::optional<Search> search = Prepare();
  if (!search) return;
  for (int i = 0; i < 360; ++i) {
    // Even i turns one way and odd i the other: 2 and 3 give 1 and -1, 4 and 5 give 2 and -2, up
    // to 179 and -179. All angles are tried at one offset before the next, so the smallest
    // deviation wins.
    const float offset = i % 2 == 0 ? static_cast<float>(i / 2) : -static_cast<float>((i - 1) / 2);
    for (const float angle : angles) {
      if (const std::optional<Vec2> found = TestAngle(*search, angle + offset)) {
        Place(*found);
        return;
      }
    }
  }
}

// Random reappearance

void SpriteRandomFlush::OnEnabled() {
  m_SceneChange = SceneManager::SceneChange.Subscribe(this, &Self::Check);
  Check();
}

void SpriteRandomFlush::Check() {
  const Ptr<Scene> scene = GetScene();
  // The event also reports changes to other scenes; only the sprite's own scene, once current,
  // counts. Without a SceneManager the check goes ahead.
  if (!scene || (SceneManager::Instance() && scene->Handle() != SceneManager::CurrentScene())) return;
  const Ptr<SpriteAlive> sprite = FindComponent<SpriteAlive>();
  if (!sprite) return;
  Ptr<SceneTid> marker;
  for (const Weak<SceneTid>& each : SceneTid::Instances()) {
    if (each && Same(each->GetScene(), scene)) {
      marker = each;
      break;
    }
  }
  if (!marker) return;
  // No answer about the sprite's presence counts as present. When the answer is false there is no
  // roll and its active state is left alone.
  if (SpriteAlive::PresenceOf(marker->sceneTid, sprite->uidInScene, false).value_or(true)) {
    // A roll of 4999 passes a probability of 5000 and a roll of 5000 does not; a probability of 0
    // never passes.
    if (static_cast<uint32_t>(Random::SeededByLocalTicks().Int32(0, 10000)) < probability) {
      pb::net_scene_revert_hp revert;
      revert.set_scene_id(marker->sceneTid);
      revert.add_sprites(sprite->uidInScene);
      Cmd::SceneRevertHp(revert);
      sprite->SetActive(true);
      return;
    }
    sprite->SetActive(false);
  }
  // Reached after a failed roll or when there was none; a successful roll has already returned and
  // leaves the tree as it is.
  if (const Ptr<display::BehaviourTree> tree = sprite->BehaviorTree()) {
    tree->SetEnabled(true);
    tree->Restart();
  }
}

DESCRIBE(BirthPosition, "Project.Fight.Sprite.Extension").Field(FIELD(referenceTid)).Field(FIELD(position));
DESCRIBE(SpriteBirthPositionForTaskState, "Project.Fight.Sprite.Extension").Field(FIELD(positions));
DESCRIBE(SpriteResetPositionOutScreenOnStart, "Project.Fight.Sprite.Extension");
DESCRIBE(SpriteResetPositionOutScreenOnStartForCustomAngle, "Project.Fight.Sprite.Extension").Field(FIELD(angles));
DESCRIBE(SpriteRandomFlush, "Project.Fight.Sprite.Extension").Field(FIELD(probability));

}  // namespace project
