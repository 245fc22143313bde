#pragma once

#include "engine/scene/component.h"
#include "toolkit/common.h"

namespace toolkit {

/// What Main and MainForTest share: the engine's settings, the start of the singletons, and the frame loop.
class EntryComponent : public Component {
  REFLECTED(EntryComponent);

 public:
  enum class FrameRate : int32_t {
    FPS24 = 24,
    FPS25 = 25,
    FPS30 = 30,
    FPS50 = 50,
    FPS60 = 60,
    FPS90 = 90,
    FPS120 = 120,
    FPS144 = 144,
  };

  /// How much of a frame background loading may take.
  enum class LoadingPriority { Low, BelowNormal, Normal, High };

 protected:
  EntryComponent() = default;

  void OnCreated() override;

  /// Creates the singletons of these dotted names, in this order.
  static void CreateModules(std::span<const std::string_view> names);
  static void InitializeSingletons();
  /// Has the worker put the work of this component's scene first.
  void RouteOwnSceneFirst() const;
  /// The same for the scene of that handle; 0 for none.
  static void RouteSceneFirst(int32_t scene);

  /// The asset name of the game's root template.
  std::string m_Template;

 private:
  void OnUpdate() override;
  void OnLateUpdate() override;

  FrameRate m_TargetFrameRate = FrameRate::FPS60;
  LoadingPriority m_BackgroundLoadingPriority = LoadingPriority::Normal;
  /// Seconds; -1 for never.
  int32_t m_SleepTimeout = -1;
};

}  // namespace toolkit
