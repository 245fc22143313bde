#include "orvanta/base/singleton_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/singletons/scene_configs.h"
#include "project/singletons/state_singleton.h"
#include "project/structure/task_utility.h"
#include "project/table/entities.schema.h"
#include "project/table/tasks.schema.h"
#include "support/figure.h"
#include "support/orvanta/memory_tasks.h"
#include "support/project/game_tasks.h"
#include "support/project/tables.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// The tables for `count` tasks in chapters of ten, with as many islands, facilities, books and bonuses waiting for
/// them.
std::string ContentFor(int count) {
  std::string content = std::string(kTaskContent) +
                        "table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] "
                        "counter_value=[9]\n";
  for (int tid = 1; tid <= count; ++tid) {
    content += Format("  {0}", tid) + (tid % 10 == 1 ? "" : Format(" front=[{0}]", tid - 1)) +
               (tid % 10 == 0 ? "" : Format(" next=[{0}]", tid + 1)) + "\n";
  }
  content += "table ChapterInfoTable\n";
  for (int tid = 1; tid <= count; tid += 10) content += Format("  {0}  start_task={0} task_list=[{0}]\n", tid);
  const std::pair<const char*, const char*> waiting[] = {
      {"IslandTable", "condition"},           {"FacilityTaskExtensionTable", ""},
      {"StoryBookStoryTable", "unlock_task"}, {"FishBookLevelTable", "relate_task"},
      {"QuestionnaireInfoTable", ""},         {"FoodMajorIngredientTypeTable", "unlock_task"}};
  for (const auto& [table, column] : waiting) {
    content += Format("table {0}\n", table);
    for (int tid = 1; tid <= count; ++tid) {
      content += *column ? Format("  {0}  {1}={0}\n", tid, column) : Format("  {0}\n", tid);
    }
  }
  return content;
}

/// Every game-state singleton, and a player whose tasks, entities and tables can be swapped for more or fewer.
class ManyTasks : public WholeClientTest {
 public:
  ManyTasks() {
    std::vector<const TypeInfo*> singletons;
    for (const TypeInfo* type : TypeInfo::SubclassesOf(TypeOf<Singleton>())) {
      if (!type->IsAbstract() && type->FullName().starts_with("Project.Singletons.")) singletons.push_back(type);
    }
    StartGame("entity Base = 4993\n" + ContentFor(1), singletons);
    const Ptr<SceneObject> root = SceneObject::Create("Game");
    root->AddComponent<EquipmentStaticProps>();
    root->AddComponent<SodaInputMonoConfig>()->taskType = {TaskTypeCode::MAIN};
    LogIn();
    Step();
    for (const Ref<Singleton>& singleton : SingletonManager::Singletons()) {
      if (auto* state = dynamic_cast<StateSingletonCore*>(singleton.Get())) {
        if (!state->Derived()) throw Error(singleton->GetTypeInfo().FullName() + " did not derive");
        m_States.push_back(state);
      }
    }
  }
  void TestBody() override {}

  /// The first chapter's first task reaches Over, as the task module announces it, with `count` tasks running.
  double OneTaskOver(int count) {
    Become(count);
    DeriveAll();
    const Ref<Task> task = MakeTask(1, TaskState::Over);
    return bench::Seconds(
        [&] { TaskHandleAutoComplete::TaskStateChangeEvent(task, TaskState::Start, TaskState::Over); });
  }
  /// Every singleton derives from `count` tasks, entities and rows of each table.
  double Derivation(int count) {
    Become(count);
    return bench::Seconds([&] { DeriveAll(); });
  }

 private:
  void Become(int count) {
    if (count == m_Count) return;
    m_Count = count;
    auto compiled = m_Contents.find(count);
    if (compiled == m_Contents.end()) {
      compiled = m_Contents.emplace(count, CompileTestContent("entity Base = 4993\n" + ContentFor(count))).first;
      AddDerivedTables(compiled->second);
    }
    InstallCompiled(compiled->second);
    saved = {};
    for (Uid uid = 1; uid <= count; ++uid) {
      *(*saved.tasks.mutable_tasks_map())[uid].add_value() = TaskUtility::ToTask(MakeTask(uid, TaskState::Start));
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid), entity.set_tid(EntityCodeCode::BASE), entity.set_index(uid);
    }
    LogIn();
    if (TaskManager::Instance()->GetTaskMap()->Count() != count) throw Error("The login was not applied");
  }
  void DeriveAll() {
    for (StateSingletonCore* state : m_States) state->Rederive();
  }

  std::vector<StateSingletonCore*> m_States;
  std::map<int, CompiledContent> m_Contents;
  int m_Count = 1;
};

FIGURE("singleton.task", 2) {
  ManyTasks player;
  return RatioOfTimes([&] { return player.OneTaskOver(5'000); }, [&] { return player.OneTaskOver(100); });
}

FIGURE("singleton.login", 13) {
  ManyTasks player;
  return RatioOfTimes([&] { return player.Derivation(10'000); }, [&] { return player.Derivation(1'000); });
}

}  // namespace
}  // namespace project
