// Scenes leave their props to small loaders, which take turns: nearest to the camera first, a few at a time.
#pragma once

#include "engine/scene/scene_object.h"
#include "toolkit/common.h"

namespace toolkit {

/// A component that a change of scene waits for.
struct IAssetLoading {
  virtual ~IAssetLoading() = default;
  virtual bool IsLoading() const = 0;
};

/// Waits for its turn while it is enabled, and loads once. Main thread.
class AssetLoadByInView : public Component, public IAssetLoading {
  REFLECTED(AssetLoadByInView);

 public:
  /// Only forced loads go beyond it.
  static constexpr int32_t kMaxLoadingCount = 10;

  static int32_t LoadingCount() { return s_LoadingCount; }
  /// Those that wait or are loading.
  static const OrderedSet<Weak<AssetLoadByInView>>& WaitLoadSet() { return s_WaitLoadSet; }

  /// Whether it overlaps what the main camera sees, enlarged by that factor.
  static bool CheckInView(Ptr<const AssetLoadByInView> loader, float viewPortScale);
  /// Starts those that do, at once.
  static void DoCheckInView(std::span<const Ptr<AssetLoadByInView>> loaders, float viewPortScale);

  /// Its turn goes by where it stood when it was enabled. Call this when it has been moved.
  void ResetPosition();

  /// It has been given its turn.
  bool InView() const { return m_InView; }
  /// Its load has begun, whatever came of it.
  bool IsLoaded() const { return m_IsLoaded; }
  bool IsLoading() const override { return m_IsLoading; }

  Event<Ptr<AssetLoadByInView>> LoadedEvent;

  /// Load when enabled, without waiting for a turn.
  bool loadOnLoadSceneCompleted = false;
  /// For CheckInView: x and y lead from the loader to the middle of what it loads.
  Rect bounds;
  /// For CheckInView: multiplies the size of the view.
  Vec2 range{1, 1};

 protected:
  /// Its turn has come. It may come more than once.
  virtual void OnEnterView() = 0;
  virtual Vec3 GetOffset() const { return {}; }

  /// Ends the waiting, and says whether to load. After true, EndLoad must follow, even if the loader is destroyed.
  bool BeginLoad(bool hasSomethingToLoad);
  void EndLoad();
  void DoLoadedEvent() { LoadedEvent(this); }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static void Register(Ptr<AssetLoadByInView> loader);
  static void UnRegister(Ptr<AssetLoadByInView> loader);
  static Routine GiveTurns();
  static void PostSearch(Vec2 center);

  static inline OrderedMap<Weak<AssetLoadByInView>, Vec2> s_LoadByInViewMap;
  static inline OrderedSet<Weak<AssetLoadByInView>> s_WaitLoadSet;
  static inline int32_t s_LoadingCount = 0;
  /// The loaders whose positions the worker is searching, in the same order. Empty when it is not.
  static inline std::vector<Weak<AssetLoadByInView>> s_CheckViewSpriteList;
  static inline RoutineHandle s_Coroutine;

  bool m_InView = false;
  bool m_IsLoaded = false;
  bool m_IsLoading = false;
};

/// Copies a template under itself, and wakes its objects over as many frames as that takes.
class AssetLoadTemplateByInView : public AssetLoadByInView {
  REFLECTED(AssetLoadTemplateByInView);

 public:
  /// Sets a field of the copy before it wakes.
  struct Override {
    RECORD(Override);

    /// "module|Dotted.Name"
    std::string typeName;
    std::string fieldName;
    /// Among all components of that type in the copy, depth first.
    int32_t componentIndex = 0;
    /// As JSON.
    std::string fieldValue;
  };

  /// With each copy, while it is dormant.
  static inline Event<Ptr<SceneObject>> LoadOverEvent;

  /// Make the copy a root that outlives all scenes.
  bool dontDestroy = false;
  std::string template_;
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale = Vec3::One();
  std::vector<Override> overrides;

 private:
  void OnEnterView() override;
  Vec3 GetOffset() const override { return localPosition * localScale; }

  void PostInstantiation(Ptr<const SceneObject> original);
  void InstantiateAsleep(Ptr<const SceneObject> original);
  void Place(Ptr<SceneObject> instance) const;
};

/// Marks an object that is not left to a loader, and announces it in its first frame.
class AssetLoadForbidByInView : public Component {
  REFLECTED(AssetLoadForbidByInView);

 public:
  static inline Event<Ptr<SceneObject>> StartEvent;

 private:
  void OnFirstFrame() override { StartEvent(Owner()); }
};

}  // namespace toolkit
