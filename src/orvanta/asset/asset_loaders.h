// Components with which a scene or a template says, without code, what is to be loaded when it comes to life.
#pragma once

#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "orvanta/base/deferred_call.h"
#include "orvanta/common.h"

namespace orvanta {

/// What the loaders of forms and of templates share: a list of names, and when to load them.
class AssetLoadBase : public Component {
  REFLECTED(AssetLoadBase);

 public:
  enum class LoadPeriod : int32_t { Create, Start };
  enum class LoadDelay : int32_t { None, OneFrame, CustomFrame, OneSecond, CustomMillisecond };

  const std::vector<std::string>& Templates() const { return m_Templates; }

 protected:
  AssetLoadBase() = default;

  void OnCreated() override;
  void OnFirstFrame() override;
  /// Waits as m_LoadDelay says, then calls DoLoad.
  void Load(int32_t time);

 private:
  virtual void DoLoad() = 0;
  /// The class and method that the delays are tagged with.
  virtual ProfilerTag LoadTag() const = 0;

  LoadPeriod m_LoadPeriod = LoadPeriod::Start;
  LoadDelay m_LoadDelay = LoadDelay::None;
  /// Frames for CustomFrame, milliseconds for CustomMillisecond.
  int32_t m_LoadDelayTime = 0;
  std::vector<std::string> m_Templates{""};
};

/// Loads its templates in the background, and instantiates each as it arrives.
class AssetLoadTemplate : public AssetLoadBase {
  REFLECTED(AssetLoadTemplate);

 public:
  /// None for the root of the active scene.
  Ptr<Transform> Parent() const { return m_Parent; }

  /// After the delay. `time` counts frames or milliseconds, as m_LoadDelay says.
  void LoadTemplate(int32_t time) { Load(time); }
  virtual void DoLoadTemplate();

 protected:
  void OnTemplateLoaded(Ref<Template> original);

 private:
  void DoLoad() override { DoLoadTemplate(); }
  ProfilerTag LoadTag() const override { return "AssetLoadTemplate.LoadTemplate"; }
  void Place(const Template& original) const;

  /// For instances without a parent: the others last as long as that does.
  bool m_DontDestroy = false;
  /// Instantiate within the thread manager's budget for the frame.
  bool m_SmoothInstantiate = false;
  Weak<Transform> m_Parent;
};

/// Loads its templates inside the call, in order.
class AssetLoadTemplateSync : public AssetLoadTemplate {
  REFLECTED(AssetLoadTemplateSync);

 public:
  void DoLoadTemplate() override;
};

/// Makes a scene the current one, loading it if need be, and then unloads the others.
class AssetLoadScene : public Component {
  REFLECTED(AssetLoadScene);

  void OnFirstFrame() override;
  void UnloadOthersAfterNextLoad() const;

  std::string m_SceneAsset;
  bool unloadScene = true;
  /// Those that stay loaded all the same.
  std::vector<std::string> scenes;
};

}  // namespace orvanta
