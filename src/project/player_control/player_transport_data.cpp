// Where the player is to appear in a scene after a transport: a scene load that a binding started, or a landing.
#include "project/player_control/player_transport_data.h"
#include "binding/renderer/scene_load.h"
#include "orvanta/asset/asset_manager.h"

namespace project {

void PlayerTransportData::OnCreated() { s_Instance = this; }

void PlayerTransportData::OnEnabled() { DRSceneLoad::LoadSceneSuccess = {this, &Self::OnLoadSceneSuccess}; }

void PlayerTransportData::OnDisabled() { DRSceneLoad::LoadSceneSuccess = nullptr; }

void PlayerTransportData::OnLoadSceneSuccess(const std::string& sceneName, Vec3 position) {
  m_TransportDestinations.Set(sceneName, position);
  if (sceneName == AssetManager::CurrentScene()) LoadSceneSuccess.Raise(position);
}

DESCRIBE(PlayerTransportData, "Project.Runtime.Function");

}  // namespace project
