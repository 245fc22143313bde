#pragma once

#include "orvanta/base/singleton.h"
#include "project/common.h"

namespace project {

/// Runs the boat trip between the ship and the island it lies at: the player is hidden and out of control from the
/// start until it is shown again after the boat has arrived. Bindings move the boat and say when it is out of sight and
/// when it has arrived. Main thread.
class LandingBoatManager : public SingletonOf<LandingBoatManager> {
  REFLECTED(LandingBoatManager);

 public:
  /// Ignored while a landing runs.
  void Landing();
  /// The boat is out of sight: change scene, and then place the player at `position` if there is one.
  void LandingPrepareComplete(std::optional<Vec3> position = std::nullopt);
  /// False unless it is the landing's scene and the boat has left.
  bool LandingArrive(int64_t sceneId);
  /// For a fresh start: no landing runs, and none waits for the player to be shown.
  void DropLanding();

  /// 0 while no landing runs.
  int64_t LandingStartSceneId() const { return m_LandingStartSceneId; }
  void SetLandingStartSceneId(int64_t scene) { m_LandingStartSceneId = scene; }
  int64_t LandingSceneId() const { return m_LandingSceneId; }
  void SetLandingSceneId(int64_t scene) { m_LandingSceneId = scene; }
  /// When a landing starts and when it arrives.
  Event<> LandingSceneChanged;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  static void HidePlayer();
  void OnSceneChange();

  int64_t m_LandingStartSceneId = 0;
  int64_t m_LandingSceneId = 0;
  bool m_LandingPrepare = false;
  std::vector<Subscription> m_Subscriptions;
  Subscription m_Shown;
};

}  // namespace project
