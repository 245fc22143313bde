/*
 * Gives the singleton tests their start, login state and task pushes. StartSingletons starts the
 * game with the state singletons found by reflection, Held adds to the state saved before a login,
 * and Push sends changes after it.
 */
#include "project/singletons/singleton_fixture.h"

#include "orvanta/utility/code_module.h"
#include "project/network/commands.h"
#include "project/protobuf/net_login.pb.h"
#include "project/protobuf/net_task.pb.h"
#include "project/singletons/chapter_task.h"
#include "project/structure/task_utility.h"
#include "support/orvanta/memory_tasks.h"
#include "support/project/game_tasks.h"

namespace project {

std::vector<const TypeInfo*> SingletonTest::StateSingletons() {
  std::vector<const TypeInfo*> singletons;
  // ChapterTask serves only to find the code module whose types are searched. A concrete Singleton
  // in the Project.Singletons namespace is picked up without being listed here.
  for (const TypeInfo* type : CodeModule::Of(TypeOf<ChapterTask>()).Types()) {
    if (type->IsA(TypeOf<Singleton>()) && !type->IsAbstract() && type->FullName().starts_with("Project.Singletons.")) {
      singletons.push_back(type);
    }
  }
  return singletons;
}

void SingletonTest::StartSingletons(std::string_view content) {
  StartGame(std::string(kTaskContent) + "table TaskTypeTable\n  TaskTypeCode.CONDITION\n" + std::string(content),
            StateSingletons());
}

// Appends to the task's values, so a second call for the same tid adds another task beside the
// first rather than replacing it.
void SingletonTest::Held(Tid taskTid, TaskState state, Uid uid) {
  *(*saved.tasks.mutable_tasks_map())[taskTid].add_value() = TaskUtility::ToTask(MakeTask(taskTid, state, uid));
}

void SingletonTest::Push(const std::vector<std::pair<Tid, TaskState>>& tasks) {
  pb::net_task_change change;
  for (const auto& [tid, state] : tasks) *change.add_tasks() = TaskUtility::ToTask(MakeTask(tid, state));
  server.Push(Port::TaskChange.id, change);
  Digest();
}

void SingletonTest::Reconnect() {
  LogIn();
  Step();
}

}  // namespace project
