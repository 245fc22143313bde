/*
 * Registers the task classes and their enums for reflection, and leads a task to its tree and
 * object through m_Tree, which the builder sets.
 */
#include "display/behaviour/task.h"

#include "display/behaviour/behaviour_tree.h"
#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(TreeTask, "Engine").Field(FIELD(name));
DESCRIBE(ActionTask, "Engine");
DESCRIBE(ConditionalTask, "Engine");
DESCRIBE(ParentTask, "Engine");
DESCRIBE(Composite, "Engine").Field(FIELD(abortType));
DESCRIBE(Decorator, "Engine");
DESCRIBE_ENUM(TaskStatus, "Engine", Inactive, Failure, Success, Running);
DESCRIBE_ENUM(AbortType, "Engine", None, Self, LowerPriority, Both);

Ptr<BehaviourTree> TreeTask::Tree() const { return m_Tree; }

// Null for the tasks built only to check an asset, as these have no tree.
Ptr<SceneObject> TreeTask::Owner() const { return m_Tree ? m_Tree->Owner() : nullptr; }

std::string TreeTask::ToString() const { return name.empty() ? GetTypeInfo().Name() : name; }

}  // namespace display
