// How the targets of a play script are found in the scene and on the screen.
#pragma once

#include "display/common.h"
#include "display/play/play_script.h"
#include "engine/scene/scene_object.h"

namespace display {

/// Whether the target is active, and on no hidden canvas; an `over` target must also be seen in its place: its middle
/// on the screen and, for an object of the world, drawn by its renderer.
bool IsShown(const PlayTarget& target);
/// Why the target is not shown, or nothing when it is.
std::optional<std::string> WhyNotShown(const PlayTarget& target);

/// Where to point for a target, or else why that cannot be done now.
struct Aim {
  std::optional<Vec2> point;
  std::string obstacle;
};
Aim AimAt(const PlayTarget& target);
/// Where to point to hit that object, or one within it: its middle, if that is on the screen and nothing covers it.
Aim AimAt(const SceneObject& object);
/// Where a shown target lies on the screen, in pixels: the box round its rectangle, or round its renderer's bounds
/// (round its position when it has neither). The first that fits, or the n-th; none when it is not shown.
struct ScreenBox {
  Rect box;
  std::string path;
};
std::optional<ScreenBox> ScreenBoxOf(const PlayTarget& target);
/// Why the first object of the world that fits `upper` (or its n-th) is not drawn over that of `lower`, by their
/// renderers' places in the frame; nothing when it is.
std::optional<std::string> WhyNotDrawnOver(const PlayTarget& upper, const PlayTarget& lower);
/// Why the box round a shown target on the screen leaves part of the screen out; nothing when it takes in all of it.
std::optional<std::string> WhyNotCovering(const PlayTarget& target);
/// A text that a player sees on the screen: one with a letter to show, whose middle is on the screen and within any
/// mask round it, and which is neither hidden nor transparent.
struct SeenText {
  /// In pixels: how high its font's size is drawn.
  float height = 0;
  std::string words;
  std::string path;
};
/// Of the texts seen now, within the target's path or its n-th `within` (everywhere for none), those that stand lower
/// than its `minLetterHeight`, smallest first.
std::vector<SeenText> SmallTexts(const PlayTarget& target);
/// What SmallTexts finds, told with their words, places and heights; nothing when there are none. The rule holds for
/// every text, whichever screen and window shape shows it.
std::optional<std::string> WhySomeTextSmall(const PlayTarget& target);
/// Whether it is on a canvas that is hidden.
bool IsHiddenByCanvas(const SceneObject& object);

}  // namespace display
