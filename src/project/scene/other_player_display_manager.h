#pragma once

#include "engine/scene/component.h"
#include "orvanta/task/task.h"
#include "orvanta/task/task_external_action.h"
#include "project/common.h"
#include "project/scene/other_player_display.h"
#include "rules/base/visited_entities.h"
#include "rules/protobuf/net_social.pb.h"

namespace engine {
class Scene;
}  // namespace engine

namespace project {

/// Shows another player's ship in the ship scene: a second set of displays on its object builds it from copies of that
/// player's entities and resources, with `root` moved aside, the camera on it and a form naming the player. Which
/// entities and resources are copies is kept in VisitedEntities. Show, Hide and the questions are static and serve the
/// live component.
class OtherPlayerDisplayManager : public Component {
  REFLECTED(OtherPlayerDisplayManager);

 public:
  using UidSet = VisitedEntities::UidSet;
  using UidMap = VisitedEntities::UidMap;
  static inline UidSet& EntityUidSet = VisitedEntities::EntityUids;
  static inline UidMap& ResourceUidMap = VisitedEntities::ResourceUids;

  /// Main thread.
  static inline int64_t RoleUid = 0;
  static inline Event<> RoleChanged;

  // Showing another player's ship (main thread). The copies go into the logic runtime and the containers without ever
  // reaching the server.

  /// Asks the server for that role's ship and copies it in. Ignored for the own role, and within 5 s of an accepted
  /// request unless forced.
  static void Show(int64_t roleUid, bool force);
  /// Removes the copies. Safe when nothing is shown.
  static void Hide();
  /// A request waits for its reply or its copy.
  static bool IsLoading();

  /// The shown player's answers, from the live component's reply; false or 0 without one.
  static bool IsShownComplete(Tid taskTid, Uid taskUid = 0);
  static int64_t GetShownTaskState(Tid taskTid, Uid taskUid);
  static bool CheckReached(Task::CounterType counterType, const TaskCounters& counterValueMap);
  static bool CheckReachedTotal(const TaskCounters& counterValueMap);
  static bool CheckReachedAll(const TaskCounters& counterValueMap);
  static bool CheckReachedAny(const TaskCounters& counterValueMap);

  /// The hooks of the binding layer while a player is shown: components under the display are answered for that
  /// player, all others as ever.
  static bool IsComplete(Ptr<Component> target, Tid taskTid) { return IsComplete(target, taskTid, 0); }
  static bool IsComplete(Ptr<Component> target, Tid taskTid, Uid taskUid);
  static int64_t GetTaskState(Ptr<Component> target, Tid taskTid, Uid taskUid);
  static bool EntityFilter(Ptr<Component> target, Uid entityUid);

  /// Applies the first camera-bounds source whose scene fits; set by the camera-bounds sources, none before one is
  /// enabled.
  static inline void (*ApplyCameraBoundsOf)(const std::function<bool(const Scene&)>& fits) = nullptr;
  /// Tells the sprites that another player's ship is shown, so that the ship scene's are culled too; set by them.
  static inline void (*ShowShipSprites)(bool shown) = nullptr;
  /// Brings the sprites' bounds and view up to date at once, the view around that position; set by the sprites.
  static inline void (*RefreshSprites)(Vec3 around) = nullptr;

  /// The live component, the last one created; none while the ship scene is not loaded.
  static Ptr<OtherPlayerDisplayManager> Instance() { return s_Instance; }

  /// The requests are throttled for this long.
  static constexpr int64_t kThrottleMilliseconds = 5000;

  /// Moved aside by `offset` while a player is shown.
  Weak<SceneObject> root;
  /// In world units.
  Vec2 offset;
  /// Opened while a player is shown; it names the player.
  std::string formName;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  /// Whether a display of visits, live or not, stands on the target's object or above it.
  static bool UnderDisplay(Ptr<Component> target);
  /// The live component's reply, if any.
  static const pb::net_ship_base_info* ShownReply();
  void SetDisplays(bool on) const;
  void MoveAside();
  void MoveBack();
  static Routine NameThePlayer(Weak<Component> uidStorage, Weak<Component> nameStorage, int64_t roleUid,
                               std::string name);

  static void OnShipInfo(int64_t roleUid, const pb::net_ship_base_info& reply);
  static void ResetRequest();
  static int64_t ShownCounter(Tid counterTid);

  static inline int64_t s_LoadTime = 0;
  static inline bool s_WaitLoading = false;
  /// What the copy added, for Hide to take out.
  static inline std::vector<std::pair<Uid, Tid>> s_CopiedResources;
  static inline Weak<OtherPlayerDisplayManager> s_Instance;

  /// Its ship, building and decoration displays, on its own object.
  std::vector<Weak<IOtherPlayerDisplay>> m_Displays;
  Weak<Component> m_ShipDisplay;
  /// What is applied to `root` and to the player now.
  Vec3 m_Offset, m_PlayerOffset;
  /// The reply of the player shown or last shown here.
  std::optional<pb::net_ship_base_info> m_Msg;
};

}  // namespace project
