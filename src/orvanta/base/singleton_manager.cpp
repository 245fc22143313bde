/*
 * Creates the managers, starts them in priority order, ticks them each frame and stops them in
 * reverse. CreateModule fills one process-wide list; Initialize publishes every Instance, sorts
 * the list, builds the two ticker lists from it and only then initialises each manager. Shutdown
 * and ReleaseAll both end in Withdraw, which clears the instances, drops the managers from the
 * list and sets m_Initialized back to false, so that Update and LateUpdate do nothing until
 * Initialize runs again.
 */
#include "orvanta/base/singleton_manager.h"

namespace orvanta {
namespace {

struct SingletonLists {
  std::vector<Ref<Singleton>> m_Singletons;
  std::vector<Singleton::IUpdate*> m_UpdateSingletons;
  std::vector<Singleton::ILateUpdate*> m_LateUpdateSingletons;
  std::atomic<bool> m_Initialized = false;

  void ListTickers() {
    m_UpdateSingletons = Implementing<Singleton::IUpdate>();
    m_LateUpdateSingletons = Implementing<Singleton::ILateUpdate>();
  }

  void StopTicking(Singleton* singleton) {
    // A singleton without the interface casts to null, which is in neither list, so nothing is
    // erased.
    std::erase(m_UpdateSingletons, dynamic_cast<Singleton::IUpdate*>(singleton));
    std::erase(m_LateUpdateSingletons, dynamic_cast<Singleton::ILateUpdate*>(singleton));
  }

  template <class Interface>
  std::vector<Interface*> Implementing() const {
    std::vector<Interface*> found;
    for (const Ref<Singleton>& singleton : m_Singletons) {
      if (auto* implementation = dynamic_cast<Interface*>(singleton.Get())) found.push_back(implementation);
    }
    return found;
  }

  void SortByPriority() {
    std::unordered_map<Singleton*, int32_t> priorities;  // read beforehand: one that throws must not break the sort
    for (const Ref<Singleton>& singleton : m_Singletons) priorities[singleton.Get()] = singleton->Priority();
    // The sort is stable: managers of equal priority stay in the order they were created.
    std::ranges::stable_sort(m_Singletons, {}, [&](const Ref<Singleton>& each) { return priorities[each.Get()]; });
  }
};

/// Never destroyed: singletons end in Shutdown or ReleaseAll, not among the static destructors.
SingletonLists& Lists() {
  static SingletonLists& lists = *new SingletonLists;
  return lists;
}

}  // namespace

Ptr<Singleton> SingletonManager::CreateModule(const TypeInfo& moduleType) {
  for (const Ref<Singleton>& singleton : Lists().m_Singletons) {
    const Singleton& object = *singleton;
    // Compares exact types: an existing instance of a derived class does not count.
    if (typeid(object) == moduleType.Id()) return singleton;
  }
  const Ref<Singleton> singleton = moduleType.CanCreate() ? Cast<Singleton>(moduleType.Create()) : nullptr;
  if (!singleton) throw Error("Can not create module '" + moduleType.FullName() + "'.");
  // One created after Initialize is ticked from the next frame all the same, though nothing initialises it.
  SingletonLists& lists = Lists();
  if (auto* ticker = dynamic_cast<Singleton::IUpdate*>(singleton.Get())) lists.m_UpdateSingletons.push_back(ticker);
  if (auto* ticker = dynamic_cast<Singleton::ILateUpdate*>(singleton.Get()))
    lists.m_LateUpdateSingletons.push_back(ticker);
  return lists.m_Singletons.emplace_back(singleton);
}

void SingletonManager::Initialize() {
  if (Initialized()) return;
  // Comes before the sort, because Priority may read another manager's Instance: PriorityNextTo
  // with an offset of -1 from a manager at 10 gives 9, but 0 while that Instance is unset.
  for (const Ref<Singleton>& singleton : Lists().m_Singletons) singleton->InitializeInstance();
  Lists().SortByPriority();
  Lists().ListTickers();
  // Goes over a copy, so an Initialize that creates another module does not upset the loop.
  for (const Ref<Singleton>& singleton : Singletons()) singleton->DoInitialize();
  Lists().m_Initialized = true;
}

bool SingletonManager::Initialized() { return Lists().m_Initialized; }

std::vector<Ref<Singleton>> SingletonManager::Singletons() { return Lists().m_Singletons; }

// By index, and asking again each time: a manager may shut others down from its own tick.

void SingletonManager::Update(float elapseSeconds, float realElapseSeconds) {
  const auto& tickers = Lists().m_UpdateSingletons;
  for (size_t i = 0; Initialized() && i < tickers.size(); ++i) tickers[i]->Update(elapseSeconds, realElapseSeconds);
}

void SingletonManager::LateUpdate(float elapseSeconds, float realElapseSeconds) {
  const auto& tickers = Lists().m_LateUpdateSingletons;
  for (size_t i = 0; Initialized() && i < tickers.size(); ++i) tickers[i]->LateUpdate(elapseSeconds, realElapseSeconds);
}

void SingletonManager::Shutdown(std::vector<Ref<Singleton>> singletons) {
  if (!Initialized()) return;
  if (singletons.empty()) singletons = Singletons();
  // The list is taken to be in start order, whoever gives it: priorities -5, 0 and 7 stop as 7, 0,
  // -5.
  std::ranges::reverse(singletons);
  for (const Ref<Singleton>& singleton : singletons) {
    singleton->DoShutdown();
    // At once: should a later one fail, those already stopped are ticked no more.
    Lists().StopTicking(singleton.Get());
  }
  // Instances are cleared only after all the shutdowns, since a Shutdown may still use another
  // manager.
  Withdraw(singletons);
}

void SingletonManager::ReleaseAll() {
  std::vector<Ref<Singleton>> singletons = Singletons();
  std::ranges::reverse(singletons);
  for (const Ref<Singleton>& singleton : singletons) {
    // Each is guarded, so one that throws does not keep the rest from stopping. Those never
    // initialised, or already stopped, skip this but are still withdrawn.
    if (singleton->m_Running) Guarded([&] { singleton->DoShutdown(); });
  }
  Withdraw(singletons);
}

void SingletonManager::Withdraw(const std::vector<Ref<Singleton>>& singletons) {
  for (const Ref<Singleton>& singleton : singletons) {
    singleton->ClearInstance();
    std::erase_if(Lists().m_Singletons, [&](const Ref<Singleton>& each) { return Same(each, singleton); });
  }
  Lists().ListTickers();
  Lists().m_Initialized = false;
}

}  // namespace orvanta
