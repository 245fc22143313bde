#pragma once

#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "display/tilemap/tilemap.h"
#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Turns its scene's extent into the shape that keeps the camera in, whenever the player is in its scene. Main thread.
class CameraBoundsBase : public Component {
  REFLECTED(CameraBoundsBase);

 public:
  /// Every enabled source of every loaded scene.
  static const std::vector<Weak<CameraBoundsBase>>& Instances() {
    Application::ExpectMainThread("CameraBoundsBase.Instances");
    return s_Instances;
  }
  /// Writes the extent now, wherever the player is.
  void Execute() { Do(); }

 protected:
  virtual void Do() = 0;
  virtual void OnSceneChange();
  void OnEnabled() override;
  void OnDisabled() override;
  /// Whether the player is in this source's scene.
  bool PlayerIsHere() const;
  /// Into the bounds object of this scene, else into the one shared by scenes without their own, made once. An empty
  /// extent (left above right) writes nothing.
  void WriteRectangle(float left, float bottom, float right, float top) const;

 private:
  static inline std::vector<Weak<CameraBoundsBase>> s_Instances;
  Subscription m_SceneChange;
};

class CameraBoundsByBoxCollider2D : public CameraBoundsBase {
  REFLECTED(CameraBoundsByBoxCollider2D);

 protected:
  void Do() override;
  void OnSceneChange() override;
};

class CameraBoundsByPolygonCollider2D : public CameraBoundsBase {
  REFLECTED(CameraBoundsByPolygonCollider2D);

 protected:
  void Do() override;
  void OnSceneChange() override;
};

class CameraBoundsBySpriteRenderer : public CameraBoundsBase {
  REFLECTED(CameraBoundsBySpriteRenderer);

 public:
  std::vector<Weak<SpriteRenderer>> m_SpriteRenderers;

 protected:
  void Do() override;
};

class CameraBoundsByTilemap : public CameraBoundsBase {
  REFLECTED(CameraBoundsByTilemap);

 public:
  std::vector<Weak<Tilemap>> m_Tilemaps;

 protected:
  void Do() override;
};

/// Makes the camera from its template, and keeps what the camera's movers share.
class CameraCommon : public Component {
  REFLECTED(CameraCommon);

 public:
  /// The template camera's orthographic size; 0 until it is there.
  static float OrthoSize() { return s_OrthoSize; }
  /// Camera movers stop a drag and its inertia at once.
  static inline Event<> StopMoveEvent;
  static void StopMove() { StopMoveEvent.Raise(); }

  std::string template_;

 protected:
  void OnCreated() override;

 private:
  static inline float s_OrthoSize = 0;
};

/// Points the virtual camera at the player, and puts the view there at once, when the player is in its scene.
class CameraFollowBySpritePlayer : public Component {
  REFLECTED(CameraFollowBySpritePlayer);

 public:
  void Do();

 protected:
  void OnEnabled() override;
  void OnDisabled() override { m_SceneChange = {}; }

 private:
  Subscription m_SceneChange;
};

}  // namespace project
