// Values of the loaded scenes: their tids, whether the player is here, the phases of a change of scene, and contacts
// of tagged objects.
#include "binding/base/data_provider_of.h"
#include "binding/base/delayed_binding.h"
#include "display/physics/collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

using fight_scene::component::TriggerAttach2D;

/// The tid of the asset manager's current scene; 0 before any has loaded.
class DPSceneTid : public ComputedProvider<Int64> {
  REFLECTED(DPSceneTid);

  void Subscribe() override {
    Listen(AssetManager::SceneLoadCompleted, [this](const std::string&, const std::string& scene) {
      if (scene == AssetManager::CurrentScene()) Refresh();
    });
  }
  int64_t Compute() override {
    return AssetManager::CurrentScene().empty() ? 0 : SceneManager::GetSceneTid(AssetManager::CurrentScene());
  }
};

DESCRIBE(DPSceneTid, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-当前场景的编号");

/// The tid of the scene that this object is in, from its first marker; 0 without one.
class DPSceneTidForSelf : public ComputedProvider<Int64> {
  REFLECTED(DPSceneTidForSelf);

  void Subscribe() override { Listen(AssetManager::SceneLoadCompleted, &Self::Refresh); }
  int64_t Compute() override {
    for (const Weak<SceneTid>& marker : SceneTid::Instances())
      if (marker && Same(marker->GetScene(), GetScene())) return marker->sceneTid;
    return 0;
  }
};

DESCRIBE(DPSceneTidForSelf, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-当前场景的编号（自身所在场景）");

/// Whether the active player is in this object's scene.
class DPSceneIsCurrent : public ComputedProvider<Boolean> {
  REFLECTED(DPSceneIsCurrent);

  void Subscribe() override { Listen(SceneManager::SceneChange, &Self::Refresh); }
  bool Compute() override {
    const Ptr<SceneManager> manager = SceneManager::Instance();
    const Ptr<Component> player = manager ? manager->GetPlayer() : nullptr;
    return player && Same(player->GetScene(), GetScene());
  }
};

DESCRIBE(DPSceneIsCurrent, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-是否当前场景");

/// A flag of the change of scene: its start value, the event that raises it and the one that lowers it.
class SceneSwitchPhase : public DataProviderOf<Boolean> {
  REFLECTED(SceneSwitchPhase);

 protected:
  virtual bool Initial() const = 0;
  virtual Event<>& RaisedBy() const = 0;
  virtual Event<>& LoweredBy() const = 0;

 private:
  Ref<Object> Initialize() override {
    Listen(RaisedBy(), [this] { Publish(true); });
    Listen(LoweredBy(), [this] { Publish(false); });
    return Boolean::New(Initial());
  }
};

DESCRIBE(SceneSwitchPhase, "Project.Tarnwick.DataProvider");

using Transition = toolkit::SceneLoadingForCircularForm;

class DPSceneSwitchEffectStart : public SceneSwitchPhase {
  REFLECTED(DPSceneSwitchEffectStart);

  bool Initial() const override { return Transition::IsLoading; }
  Event<>& RaisedBy() const override { return Transition::LoadSceneStart; }
  Event<>& LoweredBy() const override { return Transition::LoadSceneCompleted; }
};

DESCRIBE(DPSceneSwitchEffectStart, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-场景切换效果开始");

class DPSceneSwitchEffectCompleted : public SceneSwitchPhase {
  REFLECTED(DPSceneSwitchEffectCompleted);

  bool Initial() const override { return !Transition::IsLoading; }
  Event<>& RaisedBy() const override { return Transition::LoadSceneCompleted; }
  Event<>& LoweredBy() const override { return Transition::LoadSceneStart; }
};

DESCRIBE(DPSceneSwitchEffectCompleted, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-场景切换效果完成");

class DPSceneSwitchLoadingUIStart : public SceneSwitchPhase {
  REFLECTED(DPSceneSwitchLoadingUIStart);

  bool Initial() const override { return Transition::IsLoading && !Transition::IsEffectOuter; }
  Event<>& RaisedBy() const override { return Transition::LoadingUIStart; }
  Event<>& LoweredBy() const override { return Transition::LoadSceneAssetLoadCompleted; }
};

DESCRIBE(DPSceneSwitchLoadingUIStart, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/场景-场景加载页面显示开始");

/// Whether some collider that carries the interaction tag touches an active object of the engine tag. Until such an
/// object exists it is false, and looks again once a frame.
class DPInteractionTag : public DataProviderOf<Boolean> {
  REFLECTED(DPInteractionTag);

  std::string gameObjectTag;
  int64_t interactionTagId = 0;

  std::vector<Weak<TriggerAttach2D>> m_TriggerAttach2Ds;
  std::vector<Subscription> m_TriggerWatches;
  DelayedBinding m_DelayInitializing;

  Ref<Object> Initialize() override {
    Listen(SceneManager::SceneChange, &Self::ReDoInitialize);
    if (Scene::FindAllWithTag(gameObjectTag).empty()) {
      m_DelayInitializing.Start(
          *this, [this] { return !Scene::FindAllWithTag(gameObjectTag).empty(); },
          [this] {
            Attach();
            Publish(Check());
          },
          "DPInteractionTag.DelayInitialize");
      return Boolean::New(false);
    }
    Attach();
    return Boolean::New(Check());
  }

  void UnRegisterEvent() override {
    DataProviderOf::UnRegisterEvent();
    m_TriggerWatches.clear();
    m_TriggerAttach2Ds.clear();
  }

  /// Objects without a 2D collider cannot be touched, and are left out.
  void Attach() {
    m_TriggerWatches.clear();
    m_TriggerAttach2Ds.clear();
    for (const Ptr<SceneObject>& object : Scene::FindAllWithTag(gameObjectTag)) {
      if (!object->FindComponent<Collider>()) continue;
      Ptr<TriggerAttach2D> attach = object->FindComponent<TriggerAttach2D>();
      if (!attach) attach = object->AddComponent<TriggerAttach2D>();
      m_TriggerWatches.push_back(attach->OnTriggerEnter.Subscribe(this, [this] { Publish(Check()); }));
      m_TriggerWatches.push_back(attach->OnTriggerExit.Subscribe(this, [this] { Publish(Check()); }));
      m_TriggerAttach2Ds.push_back(attach);
    }
  }

  bool Check() const {
    for (auto attach = m_TriggerAttach2Ds.rbegin(); attach != m_TriggerAttach2Ds.rend(); ++attach) {
      if (!*attach) continue;
      const std::vector<Weak<Collider>>& touching = (*attach)->TriggerList();
      for (auto collider = touching.rbegin(); collider != touching.rend(); ++collider) {
        if (!*collider) continue;
        for (const Ptr<InteractionTag>& tag : (*collider)->Owner()->FindComponents<InteractionTag>())
          if (tag->interactionTagId == interactionTagId) return true;
      }
    }
    return false;
  }
};

DESCRIBE(DPInteractionTag, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/2D物理-指定标签与交互标签是否有碰撞")
    .Field(FIELD(gameObjectTag), "对象标签", TagFieldAttribute{})
    .Field(FIELD(interactionTagId), "交互标签");

}  // namespace project
