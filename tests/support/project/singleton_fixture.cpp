/*
 * Drives the game-state singletons through login data and server pushes. StartSingletons starts
 * the game; Held and LoggedInEntity then fill `saved`, which a login delivers, while Push and
 * PushEntity send changes to the running client and digest them before they return.
 */
#include "support/project/singleton_fixture.h"
#include "project/common.h"

#include "orvanta/utility/code_module.h"
#include "project/singletons/scene_configs.h"
#include "project/singletons/task_books/chapter_task.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/task_utility.h"
#include "rules/table/entities.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/orvanta/memory_tasks.h"
#include "support/rules/game_tasks.h"

namespace project {

// Takes the types from the module that holds ChapterTask, so a new singleton in the
// Project.Singletons namespace joins by itself once it is described. Abstract types are left out,
// as they can't be instantiated.
std::vector<const TypeInfo*> SingletonTest::StateSingletons() {
  std::vector<const TypeInfo*> singletons;
  for (const TypeInfo* type : CodeModule::Of(TypeOf<ChapterTask>()).Types()) {
    if (type->IsA(TypeOf<Singleton>()) && !type->IsAbstract() && type->FullName().starts_with("Project.Singletons.")) {
      singletons.push_back(type);
    }
  }
  return singletons;
}

void SingletonTest::StartSingletons(std::string_view content, const std::vector<const TypeInfo*>& more) {
  std::vector<const TypeInfo*> singletons = StateSingletons();
  singletons.insert(singletons.end(), more.begin(), more.end());
  // The fixed content ends with a line break, so `content` begins on a line of its own and can
  // open with a table.
  StartGame(std::string(kTaskContent) + "table TaskTypeTable\n  TaskTypeCode.CONDITION\nentity Base = 4993\n" +
                std::string(content),
            singletons);
  LoggedInEntity(kBaseUid, EntityCodeCode::BASE);
  // What the game's root template carries.
  const Ptr<SceneObject> root = SceneObject::Create("Game");
  root->AddComponent<EquipmentStaticProps>();
  root->AddComponent<SodaInputMonoConfig>()->taskType = {TaskTypeCode::MAIN};
}

pb::entity SingletonTest::EntityMessage(Uid uid, Tid tid, const Properties& properties) {
  pb::entity entity;
  // The uid serves as the index too, so entities with different uids never share one.
  entity.set_uid(uid), entity.set_tid(tid), entity.set_index(uid);
  for (const auto& [property, value] : properties) {
    (*entity.mutable_dynamic_property())[property] = ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
  }
  return entity;
}

pb::entity& SingletonTest::LoggedInEntity(Uid uid, Tid tid, const Properties& properties) {
  // Writing the same uid again replaces the entity. The reference leads into `saved`, so a test
  // can go on changing the entity before it logs in.
  return (*saved.logic.mutable_entity_map())[uid] = EntityMessage(uid, tid, properties);
}

void SingletonTest::PushEntity(const pb::entity& entity) {
  pb::net_tarnwick_change change;
  (*change.mutable_entity_map())[entity.uid()] = entity;
  server.Push(Port::TarnwickChange.id, change);
  Digest();
}

// Appends to the tid's list: two calls with one tid give the login two tasks, not one with a newer
// state.
void SingletonTest::Held(Tid taskTid, TaskState state, Uid uid) {
  *(*saved.tasks.mutable_tasks_map())[taskTid].add_value() = TaskUtility::ToTask(MakeTask(taskTid, state, uid));
}

void SingletonTest::Push(const std::vector<std::pair<Tid, TaskState>>& tasks) {
  pb::net_task_change change;
  for (const auto& [tid, state] : tasks) *change.add_tasks() = TaskUtility::ToTask(MakeTask(tid, state));
  server.Push(Port::TaskChange.id, change);
  Digest();
}

// Pushes don't touch `saved`, so this login brings back what Held and LoggedInEntity put there,
// not what was pushed since.
void SingletonTest::Reconnect() {
  LogIn();
  Step();
}

}  // namespace project
