/*
 * Gives world objects an icon while the state in their guide's table row holds for its task, and
 * moves the icons after them in the late update. Objects register when enabled and unregister when
 * disabled; task events do the same for all objects of a guide at once. One map lists the known
 * objects by guide, with or without an icon, and another pairs objects with the icons they have
 * now. Icons are copied from a template and go back to a pool when released. Register only assigns
 * an icon; Place turns it on, positions it and loads its sprite.
 */
#include "project/bound/guide/guide_scene_manager.h"

#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "forms/asset/sprite_loading.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/guide/guide_ids.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "project/scene/scene_manager.h"
#include "project/singletons/state_singleton.h"
#include "project/utility/line_utility.h"
#include "rules/table/guides.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

// The signed angle in degrees from one direction to the other, counterclockwise positive, in the
// range -180 to 180. The lengths cancel out, so neither vector needs to be normalised. From (0,
// -1) to (1, 0) the cross product is 1 and the dot product 0, which gives 90; to (0, 1) it gives
// 180.
float AngleFromDown(Vec2 from, Vec2 to) {
  const float cross = from.x * to.y - from.y * to.x, dot = from.x * to.x + from.y * to.y;
  return std::atan2(cross, dot) * 180 / std::numbers::pi_v<float>;
}

}  // namespace

void GuideScene::OnEnabled() {
  if (const Ptr<GuideSceneManager> manager = GuideSceneManager::Instance()) manager->Register(this);
}

void GuideScene::OnDisabled() {
  if (const Ptr<GuideSceneManager> manager = GuideSceneManager::Instance()) manager->UnRegister(this);
}

DESCRIBE(GuideScene, "Project.Effect").Field(FIELD(variableId)).Field(FIELD(spriteRoot));
DESCRIBE(GuideSceneConfig, "Project.Runtime.Effect")
    .Field(FIELD(backgroundTransform))
    .Field(FIELD(icon))
    .Field(FIELD(animator))
    .Field(FIELD(parameterName));

void GuideSceneManager::OnCreated() {
  s_Instance = this;
  // The template is just a source for copies and must not show up as an icon itself.
  if (const Ptr<GuideSceneConfig> config = guideSceneConfig) config->Owner()->SetActive(false);
}

void GuideSceneManager::OnFirstFrame() { StartRoutine(Start(this)); }

Routine GuideSceneManager::Start(Weak<GuideSceneManager> self) {
  co_await Wait::Until("the scene guides", [] { return GuideSceneTable::s_Table.IsLoaded() && ready::LoggedIn(); });
  if (const Ptr<GuideSceneManager> manager = self) manager->Load();
}

void GuideSceneManager::Load() {
  for (const auto& row : GuideSceneTable::Get()) {
    // The map holds one guide for a task. The value is the flipped row id, which is the variableId
    // that objects carry and the key of m_GuideInfoMap; flipping it again leads back to the row.
    if (row.task != 0) m_TaskGuideMap.TryAdd(row.task, FlipGuideId(row.tid));
  }
  m_TaskEvents.push_back(TaskHandleAutoComplete::TaskCompleteEvent.Subscribe(this, &Self::OnTaskComplete));
  m_TaskEvents.push_back(TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(this, &Self::OnTaskStateChange));
}

void GuideSceneManager::OnDestroyed() {
  m_TaskEvents.clear();
  // Cleared only while it still points here, so a manager that has taken over stays registered.
  if (s_Instance.Is(this)) s_Instance = nullptr;
}

bool GuideSceneManager::ShowsFor(int64_t taskTid, int64_t state) {
  const bool complete = TaskHandleAutoComplete::IsComplete(taskTid);
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // Condition tasks are judged by completion alone, so over means the same as completed, and a row
  // that asks for NOT_ACCEPTED does not hold.
  if (TaskManager::Catalogue()->IsConditionTask(taskTid)) {
    switch (state) {
      case TaskStatusTypeCode::NOT_COMPLETED:
      case TaskStatusTypeCode::NOT_OVER:
        return !complete;
      case TaskStatusTypeCode::COMPLETED:
      case TaskStatusTypeCode::OVER:
        return complete;
      default:
        return false;
    }
  }
  const Ref<Task> task = tasks ? tasks->GetTask(taskTid) : nullptr;
  // A task that the manager does not hold counts as not accepted, and no other state holds for it.
  if (!task) return state == TaskStatusTypeCode::NOT_ACCEPTED;
  const bool over = task->GetState() == TaskState::Over;
  // Several states can hold at once: a task that is complete but not over satisfies both COMPLETED
  // and NOT_OVER. NOT_ACCEPTED ends in the default, since the task is held here.
  switch (state) {
    case TaskStatusTypeCode::NOT_COMPLETED:
      return !over && !complete;
    case TaskStatusTypeCode::COMPLETED:
      return complete;
    case TaskStatusTypeCode::OVER:
      return over;
    case TaskStatusTypeCode::NOT_OVER:
      return !over;
    default:
      return false;
  }
}

Ptr<GuideSceneConfig> GuideSceneManager::IconOf(Ptr<GuideScene> scene) const { return m_GuideSceneMap.GetOr(scene); }

void GuideSceneManager::Register(Ptr<GuideScene> scene) {
  if (!scene) return;
  const auto row = GuideSceneTable::Get(FlipGuideId(scene->variableId));
  if (!row) return;
  // The object is listed before its state is tested, so that a later task event can find it
  // through RegisterAll even if it gets no icon now.
  std::vector<Weak<GuideScene>>& list = m_GuideInfoMap[scene->variableId];
  if (std::ranges::none_of(list, [&](const Weak<GuideScene>& each) { return each.Is(scene.Get()); }))
    list.emplace_back(scene);
  // A row without a task shows its icon whatever the tasks do.
  if (row->task != 0 && !ShowsFor(row->task, row->state)) return;
  // Registering again leaves the present icon in place, so task events may call this repeatedly.
  if (m_GuideSceneMap.Contains(scene)) return;
  const Ptr<GuideSceneConfig> original = guideSceneConfig;
  Ptr<GuideSceneConfig> icon;
  // The pool holds weak pointers, so icons destroyed in the meantime are dropped until a live one
  // turns up. A copy of the template is made only when none is left.
  while (!icon && !m_IconRootList.empty()) {
    icon = m_IconRootList.back();
    m_IconRootList.pop_back();
  }
  if (!icon && original) {
    const Ptr<SceneObject> copy = Instantiate(original->Owner(), original->Owner()->Parent());
    icon = copy->FindComponent<GuideSceneConfig>();
  }
  if (icon) m_GuideSceneMap.Set(scene, icon);
}

void GuideSceneManager::UnRegister(Ptr<GuideScene> scene) {
  if (!scene) return;
  if (const Ptr<GuideSceneConfig> icon = m_GuideSceneMap.GetOr(scene)) {
    // Hidden at once, because Place no longer visits an icon that has left the map.
    icon->Owner()->SetActive(false);
    m_IconRootList.emplace_back(icon);
  }
  m_GuideSceneMap.Remove(scene);
  if (std::vector<Weak<GuideScene>>* list = m_GuideInfoMap.Find(scene->variableId)) {
    if (const Ptr<SpriteOutline> outline = OutlineOf(*scene)) m_ActiveCallbackMap.Remove(outline);
    // Takes the object off the list along with entries whose object is gone. RegisterAll will not
    // find it after this until Register is called for it again, as OnEnabled does.
    std::erase_if(*list, [&](const Weak<GuideScene>& each) { return !each || each.Is(scene.Get()); });
  }
}

// Inactive children are searched too, so the outline is found while its sprite is hidden and Place
// can still ask for the sprite's state.
Ptr<SpriteOutline> GuideSceneManager::OutlineOf(const GuideScene& scene) {
  const Ptr<Transform> root = scene.spriteRoot.Get();
  return root ? root->Owner()->FindInChildren<SpriteOutline>(Inactive::Include) : nullptr;
}

void GuideSceneManager::RegisterAll(int64_t variableId) {
  if (const std::vector<Weak<GuideScene>>* list = m_GuideInfoMap.Find(variableId)) {
    for (const Weak<GuideScene>& each : std::vector<Weak<GuideScene>>(*list)) Register(each);
  }
}

void GuideSceneManager::UnRegisterAll(int64_t variableId) {
  if (const std::vector<Weak<GuideScene>>* list = m_GuideInfoMap.Find(variableId)) {
    // UnRegister erases from the stored list, so a copy is walked. Going backwards puts the first
    // object's icon on top of the pool, where Register takes from: with icons 1 and 2 for two
    // objects, 2 is put back first, then 1, and 1 is handed out next.
    const std::vector<Weak<GuideScene>> scenes = *list;
    for (auto each = scenes.rbegin(); each != scenes.rend(); ++each) UnRegister(*each);
  }
}

void GuideSceneManager::OnTaskComplete(Ptr<Task> task) {
  const int64_t* guide = task ? m_TaskGuideMap.Find(task->Tid()) : nullptr;
  if (!guide || !m_GuideInfoMap.Contains(*guide)) return;
  const auto row = GuideSceneTable::Get(FlipGuideId(*guide));
  if (!row) return;
  // Completion ends the first two states. It leaves NOT_OVER holding, as a completed task need not
  // be over; OVER is left to the state change handler.
  if (row->state == TaskStatusTypeCode::NOT_ACCEPTED || row->state == TaskStatusTypeCode::NOT_COMPLETED) {
    UnRegisterAll(*guide);
  } else if (row->state == TaskStatusTypeCode::COMPLETED || row->state == TaskStatusTypeCode::NOT_OVER) {
    RegisterAll(*guide);
  }
}

void GuideSceneManager::OnTaskStateChange(Ptr<Task> task, TaskState, TaskState now) {
  const int64_t* guide = task ? m_TaskGuideMap.Find(task->Tid()) : nullptr;
  if (!guide || !m_GuideInfoMap.Contains(*guide)) return;
  const int64_t id = *guide;
  const auto row = GuideSceneTable::Get(FlipGuideId(id));
  if (!row) return;
  const bool over = now == TaskState::Over, complete = TaskHandleAutoComplete::IsComplete(task->Tid());
  switch (row->state) {
    // A task that changes its state has been accepted, so the icons go whatever the new state is.
    case TaskStatusTypeCode::NOT_ACCEPTED:
      UnRegisterAll(id);
      break;
    case TaskStatusTypeCode::NOT_COMPLETED:
      if (over || complete) {
        UnRegisterAll(id);
      } else {
        // Register still tests ShowsFor for the row, so this call offers icons rather than forcing
        // them.
        RegisterAll(id);
      }
      break;
    case TaskStatusTypeCode::COMPLETED:
      if (over) {
        if (complete) RegisterAll(id);
        UnRegisterAll(id);
      } else if (complete) {
        RegisterAll(id);
      }
      break;
    case TaskStatusTypeCode::OVER:
      if (over) RegisterAll(id);
      break;
    case TaskStatusTypeCode::NOT_OVER:
      if (over) {
        UnRegisterAll(id);
      } else {
        RegisterAll(id);
      }
      break;
    default:
      break;
  }
}

void GuideSceneManager::OnLateUpdate() {
  if (m_GuideSceneMap.Empty() || !Camera::Main()) return;
  // A copy is walked, so that objects registered or unregistered while icons are being placed do
  // not disturb the loop. Pairs with a dead object or icon are skipped.
  for (const auto& [scene, config] : OrderedMap<Weak<GuideScene>, Weak<GuideSceneConfig>>(m_GuideSceneMap)) {
    const Ptr<GuideScene> each = scene;
    const Ptr<GuideSceneConfig> icon = config;
    if (each && icon) Place(*each, *icon, each->variableId);
  }
}

void GuideSceneManager::Place(GuideScene& scene, GuideSceneConfig& config, int64_t variableId) {
  const Ptr<Scene> own = scene.GetScene();
  // An object outside the current scene keeps its icon, but hidden. Without a scene manager this
  // test is left out.
  if (SceneManager::Instance() && (!own || own->Handle() != SceneManager::CurrentScene())) {
    config.Owner()->SetActive(false);
    return;
  }
  const Ptr<RectTransform> region = regionTransform;
  if (!region) return;
  const Rect r = region->LocalRect();
  if (const Ptr<SpriteOutline> outline = OutlineOf(scene)) {
    if (const Ptr<SpriteAlive> sprite = outline->FindComponent<SpriteAlive>()) {
      // Place runs every frame, so the handler is added once for each outline. It hides the icon
      // as soon as the sprite turns inactive, without waiting for the next late update.
      if (!m_ActiveCallbackMap.Contains(outline)) {
        m_ActiveCallbackMap.Set(
            outline, sprite->OnActiveChange.Subscribe(this, [this, guide = Weak<GuideScene>(&scene)](bool active) {
              // The icon is looked up when the event comes, since the object may by then have
              // another one from the pool, or none.
              const Ptr<GuideSceneConfig> icon = guide ? IconOf(guide.Get()) : nullptr;
              if (!active && icon) icon->Owner()->SetActive(false);
            }));
      }
      if (!sprite->Active()) {
        config.Owner()->SetActive(false);
        return;
      }
    }
  }
  const Vec3 s = Camera::Main()->WorldToScreen(scene.GetTransform()->Position());
  const Vec2 screen = Screen::Size(), res = FormManager::Resolution;
  // Turns screen pixels into form units with the origin at the centre. On a 1920 x 1080 screen
  // with a resolution of 1280 x 720, say, the pixel (1440, 540) becomes (320, 0).
  const Vec2 a{(s.x - screen.x / 2) / screen.x * res.x, (s.y - screen.y / 2) / screen.y * res.y};
  const Ptr<RectTransform> background = config.backgroundTransform;
  const Vec2 b = background ? background->LocalRect().Size() : Vec2{};
  // The region is widened by half the background's size on every side, so an icon counts as inside
  // until it has wholly left. With x from -500 to 500 and a background 100 wide, positions from
  // -550 up to but not including 550 pass.
  const bool inside = r.x - b.x / 2 <= a.x && a.x < r.x - b.x / 2 + r.width + b.x && r.y - b.y / 2 <= a.y &&
                      a.y < r.y - b.y / 2 + r.height + b.y;
  config.Owner()->SetActive(true);
  const Ptr<Animator> animator = config.animator;
  if (inside) {
    if (animator && !config.parameterName.empty()) animator->SetBool(config.parameterName, true);
    config.GetTransform()->SetPosition({a.x, a.y, 0});
    return;
  }
  const Vec2 c = r.Center();
  const Vec2 corners[] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  // Looks for the edge that the line from the region's centre to the object crosses, and puts the
  // icon there. For a region reaching 500 sideways and 300 up and down around (0, 0), an object at
  // (1000, 200) puts it at (500, 100). The modulo closes the outline from the last corner to the
  // first, and the first hit ends the search, as a line through a corner can meet two edges.
  for (int edge = 0; edge < 4; ++edge) {
    const std::optional<Vec2> cross = LineUtility::SegmentCrossPoint(c, a, corners[edge], corners[(edge + 1) % 4]);
    if (!cross) continue;
    config.GetTransform()->SetPosition({cross->x, cross->y, 0});
    const Vec2 towards = a - c;
    // Angle 0 is straight down, so an object directly to the right turns the background by 90. An
    // object practically at the centre has no direction and gets 0.
    const float angle =
        std::sqrt(towards.x * towards.x + towards.y * towards.y) < 1e-15f ? 0 : AngleFromDown({0, -1}, towards);
    if (background) background->SetLocalAngles({0, 0, angle});
    break;
  }
  if (animator && !config.parameterName.empty()) animator->SetBool(config.parameterName, false);
  const auto row = GuideSceneTable::Get(FlipGuideId(variableId));
  // Remembered for each icon: one name for all would starve the second icon of a name and reload two names forever.
  if (!row || row->icon == config.m_IconName) return;
  // Noted before the load begins, so the following frames do not ask for the same sprite while it
  // is on its way. A pooled icon keeps its name, and so loads again only for a guide with a
  // different one.
  config.m_IconName = row->icon;
  // The load may end after the icon is destroyed, so the callback holds weak pointers and its own
  // copy of the name.
  LoadSpriteAsync(row->icon, [icon = Weak<Image>(config.icon), name = row->icon,
                              owner = Weak<GuideSceneConfig>(&config)](Ref<Sprite> sprite) {
    const Ptr<GuideSceneConfig> each = owner;
    if (!each || each->m_IconName != name) return;  // another icon was asked for since
    if (const Ptr<Image> image = icon) image->SetSprite(sprite);
  });
}

DESCRIBE(GuideSceneManager, "Project.Effect").Field(FIELD(regionTransform)).Field(FIELD(guideSceneConfig));

}  // namespace project
