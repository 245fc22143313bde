#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// By scene path, where the player appears when that scene becomes current after a transport. The player sprite of a
/// scene takes its entry when enabled there, and follows LoadSceneSuccess while enabled. Main thread.
class PlayerTransportData : public Component {
  REFLECTED(PlayerTransportData);

 public:
  /// The holder created last.
  static Ptr<PlayerTransportData> Instance() { return s_Instance; }

  OrderedMap<std::string, Vec3>& TransportDestinations() { return m_TransportDestinations; }
  /// A destination has arrived for the current scene.
  Event<Vec3> LoadSceneSuccess;

  void OnLoadSceneSuccess(const std::string& sceneName, Vec3 position);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline Weak<PlayerTransportData> s_Instance;
  OrderedMap<std::string, Vec3> m_TransportDestinations;
};

}  // namespace project
