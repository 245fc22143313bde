#pragma once

#include "engine/assets/template.h"
#include "project/common.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace project {

/// Loads templates and instantiates them, and meanwhile holds up the end of a scene change.
class AssetLoadTemplateWithLoading : public Component, public IAssetLoading {
  REFLECTED(AssetLoadTemplateWithLoading);

 public:
  enum class LoadPeriod : int32_t { Awake, Start };
  enum class LoadDelay : int32_t { None, OneFrame, CustomFrame, OneSecond, CustomMillisecond };

  /// The loads in flight, over all instances.
  static inline int32_t LoadingCount = 0;

  /// While any of its loads is in flight.
  bool IsLoading() const override { return m_LoadsInFlight > 0; }
  Ptr<Transform> Parent() const { return m_Parent; }
  const std::vector<std::string>& Templates() const { return m_Templates; }

  /// After the delay. `time` is the frames or the milliseconds of a custom one.
  void LoadTemplate(int32_t time);
  virtual void DoLoadTemplate();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void OnLoaded(Ref<Template> asset);
  void EndLoad(Ptr<Template> asset);

  LoadPeriod m_LoadPeriod = LoadPeriod::Start;
  LoadDelay m_LoadDelay = LoadDelay::None;
  int32_t m_LoadDelayTime = 0;
  bool m_DontDestroy = false;
  bool m_SmoothInstantiate = false;
  Weak<Transform> m_Parent;
  std::vector<std::string> m_Templates{""};

  int32_t m_LoadsInFlight = 0;
};

}  // namespace project
