#pragma once

#include "display/common.h"
#include "display/events/pointer_event.h"
#include "display/render/drawable.h"
#include "display/ui/rect_transform.h"

namespace display {

class Camera;

enum class CanvasMode {
  /// Fills the screen, over all cameras.
  Overlay,
  /// Fills the screen, as part of its camera's picture. Without a camera it is an overlay.
  Camera,
  /// Stands in the world like a sprite.
  World,
};

/// Draws the graphics on its object and below, parents first and siblings in order. Disabling it hides them and their
/// nested canvases, while their components keep running.
///
/// The outermost canvas is the root, whose mode, camera and scale factor hold for those nested in it. A root that fills
/// the screen sets its own rectangle: its centre is the world's origin and one of its units is one world unit, whatever
/// any camera does.
class Canvas final : public UIComponent, public Drawable {
  REFLECTED(Canvas);

 public:
  /// The nearest one on that object or above, enabled or not.
  static Ptr<Canvas> Of(Ptr<const SceneItem> item) { return item->FindInParents<Canvas>(Inactive::Include); }
  /// All on active objects, enabled or not.
  static std::vector<Ptr<Canvas>> Active();
  /// Fits each active canvas, without a list of them.
  static void FitActiveToScreen();
  const Canvas& Root() const;
  bool IsRoot() const { return &Root() == this; }

  CanvasMode Mode() const;
  void SetMode(CanvasMode mode);
  /// None for an overlay. A canvas in the world that has been given none answers with the main camera.
  Ptr<Camera> GetCamera() const;
  void SetCamera(Ptr<Camera> camera);
  /// Screen pixels to a unit, for a canvas that fills the screen.
  float ScaleFactor() const { return Root().m_ScaleFactor; }
  void SetScaleFactor(float factor);

  Vec2 ScreenToWorld(Vec2 screenPoint) const;
  Vec2 WorldToScreen(Vec2 worldPoint) const;

  /// Whether it is drawn in its own place in the sorting order, and not in its parent's turn.
  bool SortsItself() const { return overrideSorting || IsRoot(); }
  /// None while no camera shows it to the pointer.
  std::optional<HitRank> Rank() const;

  /// Brings a root that fills the screen in line with the screen and its scaler. It happens every frame anyway.
  void FitToScreen();

  bool ShowsIn(const View& view) const override;
  DrawOrder Order() const override;
  void Draw(DrawList& list, const View& view) override;

  /// For a nested canvas: use the two values below, and ignore the masks above.
  bool overrideSorting = false;
  int32_t sortingLayer = 0;
  int32_t sortingOrder = 0;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override { SetListed(false); }
  void OnParentChanged() override { FitToScreen(); }

 private:
  bool FillsScreen() const { return Mode() != CanvasMode::World; }

  CanvasMode m_Mode = CanvasMode::Overlay;
  Weak<Camera> m_Camera;
  float m_ScaleFactor = 1;
};

/// Chooses the scale factor of a root canvas that fills the screen.
class CanvasScaler final : public UIComponent {
  REFLECTED(CanvasScaler);

 public:
  enum class Mode {
    /// `scaleFactor`, whatever the screen.
    Constant,
    /// The screen is as wide as the reference (`match` 0), as high (1), or something between.
    MatchWidthOrHeight,
    /// All of the reference fits on the screen.
    Expand,
  };

  float FactorFor(Vec2 screenSize) const;

  // Changes take effect before the next drawing, or with UIUpdate::Flush.
  Mode mode = Mode::MatchWidthOrHeight;
  float scaleFactor = 1;
  Vec2 referenceResolution{1280, 720};
  float match = 1;
};

}  // namespace display
