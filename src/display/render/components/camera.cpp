/*
 * Keeps the list of running cameras and converts between world units and target pixels. OnEnabled
 * and OnDisabled maintain the list that Main and All search. GetView and both point conversions
 * share PixelsPerUnit, so what is drawn and what is pointed at agree.
 */
#include "display/render/components/camera.h"

#include "display/render/screen.h"

namespace display {
namespace {

// In the order of enabling. The entries do not keep cameras alive, so readers test each one first.
std::vector<Weak<Camera>> s_RunningCameras;

}  // namespace

DESCRIBE(Camera, "Engine")
    .Field(FIELD(orthographicSize))
    .Field(FIELD(narrowestAspect))
    .Field(FIELD(depth))
    .Field(FIELD(cullingMask))
    .Field(FIELD(clears))
    .Field(FIELD(backgroundColor))
    .Field(FIELD(targetTexture));

Ptr<Camera> Camera::Main() {
  for (const Weak<Camera>& camera : s_RunningCameras) {
    if (camera && camera->Owner()->Tag() == kMainTag) return camera;
  }
  return nullptr;
}

std::vector<Ptr<Camera>> Camera::All() {
  std::vector<Ptr<Camera>> cameras;
  for (const Weak<Camera>& camera : s_RunningCameras) {
    if (!camera) continue;
    // Inserting before the first greater depth keeps equal depths in the order of enabling: 0, 1,
    // 0 becomes first, third, second.
    const auto later = std::ranges::find_if(cameras, [&](Ptr<Camera> other) { return other->depth > camera->depth; });
    cameras.insert(later, camera);
  }
  return cameras;
}

Vec2 Camera::PixelSize() const { return targetTexture ? targetTexture->Size() : Screen::Size(); }

float Camera::Aspect() const { return PixelSize().x / PixelSize().y; }

float Camera::HalfHeightFor(float size) const {
  const float aspect = Aspect();
  // With size 5, narrowestAspect 1.6 and an aspect of 0.8 the result is 10, and the half width
  // stays 8. The test for aspect > 0 prevents a division by zero.
  return narrowestAspect > 0 && aspect > 0 && aspect < narrowestAspect ? size * narrowestAspect / aspect : size;
}

View Camera::GetView() const {
  const Vec3 position = GetTransform()->Position();
  const float angle = GetTransform()->Angles().z;
  const Vec2 size = PixelSize() / PixelsPerUnit();
  // Unit scale, so the scale of the object does not zoom the view.
  const Affine toWorld = Affine::FromPose(position, {0, 0, angle}, Vec3::One());
  // The inverse of toWorld: moves the camera to the origin, then turns back.
  const Affine fromWorld = Affine::FromPose({}, {0, 0, -angle}, Vec3::One()) * Affine{.origin = -position};
  return {.camera = this,
          .pixelSize = PixelSize(),
          .area = TransformBounds(toWorld, {.size = ToVec3(size)}).XY(),
          .worldToClip = FitToClip(Rect::FromCenter({}, size)) * fromWorld,
          .cullingMask = static_cast<uint32_t>(cullingMask)};
}

Vec3 Camera::ScreenToWorld(Vec3 point) const {
  // On 800 by 600 with a half height of 5 a unit is 60 pixels, so (700, 300) lies 5 units right of
  // the centre.
  const Vec2 offset = (point.XY() - PixelSize() / 2) / PixelsPerUnit();
  return GetTransform()->Position() + ToVec3(offset.Rotated(GetTransform()->Angles().z), point.z);
}

Vec3 Camera::WorldToScreen(Vec3 point) const {
  const Vec3 offset = point - GetTransform()->Position();
  // Undoes ScreenToWorld step by step in reverse; z is neither turned nor scaled.
  return ToVec3(offset.XY().Rotated(-GetTransform()->Angles().z) * PixelsPerUnit() + PixelSize() / 2, offset.z);
}

// A camera enabled again goes to the end, which can change Main and the order among equal depths.
void Camera::OnEnabled() { s_RunningCameras.push_back(this); }

void Camera::OnDisabled() { std::erase(s_RunningCameras, Weak<Camera>(this)); }

}  // namespace display
