#pragma once

#include "display/render/components/renderer.h"
#include "display/ui/graphics/image.h"
#include "forms/form/form.h"
#include "toolkit/common.h"

namespace toolkit {

/// Covers every change of scene while it is open: a black circle closes on the player, stays shut until the new scene
/// is ready, and opens on the player there. Of overlapping changes, only the last opens it. Main thread.
class SceneLoadingForCircularForm : public Form {
  REFLECTED(SceneLoadingForCircularForm);

 public:
  // In the order in which they are raised.
  static inline Event<> LoadSceneStart;
  /// The screen is covered.
  static inline Event<> LoadingUIStart;
  /// The circle is about to open.
  static inline Event<> LoadSceneAssetLoadCompleted;
  static inline Event<> LoadSceneCompleted;

  // Each is true from the start until the second, the third and the last of those events.
  static inline bool IsEffectOuter = false;
  static inline bool IsAssetLoading = false;
  static inline bool IsLoading = false;
  /// The latest change went to a scene that was loaded already, and overlapped no other.
  static inline bool IsFastSwitch = false;

  /// Once the scene is loaded, the first and then the second can keep the screen covered, by answering true each frame.
  static inline Callback<bool(const std::string& sceneName)> WaitEffectOuterCallback;
  static inline Callback<bool()> WaitLoadingEndCallback;
  /// By scene path: what to add to the player's position while that scene stands aside.
  static inline OrderedMap<std::string, Vec3> SceneOffset;
  /// Nanoseconds of memory collection for each frame in which scenes load under cover; 0 for none. Memory is counted
  /// here, not collected, so there is no step for it to run.
  static inline uint64_t GarbageCollectIncrementalTime = 0;

  /// The next load of that scene shows nothing, unless SceneLoadStart is called before it completes.
  static void SetForbidLoadingScene(const std::string& sceneName) { s_ForbidLoadingSceneList.Add(sceneName); }
  static void SceneLoadStart(const std::string& sceneName);

  /// EffectBegin on the open form, if there is one.
  static void CircularEffect(bool isOuter, Vec3 position, Vec2 pivot, Action callback = {});
  static void HideEffect();

  /// Opens (`isOuter`) or closes the circle around `pivot`, in canvas units from the middle. A wipe that is under way
  /// ends without its callback.
  void EffectBegin(bool isOuter, Vec3 position, Vec2 pivot, Action callback = {});
  /// Covers the screen at once.
  void EffectBlack(Vec3 position);
  /// Fades the mask from one picture to another.
  void EffectBeginMix(Ref<Sprite> origin, Ref<Sprite> dest, Action callback = {});

 protected:
  void OnOpen(const Any& data) override;
  void OnClose() override;

 private:
  struct Transition {
    std::string sceneName;
    /// None for a scene that is loaded already.
    Ref<Operation> operation;
  };
  struct Wipe {
    int64_t startTime;
    bool isMix = false;
    Action callback;
    /// The circle's centre stays on it.
    Weak<Renderer> followed;
  };

  void OnUpdate() override;
  void EndWipe();
  Material& Mask() const { return *m_Image->GetMaterial(); }
  void ResetMask(Ref<Sprite> sprite, Vec3 position);
  void SetPivot(Vec2 pivot);

  void OnSceneLoadStart(const std::string& oldSceneName, const std::string& sceneName, Ref<Operation> operation);
  void OnSceneLoadCompleted(const std::string& oldSceneName, const std::string& sceneName);
  /// The player goes to a scene that loads in the background: the transition is shown for its load.
  void OnSceneAskedFor(const std::string& sceneName);
  void OnCovered();
  Routine AwaitScene(Transition transition);
  void Uncover(const Transition& transition);
  bool IsLatest(const Transition& transition) const;

  static inline Weak<SceneLoadingForCircularForm> s_Instance;
  static inline OrderedSet<std::string> s_ForbidLoadingSceneList;

  /// Its material has the "circle_wipe" shader.
  Weak<Image> m_Image;
  /// Milliseconds for one wipe.
  uint32_t m_Time = 1000;

  std::optional<Wipe> m_Wipe;
  bool m_IsOuter = true;
  /// The loads that show nothing.
  OrderedMap<std::string, Ref<Operation>> m_LoadAsyncMap;
  /// Those that have not reached the opening, oldest first.
  std::vector<Transition> m_LoadingSceneList;
  std::array<Subscription, 3> m_Subscriptions;
};

}  // namespace toolkit
