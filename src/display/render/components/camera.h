#pragma once

#include "display/common.h"
#include "display/render/drawable.h"
#include "engine/scene/scene_object.h"

namespace display {

/// For components on a camera's object that rework its picture. They run in their order on the object, while enabled.
class PostProcess {
 public:
  /// Must fill `destination`, usually with Blit. Not called where nothing is drawn.
  virtual void ProcessImage(const RenderTexture& source, RenderTexture& destination) = 0;
  /// False spares the frame two copies of the picture.
  virtual bool ChangesImage() const { return true; }

 protected:
  ~PostProcess() = default;
};

/// An orthographic view of the world, centred on its object and turned with it about z. It sees every z.
class Camera : public Component {
  REFLECTED(Camera);

 public:
  static constexpr std::string_view kMainTag = "MainCamera";

  /// The first running camera whose object has that tag, or none.
  static Ptr<Camera> Main();
  /// The running cameras, in the order in which they draw.
  static std::vector<Ptr<Camera>> All();

  /// The size of the target texture, or else of the screen.
  Vec2 PixelSize() const;
  /// Width over height.
  float Aspect() const;
  View GetView() const;

  // Screen points are pixels from the target's lower left; their z is the distance in front of the camera.
  Vec3 ScreenToWorld(Vec3 point) const;
  Vec3 WorldToScreen(Vec3 point) const;

  /// Half the height that it sees with an orthographic size of `size`, in world units: `size`, or more on a screen
  /// narrower than `narrowestAspect`.
  float HalfHeightFor(float size) const;
  float HalfHeight() const { return HalfHeightFor(orthographicSize); }

  /// Half the height that it sees on a screen no narrower than `narrowestAspect`, in world units.
  float orthographicSize = 5;
  /// Width over height. On a narrower screen it sees as far across as on one of this shape, and so farther up and down,
  /// since what a scene offers lies side by side; 0 keeps the height whatever the screen.
  float narrowestAspect = 0;
  /// Cameras draw from the lowest depth up.
  float depth = 0;
  /// One bit for each layer of scene objects that it sees.
  int32_t cullingMask = ~0;
  /// False to draw over what the cameras before it have left.
  bool clears = true;
  Rgba backgroundColor = Rgba::Black();
  /// The screen when none.
  Ref<RenderTexture> targetTexture;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  float PixelsPerUnit() const { return PixelSize().y / (2 * HalfHeight()); }
};

}  // namespace display
