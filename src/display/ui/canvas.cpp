/*
 * Keeps canvases fitted to the screen and decides when, where and in which order they draw. Mode,
 * camera and scale factor are read through the outermost canvas, so a nested canvas's own values
 * lie idle while it is nested. Creation, enabling, reparenting and a change of mode all end in
 * FitToScreen, which settles the scale factor first and then sizes the rectangle by it. Draw and
 * the point conversions rely on that fit. Canvases enter a shared list of weak references on
 * creation, and passes over it sweep out the dead ones first.
 */
#include "display/ui/canvas.h"

#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "display/ui/canvas_walk.h"

namespace display {
namespace {

constexpr float kMinScaleFactor = 0.01f;

std::vector<Weak<Canvas>> s_AwakeCanvases;

// Sizes and screen points are divided by the factor, so it must stay finite and above zero. Zero
// and negative numbers become 0.01; NaN and infinity become 1.
float UsableScaleFactor(float factor) { return std::isfinite(factor) ? std::max(factor, kMinScaleFactor) : 1; }

}  // namespace

DESCRIBE_ENUM(CanvasMode, "Engine", Overlay, Camera, World);
DESCRIBE(Canvas, "Engine")
    .With(OnePerObject())
    .Field(FIELD_AS(m_Mode, "mode"))
    .Field(FIELD_AS(m_Camera, "camera"))
    .Field(FIELD_AS(m_ScaleFactor, "scaleFactor"))
    .Field(FIELD(overrideSorting))
    .Field(FIELD(sortingLayer))
    .Field(FIELD(sortingOrder));

std::vector<Ptr<Canvas>> Canvas::Active() {
  // The loop below dereferences each entry unchecked, so the dead ones have to go first.
  std::erase_if(s_AwakeCanvases, [](const Weak<Canvas>& canvas) { return !canvas; });
  std::vector<Ptr<Canvas>> active;
  for (const Weak<Canvas>& canvas : s_AwakeCanvases) {
    if (canvas->Owner()->IsActive()) active.emplace_back(canvas);
  }
  return active;
}

void Canvas::FitActiveToScreen() {
  std::erase_if(s_AwakeCanvases, [](const Weak<Canvas>& canvas) { return !canvas; });
  // By index: a canvas that wakes meanwhile is fitted too.
  for (size_t i = 0; i < s_AwakeCanvases.size(); ++i) {
    // Fitting an earlier canvas may destroy this one or make the list reallocate, hence the local
    // copy and the second check.
    const Ptr<Canvas> canvas = s_AwakeCanvases[i];
    if (canvas && canvas->Owner()->IsActive()) canvas->FitToScreen();
  }
}

const Canvas& Canvas::Root() const {
  // The search starts at the parent: from its own object, Of would find this same canvas and the
  // recursion would not end.
  const Ptr<SceneObject> parent = Owner() ? Owner()->Parent() : nullptr;
  const Ptr<Canvas> outer = parent ? Of(parent) : nullptr;
  return outer ? outer->Root() : *this;
}

CanvasMode Canvas::Mode() const {
  const Canvas& root = Root();
  // The camera is held weakly. When it is destroyed, the root answers Overlay from then on, though
  // m_Mode keeps its value.
  return root.m_Mode == CanvasMode::Camera && !root.m_Camera ? CanvasMode::Overlay : root.m_Mode;
}

void Canvas::SetMode(CanvasMode mode) {
  m_Mode = mode;
  FitToScreen();
}

Ptr<Camera> Canvas::GetCamera() const {
  // Mode has already turned a Camera root without a camera into an overlay, so the fallback to the
  // main camera is reached in World mode only.
  if (Mode() == CanvasMode::Overlay) return nullptr;
  return Root().m_Camera ? Ptr<Camera>(Root().m_Camera) : Camera::Main();
}

void Canvas::SetCamera(Ptr<Camera> camera) { m_Camera = camera; }

void Canvas::SetScaleFactor(float factor) {
  factor = UsableScaleFactor(factor);
  // A nested canvas stores its factor, but its graphics go by the root's, so only a change at the
  // root calls for new meshes.
  if (std::exchange(m_ScaleFactor, factor) == factor || !IsRoot()) return;
  for (Ptr<Graphic> graphic : FindAllInChildren<Graphic>()) graphic->SetMeshDirty();
}

Vec2 Canvas::ScreenToWorld(Vec2 screenPoint) const {
  // On a 1280 by 720 screen with a factor of 2, the point (1280, 720) becomes (640, 360) / 2 =
  // (320, 180), a corner of the 640 by 360 canvas.
  if (FillsScreen()) return (screenPoint - Screen::Size() / 2) / ScaleFactor();
  return GetCamera() ? GetCamera()->ScreenToWorld(ToVec3(screenPoint)).XY() : screenPoint;
}

Vec2 Canvas::WorldToScreen(Vec2 worldPoint) const {
  if (FillsScreen()) return worldPoint * ScaleFactor() + Screen::Size() / 2;
  return GetCamera() ? GetCamera()->WorldToScreen(ToVec3(worldPoint)).XY() : worldPoint;
}

std::optional<HitRank> Canvas::Rank() const {
  const DrawOrder order = Order();
  HitRank rank{HitRank::kOverlay, order.sortingLayer, order.order, -order.z};
  if (Mode() == CanvasMode::Overlay) return rank;

  const Ptr<Camera> camera = GetCamera();
  if (!camera || !camera->IsRunning() || !ShowsIn(camera->GetView())) return std::nullopt;
  rank.viewDepth = camera->depth;
  return rank;
}

void Canvas::FitToScreen() {
  if (!IsRoot() || !FillsScreen()) return;
  const Ptr<CanvasScaler> scaler = FindComponent<CanvasScaler>();
  // Without an enabled scaler the stored factor still passes through SetScaleFactor, so an
  // unusable one that came in through the reflected field is corrected before the division below.
  SetScaleFactor(scaler && scaler->Enabled() ? scaler->FactorFor(Screen::Size()) : m_ScaleFactor);

  RectTransform& rect = *GetRectTransform();
  rect.SetPivot({0.5f, 0.5f});
  rect.SetSize(Screen::Size() / m_ScaleFactor);
  rect.SetPosition({});
  rect.SetAngles({});
  rect.SetLocalScale(Vec3::One());
}

bool Canvas::ShowsIn(const View& view) const {
  // A nested canvas without its own sorting is reached by the walk of the canvas above; showing it
  // here as well would draw it twice.
  if (!SortsItself()) return false;
  // An overlay has no camera, so it matches just the view whose camera is null.
  if (FillsScreen()) return view.camera == GetCamera().Get();
  return view.camera && view.SeesLayer(Owner()->Layer());
}

DrawOrder Canvas::Order() const { return {sortingLayer, sortingOrder, FiniteOrZero(GetTransform()->Position().z)}; }

void Canvas::Draw(DrawList& list, const View& view) {
  Rect area = view.area;
  if (FillsScreen()) {
    area = Rect::FromCenter({}, Screen::Size() / ScaleFactor());
    list.SetView(area);
  }
  WalkCanvas(*this, [&](Graphic& graphic, const CanvasState& state) {
    // The colour is already in the mesh, so a group's fade goes into the tint: a tint alpha of 0.5
    // under a group at 0.5 draws at 0.25.
    const Rgba tint = graphic.Tint().WithAlpha(graphic.Tint().a * state.alpha);
    const RectTransform& rect = *graphic.GetRectTransform();
    if (tint.a <= 0 || !area.Overlaps(rect.WorldRect(graphic.DrawnRect()))) return;
    list.SetClip(state.clip);
    graphic.Submit(list, rect.LocalToWorld(), tint);
  });
}

void Canvas::OnCreated() {
  GetRectTransform()->parts.canvas = this;
  s_AwakeCanvases.emplace_back(this);
  FitToScreen();
}

void Canvas::OnEnabled() {
  // FitActiveToScreen passes over inactive objects, so the rectangle may be out of date by now.
  SetListed(true);
  FitToScreen();
}

DESCRIBE_ENUM(CanvasScaler::Mode, "Engine.CanvasScaler", Constant, MatchWidthOrHeight, Expand);
DESCRIBE(CanvasScaler, "Engine")
    .With(Requires<Canvas>())
    .With(OnePerObject())
    .Field(FIELD(mode))
    .Field(FIELD(scaleFactor))
    .Field(FIELD(referenceResolution))
    .Field(FIELD(match));

float CanvasScaler::FactorFor(Vec2 screenSize) const {
  if (mode == Mode::Constant) return scaleFactor;
  // With a 1280 by 720 reference, a 2560 by 1080 screen has ratios 2 and 1.5. Expand takes 1.5;
  // matching gives 2 at `match` 0, 1.5 at 1 and about 1.73 at 0.5.
  const Vec2 ratio = screenSize / referenceResolution;
  if (mode == Mode::Expand) return std::min(ratio.x, ratio.y);
  // A geometric mean: twice as wide and half as high cancel out.
  return std::pow(ratio.x, 1 - Clamp01(match)) * std::pow(ratio.y, Clamp01(match));
}

}  // namespace display
