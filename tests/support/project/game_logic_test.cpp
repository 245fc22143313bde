/*
 * Starts the game's logic on its own services and base content, then logs in on the worker.
 * Services and content go in before the singletons start, and LogIn comes last because it needs
 * them running; a test may call it again with other amounts, whose names ByTid turns into tids.
 */
#include "support/project/game_logic_test.h"

#include "orvanta/localization/localization_manager.h"
#include "project/initialize/game_services.h"
#include "project/talk/talk_manager.h"

namespace project {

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
  // One worker item does both, inventory first, and nothing is settled here.
  OnWorker([&] {
    LogInInventory(ByTid(holdings));
    LogInTasks(tasks, ByTid(counters));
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

}  // namespace project
