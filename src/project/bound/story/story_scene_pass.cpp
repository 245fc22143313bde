// The scene-load pass: what the story does each time a scene has loaded.
#include "engine/scene/scene_object.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/task/task_manager.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_npc.h"
#include "project/bound/story/story_points.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/table/scenes.schema.h"

namespace project {
namespace {

/// Stands for "no placement object for this step".
constexpr int32_t kNoPlacement = 2147483647;

// Only two kinds of point carry a task of their own. The empty result lets each caller choose its
// own fallback, which is mostly the row's task.
std::optional<Tid> OwnTaskOf(Ptr<StoryPoint> point) {
  if (const auto child = As<StoryPointTaskChild>(point)) return child->taskId;
  if (const auto storage = As<StoryPointTaskStoragePoint>(point)) return storage->taskId;
  return std::nullopt;
}

// Without a task manager every task reads as not over, so callers take the branch for unfinished
// work.
bool TaskOver(Tid task) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  return tasks && tasks->IsOver(task);
}

/// The own task of the nearest task-child point before `index`; the row's task when there is none.
Tid NearestOwnTask(Tid row, const StoryManager::Sequence& sequence, int index) {
  // Starts one before `index`, so index 0 yields the row's task at once.
  for (int i = index - 1; i >= 0; --i) {
    if (const auto own = OwnTaskOf(sequence[i])) return *own;
  }
  return row;
}

// Compares by identity, not by content. A point that is not in the sequence gives -1, and
// GetNpcTransformTaskId then skips its loop and falls back to the row's task.
int IndexOf(const StoryManager::Sequence& sequence, Ptr<StoryPoint> point) {
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (Same(sequence[i], point)) return static_cast<int>(i);
  }
  return -1;
}

/// What one pass works with.
struct PassData {
  Tid sceneTid = 0;
  // Stays 0 when the player's component is no SpriteAlive. Points of the player's own character
  // are never collected.
  Tid playerTid = 0;
  // Per character, the tasks of its placement children in child order. Position i here matches
  // position i in npcPlacements, and the candidate keys depend on that, so the two must grow
  // together.
  OrderedMap<Tid, std::vector<Tid>> npcTasks;
  OrderedMap<Tid, std::vector<Weak<StoryNpcTransformChild>>> npcPlacements;
  // Each NPC point with its sort key: 1000 times the position of its governing task, plus a stage.
  // kNoPlacement marks a point without a matching placement.
  std::vector<std::pair<Ref<StoryPointNpcTransform>, int32_t>> candidates;
  // Scene states of replayed sequences, held back so that they can be applied in priority order
  // once all sequences have been visited.
  std::vector<Ref<StoryPointSceneState>> sceneStates;
};

/// Collects the NPC points of S, with their keys; with `onlyOver`, only those whose governing task is over.
void Collect(PassData& pass, Tid row, const StoryManager::Sequence& sequence, bool onlyOver) {
  for (const Ref<StoryPoint>& point : sequence) {
    const auto npc = As<StoryPointNpcTransform>(point);
    if (!npc || npc->npc == pass.playerTid || npc->scene != pass.sceneTid) continue;
    StoryManager::NpcTaskLookup found;
    // Also fills `found`, which tells by what kind of point the governing task was reached. The
    // stage below is derived from it.
    const Tid governing = StoryManager::GetNpcTransformTaskId(row, sequence, npc, found);
    if (onlyOver && !TaskOver(governing)) continue;
    // The stage orders points that share a governing task: 0 before it starts, 1 while it runs, 2
    // for the rest. The highest one present wins the placement.
    int32_t stage = 2;
    const auto talkTask = As<StoryPointTalkTask>(found.talkTask);
    const auto taskState = As<StoryPointTaskState>(found.taskState);
    if ((talkTask && talkTask->taskState == StoryPointTalkTask::TaskState::NotStart) ||
        (taskState && taskState->taskState == StoryPointTaskState::TaskState::NotStart)) {
      stage = 0;
    } else if ((talkTask && talkTask->taskState == StoryPointTalkTask::TaskState::Start) ||
               (taskState && taskState->taskState == StoryPointTaskState::TaskState::Start)) {
      stage = 1;
    } else if (found.blackMaskBegin) {
      // Inside an open black-mask run the position in the sequence is the stage, so a later NPC
      // point of the run beats an earlier one.
      stage = IndexOf(sequence, npc);
    }
    int32_t key = kNoPlacement;
    if (const auto* tasks = pass.npcTasks.Find(npc->npc)) {
      const auto at = std::ranges::find(*tasks, governing);
      if (at != tasks->end()) {
        // A task at position 3 with stage 1 gives 3001, and 3001 / 1000 leads back to placement 3.
        // That holds as long as the stage stays below 1000. The product is taken in 64 bits, so a
        // value out of range is caught and not wrapped.
        const int64_t wide = stage + 1000 * static_cast<int64_t>(at - tasks->begin());
        if (wide >= 0 && wide < kNoPlacement) key = static_cast<int32_t>(wide);
      }
    }
    pass.candidates.emplace_back(npc, key);
  }
}

bool AnyActive(const StoryManager::Sequence& sequence) {
  return std::ranges::any_of(sequence, [](const Ref<StoryPoint>& point) { return point->IsActive(); });
}

/// In a task-state sequence whose task is over, runs the start of the first black-mask run that has not ended.
void ResumeBlackMaskRun(const StoryManager::Sequence& sequence) {
  int black = -1;
  for (size_t i = 0; i < sequence.size(); ++i) {
    // The first mask whose task is not over is where the player stopped; earlier runs are done.
    const auto mask = As<StoryPointBlackMask>(sequence[i]);
    if (mask && !TaskOver(mask->taskId)) {
      black = static_cast<int>(i);
      break;
    }
  }
  if (black < 0) return;
  Ptr<StoryPoint> target = sequence[black];
  // Walks back to the begin point of the same run. An end point or another mask in between means
  // that the mask has no begin of its own, and then the mask itself is started. In [state, begin,
  // mask over, end, begin, mask open] the target is index 4.
  for (int i = black - 1; i >= 0; --i) {
    if (Is<StoryPointBlackMaskEnd>(sequence[i]) || Is<StoryPointBlackMask>(sequence[i])) break;
    if (Is<StoryPointBlackMaskBegin>(sequence[i])) {
      target = sequence[i];
      break;
    }
  }
  if (!target->IsRunning() && !target->IsOver()) target->Do();
}

}  // namespace

// Walks back from the NPC point, and the nearest point that can decide does so: an own task, a
// black mask, an open run, or a task-state or talk-task point. If none does, the row's task
// governs. `found` is cleared first, so it describes this call only.
Tid StoryManager::GetNpcTransformTaskId(Tid taskId, const Sequence& storyPoints, Ptr<StoryPoint> npcTransform,
                                        NpcTaskLookup& found) {
  found = {};
  int i = IndexOf(storyPoints, npcTransform) - 1;
  while (i >= 0) {
    const Ptr<StoryPoint> point = storyPoints[i];
    if (const auto own = OwnTaskOf(point)) return *own;
    if (const auto black = As<StoryPointBlackMask>(point)) return black->taskId;
    if (Is<StoryPointBlackMaskBegin>(point)) {
      found.blackMaskBegin = point;
      // The mask of a run follows its begin point, so the search turns forward here. A run without
      // a mask yields 0, not the row's task.
      for (size_t n = i + 1; n < storyPoints.size(); ++n) {
        if (const auto next = As<StoryPointBlackMask>(storyPoints[n])) return next->taskId;
      }
      return 0;
    }
    if (Is<StoryPointTaskState>(point)) {
      found.taskState = point;
      // A state or talk-task point has no task of its own; it tests the one of the nearest
      // task-child point before it.
      return NearestOwnTask(taskId, storyPoints, i);
    }
    if (Is<StoryPointTalkTask>(point)) {
      found.talkTask = point;
      return NearestOwnTask(taskId, storyPoints, i);
    }
    if (Is<StoryPointBlackMaskEnd>(point)) {
      // A closed run no longer governs what comes after its end, so it is stepped over as a whole.
      // In [child, begin, mask, end, npc] the walk meets the end at 3, finds the mask at 2 and the
      // begin at 1, and goes on at 0, where the child's task decides.
      int black = i;
      while (black >= 0 && !Is<StoryPointBlackMask>(storyPoints[black])) --black;
      if (black < 0) return taskId;
      int before = black - 1;
      while (before >= 0 && !Is<StoryPointBlackMaskBegin>(storyPoints[before]) &&
             !Is<StoryPointBlackMaskEnd>(storyPoints[before])) {
        --before;
      }
      // Without a begin point for this mask, only the mask and what follows it are skipped. The
      // index falls in either case, so the loop ends.
      i = (before >= 0 && Is<StoryPointBlackMaskBegin>(storyPoints[before])) ? before - 1 : black - 1;
      continue;
    }
    --i;
  }
  return taskId;
}

void StoryManager::OnLoadSceneCompleted() {
  // A scene that loads before the resume pass is only noted. Initialize calls this again once its
  // sequences have been resumed.
  if (!m_Initialized) {
    m_WaitInitialized = true;
    return;
  }
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  if (player) ScenePass(player);
  // Runs without a player too; only the pass itself depends on one.
  StoryLoadOver::End(SceneManager::CurrentScene());
}

// The order of the steps matters. Placements are read first, because Collect builds its keys from
// them. Then the sequences are started and their NPC points collected, then held-back scene states
// are applied, and last each character is placed once from all its candidates.
void StoryManager::ScenePass(Ptr<Component> player) {
  {
    // No story point registers a flagged scene wait, so only the plain ones are released.
    ReleaseSceneWaits(AssetManager::CurrentScene());

    PassData pass;
    pass.sceneTid = SceneManager::GetSceneTid(AssetManager::CurrentScene());
    if (const auto alive = As<SpriteAlive>(player)) pass.playerTid = alive->spriteId;

    // The placement objects: the container is the parent of the first character found below a root.
    const Ptr<Scene> scene = player->Owner()->GetScene();
    Ptr<StoryNpcTransform> first;
    for (const Ptr<SceneObject>& root : scene ? scene->Roots() : std::vector<Ptr<SceneObject>>{}) {
      if ((first = root->FindInChildren<StoryNpcTransform>(Inactive::Include))) break;
    }
    if (const Ptr<SceneObject> container = first ? first->Owner()->Parent() : nullptr) {
      for (int i = 0; i < container->ChildCount(); ++i) {
        const Ptr<SceneObject> npcObject = container->Child(i);
        const auto holder = npcObject->FindComponent<StoryNpcTransform>();
        // The first object for a character wins; a later one with the same id is ignored. One
        // without placements still gets its empty lists, so its points end up with kNoPlacement.
        if (!holder || pass.npcTasks.Contains(holder->npc)) continue;
        auto& tasks = pass.npcTasks[holder->npc];
        auto& placements = pass.npcPlacements[holder->npc];
        for (int c = 0; c < npcObject->ChildCount(); ++c) {
          const auto placement = npcObject->Child(c)->FindComponent<StoryNpcTransformChild>();
          // Only the first child for a task counts. Skipping a duplicate in both lists keeps their
          // positions equal.
          if (!placement || std::ranges::find(tasks, placement->task) != tasks.end()) continue;
          tasks.push_back(placement->task);
          placements.push_back(placement);
        }
      }
    }

    const Ptr<TaskManager> tasks = TaskManager::Instance();
    for (const auto& [row, sequences] : s_StoryPointsMap) {
      for (const Sequence& sequence : sequences) {
        if (sequence.empty()) continue;
        const Ptr<StoryPoint> head = sequence[0];
        bool handled = false;
        bool collected = false;
        Ptr<StoryPointTaskState> state;
        Tid governing = row;
        // The state point counts only at the head, where it tests the row's task, or directly
        // behind a head with its own task, which it then tests. Anywhere else `state` stays null.
        if ((state = As<StoryPointTaskState>(head))) {
          governing = row;
        } else if (OwnTaskOf(head) && sequence.size() >= 2 && (state = As<StoryPointTaskState>(sequence[1]))) {
          governing = *OwnTaskOf(head);
        }
        if (state && state->scene == pass.sceneTid) {
          const bool over = TaskOver(governing);
          const Ref<Task> task = tasks ? tasks->GetTask(governing) : nullptr;
          using Wanted = StoryPointTaskState::TaskState;
          if (over && !state->doInOver) {
            // `handled` stays false here, so NPC points of the finished sequence can still be
            // collected below.
            if (Same(state, head)) ResumeBlackMaskRun(sequence);
          } else if ((state->taskState == Wanted::NotStart && task) || (state->taskState == Wanted::Start && over)) {
            // The moment the state point wants has passed. Marking the sequence handled keeps the
            // fallback below from placing its characters by finished tasks.
            handled = true;
          } else if (AnyActive(sequence)) {
            // A sequence already under way is not started a second time.
            handled = true;
          } else {
            bool match = false;
            switch (state->taskState) {
              case Wanted::NotStart:
                match = !task;
                break;
              case Wanted::Start:
                match = tasks && tasks->IsRunningOrComplete(governing);
                break;
              case Wanted::Over:
                match = over;
                break;
            }
            // With nothing but NPC points besides the state, there is nothing to play: the
            // characters are placed directly and the head is not run.
            const bool onlyNpcs = std::all_of(sequence.begin() + 1, sequence.end(), [&](const Ref<StoryPoint>& point) {
              return Same(point, state) || Is<StoryPointNpcTransform>(point);
            });
            handled = true;
            if (head->IsRunning()) {
              collected = match;
            } else if (match && onlyNpcs) {
              collected = true;
            } else {
              // An over task gets here only with doInOver, so this is a replay. The marks are set
              // before the head runs, so that the points it leads to already carry them.
              if (over) {
                for (const Ref<StoryPoint>& point : sequence) {
                  point->SetIsDoOver(true);
                  if (const auto sceneState = As<StoryPointSceneState>(point)) {
                    sceneState->SetWaitState(true);
                    pass.sceneStates.push_back(sceneState);
                  }
                }
              }
              // Started even when the state does not match: the state point then waits for the
              // task by itself. Characters are collected only on a match.
              if (!head->IsRunning() && !head->IsOver()) head->Do();
              collected = match;
            }
            if (collected) Collect(pass, row, sequence, false);
          }
        }
        if (!collected) {
          if (std::ranges::any_of(sequence, [](const Ref<StoryPoint>& point) {
                const auto black = As<StoryPointBlackMask>(point);
                return black && TaskOver(black->taskId);
              })) {
            // The fallback below may collect the same points again. Their keys are equal and only
            // the last candidate of a character is used, so it is still placed once.
            Collect(pass, row, sequence, false);
          }
          const bool hasNpc = std::ranges::any_of(sequence, [&](const Ref<StoryPoint>& point) {
            const auto npc = As<StoryPointNpcTransform>(point);
            return npc && npc->npc != pass.playerTid;
          });
          if (!handled && hasNpc) {
            const auto own = OwnTaskOf(head);
            // A finished head task, or else any finished task in the row's list, lets the sequence
            // place characters, but only through points whose own governing task is over.
            if (own && TaskOver(*own)) {
              Collect(pass, row, sequence, true);
            } else if (tasks) {
              const Ref<List<Task>> list = tasks->GetTaskList(row);
              bool anyOver = false;
              if (list) {
                for (const Ref<Task>& one : *list) anyOver = anyOver || one->GetState() == TaskState::Over;
              }
              if (anyOver) Collect(pass, row, sequence, true);
            }
          }
        }
      }
    }

    // Scene states of replayed sequences, by priority within each object.
    OrderedMap<Weak<SceneObject>, std::vector<std::pair<int32_t, Weak<Component>>>> byObject;
    OrderedMap<Weak<Component>, Weak<StoryPointSceneState>> firstPoint;
    for (const Ref<StoryPointSceneState>& point : pass.sceneStates) {
      for (const auto& [component, place] : point->PriorityMap()) {
        byObject[place.first].emplace_back(place.second, component);
        // When several points list a component, the first one collected applies its state.
        if (!firstPoint.Contains(component)) firstPoint.Set(component, point);
      }
    }
    for (auto& [object, components] : byObject) {
      // Lowest priority first, so the highest is applied last. Equal priorities keep the order of
      // collection.
      std::ranges::stable_sort(components, {}, &std::pair<int32_t, Weak<Component>>::first);
      for (const auto& [priority, component] : components) {
        if (const Ptr<StoryPointSceneState> point = *firstPoint.Find(component)) point->DoState(component);
      }
    }

    // Placement: the last candidate of each character, in key order, decides.
    std::vector<Ptr<SpriteAlive>> sprites;
    const bool ship = pass.sceneTid == SceneCode::SHIP;
    const SceneTable* sceneRow = SceneTable::Get(pass.sceneTid).Get();
    const bool inScene =
        ship || (sceneRow && AssetManager::AssetPathToGuid(AssetManager::CurrentScene()) == sceneRow->engine);
    // Outside the expected scene the sprite list stays empty, and each placement goes through
    // AddNpc.
    if (inScene) {
      for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
        const auto alive = As<SpriteAlive>(sprite);
        if (!alive ||
            !std::ranges::any_of(pass.candidates, [&](const auto& c) { return c.first->npc == alive->spriteId; })) {
          continue;
        }
        // On the ship, only sprites below the isometric ship display are moved.
        if (ship && !alive->Owner()->FindInParents<ShipDisplayForIsometric>(Inactive::Include)) continue;
        sprites.push_back(alive);
      }
    }
    // Groups by character, then by key. With keys 1000, 2002 and 2001 the last is 2002, so
    // placement 2 is used. kNoPlacement is the largest key, so a character with such a candidate
    // is left where it is.
    std::ranges::stable_sort(pass.candidates, [](const auto& a, const auto& b) {
      return a.first->npc != b.first->npc ? a.first->npc < b.first->npc : a.second < b.second;
    });
    for (size_t i = 0; i < pass.candidates.size(); ++i) {
      if (i + 1 < pass.candidates.size() && pass.candidates[i + 1].first->npc == pass.candidates[i].first->npc)
        continue;
      const auto& [point, key] = pass.candidates[i];
      if (key == kNoPlacement) continue;
      // A real key exists only for a character found in npcTasks, and npcPlacements is filled
      // along with it, so Find has a result here.
      const auto& placements = *pass.npcPlacements.Find(point->npc);
      const Ptr<StoryNpcTransformChild> placement = At(placements, key / 1000);
      if (!placement) continue;
      const Ptr<Transform> where = placement->GetTransform();
      bool placed = false;
      // All sprites with this id are moved, not just the first. AddNpc is for a character that has
      // none among them.
      for (const Ptr<SpriteAlive>& sprite : sprites) {
        if (sprite->spriteId != point->npc) continue;
        point->Execute(sprite, placement->show, placement->modify, where->Position(), where->LocalScale());
        placed = true;
      }
      if (!placed) point->AddNpc(placement->show, placement->modify, where->Position(), where->LocalScale());
    }
  }
}

}  // namespace project
