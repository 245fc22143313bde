/*
 * Loads a list of templates at creation or on the first frame, after an optional delay, and puts
 * an instance of each into the scene. LoadTemplate handles the delay, DoLoadTemplate starts one
 * asynchronous load per name, and OnLoaded passes each result to EndLoad, directly or through the
 * thread manager. Every load raises a counter of the instance and one shared by all instances, and
 * EndLoad lowers both.
 */
#include "project/scene/asset_load_template_with_loading.h"

#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace project {

DESCRIBE(AssetLoadTemplateWithLoading, "Project.Asset")
    .Implements<IAssetLoading>()
    .Field(FIELD(m_LoadPeriod), "加载时期")
    .Field(FIELD(m_LoadDelay), "加载延迟")
    .Field(FIELD(m_LoadDelayTime), "加载延迟时间（帧数或者毫秒）")
    .Field(FIELD(m_DontDestroy), "关闭场景不需要销毁")
    .Field(FIELD(m_SmoothInstantiate), "平滑实例化")
    .Field(FIELD(m_Parent), "父节点", HideInspectorDrawerAttribute("m_DontDestroy", {true}))
    .Field(FIELD(m_Templates), AssetNameOf<Template>());
DESCRIBE_ENUM(AssetLoadTemplateWithLoading::LoadPeriod, "Project.Asset.AssetLoadTemplateWithLoading", Awake, Start);
DESCRIBE_ENUM(AssetLoadTemplateWithLoading::LoadDelay, "Project.Asset.AssetLoadTemplateWithLoading", None, OneFrame,
              CustomFrame, OneSecond, CustomMillisecond);

void AssetLoadTemplateWithLoading::OnCreated() {
  // A component that is disabled when created starts no load in the Awake period.
  if (Enabled() && m_LoadPeriod == LoadPeriod::Awake) LoadTemplate(m_LoadDelayTime);
}

void AssetLoadTemplateWithLoading::OnFirstFrame() {
  if (m_LoadPeriod == LoadPeriod::Start) LoadTemplate(m_LoadDelayTime);
}

void AssetLoadTemplateWithLoading::LoadTemplate(int32_t time) {
  constexpr ProfilerTag kTag = "AssetLoadTemplateWithLoading.LoadTemplate";
  const auto load = [this] { DoLoadTemplate(); };
  if (m_LoadDelay == LoadDelay::OneFrame) {
    RoutineUtility::DelayOneFrame(this, load, kTag);
  } else if (m_LoadDelay == LoadDelay::CustomFrame && time > 0) {
    // Each call waits one frame and counts down: a time of 2 waits, calls with 1, waits, and calls
    // with 0, which loads at once after two frames.
    RoutineUtility::DelayOneFrame(this, [this, time] { LoadTemplate(time - 1); }, kTag);
  } else if (m_LoadDelay == LoadDelay::OneSecond) {
    RoutineUtility::DelaySecondRun(this, 1, load, kTag);
  } else if (m_LoadDelay == LoadDelay::CustomMillisecond && time > 0) {
    // The time is in milliseconds and the routine takes seconds, so 1500 becomes 1.5.
    RoutineUtility::DelaySecondRun(this, static_cast<float>(time) / 1000, load, kTag);
  } else {
    // Also reached by a custom delay whose time is zero or negative.
    load();
  }
}

// The steps of a load hold the component and name no owner: they must reach EndLoad even if it is destroyed.

void AssetLoadTemplateWithLoading::DoLoadTemplate() {
  for (const std::string& name : m_Templates) {
    // Counted before the request, so that a load finishing at once cannot take the counters below
    // zero.
    ++m_LoadsInFlight;
    ++LoadingCount;
    AssetManager::LoadAssetAsync<Template>(name,
                                           [self = Ref<Self>(this)](Ref<Template> asset) { self->OnLoaded(asset); });
  }
}

void AssetLoadTemplateWithLoading::OnLoaded(Ref<Template> asset) {
  const Ref<Self> self(this);
  // Without smoothing, or when the component is gone, the load ends right here so that the
  // counters still fall.
  if (!self || !m_SmoothInstantiate) return EndLoad(asset);
  ThreadManager::Instance()->Do(
      nullptr, nullptr, GetScene()->Handle(), [self, asset] { self->EndLoad(asset); },
      "AssetLoadTemplateWithLoading.DoLoadTemplate");
}

void AssetLoadTemplateWithLoading::EndLoad(Ptr<Template> asset) {
  // Runs on every way out, the early return included, and only after the instance is made, so
  // IsLoading stays true until then.
  const ScopeExit countDown([this] {
    --m_LoadsInFlight;
    --LoadingCount;
  });
  // A failed load or a destroyed component creates nothing but is still counted down.
  if (!asset || !Ptr<Self>(this)) return;
  const Ptr<SceneObject> instance = asset->Instantiate(m_Parent ? m_Parent->Owner() : nullptr);
  instance->SetName(asset->Name());
  if (m_DontDestroy) instance->MoveToScene(Scene::Persistent());
}

}  // namespace project
