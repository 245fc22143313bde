/*
 * Carries a landing from Landing through LandingPrepareComplete to LandingArrive. A non-zero
 * m_LandingSceneId means that one runs, and m_LandingPrepare that its scene change has not been
 * asked for yet. While the id is set, each change of the operation permission is answered by
 * forbidding operation again, so the id has to be cleared before control can be given back.
 */
#include "project/player_control/landing_boat_manager.h"
#include "base/system/fresh_start.h"
#include "binding/renderer/scene_load.h"
#include "orvanta/asset/asset_manager.h"
#include "project/player_control/player_control_manager.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/column_of.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

int64_t CurrentSceneTid() { return SceneManager::GetSceneTid(AssetManager::CurrentScene()); }

IScenePlayer* Player() {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  return scenes ? ScenePlayers::Face(scenes->GetPlayer()) : nullptr;
}

}  // namespace

// A landing cut by a lost login would never arrive: the boat that was to end it goes with its scene, and the player
// would stay out of control, with every later landing refused.
ON_FRESH_START(LandingBoat) {
  const Ptr<LandingBoatManager> manager = LandingBoatManager::Instance();
  if (!manager) return;
  const bool running = manager->LandingSceneId() != 0;
  // Has to come before AllowOperation: with the id still set, the handler from Initialize would
  // forbid operation again.
  manager->DropLanding();
  // It held control back against any other release, that of a fresh start too.
  if (running) PlayerControlManager::Instance()->AllowOperation();
}

void LandingBoatManager::DropLanding() {
  m_Shown = {};
  m_LandingPrepare = false;
  // Read before the reset, so that listeners hear of the change only if a landing was cut.
  const bool running = m_LandingSceneId != 0;
  m_LandingStartSceneId = m_LandingSceneId = 0;
  if (running) LandingSceneChanged.Raise();
}

void LandingBoatManager::Initialize() {
  m_Subscriptions.push_back(SceneManager::SceneChange.Subscribe(this, &Self::OnSceneChange));
  m_Subscriptions.push_back(PlayerControlManager::Instance()->AllowOperationChange.Subscribe(this, [this] {
    if (m_LandingSceneId != 0) PlayerControlManager::Instance()->ForbidOperation();
  }));
}

void LandingBoatManager::Shutdown() {
  m_Subscriptions.clear();
  m_Shown = {};
}

void LandingBoatManager::HidePlayer() {
  if (IScenePlayer* player = Player()) player->SetRenderState(false);
}

void LandingBoatManager::Landing() {
  if (m_LandingSceneId != 0) return;
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  if (!scenes) return;
  m_LandingPrepare = true;
  PlayerControlManager::Instance()->ForbidOperation();
  m_LandingStartSceneId = CurrentSceneTid();
  const auto island = TarnwickManager::Instance()->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_ISLAND);
  // From the ship the trip goes to the scene of the island in G_ISLAND, from anywhere else to the
  // ship.
  m_LandingSceneId = scenes->IsShipScene() ? ColumnOf(&IslandTable::scene, ValueOf(island)) : SceneCode::SHIP;
  HidePlayer();
  LandingSceneChanged.Raise();
}

void LandingBoatManager::LandingPrepareComplete(std::optional<Vec3> position) {
  // The exchange lets one report through per landing, and clearing the flag is what allows
  // LandingArrive to succeed.
  if (!std::exchange(m_LandingPrepare, false)) return;
  Action placed;
  if (position) {
    placed = Action(this, [at = *position] {
      // The handler and the current scene are both looked up when the action runs, not when it is
      // made.
      if (DRSceneLoad::LoadSceneSuccess) DRSceneLoad::LoadSceneSuccess(AssetManager::CurrentScene(), at);
    });
  }
  if (m_LandingSceneId == SceneCode::SHIP) {
    SceneManager::Enter(std::move(placed));
  } else {
    SceneManager::Exit(std::move(placed));
  }
}

bool LandingBoatManager::LandingArrive(int64_t sceneId) {
  if (sceneId != m_LandingSceneId || m_LandingPrepare) return false;
  m_LandingStartSceneId = m_LandingSceneId = 0;
  if (IScenePlayer* player = Player()) {
    // Hidden before the subscription is made, so a change raised by this very call does not end
    // the wait.
    player->SetRenderState(false);
    m_Shown = player->OnRenderStateChange(Action(this, [this] {
      m_Shown = {};
      PlayerControlManager::Instance()->AllowOperation();
    }));
  } else {
    PlayerControlManager::Instance()->AllowOperation();  // nobody to wait for
  }
  LandingSceneChanged.Raise();
  return true;
}

void LandingBoatManager::OnSceneChange() {
  // The player is looked up afresh, so this hides the one found in the target scene, whichever one
  // Landing hid.
  if (m_LandingSceneId != 0 && m_LandingSceneId == CurrentSceneTid()) HidePlayer();
}

DESCRIBE(LandingBoatManager, "Project.Scene");

}  // namespace project
