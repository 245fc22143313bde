#include "support/rules/game_logic_test.h"
#include "rules/common.h"

#include "orvanta/localization/localization_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/initialize/game_services.h"
#include "rules/table/counters.schema.h"
#include "rules/talk/talk_manager.h"
#include "support/base/clean_slate.h"

namespace rules {

// What the last test's flows gave to show, and no screen took.
ON_EACH_TEST(PendingTexts) {
  PendingTexts::error.clear();
  PendingTexts::tip.clear();
}

void GameLogicTest::StartGame(std::vector<const TypeInfo*> singletons) {
  InstallGameServices(Authority::ThisProcess);
  Install(BaseContent());
  singletons.insert(singletons.begin(),
                    {&TypeOf<LocalizationManager>(), &TypeOf<ResourceManager>(), &TypeOf<TaskCounterManager>(),
                     &TypeOf<TaskManager>(), &TypeOf<TalkManager>()});
  StartLogic(singletons);
  LogIn();
}

void GameLogicTest::LogIn(const Amounts& holdings, const std::vector<Ref<Task>>& tasks, const Amounts& counters) {
  // The game lists its counters only once, and so does not know those that the test has installed since.
  CountMap values = ByTid(counters);
  for (const CounterTable& row : CounterTable::Get()) {
    if (!TaskCounterManager::ExternalAction()->IsDynamicCounter(row.tid)) values.TryAdd(row.tid, 0);
  }
  OnWorker([&] {
    LogInInventory(ByTid(holdings));
    LogInTasks(tasks, values);
  });
}

int64_t GameLogicTest::Counted(Named counter, int64_t dynamicId) {
  return OnWorker([&] { return TaskCounterManager::Instance()->ReadCounter(Id(counter), dynamicId).value(); });
}

CountMap GameLogicTest::ByTid(const Amounts& amounts) const {
  CountMap counts;
  for (const auto& [named, amount] : amounts) counts.Add(Id(named), amount);
  return counts;
}

}  // namespace rules
