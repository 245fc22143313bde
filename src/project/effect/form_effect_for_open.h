// Forms that slide or widen into view as they open, and the circular wipe onto the player.
#pragma once

#include "binding/provider/storage/storage.h"
#include "display/tween/tween.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/component.h"
#include "project/common.h"
#include "rules/asset/game_assets.h"

namespace project {

/// Where a panel comes from: the start of a slide of a panel at `end` with rectangle `rect` and pivot `pivot` on a
/// screen of `resolution` (world units of the form root). Throws for a direction outside the five.
enum class FormEffectDirection : int32_t { Up, Down, Left, Right, Middle };
Vec2 FormEffectStartPosition(FormEffectDirection direction, Vec2 end, Vec2 resolution, const Rect& rect, Vec2 pivot);

/// The base of the two slides: the cover that takes touches until the animation has ended.
class FormEffectBase : public Component {
  REFLECTED(FormEffectBase);

 public:
  Ref<FormEffectForOpenAsset> asset;
  bool Completed() const { return m_Completed; }
  Ptr<SceneObject> Mask() const { return m_Mask; }

 protected:
  /// Made once, over the whole of the nearest canvas above.
  void ShowMask(bool shown);
  /// A tween over the asset's time and curve, started three frames later unless this component is gone.
  void PlayLater(std::function<Ref<Tween>()> make);

  bool m_Completed = false;
  Weak<RectTransform> m_RectTransform;
  Weak<SceneObject> m_Mask;
};

/// Slides its panel in from one side, or widens it from the middle. Main thread.
class FormEffectForOpen : public FormEffectBase {
  REFLECTED(FormEffectForOpen);

 public:
  using Direction = FormEffectDirection;
  Direction direction = Direction::Up;
  /// Raised whenever Completed is set, to either value.
  Event<> OnCompleteStateChanged;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void SetCompleted(bool completed);
  void KeepScrollPositions() const;

  Vec3 m_LocalScale = Vec3::One();
  Vec2 m_StartPosition, m_EndPosition;
  std::vector<Weak<Component>> m_ScrollViews;
  std::vector<float> m_ScrollPositions;
};

/// Slides its panel in, then a second panel out from behind it. Main thread.
class FormEffectTwoForOpen : public FormEffectBase {
  REFLECTED(FormEffectTwoForOpen);

 public:
  enum class Direction : int32_t { Up, Down, Left, Right };
  Direction direction = Direction::Up;
  Weak<RectTransform> nextTransform;
  /// Raised when the whole animation has ended.
  Event<> OnCompleted;

  /// Where the next panel starts, from the panel at `panel` and their rectangles and pivots.
  static Vec2 NextStartPosition(Direction direction, Vec2 end, Vec2 panel, const Rect& rect, Vec2 pivot,
                                const Rect& next, Vec2 nextPivot);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Finish();

  Vec2 m_StartPosition, m_EndPosition, m_NextStartPosition, m_NextEndPosition;
};

/// Closes the circular scene-transition wipe onto the player's figure, and opens it again.
class CircularFormEffect : public Component {
  REFLECTED(CircularFormEffect);

 public:
  Weak<DPStorageForBool> overFlag1;

 protected:
  void OnEnabled() override;
};

}  // namespace project
