/*
 * Applies the engine settings when the component is created and then drives physics and the
 * singletons frame by frame. CreateModules and InitializeSingletons are separate steps: the first
 * creates modules by their registered names, the second prepares forms and shutdown before it
 * initializes the singletons.
 */
#include "toolkit/main/entry_component.h"

#include "display/physics/physics.h"
#include "display/render/screen.h"
#include "engine/assets/assets.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/sdk/crash_reporter.h"
#include "forms/form/form_manager.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace toolkit {
namespace {

/// Seconds a frame, by LoadingPriority.
constexpr std::array kLoadBudgets = {0.002, 0.004, 0.008, 0.032};

}  // namespace

DESCRIBE_ENUM(EntryComponent::FrameRate, "Core.Main", FPS24, FPS25, FPS30, FPS50, FPS60, FPS90, FPS120, FPS144);
DESCRIBE_ENUM(EntryComponent::LoadingPriority, "Core.Main", Low, BelowNormal, Normal, High);
DESCRIBE(EntryComponent, "Core")
    .Field(FIELD(m_TargetFrameRate))
    .Field(FIELD(m_BackgroundLoadingPriority))
    .Field(FIELD(m_SleepTimeout))
    .Field(FIELD(m_Template));

void EntryComponent::OnCreated() {
  CrashReporter::RegisterLogCallback();
  RoutineUtility::Init(this);
  Application::SetTargetFrameRate(static_cast<int>(m_TargetFrameRate));
  // Vertical sync would tie the frame rate to the display instead of the target set above.
  Screen::SetVerticalSync(false);
  Screen::SetSleepTimeout(m_SleepTimeout);
  // The priority's value is the index, so the table must keep the order of the enum.
  Assets::SetLoadBudget(At(kLoadBudgets, static_cast<int>(m_BackgroundLoadingPriority)));
}

void EntryComponent::CreateModules(std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    const TypeInfo* type = TypeRegistry::Find(name);
    // An unknown name ends the loop, with the modules before it already created.
    if (!type) throw Error(Format("There is no module '{0}'.", name));
    SingletonManager::CreateModule(*type);
  }
}

void EntryComponent::InitializeSingletons() {
  FormManager::LoadThroughAssetManager();
  // AddUnique keeps a repeated call from registering the release twice.
  Application::OnShutdown.AddUnique(&SingletonManager::ReleaseAll);
  SingletonManager::Initialize();
}

void EntryComponent::RouteOwnSceneFirst() const { RouteSceneFirst(GetScene() ? GetScene()->Handle() : 0); }

void EntryComponent::RouteSceneFirst(int32_t own) {
  // With own at 7, scene 7 gets 1 and scene 3 gets 0.
  ThreadManager::Instance()->CheckIdle([own](int32_t scene) { return scene == own ? 1 : 0; });
}

void EntryComponent::OnUpdate() {
  // Physics goes first, so the singletons' update sees this frame's step.
  Physics::Step(Frame::Delta());
  SingletonManager::Update(Frame::Delta(), Frame::UnscaledDelta());
}

void EntryComponent::OnLateUpdate() { SingletonManager::LateUpdate(Frame::Delta(), Frame::UnscaledDelta()); }

}  // namespace toolkit
