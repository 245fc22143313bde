#pragma once

#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "project/common.h"
#include "project/scene/scene_player.h"
#include "rules/base/own_scene_handle.h"
#include "tarnwick/runtime/flow_request.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace project {

/// Decides which game scene the player is in, loads it beside the root scene behind the transition form, hands control
/// to its player, and preloads the counterpart scene. It lives in the root scene; one at a time. Main thread. See
/// docs/engine/scene_changes.md.
class SceneManager : public Component, public toolkit::IAssetLoading {
  REFLECTED(SceneManager);

 public:
  static Ptr<SceneManager> Instance() { return s_Instance; }
  /// The handle of the active player's scene; 0 before the first.
  static int32_t CurrentScene() { return s_CurrentScene; }
  static void SetCurrentScene(int32_t scene) { s_CurrentScene = scene; }
  static bool ReportGameLoaded() { return s_ReportGameLoaded; }
  static void SetReportGameLoaded(bool reported) { s_ReportGameLoaded = reported; }
  /// After each completed change.
  static inline Event<> SceneChange;
  /// The handle of the scene that holds the manager (see own_scene_handle.h). Any thread.
  static int32_t OwnScene() { return OwnSceneHandle::Get(); }

  // What the world's sprites and build areas do as scenes move and change; they set these at load.
  /// A scene is back at its place: its sprites that move by themselves, players aside, go back to where they stand.
  static inline void (*PutBackSpritesOf)(Ptr<Scene> scene) = nullptr;
  /// The player has left the scene of that handle: its sprites leave the view.
  static inline void (*SpritesExitView)(int32_t sceneHandle) = nullptr;
  /// The current scene is another: the sprites' layers are to be sorted afresh.
  static inline void (*ResortSpriteLayers)() = nullptr;
  /// A root of the ship scene has been moved by `shift` as the scene is activated, which now stands at `sceneOffset`.
  static inline Event<Ptr<SceneObject>, Vec3, Vec3> ShipRootMoved;

  /// 0 for a name that is not registered, or when there is no manager.
  static int64_t GetSceneTid(const std::string& guidOrScenePath);
  /// Whether that is the handle of the loaded ship scene, current or not. Any thread.
  static bool IsShipSceneHandle(int32_t sceneHandle);
  /// Go aboard: the ship scene. The callback runs once, when the next change completes.
  static void Enter(Action callback);
  /// Go ashore: the other scene.
  static void Exit(Action callback);

  Vec3 Offset() const { return offset; }
  bool IsGuide() const { return m_IsGuide || m_Initializing; }
  bool IsLoading() const override { return !m_LoadingSceneList.empty(); }
  /// Whether the scene of that path is still loading, or its objects are still being woken.
  bool IsWaking(const std::string& scenePath) const {
    return std::ranges::find(m_LoadingSceneList, scenePath) != m_LoadingSceneList.end();
  }
  bool IsShipScene() const;
  int64_t TargetSceneId() const { return m_TargetSceneId; }
  int64_t OtherSceneId() const { return m_OtherSceneId; }
  /// The active player, or none. Outside the ship, a lost player takes the game back to the other scene.
  Ptr<Component> GetPlayer();
  Ptr<Component> GetShipPlayer();
  Ptr<Component> GetIslandPlayer() const { return m_SpritePlayerOther; }
  /// Where a position authored in that scene is now, less the authored position.
  Vec3 GetOffset(int32_t sceneHandle) const;
  void PreLoadShipScene();

  /// The choice: 0 for the scene that the game state asks for.
  void DoLoadScene(int64_t sceneId);

  Vec3 offset;
  /// A Boolean global variable; while it is true the choice does nothing.
  int64_t delay = 0;
  /// TaskTidReferenceTable rows of the guide task and of the ship task.
  int64_t guidReferenceTid = 0;
  int64_t shipReferenceTid = 0;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  struct Preload;

  void Subscribe();
  void OnSceneChanged(Ptr<Object> property, const Reference& oldValue, const Reference& value);
  void UpdateDungeonPosition(int64_t scene, int64_t oldTarget);
  void IndoorSceneSync();
  void IndoorSceneSyncDo(Uid entityUid, tarnwick::RequestParams params);
  bool IsIndoor(int64_t sceneTid) const;
  std::string ScenePath(int64_t sceneTid) const;
  Ptr<Component> TargetPlayer() const;
  Ptr<Component> OtherPlayer() const;

  void OnLoadStart(const std::string& oldSceneName, const std::string& sceneName, Ref<Operation> operation);
  /// Takes a scene that a binding made current for the target.
  void Adopt(const std::string& sceneName);
  void OnLoadingUIStart();
  bool CheckUnload(const std::string& lastScene, int64_t sceneId) const;
  void ShiftIntoSlot(Ptr<Scene> scene);
  void Restore(Ptr<Scene> scene);
  int32_t FreeSlot() const;
  void InstallClassifier();
  void Initialize();
  void RetryInitialize();
  bool WaitEffectOuter(const std::string& sceneName);
  void DoAssetLoadCompleted();
  static Routine DisablePlayer(Ref<SceneManager> manager, Weak<Component> player);

  void OnLoadCompleted(const std::string& oldSceneName, const std::string& sceneName);
  static Routine Activate(Ref<SceneManager> manager, std::string sceneName, bool isCache);
  static Routine PreloadScene(Ref<SceneManager> manager, int64_t sceneId, Action callback, bool immediately,
                              bool waitDynamicLoading);
  void LoadSceneCompleted();

  static inline Weak<SceneManager> s_Instance;
  static inline int32_t s_CurrentScene = 0;
  static inline bool s_ReportGameLoaded = false;
  /// The handle of the ship scene once it has loaded; it stays loaded.
  static inline std::atomic<int32_t> s_ShipScene = 0;

  Weak<Component> m_SpritePlayer;
  Weak<Component> m_SpritePlayerOther;
  bool m_Initializing = false;
  int64_t m_TargetSceneId = 0;
  int64_t m_OtherSceneId = 0;
  bool m_IsGuide = true;
  bool m_IsNextGuide = true;
  std::optional<Vec3> m_DungeonPosition;
  int64_t m_DungeonSceneId = 0;
  std::vector<Action> m_Callback;
  int32_t m_ExitScene = 0;
  OrderedSet<int64_t> m_DungeonSceneSet;
  OrderedSet<std::string> m_HandleCompletedSet;
  std::vector<std::string> m_LoadingSceneList;
  std::vector<std::string> m_CacheSceneList;
  std::vector<Weak<Component>> m_LoadingList;
  OrderedMap<int32_t, int32_t> m_SceneOffsetMap;
  OrderedMap<std::string, int64_t> m_SceneTidMap;
  /// Milliseconds; 0 while not waiting for the player to stand on safe ground.
  int64_t m_WaitResetCombineTime = 0;
  std::string m_LoadingSceneName;
  /// The scene whose want of a player has been logged, so that the retries say it once.
  std::string m_NoPlayerLogged;
  bool m_Registered = false;
  bool m_GuideExitSubscribed = false;
  std::vector<Subscription> m_Subscriptions;
  Subscription m_GuideExit;
  Subscription m_AssetLoadCompleted;
};

}  // namespace project
