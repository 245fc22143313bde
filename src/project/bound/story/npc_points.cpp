// The points that place characters and switch their following and talk bubbles.
#include "display/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_npc.h"
#include "project/bound/story/story_points.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_interaction/automatic_talk_trigger.h"
#include "project/fight/sprite_kinds/sprite_follow.h"
#include "project/fight/sprite_marks/sprite_tips.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/sprites.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

// These points place a character's sprites or switch their following and talk bubbles, then end at
// once whatever scene is current. For placement, StoryPointNpcTransform looks through the scene
// for the marker child that fits the story's task, applies its transform and visibility, and
// records the result per character in s_NpcTransformMap. A sprite that appears later gets the
// recorded state through OnSpriteAdd, until a scene load empties the map. The two state points
// share SwitchEachNpc, which expects exactly one sprite to be switched.
DESCRIBE(StoryNpcTransform, "Project.Story.Component").Field(FIELD(npc), RowOf{"SpriteTable"});
// Sits on a child of the character's marker object, one child for each task. The values of the
// child with the right task replace those that Do() passed in.
DESCRIBE(StoryNpcTransformChild, "Project.Story.Component").Field(FIELD(task)).Field(FIELD(show)).Field(FIELD(modify));
DESCRIBE(StoryPointNpcTransform, "Project.Story.Point")
    .Field(FIELD(npc), RowOf{"SpriteTable"})
    .Field(FIELD(scene), RowOf{"SceneTable"});
DESCRIBE(StoryPointNpcFollowState, "Project.Story.Point")
    .Field(FIELD(npc), RowOf{"SpriteTable"})
    .Field(FIELD(scene), RowOf{"SceneTable"})
    .Field(FIELD(state));
DESCRIBE(StoryPointNpcPassivityTalkState, "Project.Story.Point")
    .Field(FIELD(npc), RowOf{"SpriteTable"})
    .Field(FIELD(scene), RowOf{"SceneTable"})
    .Field(FIELD(state));

namespace {

std::string SceneGuid(Tid scene) {
  const SceneTable* row = SceneTable::Get(scene).Get();
  return row ? row->engine : std::string();
}

bool CurrentSceneIs(Tid scene) {
  // Zero is refused first, so a point with no scene set cannot match a current scene whose id is
  // also 0.
  return scene != 0 && SceneManager::GetSceneTid(AssetManager::CurrentScene()) == scene;
}

/// Logs unless exactly one sprite was switched.
void CheckOne(Tid scene, Tid npc, int count) {
  if (count == 1) return;
  const SpriteTable* row = SpriteTable::Get(npc).Get();
  std::string name;
  if (const auto localization = LocalizationManager::Instance(); localization && row) {
    name = localization->GetString(row->name).value_or("");
  }
  Log::Error("场景[{0}]中的精灵[{1}]有[{2}]个，应该有且只有1个！", AssetManager::GuidToAssetPath(SceneGuid(scene)),
             name, count);
}

/// In the current scene only: switches each sprite of the character that `switchOne` can switch, and logs unless it
/// switched exactly one.
template <class Switch>
void SwitchEachNpc(Tid npc, Tid scene, Switch switchOne) {
  if (!CurrentSceneIs(scene)) return;
  int count = 0;
  // Only sprites that switchOne accepted are counted. Two sprites of which one has the needed
  // component give 1 and no log; none at all gives 0 and a log.
  for (const Ptr<SpriteAlive>& sprite : FindNpcSprites(npc, scene)) count += switchOne(sprite) ? 1 : 0;
  CheckOne(scene, npc, count);
}

}  // namespace

bool InScene(Tid scene) {
  const std::string guid = SceneGuid(scene);
  // A scene without a table row has no id and must not match, even if the current scene has none
  // either.
  return !guid.empty() && AssetManager::AssetPathToGuid(AssetManager::CurrentScene()) == guid;
}

std::vector<Ptr<SpriteAlive>> FindNpcSprites(Tid npc, Tid scene) {
  std::vector<Ptr<SpriteAlive>> found;
  // The ship is not compared with the current scene. Its sprites are instead told apart by a
  // ShipDisplayForIsometric among their parents, so one of the same character elsewhere is left
  // out.
  const bool ship = scene == SceneCode::SHIP;
  const bool inScene = ship || InScene(scene);
  if (!inScene) return found;
  for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
    const auto alive = As<SpriteAlive>(sprite);
    if (!alive || alive->spriteId != npc) continue;
    if (ship && !alive->Owner()->FindInParents<ShipDisplayForIsometric>(Inactive::Include)) continue;
    found.push_back(alive);
  }
  return found;
}

void StoryPointNpcTransform::Do() {
  // The null target makes Execute look up the placement itself. If no marker child fits the task,
  // show stays false and the sprites found are hidden.
  if (CurrentSceneIs(scene)) Execute(nullptr, false, false, {}, {});
  SetIsRunning(true);
  Over();
}

void StoryPointNpcTransform::Execute(Ptr<SpriteAlive> targetSprite, bool show, bool modify, Vec3 position,
                                     Vec3 localScale) {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  // Once a player exists, a point for another scene stops here, before AddNpc, and leaves the
  // recorded state as it was.
  if (scenes && scenes->GetPlayer() && !InScene(scene)) return;
  std::vector<Ptr<SpriteAlive>> targets;
  if (targetSprite) {
    targets.push_back(targetSprite);
  } else {
    targets = FindNpcSprites(npc, scene);
  }
  // A given target comes with its values from the caller, so the lookup is skipped. Otherwise it
  // is done once, for the first target, and the others reuse the result.
  bool looked = static_cast<bool>(targetSprite);
  for (const Ptr<SpriteAlive>& target : targets) {
    if (!looked) {
      looked = true;
      const Ptr<Scene> own = target->Owner()->GetScene();
      // The first active marker found leads to its parent, the container whose direct children
      // stand for one character each. The scene is that of the sprite, not necessarily the current
      // one.
      Ptr<StoryNpcTransform> first;
      for (const Ptr<SceneObject>& root : own ? own->Roots() : std::vector<Ptr<SceneObject>>{}) {
        if ((first = root->FindInChildren<StoryNpcTransform>(Inactive::Skip))) break;
      }
      const Ptr<SceneObject> container = first ? first->Owner()->Parent() : nullptr;
      Ptr<SceneObject> npcObject;
      for (int i = 0; container && i < container->ChildCount(); ++i) {
        const auto holder = container->Child(i)->FindComponent<StoryNpcTransform>();
        if (holder && holder->npc == npc) {
          npcObject = container->Child(i);
          break;
        }
      }
      if (npcObject) {
        StoryManager::NpcTaskLookup lookup;
        const auto* sequence = StoryManager::GetStoryPoints(this);
        // The task is worked out from this point's place in its sequence. If the result is 200 and
        // the marker children carry tasks 100 and 200, the second child supplies all four values.
        const Tid task = StoryManager::GetNpcTransformTaskId(TaskId(), sequence ? *sequence : StoryManager::Sequence{},
                                                             this, lookup);
        for (int i = 0; i < npcObject->ChildCount(); ++i) {
          const Ptr<SceneObject> child = npcObject->Child(i);
          const auto placement = child->FindComponent<StoryNpcTransformChild>();
          if (!placement || placement->task != task) continue;
          show = placement->show;
          modify = placement->modify;
          position = child->GetTransform()->Position();
          localScale = child->GetTransform()->LocalScale();
          break;
        }
      }
    }
    if (modify) {
      target->GetTransform()->SetPosition(position);
      target->GetTransform()->SetLocalScale(localScale);
      target->Owner()->BroadcastTransformChanged();
    }
    // Nothing is switched when the visibility already fits. Name tip and talk trigger are
    // optional, while rendering and behavior tree change together, so a hidden character does not
    // go on acting.
    if (target->RenderState() != show) {
      if (const auto tip = target->Owner()->FindComponent<SpriteNameTip>()) tip->SetNameTipRenderState(show);
      if (const auto bubble = target->Owner()->FindComponent<AutomaticTalkTrigger>()) bubble->SetState(show);
      target->SetRenderState(show);
      target->SetBehaviorTreeState(show);
    }
  }
  // This also runs when no sprite was found, so the state is there for one that is added later.
  AddNpc(show, modify, position, localScale);
}

void StoryPointNpcTransform::AddNpc(bool show, bool modify, Vec3 position, Vec3 localScale) {
  // One entry per character: the latest point replaces the state of an earlier one.
  s_NpcTransformMap.Set(npc, NpcState{this, show, modify, position, localScale});
}

void StoryPointNpcTransform::InitializeOnLoad() {
  s_SpriteAdd = SpriteBase::OnSpriteAdd.Subscribe(&StoryPointNpcTransform::OnSpriteAdd);
  // States belong to the scene being left; kept, they would be applied to sprites of the same
  // character in the next one.
  s_SceneChange = SceneLoadingForCircularForm::LoadSceneStart.Subscribe([] { s_NpcTransformMap = {}; });
}

void StoryPointNpcTransform::OnSpriteAdd(Ptr<SpriteBase> sprite) {
  const auto alive = As<SpriteAlive>(sprite);
  if (!alive) return;
  const NpcState* state = s_NpcTransformMap.Find(alive->spriteId);
  if (!state) return;
  const Ptr<StoryPointNpcTransform> point = state->npcTransform;
  const Ptr<Scene> scene = alive->Owner()->GetScene();
  // Sprites added in a scene other than the current one are ignored, as are states whose point no
  // longer exists.
  if (!point || !scene || scene->Handle() != SceneManager::CurrentScene()) return;
  // Execute writes this same entry again through AddNpc, so the values are copied out first.
  const NpcState copy = *state;
  point->Execute(alive, copy.show, copy.modify, copy.position, copy.localScale);
}

void StoryPointNpcFollowState::Do() {
  SwitchEachNpc(npc, scene, [this](const Ptr<SpriteAlive>& sprite) {
    const auto follow = sprite->Owner()->FindComponent<SpriteFollow>();
    // A sprite without SpriteFollow does not count as switched, so CheckOne reports a character
    // that has none.
    if (!follow) return false;
    follow->SetState(state);
    return true;
  });
  SetIsRunning(true);
  Over();
}

void StoryPointNpcPassivityTalkState::Do() {
  SwitchEachNpc(npc, scene, [this](const Ptr<SpriteAlive>& sprite) {
    const auto bubble = sprite->Owner()->FindComponent<AutomaticTalkTrigger>();
    const auto collider = sprite->Owner()->FindComponent<Collider>();
    // Both parts are required before either is touched, so the collider and the talk trigger do
    // not end up in different states.
    if (!bubble || !collider) return false;
    collider->SetEnabled(state);
    bubble->SetState(state);
    return true;
  });
  SetIsRunning(true);
  Over();
}

}  // namespace project
