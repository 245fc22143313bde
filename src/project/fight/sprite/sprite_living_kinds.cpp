/*
 * Supplies the table lookups and the availability check behind the living kinds. A dungeon
 * entrance settles its state at the first call of Available and, if its condition task is still
 * open, waits for that task's change to Over, after which SetAvailable raises the event.
 */
#include "project/fight/sprite/sprite_living_kinds.h"

#include "binding/renderer/animation.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "rules/table/animals.schema.h"
#include "rules/table/dungeons.schema.h"

namespace project {

void RearmAnimatorParameters(const SpriteBase& sprite) {
  const Ptr<SceneObject> root = sprite.Root() ? sprite.Root() : sprite.Owner();
  for (const Ptr<binding::DRAnimatorParameter>& each : root->FindAllInChildren<binding::DRAnimatorParameter>()) {
    const Ptr<SceneObject> object = each->Owner();
    object->SetActive(false);
    object->SetActive(true);
  }
}

int64_t SpriteCultivateAnimal::FightAttributeTid() const {
  const auto row = CultivateSpriteInfoTable::Get(spriteId);
  return row ? row->attribute : 0;
}

void SpriteDungeonEntrance::Initialize() {
  // Set before the lookup, so a missing row is not looked up again and leaves the entrance closed
  // unless SetAvailable opens it.
  m_Initialized = true;
  const auto row = DungeonTable::Get(dungeonTid);
  if (!row) return;
  if (row->condition == 0) {
    m_Available = true;
    return;
  }
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  // Set directly, without the event: the caller of Available gets the answer as its result.
  m_Available = tasks && tasks->IsOver(row->condition);
  if (m_Available) return;
  m_TaskWatch = TaskHandleAutoComplete::TaskStateChangeEvent.Subscribe(
      this, [this, condition = row->condition](Ptr<orvanta::Task> task, TaskState, TaskState state) {
        if (state != TaskState::Over || !task || task->Tid() != condition) return;
        m_TaskWatch = {};
        SetAvailable(true);
      });
}

DESCRIBE(SpriteCultivateAnimal, "Project.Fight.Sprite");
DESCRIBE(SpriteDungeonEntrance, "Project.Fight.Sprite").Field(FIELD(dungeonTid));

}  // namespace project
