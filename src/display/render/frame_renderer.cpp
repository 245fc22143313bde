/*
 * Draws a frame in the Draw phase: each camera into its target, then the overlay onto the screen
 * picture, then OnDrawn is raised. Every view goes through Collect, which queues the listed
 * drawables that show, sorts them and lets them fill a DrawList for the device. The screen
 * picture, the count of frames asked for and the reused list and queue are shared statics.
 */
#include "display/render/frame_renderer.h"

#include "display/render/components/camera.h"
#include "display/render/gpu/graphics_device.h"
#include "display/render/screen.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

bool Before(const DrawOrder& one, uint64_t oneListing, const DrawOrder& other, uint64_t otherListing) {
  if (one.sortingLayer != other.sortingLayer) return one.sortingLayer < other.sortingLayer;
  if (one.order != other.order) return one.order < other.order;
  return one.z != other.z ? one.z > other.z : oneListing < otherListing;
}

DrawOrder Queued(const Drawable& drawable) {
  DrawOrder order = drawable.Order();
  // NaN is unequal to every z yet never greater, which would break the consistent ordering that
  // std::sort needs.
  if (std::isnan(order.z)) order.z = 0;
  return order;
}

struct QueuedDrawable {
  DrawOrder order;
  uint64_t listing;
  Drawable* drawable;

  bool operator<(const QueuedDrawable& other) const { return Before(order, listing, other.order, other.listing); }
};

/// Everything is drawn here, and only then shown in the window, if there is one.
Ref<RenderTexture> s_ScreenPicture;
bool s_OnlyWhenAsked = false;
int s_FramesAsked = 0;

void DrawView(const View& view, RenderTexture& target) {
  static DrawList list;
  list.Clear();
  FrameRenderer::Collect(view, list);
  GraphicsDevice::Current()->Draw(list, target);
}

void RunPostProcesses(const Camera& camera, RenderTexture& target) {
  for (const Ptr<PostProcess> process : camera.FindComponents<PostProcess>()) {
    if (!Cast<Component>(process)->IsRunning() || !process->ChangesImage()) continue;
    // An effect reads a copy because it writes to the target itself; the next effect then starts
    // from that result.
    const Ref<RenderTexture> source = RenderTexture::Temporary(target.Width(), target.Height());
    Blit(target, *source);
    process->ProcessImage(*source, target);
  }
}

void DrawCamera(const Camera& camera) {
  const Ref<RenderTexture> target = camera.targetTexture ? camera.targetTexture : s_ScreenPicture;
  // The screen is opaque.
  if (camera.clears) target->Clear(camera.targetTexture ? camera.backgroundColor : camera.backgroundColor.WithAlpha(1));
  DrawView(camera.GetView(), *target);
  RunPostProcesses(camera, *target);
}

}  // namespace

constinit Event<const RenderTexture&> FrameRenderer::OnDrawn;

ON_LOAD(DrawPhase) {
  Frame::On(Phase::Draw, [] { FrameRenderer::Draw(); });
}

void FrameRenderer::Draw() {
  RenderTexture::TrimPool();
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return;
  // Runs before the frame can be skipped, so that freed textures do not pile up while nothing is
  // drawn.
  device->CollectGarbage();
  // A request is used up even when every frame is drawn anyway.
  if (s_FramesAsked > 0) {
    --s_FramesAsked;
  } else if (s_OnlyWhenAsked) {
    return;
  }
  if (!s_ScreenPicture || s_ScreenPicture->Size() != Screen::Size()) {
    s_ScreenPicture = Make<RenderTexture>(Screen::Width(), Screen::Height());
  }

  const std::vector<Ptr<Camera>> cameras = Camera::All();
  // Without a camera that clears the screen, the last frame would show through.
  if (std::ranges::none_of(cameras, [](Ptr<Camera> camera) { return camera->clears && !camera->targetTexture; })) {
    s_ScreenPicture->Clear(Rgba::Black());
  }
  for (const Ptr<Camera> camera : cameras) {
    if (camera) Guarded([&] { DrawCamera(*camera); });
  }
  DrawView(OverlayView(), *s_ScreenPicture);
  OnDrawn(*s_ScreenPicture);
}

void FrameRenderer::DrawOnlyWhenAsked(bool onlyWhenAsked) { s_OnlyWhenAsked = onlyWhenAsked; }

// Requests do not add up: asking for 3 and then 2 leaves 3.
void FrameRenderer::DrawNext(int frames) { s_FramesAsked = std::max(s_FramesAsked, frames); }

Bitmap FrameRenderer::Screenshot() {
  if (!s_ScreenPicture || !GraphicsDevice::Current()) throw Error("nothing has been drawn");
  return s_ScreenPicture->Read();
}

void FrameRenderer::Collect(const View& view, DrawList& list) {
  static std::vector<QueuedDrawable> queue;
  queue.clear();
  for (Drawable* drawable : Drawable::Listed()) {
    if (!drawable->ShowsIn(view)) continue;
    // Order is asked once here, so that it stays fixed during the sort.
    queue.push_back({Queued(*drawable), drawable->ListingNumber(), drawable});
  }
  std::sort(queue.begin(), queue.end());

  for (const QueuedDrawable& queued : queue) {
    // The drawable before may have changed the view or the clip; setting the view resets both.
    list.SetView(view.worldToClip);
    Guarded([&] { queued.drawable->Draw(list, view); });
  }
}

bool FrameRenderer::DrawnBefore(const Drawable& one, const Drawable& other) {
  return Before(Queued(one), one.ListingNumber(), Queued(other), other.ListingNumber());
}

View FrameRenderer::OverlayView() {
  // Puts the origin mid-screen: 800 pixels run from -400 to 400.
  const Rect area = Rect::FromCenter({}, Screen::Size());
  return {.pixelSize = Screen::Size(), .area = area, .worldToClip = FitToClip(area)};
}

}  // namespace display
