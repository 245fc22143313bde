#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "orvanta/base/singleton_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/task/task_manager.h"
#include "project/common.h"
#include "project/singletons/scene_configs.h"
#include "project/singletons/state_singleton.h"
#include "rules/structure/task_utility.h"
#include "rules/table/books.schema.h"
#include "rules/table/buildings.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/social.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/figure.h"
#include "support/orvanta/memory_tasks.h"
#include "support/project/whole_client.h"
#include "support/rules/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// What every size shares: the player's base, the main task type and a counter that no task reaches.
constexpr std::string_view kKinds = R"(
entity Base = 4993
table TaskTypeTable
  TaskTypeCode.MAIN  auto_receive
table CounterTypeTable
  71
table CounterTable
  7100  type=71
)";

/// Rows 1 to `count`, each the JSON object that `row` gives.
template <class Table>
void InstallRows(int count, const std::function<std::string(int)>& row) {
  std::string text = "{";
  for (int tid = 1; tid <= count; ++tid)
    text += std::string(tid > 1 ? "," : "") + "\"" + ToText(tid) + "\": {" + row(tid) + "}";
  InstallTable<Table>(text + "}");
}

/// `count` tasks in chapters of ten, with as many islands, facilities, books and bonuses waiting for them.
void InstallTables(int count) {
  InstallRows<TaskTable>(count, [](int tid) {
    std::string row =
        Format("\"tid\": {0}, \"type\": {1}, \"counter\": [7100], \"counter_value\": [9]", tid, TaskTypeCode::MAIN);
    if (tid % 10 != 1) row += Format(", \"front\": [{0}]", tid - 1);
    if (tid % 10 != 0) row += Format(", \"next\": [{0}]", tid + 1);
    return row;
  });
  InstallRows<ChapterInfoTable>(count / 10, [](int chapter) {
    return Format("\"tid\": {0}, \"start_task\": {1}, \"task_list\": [{1}]", chapter, chapter * 10 - 9);
  });
  const auto waitingOn = [](const char* column) {
    return [column](int tid) {
      return *column ? Format("\"tid\": {0}, \"{1}\": {0}", tid, column) : Format("\"tid\": {0}", tid);
    };
  };
  InstallRows<IslandTable>(count, waitingOn("condition"));
  InstallRows<FacilityTaskExtensionTable>(count, waitingOn(""));
  InstallRows<StoryBookStoryTable>(count, waitingOn("unlock_task"));
  InstallRows<FishBookLevelTable>(count, waitingOn("relate_task"));
  InstallRows<QuestionnaireInfoTable>(count, waitingOn(""));
  InstallRows<FoodMajorIngredientTypeTable>(count, waitingOn("unlock_task"));
}

/// Writes back and drops from every processor's caches each line of the process's own writable memory that is resident,
/// but `keep`'s: the derivation ran partly on the worker, and this thread may have moved since, so that a sweep on this
/// processor alone would leave what fits in another one's cache (a hundred tasks' state does) to be read from there.
void FlushOwnMemory(const std::vector<uint64_t>& keep) {
#if defined(__x86_64__)
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto kept = reinterpret_cast<uintptr_t>(keep.data());
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::vector<unsigned char> resident;
  while (std::getline(maps, line)) {
    uintptr_t start = 0, end = 0;
    char permissions[5] = {};
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &start, &end, permissions) != 3) continue;
    if (std::string_view(permissions) != "rw-p" || (kept >= start && kept < end)) continue;
    resident.resize((end - start) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) continue;
    for (size_t index = 0; index < resident.size(); ++index) {
      if (!(resident[index] & 1)) continue;
      const auto* bytes = reinterpret_cast<const char*>(start + index * page);
      for (uintptr_t at = 0; at < page; at += 64) _mm_clflush(bytes + at);
    }
  }
  _mm_mfence();
#else
  bench::Keep(keep);
#endif
}

/// Leaves nothing of what ran before in any processor's caches: the process's memory is flushed from all of them, then
/// this one reads through twice the memory that its last cache holds, which also drops the addresses' translations.
/// The kernel's figure is one core complex's cache; the C library's can be the sum of all of them.
void EvictCaches() {
  static const std::vector<uint64_t> sweep = [] {
    std::ifstream reported("/sys/devices/system/cpu/cpu0/cache/index3/size");
    size_t kilobytes = 0;
    if (!(reported >> kilobytes)) kilobytes = 32 << 10;
    return std::vector<uint64_t>(2 * (kilobytes << 10) / sizeof(uint64_t));
  }();
  FlushOwnMemory(sweep);
  constexpr size_t kLine = 64 / sizeof(uint64_t);
  uint64_t sum = 0;
  for (size_t at = 0; at < sweep.size(); at += kLine) sum += sweep[at];
  bench::Keep(sum);
}

constexpr int kOversPerLogin = 8;

/// Every game-state singleton, and a player whose tasks, entities and tables can be swapped for more or fewer.
class ManyTasks : public WholeClientTest {
 public:
  ManyTasks() {
    std::vector<const TypeInfo*> singletons;
    for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Singleton>())) {
      if (!type->IsAbstract() && type->FullName().starts_with("Project.Singletons.")) singletons.push_back(type);
    }
    StartGame(kKinds, singletons);
    InstallTables(1);
    const Ptr<SceneObject> root = SceneObject::Create("Game");
    root->AddComponent<EquipmentStaticProps>();
    root->AddComponent<SodaInputMonoConfig>()->taskType = {TaskTypeCode::MAIN};
    pb::entity& base = (*saved.logic.mutable_entity_map())[1];
    base.set_uid(1), base.set_tid(EntityCodeCode::BASE), base.set_index(1);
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

  /// The first chapter's first task reaches Over, as the task module announces it, with `count` tasks running: the
  /// best of a few, each from a derivation of its own. The tasks, entities and tables of one count are made once for
  /// them all, which takes many times longer than an Over and its derivation.
  double OneTaskOver(int count) {
    Become(count);
    double best = std::numeric_limits<double>::infinity();
    for (int attempt = 0; attempt < kOversPerLogin; ++attempt) {
      DeriveAll();
      // The derivation's questions have the worker re-check started tasks; that is over before the measurement.
      Settle();
      const Ref<Task> task = MakeTask(1, TaskState::Over);
      // The derivation leaves a hundred tasks' state in the caches whole and 5,000 tasks' mostly not, so that a warm
      // Over would weigh what it left there. The handlers run the same instructions at either count.
      EvictCaches();
      best = std::min(best, bench::RunningSeconds([&] {
                        TaskHandleAutoComplete::TaskStateChangeEvent(task, TaskState::Start, TaskState::Over);
                      }));
    }
    return best;
  }
  /// Every singleton derives from `count` tasks, entities and rows of each table, and lets go of what it derived. The
  /// last state goes first, untimed: it may be the other count's.
  double Derivation(int count) {
    Become(count);
    ReleaseAll();
    return bench::RunningSeconds([&] {
      DeriveAll();
      ReleaseAll();
    });
  }

 private:
  void Become(int count) {
    if (count == m_Count) return;
    m_Count = count;
    InstallTables(count);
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
  void ReleaseAll() {
    for (StateSingletonCore* state : m_States) state->ReleaseDerived();
  }

  std::vector<StateSingletonCore*> m_States;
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
