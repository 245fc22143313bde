/*
 * Starts the loading that components ask for when they come to life. AssetLoadBase picks the
 * moment, creation or first frame, waits out the chosen delay and ends in DoLoad; the template
 * loaders then fetch each name and pass the result through OnTemplateLoaded to Place.
 * AssetLoadScene stands apart: on its first frame it makes its scene current or starts loading it,
 * and may leave behind a one-time handler that unloads the other scenes.
 */
#include "orvanta/asset/asset_loaders.h"

#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {

DESCRIBE_ENUM(AssetLoadBase::LoadPeriod, "Orvanta.Asset.AssetLoadTemplate", Create, Start);
DESCRIBE_ENUM(AssetLoadBase::LoadDelay, "Orvanta.Asset.AssetLoadTemplate", None, OneFrame, CustomFrame, OneSecond,
              CustomMillisecond);
DESCRIBE(AssetLoadBase, "Orvanta.Asset")
    .Field(FIELD(m_LoadPeriod))
    .Field(FIELD(m_LoadDelay))
    .Field(FIELD(m_LoadDelayTime))
    .Field(FIELD(m_Templates));

void AssetLoadBase::OnCreated() {
  if (Enabled() && m_LoadPeriod == LoadPeriod::Create) Load(m_LoadDelayTime);
}

void AssetLoadBase::OnFirstFrame() {
  if (m_LoadPeriod == LoadPeriod::Start) Load(m_LoadDelayTime);
}

// CustomFrame counts down by calling itself once a frame: with 2 it waits a frame, calls Load(1),
// waits another, and Load(0) falls through to DoLoad. A custom delay of zero or less thus loads at
// once, inside the call.
void AssetLoadBase::Load(int32_t time) {
  const ProfilerTag tag = LoadTag();
  if (m_LoadDelay == LoadDelay::OneFrame) {
    RoutineUtility::DelayOneFrame(this, &Self::DoLoad, tag);
  } else if (m_LoadDelay == LoadDelay::CustomFrame && time > 0) {
    RoutineUtility::DelayOneFrame(this, [this, time] { Load(time - 1); }, tag);
  } else if (m_LoadDelay == LoadDelay::OneSecond) {
    RoutineUtility::DelaySecondRun(this, 1, &Self::DoLoad, tag);
  } else if (m_LoadDelay == LoadDelay::CustomMillisecond && time > 0) {
    // The cast comes before the division: 250 gives 0.25 seconds, where integer division would
    // give 0.
    RoutineUtility::DelaySecondRun(this, static_cast<float>(time) / 1000, &Self::DoLoad, tag);
  } else {
    DoLoad();
  }
}

DESCRIBE(AssetLoadTemplate, "Orvanta.Asset")
    .Field(FIELD(m_DontDestroy))
    .Field(FIELD(m_SmoothInstantiate))
    .Field(FIELD(m_Parent));

void AssetLoadTemplate::DoLoadTemplate() {
  for (const std::string& name : Templates()) {
    AssetManager::LoadAssetAsync<Template>(name, {this, &Self::OnTemplateLoaded});
  }
}

void AssetLoadTemplate::OnTemplateLoaded(Ref<Template> original) {
  if (!original) return;
  if (!m_SmoothInstantiate) return Place(*original);
  // Without an owner: once posted, it happens whatever becomes of this component.
  const auto place = [loader = Ref<AssetLoadTemplate>(this), original] { loader->Place(*original); };
  const int32_t scene = GetScene() ? GetScene()->Handle() : 0;
  ThreadManager::Instance()->Do(nullptr, nullptr, scene, place, "AssetLoadTemplate.DoLoadTemplate");
}

void AssetLoadTemplate::Place(const Template& original) const {
  const Ptr<SceneObject> instance = original.Instantiate(m_Parent ? m_Parent->Owner() : nullptr);
  if (m_DontDestroy && instance && !instance->Parent()) instance->MoveToScene(Scene::Persistent());
}

DESCRIBE(AssetLoadTemplateSync, "Orvanta.Asset");

void AssetLoadTemplateSync::DoLoadTemplate() {
  // Only the loading is immediate: with m_SmoothInstantiate the placing is still posted.
  for (const std::string& name : Templates()) OnTemplateLoaded(AssetManager::LoadAsset<Template>(name));
}

DESCRIBE(AssetLoadScene, "Orvanta.Asset").Field(FIELD(m_SceneAsset)).Field(FIELD(unloadScene)).Field(FIELD(scenes));

void AssetLoadScene::OnFirstFrame() {
  AssetManager& assets = *AssetManager::Instance();
  if (assets.SceneIsLoaded(m_SceneAsset)) return assets.SetCurrentScene(AssetManager::GuidToAssetPath(m_SceneAsset));
  // LoadScene would throw for a scene that is still unloading.
  if (assets.SceneIsUnloading(m_SceneAsset)) return;

  const bool hasOthers = !assets.GetLoadedSceneNames().empty();
  if (!assets.SceneIsLoading(m_SceneAsset)) assets.LoadScene(m_SceneAsset);
  if (unloadScene && hasOthers) UnloadOthersAfterNextLoad();
}

void AssetLoadScene::UnloadOthersAfterNextLoad() const {
  // The handler needs nothing of this component, which may be gone by then, and owns its own subscription.
  std::vector<std::string> kept = scenes;
  kept.push_back(m_SceneAsset);
  // Shared, because the handler must hold a subscription that exists only once Subscribe has
  // returned.
  const auto subscription = std::make_shared<Subscription>();
  *subscription = AssetManager::SceneLoadCompleted.Subscribe([kept, subscription] {
    subscription->End();
    AssetManager& assets = *AssetManager::Instance();
    for (const std::string& name : assets.GetLoadedSceneNames()) {
      // The names are a snapshot, and UnloadScene throws for a scene no longer loaded. Names match
      // by spelling, so a scene to keep must be listed exactly as LoadScene was given it.
      if (std::ranges::count(kept, name) == 0 && assets.SceneIsLoaded(name)) assets.UnloadScene(name);
    }
  });
}

}  // namespace orvanta
