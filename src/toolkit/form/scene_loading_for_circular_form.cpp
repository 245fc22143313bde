/*
 * Runs a mask over the screen through closing, waiting and opening for a change of scene. A load
 * event adds an entry to m_LoadingSceneList and starts a closing wipe, or covers the screen at
 * once. OnCovered then starts a routine that waits for the loads and the two wait callbacks, and
 * Uncover empties the list and starts the opening wipe. OnUpdate moves the one wipe held in
 * m_Wipe, whose callback leads on to the next stage. The routine and Uncover test IsLatest, so a
 * newer change takes over from an older one.
 */
#include "toolkit/form/scene_loading_for_circular_form.h"

#include "display/render/components/camera.h"
#include "engine/frame/frame.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"

namespace toolkit {
namespace {

/// A frame's time for the worker's results, in ticks of 100 ns. Nobody sees a slow frame behind the mask.
struct CompletionBudget {
  void Apply() const {
    ThreadManager::Instance()->SetMainThreadExecuteMinTime(min);
    ThreadManager::Instance()->SetMainThreadExecuteMaxTime(max);
  }

  int32_t min, max;
};
// In milliseconds, 4.8 to 8 while covered and 0.3 to 1.6 afterwards.
constexpr CompletionBudget kCoveredBudget{48000, 80000};
constexpr CompletionBudget kUncoveredBudget{3000, 16000};

int64_t FrameMilliseconds() { return RoundToInt64(Frame::Time() * 1000); }

/// The mask is a square that covers the canvas.
float MaskSide() { return std::max(FormManager::Resolution.x, FormManager::Resolution.y); }

/// From the middle of the canvas. Needs the main camera.
Vec2 CanvasPointOf(Vec3 world) {
  const Vec2 screen = Camera::Main()->WorldToScreen(world).XY();
  // Scales screen pixels to canvas units, then moves the origin to the middle. On a screen 1920
  // wide with a canvas 960 wide, x = 1440 becomes 720 - 480 = 240.
  return screen * FormManager::Resolution / FormManager::ScreenResolution - FormManager::Resolution / 2;
}

/// None also without a camera to see it.
Ptr<SceneObject> PlayerIn(const std::string& sceneName) {
  const Ptr<Scene> scene = Scene::FindByPath(sceneName);
  return Camera::Main() && scene ? scene->FirstTaggedActiveSelf("Player") : nullptr;
}

Vec2 PivotOf(const SceneObject& player) {
  const Ptr<Renderer> renderer = player.FindComponent<Renderer>();
  // The centre of the renderer's bounds is preferred, since the transform's position may lie
  // elsewhere, such as at the feet.
  const Vec3 anchor = renderer ? renderer->WorldBounds().center : player.GetTransform()->Position();
  return CanvasPointOf(anchor + SceneLoadingForCircularForm::SceneOffset.GetOr(player.GetScene()->Path()));
}

}  // namespace

DESCRIBE(SceneLoadingForCircularForm, "Core.Form").Field(FIELD(m_Image)).Field(FIELD(m_Time));

void SceneLoadingForCircularForm::OnOpen(const Any& data) {
  Form::OnOpen(data);
  m_Wipe.reset();
  m_IsOuter = true;
  // The form works on its own copy, so the mask's properties do not change the material it was
  // made from.
  m_Image->SetMaterial(Mask().Copy());
  // With no current scene yet, the mask is visible from the start.
  m_Image->SetEnabled(AssetManager::CurrentScene().empty());
  m_Subscriptions = {AssetManager::SceneLoadStart.Subscribe(this, &Self::OnSceneLoadStart),
                     AssetManager::SceneLoadCompleted.Subscribe(this, &Self::OnSceneLoadCompleted),
                     AssetManager::SceneAskedForWhileLoading.Subscribe(this, &Self::OnSceneAskedFor)};
  if (s_Instance)
    return Log::Error("SceneLoadingForCircularForm[{0}]只允许存在一个！", BaseUtility::GetPath(s_Instance));
  s_Instance = this;
}

void SceneLoadingForCircularForm::OnClose() {
  // Closing a second form leaves the registered one in place.
  if (Same(s_Instance, this)) s_Instance.Reset();
  m_Subscriptions = {};
}

void SceneLoadingForCircularForm::CircularEffect(bool isOuter, Vec3 position, Vec2 pivot, Action callback) {
  if (s_Instance) s_Instance->EffectBegin(isOuter, position, pivot, std::move(callback));
}

void SceneLoadingForCircularForm::HideEffect() {
  if (s_Instance) s_Instance->m_Image->SetEnabled(false);
}

void SceneLoadingForCircularForm::ResetMask(Ref<Sprite> sprite, Vec3 position) {
  m_Image->SetSprite(std::move(sprite));
  const Ptr<RectTransform> rect = m_Image->GetRectTransform();
  rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // Both anchors are at the same point, so the size delta is the whole size.
  rect->SetSizeDelta(Vec2::One() * MaskSide());
  rect->SetLocalPosition(position);
  // Radius 0 is fully shut and 1 is fully open.
  Mask().SetFloat("_Radius", 0);
  Mask().SetFloat("_MixRate", 0);
  Mask().SetVector("_Center", {});
}

void SceneLoadingForCircularForm::SetPivot(Vec2 pivot) {
  // The shader's centre is a fraction of the mask, with 0.5 in the middle. For a side of 1920, a
  // pivot of x = 480 gives 0.25 + 0.5 = 0.75.
  const Vec2 center = pivot / MaskSide() + Vec2{0.5f, 0.5f};
  Mask().SetVector("_Center", {center.x, center.y, 0, 0});
}

void SceneLoadingForCircularForm::EffectBlack(Vec3 position) {
  if (m_Wipe) m_Wipe->isMix = false;
  ResetMask(nullptr, position);
  m_Image->SetEnabled(true);
}

void SceneLoadingForCircularForm::EffectBegin(bool isOuter, Vec3 position, Vec2 pivot, Action callback) {
  EffectBlack(position);
  // ResetMask has left the radius at 0, so a closing wipe must be set back to 1 or it would show
  // black until the next update.
  Mask().SetFloat("_Radius", isOuter ? 0 : 1);
  SetPivot(pivot);
  m_IsOuter = isOuter;
  m_Wipe = Wipe{.startTime = FrameMilliseconds(), .callback = std::move(callback)};
}

void SceneLoadingForCircularForm::EffectBeginMix(Ref<Sprite> origin, Ref<Sprite> dest, Action callback) {
  Mask().SetTexture("_MixTex", dest->GetTexture());
  ResetMask(std::move(origin), {});
  m_Wipe = Wipe{.startTime = FrameMilliseconds(), .isMix = true, .callback = std::move(callback)};
}

void SceneLoadingForCircularForm::OnUpdate() {
  if (!m_Wipe) return;
  const int64_t elapsed = FrameMilliseconds() - m_Wipe->startTime;
  // Tested before the division, so progress stays below 1 and an m_Time of 0 divides nothing.
  if (elapsed >= m_Time) return EndWipe();

  const float progress = static_cast<float>(elapsed) / static_cast<float>(m_Time);
  if (m_Wipe->isMix) return Mask().SetFloat("_MixRate", progress);
  // With m_Time at 1000, 250 ms in, the radius is 0.25 when opening and 0.75 when closing.
  Mask().SetFloat("_Radius", m_IsOuter ? progress : 1 - progress);
  if (m_Wipe->followed && Camera::Main()) SetPivot(CanvasPointOf(m_Wipe->followed->WorldBounds().center));
}

void SceneLoadingForCircularForm::EndWipe() {
  // Taken out first: the callback may begin the next one.
  const Wipe wipe = *std::exchange(m_Wipe, std::nullopt);
  if (wipe.isMix) Mask().SetFloat("_MixRate", 1);
  // The last update stopped short of the end, so the end state is set here: shut completely, or
  // the image switched off.
  m_IsOuter ? m_Image->SetEnabled(false) : Mask().SetFloat("_Radius", 0);
  wipe.callback();
}

void SceneLoadingForCircularForm::SceneLoadStart(const std::string& sceneName) {
  const Ref<Operation>* load = s_Instance ? s_Instance->m_LoadAsyncMap.Find(sceneName) : nullptr;
  // The scene's name also stands in for the old one, so the circle closes on a player only if that
  // scene already has one.
  if (load) s_Instance->OnSceneLoadStart(sceneName, sceneName, *load);
}

void SceneLoadingForCircularForm::OnSceneAskedFor(const std::string& sceneName) {
  // A load that is in the list already has its transition and must not get a second.
  const bool shown =
      std::ranges::any_of(m_LoadingSceneList, [&](const Transition& t) { return t.sceneName == sceneName; });
  if (const Ref<Operation>* load = m_LoadAsyncMap.Find(sceneName); load && !shown) {
    OnSceneLoadStart(sceneName, sceneName, *load);
  }
}

void SceneLoadingForCircularForm::OnSceneLoadCompleted(const std::string&, const std::string& sceneName) {
  m_LoadAsyncMap.Remove(sceneName);
}

// The events below are guarded, since a handler's error must not leave the screen black for good.

void SceneLoadingForCircularForm::OnSceneLoadStart(const std::string& oldSceneName, const std::string& sceneName,
                                                   Ref<Operation> operation) {
  // Removing the name uses the ban up, so it holds for one load. The operation is kept so that the
  // transition can still be shown later.
  if (s_ForbidLoadingSceneList.Remove(sceneName)) {
    m_LoadAsyncMap.Set(sceneName, operation);
    return;
  }
  // Read before the entry is added, as the list would not be empty afterwards.
  IsFastSwitch = !operation && m_LoadingSceneList.empty();
  IsLoading = IsAssetLoading = true;
  m_LoadingSceneList.push_back({sceneName, operation});
  Guarded(LoadSceneStart);

  const Ptr<SceneObject> player = PlayerIn(oldSceneName);
  // Only the first of overlapping changes closes gradually; for a later one the screen is closing
  // or shut already, so it is covered at once.
  IsEffectOuter = player && m_LoadingSceneList.size() == 1;
  if (IsEffectOuter) return EffectBegin(false, {}, PivotOf(*player), {this, &Self::OnCovered});
  // This call is made for its setup of a shut, black mask. Dropping the wipe right after keeps the
  // circle from opening, and OnCovered is called directly in place of a callback.
  EffectBegin(true, {}, {0.5f, 0.5f});
  m_Wipe.reset();
  OnCovered();
}

void SceneLoadingForCircularForm::OnCovered() {
  // A copy, because a handler of LoadingUIStart may change the list.
  const Transition latest = m_LoadingSceneList.back();
  kCoveredBudget.Apply();
  Guarded(LoadingUIStart);
  IsEffectOuter = false;
  StartRoutine(AwaitScene(latest));
}

bool SceneLoadingForCircularForm::IsLatest(const Transition& transition) const {
  // Compares names, so two changes to the same scene count as one. Once Uncover has emptied the
  // list this is false, which ends the loops of a routine that still waits.
  return !m_LoadingSceneList.empty() && m_LoadingSceneList.back().sceneName == transition.sceneName;
}

// The transition is taken by value, since the routine outlives the call that started it.
Routine SceneLoadingForCircularForm::AwaitScene(Transition transition) {
  // A scene without an operation counts as loaded. The routine waits for all listed loads, not
  // just its own.
  const auto isPending = [](const Transition& each) { return each.operation && !each.operation->IsDone(); };
  while (IsLatest(transition) && std::ranges::any_of(m_LoadingSceneList, isPending)) co_await Wait::NextFrame();
  while (IsLatest(transition) && WaitEffectOuterCallback(transition.sceneName)) co_await Wait::EndOfFrame();
  while (IsLatest(transition) && WaitLoadingEndCallback()) co_await Wait::EndOfFrame();
  // An overtaken routine gets here too, and Uncover turns it away.
  RoutineUtility::DelayOneFrame(
      this, [this, transition] { Uncover(transition); }, "SceneLoadingForCircularForm.OnSceneLoadStart");
}

void SceneLoadingForCircularForm::Uncover(const Transition& transition) {
  // Another change may have started during the frame of delay.
  if (!IsLatest(transition)) return;
  // For a scene that was loaded already the player is not looked up, and the circle opens from the
  // middle of the canvas.
  const Ptr<SceneObject> player = transition.operation ? PlayerIn(transition.sceneName) : nullptr;
  const Vec2 pivot = player ? PivotOf(*player) : Vec2();
  const Weak<Renderer> followed = player ? player->FindComponent<Renderer>() : nullptr;

  IsAssetLoading = false;
  // Emptied before the event, so that an entry found after it can only come from a handler.
  m_LoadingSceneList.clear();
  Guarded(LoadSceneAssetLoadCompleted);
  // A handler has begun the next change, whose wipe must stand.
  if (!m_LoadingSceneList.empty()) return;

  // If another change replaces this wipe, the callback is dropped, so IsLoading and the larger
  // budget last until a later opening has finished.
  EffectBegin(true, {}, pivot, [] {
    IsLoading = false;
    kUncoveredBudget.Apply();
    LoadSceneCompleted();
  });
  // Set after EffectBegin, which has just created the wipe.
  m_Wipe->followed = followed;
}

}  // namespace toolkit
