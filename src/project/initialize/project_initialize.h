#pragma once

#include <thread>

#include "orvanta/base/singleton.h"
#include "project/common.h"
#include "project/initialize/layout_guard.h"

namespace forms {
class Form;
}  // namespace forms

namespace rules {
class TarnwickAssetImplement;
}  // namespace rules

namespace project {

/// The game's composition root. Its constructor plugs the game into the framework and the logic runtime, before any
/// manager is initialised, and starts loading the tables; Initialize, last of all, hooks it into the screens.
class ProjectInitialize : public SingletonOf<ProjectInitialize>, public Singleton::IUpdate {
  REFLECTED(ProjectInitialize);

 public:
  ProjectInitialize();
  ~ProjectInitialize() override;

  int32_t Priority() const override { return kLastPriority; }
  void Update(float, float) override { m_LayoutGuard.Release(); }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void StopLoadingTables();
  void OnOpenPrepare(Ptr<Form> form, bool fromCache);
  void OnOpenEnd(Ptr<Form> form, bool fromCache);

  const std::shared_ptr<TarnwickAssetImplement> m_TableLoader;
  std::jthread m_PreloadThread;
  LayoutGuard m_LayoutGuard;
  /// Those that are not coming from the cache.
  int32_t m_OpeningForms = 0;
  std::vector<Subscription> m_Subscriptions;
};

}  // namespace project
