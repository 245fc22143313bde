/*
 * Connects the game's systems at start and takes them apart at the end. The constructor sets the
 * number units, registers the table loader, installs the services and only then starts a thread
 * that preloads the tables. Initialize adds the event handlers and hooks, keeping its
 * subscriptions in one list that Shutdown clears before it stops the thread. While forms open, a
 * counter shared by two handlers decides when components may initialise asynchronously again.
 */
#include "project/initialize/project_initialize.h"

#include "binding/base/data_consumer.h"
#include "binding/renderer/activation.h"
#include "binding/renderer/scene_load.h"
#include "display/ui/ui_update.h"
#include "forms/form/form_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/screens/ui_elements_renderers.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/fight/sprite_effects/bag_soda_effect.h"
#include "project/scene/navigation_helpers.h"
#include "project/scene/scene_manager.h"
#include "rules/initialize/game_services.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "rules/table/table_load.h"
#include "rules/table/text.schema.h"
#include "rules/task/task_handle_package_resource_output.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/form/scene_loading_for_circular_form.h"
#include "toolkit/text/number_format.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

// Assigns ids only and looks up no text, so it does not need the tables that are loaded later.
void NameTheUnitsOfNumbers() {
  NumberFormat::localizeIdDay = TranslateCode::DAY;
  NumberFormat::localizeIdHour = TranslateCode::HOUR;
  NumberFormat::localizeIdMinute = TranslateCode::MINUTE;
  NumberFormat::localizeIdSecond = TranslateCode::SECOND;
  NumberFormat::localizeIdDayAgo = TranslateCode::DAY_AGO;
  NumberFormat::localizeIdHourAgo = TranslateCode::HOUR_AGO;
  NumberFormat::localizeIdMinuteAgo = TranslateCode::MINUTE_AGO;
  NumberFormat::localizeIdJustNow = TranslateCode::JUST_NOW;
  NumberFormat::localizeIdNumberK = TranslateCode::NUMBER_K;
  NumberFormat::localizeIdNumberTK = TranslateCode::NUMBER_TK;
  NumberFormat::localizeIdNumberM = TranslateCode::NUMBER_M;
  NumberFormat::localizeIdNumberHM = TranslateCode::NUMBER_HM;
  NumberFormat::localizeIdNumberB = TranslateCode::NUMBER_B;
  NumberFormat::localizeIdNumberT = TranslateCode::NUMBER_T;
  NumberFormat::localizeIdNumberQ1 = TranslateCode::NUMBER_Q1;
  NumberFormat::localizeIdNumberHB = TranslateCode::NUMBER_HB;
  NumberFormat::localizeIdNumberQ2 = TranslateCode::NUMBER_Q2;
  NumberFormat::localizeIdNumberHQ = TranslateCode::NUMBER_HQ;
  NumberFormat::localizeIdNumberS1 = TranslateCode::NUMBER_S1;
  NumberFormat::localizeIdNumberS2 = TranslateCode::NUMBER_S2;
  NumberFormat::localizeIdNumberO1 = TranslateCode::NUMBER_O1;
}

// Runs on the preload thread. Only the story step receives the stop token, so a stop requested
// earlier still waits for the first two calls to return.
void PreloadTables(std::stop_token stop) {
  TableLoad::RequestAll();
  TarnwickAssetImplement::AddTaskOver();
  StoryManager::InitializeOnLoad(stop);
}

/// While it is set, a screen's components initialise as they start, so that a form appears complete.
void SetForbidAsyncInitialize(bool forbid) {
  // Each of the three families has a flag of its own, and they must change together. The flags
  // belong to the families, not to a form, so they affect every screen.
  for (BindingFamily* family : {&DataRenderer::Family(), &DataControl::Family(), &RendererTrigger::Family()}) {
    family->ForbidAsyncInitialize = forbid;
  }
}

/// Code that keeps an object inactive for a while must give it back in the state that its renderer last asked for.
void NoteActiveState(Ptr<SceneObject> object, bool active) {
  // Objects without the utility component need no note and are left alone.
  if (const auto state = object->FindComponent<EngineLifeStateUtility>()) state->active = active;
}

}  // namespace

DESCRIBE(ProjectInitialize, "Project.Initialize");

ProjectInitialize::ProjectInitialize() : m_TableLoader(std::make_shared<TarnwickAssetImplement>()) {
  NameTheUnitsOfNumbers();
  RegisterExternalAction(m_TableLoader);
  InstallGameServices(Authority::Server);
  // Started last, so that the loader is registered and the services are installed before any table
  // is requested. The work is wrapped in Guarded because an exception leaving a thread's function
  // would end the process.
  m_PreloadThread = std::jthread([](std::stop_token stop) { Guarded([&] { PreloadTables(stop); }); });
}

// Covers the case where Shutdown was not called. If it was, the thread is no longer joinable and
// only the loader's Shutdown is called again.
ProjectInitialize::~ProjectInitialize() { StopLoadingTables(); }

void ProjectInitialize::Initialize() {
  StoryPointNpcTransform::InitializeOnLoad();
  m_Subscriptions.push_back(FightEffectBagSodaAddForPercent::InitializeOnLoad());
  TaskHandlePackageResourceOutput::Install();
  m_Subscriptions.push_back(UIUpdate::OnLayoutComplete.Subscribe(
      this, [this](std::span<const Weak<RectTransform>> rebuilt) { m_LayoutGuard.PerformUpdate(rebuilt); }));
  m_Subscriptions.push_back(FormManager::OpenPrepare.Subscribe(this, &Self::OnOpenPrepare));
  m_Subscriptions.push_back(FormManager::OpenEnd.Subscribe(this, &Self::OnOpenEnd));
  // These are plain function hooks, not subscriptions, so Shutdown does not remove them; they hold
  // no reference to this object.
  DRSceneObjectActive::DoActive = &NoteActiveState;
  DRSceneObjectActiveMultiple::DoActive = &NoteActiveState;
  m_Subscriptions.push_back(AssetLoadForbidByInView::StartEvent.Subscribe(&NavMeshModifier::MarkBuildings));
  m_Subscriptions.push_back(AssetLoadTemplateByInView::LoadOverEvent.Subscribe(&NavMeshModifier::MarkBuildings));
  // Asked anew at each call, as the player can change; without a scene manager or player the
  // answer is the origin.
  DRSceneLoadLast::CurrentPosition = [] {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    const IScenePlayer* player = scenes ? ScenePlayers::Face(scenes->GetPlayer()) : nullptr;
    return player ? player->Position() : Vec3{};
  };
}

void ProjectInitialize::Shutdown() {
  // Handlers go first, so that none is called while the join below waits.
  m_Subscriptions.clear();
  StopLoadingTables();
}

void ProjectInitialize::StopLoadingTables() {
  if (m_PreloadThread.joinable()) {
    // The join waits until the preload has ended, so the loader is not shut down while that thread
    // is still working.
    m_PreloadThread.request_stop();
    m_PreloadThread.join();
  }
  m_TableLoader->Shutdown();
}

void ProjectInitialize::OnOpenPrepare(Ptr<Form>, bool fromCache) {
  // Cached forms are left out here and in OnOpenEnd alike; counting them in only one would
  // unbalance m_OpeningForms.
  if (fromCache) return;
  ++m_OpeningForms;
  // In a scene, a new screen shows whole; behind the transition it may take its time.
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  // Decided again for each form, so with several opening at once the latest sets the flag for all.
  SetForbidAsyncInitialize(scenes && scenes->GetPlayer() && !toolkit::SceneLoadingForCircularForm::IsLoading);
}

void ProjectInitialize::OnOpenEnd(Ptr<Form>, bool fromCache) {
  // Only the last form to finish goes on: with two opening, the first end takes the count from 2
  // to 1 and returns, the second reaches 0. A cached form returns before the decrement.
  if (fromCache || --m_OpeningForms > 0) return;
  // Put off to the end of the frame, so that components starting later in this frame still
  // initialise at once.
  RoutineUtility::EndOfFrameNextRun(this, [] { SetForbidAsyncInitialize(false); }, "ProjectInitialize.Initialize");
}

}  // namespace project
