/*
 * Finds the objects in the scenes that a target describes, and says where they are on the screen
 * and what stands in the way of using them. The searches rest on FindTargets, which filters by
 * text or name path, then by surroundings, then by row. Nothing is kept between calls, so an
 * answer holds for the moment of asking. The functions whose names begin with Why return an
 * obstacle in words, or nothing when the condition is met, which lets a caller ask again each
 * frame and report the last reason. Ordinals count from one; zero means that none was given.
 */
#include "display/play/target_finder.h"

#include "base/text/text.h"
#include "display/events/raycaster.h"
#include "display/render/components/camera.h"
#include "display/render/components/renderer.h"
#include "display/render/frame_renderer.h"
#include "display/render/screen.h"
#include "display/text/text_block.h"
#include "display/text/world_text.h"
#include "display/ui/canvas.h"
#include "display/ui/canvas_group.h"
#include "display/ui/ui_text.h"

namespace display {
namespace {

/// Whether the object or its ancestors have these names, outermost first, whatever lies between them.
bool IsUnderNames(Ptr<const SceneObject> object, std::span<const std::string> names) {
  // Goes upward and strikes names off from the back, the object's own name included. "Menu/Buy"
  // thus fits a Buy inside a Panel inside a Menu: Buy is struck off, Panel passed over, then Menu
  // struck off. An empty list fits everything.
  for (; object && !names.empty(); object = object->Parent()) {
    if (object->Name() == names.back()) names = names.first(names.size() - 1);
  }
  return names.empty();
}

/// In screen pixels: how high a text's font size is drawn, through its canvas or the main camera.
std::optional<float> DrawnFontSize(const SceneObject& object, const TextBlock& text) {
  // Measures an upright line as long as the font size after it has been carried to the screen, so
  // the scale of canvas, parents and camera counts. A size of 20 drawn at one and a half times its
  // scale gives 30. In the world, a text tilted away from the camera comes out lower.
  const Vec2 up{0, text.FontSize()};
  if (const Ptr<RectTransform> rect = RectTransform::Of(&object))
    return (rect->LocalToScreen(up) - rect->LocalToScreen({})).Length();
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return std::nullopt;
  const Ptr<Transform> transform = object.GetTransform();
  const Vec3 foot = camera->WorldToScreen(transform->ToWorld({})),
             head = camera->WorldToScreen(transform->ToWorld(ToVec3(up, 0)));
  return (head - foot).XY().Length();
}

/// The largest of the drawn sizes of the texts on the object that show this, or none when none does.
std::optional<float> LetterHeight(const SceneObject& object, std::string_view part) {
  // None and zero differ: none means that no running text here holds the part, zero that one does
  // but its size cannot be told, as without a main camera. HoldsText and FindTargets rely on this.
  std::optional<float> largest;
  for (const Ptr<TextBlock> text : object.FindComponents<TextBlock>()) {
    if (!Cast<Component>(text)->IsRunning() || !Contains(text->PlainText(), part)) continue;
    largest = std::max(largest.value_or(0.0f), DrawnFontSize(object, *text).value_or(0.0f));
  }
  return largest;
}

std::vector<Ptr<SceneObject>> FindTargets(const PlayTarget& target);

/// Whether it, or an object within it, shows a text that holds `part`.
bool HoldsText(const SceneObject& around, std::string_view part) {
  // Goes through the transforms of the scenes at each call, and InRow calls it for one ancestor
  // after another, so a target with a row costs far more than one without.
  return std::ranges::any_of(Scene::FindAll<Transform>(), [&](Ptr<Transform> transform) {
    const Ptr<SceneObject> object = transform->Owner();
    return object->IsWithin(&around) && LetterHeight(*object, part).has_value() && !IsHiddenByCanvas(*object);
  });
}

/// Those of `found` whose row shows `part`, and holds none of the others.
std::vector<Ptr<SceneObject>> InRow(std::vector<Ptr<SceneObject>> found, std::string_view part) {
  std::vector<Ptr<SceneObject>> kept;
  for (const Ptr<SceneObject>& object : found) {
    // Climbs from the object to the nearest ancestor that shows the part. In a list with the rows
    // Sword and Shield, each with a Buy, the part "Sword" stops the first Buy at its own row,
    // which holds one match. The second climbs to the whole list, which holds both, and is
    // dropped. A lone match is kept however far it has to climb.
    Ptr<SceneObject> row = object;
    while (row && !HoldsText(*row, part)) row = row->Parent();
    const auto inRow = [&](const Ptr<SceneObject>& other) { return row && other->IsWithin(row); };
    if (row && std::ranges::count_if(found, inRow) == 1) kept.push_back(object);
  }
  return kept;
}

/// In the order of the scenes.
std::vector<Ptr<SceneObject>> FindTargets(const PlayTarget& target) {
  const std::vector<std::string> names = target.path.empty() ? std::vector<std::string>() : Split(target.path, '/');
  std::vector<Ptr<SceneObject>> found;
  for (const Ptr<Transform> transform : Scene::FindAll<Transform>()) {
    const Ptr<SceneObject> object = transform->Owner();
    // The -1 stands for no such text, so that a least height of 0 still turns those objects away
    // while a text of unknown size, counted as 0, fits. Targets of the other kinds go by the last
    // name of the path, and without a path they find nothing.
    const bool fits = target.kind == PlayTarget::Kind::Text
                          ? LetterHeight(*object, target.text).value_or(-1) >= target.minLetterHeight
                          : !names.empty() && object->Name() == names.back();
    if (fits && IsUnderNames(object, names) && !IsHiddenByCanvas(*object)) found.push_back(object);
  }
  if (!target.within.empty()) {
    const std::vector<Ptr<SceneObject>> around = FindTargets({.kind = PlayTarget::Kind::Object, .path = target.within});
    // Without an ordinal one surrounding object is enough, and being inside any of them will do.
    // With one, as many must exist, and only that one counts; otherwise nothing is found.
    if (std::ssize(around) < std::max(target.withinNth, 1)) return {};
    std::erase_if(found, [&](const Ptr<SceneObject>& object) {
      return target.withinNth > 0 ? !object->IsWithin(around[target.withinNth - 1])
                                  : std::ranges::none_of(around, [&](auto& each) { return object->IsWithin(each); });
    });
  }
  // The row comes last, so only matches that passed the other filters count as rivals within a
  // row.
  return target.row.empty() ? found : InRow(std::move(found), target.row);
}

// An object of the world is measured at the middle of its renderer's bounds, which may lie away
// from its position; the position serves when it has no renderer. The point may lie outside the
// screen, which callers check themselves.
std::optional<Vec2> MiddleOnScreen(const SceneObject& object) {
  if (const Ptr<RectTransform> rect = RectTransform::Of(&object))
    return rect->LocalToScreen(rect->LocalRect().Center());
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return std::nullopt;
  const Ptr<Renderer> renderer = object.FindComponent<Renderer>();
  return camera->WorldToScreen(renderer ? renderer->WorldBounds().center : object.GetTransform()->Position()).XY();
}

// Checks from the general to the particular: a camera, a middle on the screen, then what lies in
// front there. Only the middle is tried, so an object whose middle is covered cannot be aimed at
// even if its edge is free.
Aim AimAtObject(const SceneObject& object, PlayTarget::Kind kind) {
  const std::optional<Vec2> point = MiddleOnScreen(object);
  if (!point) return {.obstacle = Format("{0} is not on the screen: no camera shows it", object.Path())};
  if (!Rect::FromMinMax({}, Screen::Size()).Contains(*point)) {
    const Vec2 size = Screen::Size();
    std::string seen = Format("{0} is not on the screen: its middle is at ({1}, {2}) of {3} by {4}", object.Path(),
                              point->x, point->y, size.x, size.y);
    if (const Ptr<Camera> camera = Camera::Main(); camera && !RectTransform::Of(&object)) {
      const Vec3 eye = camera->GetTransform()->Position();
      seen += Format(", with the main camera at ({0}, {1})", eye.x, eye.y);
    }
    return {.obstacle = std::move(seen)};
  }
  // This kind asks only for the place, so whatever lies in front of it does not matter.
  if (kind == PlayTarget::Kind::Over) return {point};

  const std::vector<RaycastHit> hits = Raycaster::CastAll(*point);
  if (hits.empty()) return {.obstacle = Format("nothing takes the pointer at {0}", object.Path())};
  const Ptr<SceneObject> front = hits.front().object;
  // A label leaves the pointer to the button that it is on.
  const bool isLabelOfFront = kind == PlayTarget::Kind::Text && object.IsWithin(front);
  // The front object may be the target itself or a part of it. For a text it may also be something
  // around the text: with "Buy" on a button the button is hit, and the label lies within it.
  // Anything else in front is the obstacle.
  if (front->IsWithin(&object) || isLabelOfFront) return {point};
  return {.obstacle = Format("{0} takes the pointer in place of {1}", front->Path(), object.Path())};
}

/// For a text shown, but with letters smaller than the target asks for: how high they stand.
std::optional<std::string> WhySmall(const PlayTarget& target) {
  if (target.minLetterHeight <= 0) return std::nullopt;
  // Searches again without the least height. If texts turn up now, their size was what kept them
  // out, and the tallest is named.
  PlayTarget anySize = target;
  anySize.minLetterHeight = 0;
  float largest = 0;
  for (const Ptr<SceneObject>& object : FindTargets(anySize)) {
    largest = std::max(largest, LetterHeight(*object, target.text).value_or(0.0f));
  }
  if (largest <= 0) return std::nullopt;
  return Format("it is shown, but its letters stand {0:0.0} px high at most, not {1}", largest, target.minLetterHeight);
}

/// Below this a text is as good as transparent: faded out, or about to fade in.
constexpr float kSeenAlpha = 0.05f;

/// Whether a player sees the text on the object: one with a letter to show, its middle on the screen, and drawn with
/// some of its colour.
bool IsSeen(const SceneObject& object, const Ptr<TextBlock>& text) {
  const Ptr<Component> component = Cast<Component>(text);
  if (!component->IsRunning() || text->VisibleCharacters() <= 0 || Trim(text->PlainText()).empty()) return false;
  // Opacities multiply along the parents: a colour of 0.5 in a group of 0.08 gives 0.04, which is
  // below the limit, so the text counts as unseen. Groups are weighed only for a UIText.
  float alpha = 1;
  if (const Ptr<UIText> shown = As<UIText>(component)) {
    if (shown->IsCulled()) return false;
    alpha = shown->Color().a;
    for (const Ptr<CanvasGroup> group : object.FindAllInParents<CanvasGroup>()) alpha *= group->Alpha();
  } else if (const Ptr<WorldText> shown = As<WorldText>(component)) {
    if (!shown->IsVisible()) return false;
    alpha = shown->Color().a;
  }
  if (alpha < kSeenAlpha || IsHiddenByCanvas(object)) return false;
  const std::optional<Vec2> middle = MiddleOnScreen(object);
  if (!middle || !Rect::FromMinMax({}, Screen::Size()).Contains(*middle)) return false;
  // A list's rows beyond its mask are clipped away.
  return std::ranges::none_of(object.FindAllInParents<RectMask>(), [&](Ptr<RectMask> mask) {
    // The middle must lie within each mask above the text, so one mask that leaves it out is
    // enough to hide it.
    const Ptr<RectTransform> rect = mask->GetRectTransform();
    const Rect local = rect->LocalRect();
    return !Rect::FromMinMax(rect->LocalToScreen(local.Min()), rect->LocalToScreen(local.Max())).Contains(*middle);
  });
}

}  // namespace

std::vector<SeenText> SmallTexts(const PlayTarget& target) {
  std::vector<SeenText> small;
  // The copy drops the words and the least height, so that path and surroundings alone choose the
  // objects. The height is then compared for each text, since one object may carry several.
  PlayTarget anyText = target;
  anyText.text.clear();
  anyText.minLetterHeight = 0;
  for (const Ptr<SceneObject>& object : FindTargets(anyText)) {
    for (const Ptr<TextBlock> text : object->FindComponents<TextBlock>()) {
      if (!IsSeen(*object, text)) continue;
      const float height = DrawnFontSize(*object, *text).value_or(0);
      if (height < target.minLetterHeight)
        small.push_back({height, std::string(Trim(text->PlainText())), object->Path()});
    }
  }
  // Smallest first, so that a message which names only the first few names the worst. Texts of
  // equal height keep the order in which they were found.
  std::ranges::stable_sort(small, {}, &SeenText::height);
  return small;
}

// Also returns nothing when no text is seen at all, so a step that asks this of every text is met
// on an empty screen.
std::optional<std::string> WhySomeTextSmall(const PlayTarget& target) {
  const std::vector<SeenText> small = SmallTexts(target);
  if (small.empty()) return std::nullopt;
  constexpr size_t kNamed = 6;
  std::string why = Format("{0} texts stand lower than {1} px:", small.size(), target.minLetterHeight);
  for (size_t i = 0; i < std::min(small.size(), kNamed); ++i) {
    std::string words = small[i].words;
    // The mask picks out the bytes that continue a UTF-8 character. If one of three bytes starts
    // at byte 39, bytes 40 and 41 belong to it, and the cut moves on to 42.
    if (size_t cut = 40; words.size() > cut) {
      while (cut < words.size() && (words[cut] & 0xC0) == 0x80) ++cut;  // not within a character
      words = words.substr(0, cut) + "...";
    }
    std::ranges::replace(words, '\n', ' ');
    why += Format(" \"{0}\" in {1}, {2:0.0} px;", words, small[i].path, small[i].height);
  }
  // With 8 small texts, 6 are named and "and 2 more" follows. Otherwise the text ends with the
  // semicolon of the last entry, which is taken off below.
  if (small.size() > kNamed) why += Format(" and {0} more", small.size() - kNamed);
  if (why.ends_with(';')) why.pop_back();
  return why;
}

// Without an ordinal the first match is measured. A point has a box without size, so it can be
// compared like any object.
std::optional<ScreenBox> ScreenBoxOf(const PlayTarget& target) {
  if (target.kind == PlayTarget::Kind::Point) return ScreenBox{Rect::FromCenter(target.point, {}), "the point"};
  const std::vector<Ptr<SceneObject>> found = FindTargets(target);
  if (std::ssize(found) < std::max(target.nth, 1)) return std::nullopt;
  const SceneObject& object = *found[std::max(target.nth, 1) - 1];
  std::array<Vec2, 4> corners;
  if (const Ptr<RectTransform> rect = RectTransform::Of(&object)) {
    const Rect local = rect->LocalRect();
    corners = {rect->LocalToScreen(local.Min()), rect->LocalToScreen(local.Max()),
               rect->LocalToScreen({local.x, local.Max().y}), rect->LocalToScreen({local.Max().x, local.y})};
  } else if (const Ptr<Camera> camera = Camera::Main()) {
    const Ptr<Renderer> renderer = object.FindComponent<Renderer>();
    const Bounds bounds = renderer ? renderer->WorldBounds() : Bounds{.center = object.GetTransform()->Position()};
    const Vec3 min = bounds.Min(), max = bounds.Max();
    // Four of the eight corners of the bounds, which are all there are when the bounds have no
    // depth.
    corners = {camera->WorldToScreen(min).XY(), camera->WorldToScreen(max).XY(),
               camera->WorldToScreen({min.x, max.y, min.z}).XY(), camera->WorldToScreen({max.x, min.y, min.z}).XY()};
  } else {
    return std::nullopt;
  }
  // The least and greatest of the corners are taken because a turned object's Min need not be
  // lowest on the screen. A square with a side of 10, turned by 45 degrees, gets a box about 14
  // wide.
  Vec2 low = corners[0], high = corners[0];
  for (const Vec2 corner : corners) {
    low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
    high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
  }
  return ScreenBox{Rect::FromMinMax(low, high), object.Path()};
}

std::optional<std::string> WhyNotDrawnOver(const PlayTarget& upper, const PlayTarget& lower) {
  const auto rendererOf = [](const PlayTarget& target) -> Ptr<Renderer> {
    const std::vector<Ptr<SceneObject>> found = FindTargets(target);
    if (std::ssize(found) < std::max(target.nth, 1)) return nullptr;
    const Ptr<SceneObject>& object = found[std::max(target.nth, 1) - 1];
    return RectTransform::Of(object.Get()) ? nullptr : object->FindComponent<Renderer>();
  };
  const Ptr<Renderer> top = rendererOf(upper), bottom = rendererOf(lower);
  if (!top || !bottom) return "both must be objects of the world with renderers";
  // What is drawn first ends up below, so the lower one must come before the upper one. The layers
  // and orders in the message only explain the result; DrawnBefore decides it.
  if (FrameRenderer::DrawnBefore(*bottom, *top)) return std::nullopt;
  const DrawOrder one = top->Order(), other = bottom->Order();
  return Format("{0} (layer {1}, order {2}) is drawn under {3} (layer {4}, order {5})", top->Owner()->Path(),
                one.sortingLayer, one.order, bottom->Owner()->Path(), other.sortingLayer, other.order);
}

std::optional<std::string> WhyNotCovering(const PlayTarget& target) {
  // Without an ordinal, any of those that fit will do, as one scene's backdrop stands beside another's.
  const int count = target.nth > 0 ? 1 : static_cast<int>(FindTargets(target).size());
  std::string why = "no camera shows it";
  for (int index = 1; index <= count; ++index) {
    PlayTarget one = target;
    // Each match is tried in turn by giving the copy an ordinal; a target that has one keeps it,
    // and the loop runs once. If none covers the screen, the message describes the last one that
    // could be measured.
    if (target.nth == 0) one.nth = index;
    const std::optional<ScreenBox> shown = ScreenBoxOf(one);
    if (!shown) continue;
    const Vec2 size = Screen::Size();
    const Vec2 low = shown->box.Min(), high = shown->box.Max();
    // Both corners must reach the edges or pass them. On a screen of 1920 by 1080 a box from (-10,
    // 0) to (1920, 1080) covers it, and one that ends at 1919 does not.
    if (low.x <= 0 && low.y <= 0 && high.x >= size.x && high.y >= size.y) return std::nullopt;
    why = Format("{0} covers ({1:0}, {2:0}) to ({3:0}, {4:0}) of the screen of {5:0} by {6:0}", shown->path, low.x,
                 low.y, high.x, high.y, size.x, size.y);
  }
  return why;
}

// Only a disabled canvas counts here. An object that a CanvasGroup has faded out is still found;
// IsSeen is what weighs opacity.
bool IsHiddenByCanvas(const SceneObject& object) {
  return std::ranges::any_of(object.FindAllInParents<Canvas>(), [](Ptr<Canvas> canvas) { return !canvas->Enabled(); });
}

Aim AimAt(const SceneObject& object) { return AimAtObject(object, PlayTarget::Kind::Object); }

bool IsShown(const PlayTarget& target) { return !WhyNotShown(target); }

// For a text or an object it is enough to be found: it may lie off the screen or behind something
// else, which AimAt would refuse. Only the Over kind must also have its middle on the screen and a
// renderer, if that shows it, which draws.
std::optional<std::string> WhyNotShown(const PlayTarget& target) {
  if (target.kind == PlayTarget::Kind::Point) return std::nullopt;
  const std::vector<Ptr<SceneObject>> found = FindTargets(target);
  if (std::ssize(found) < std::max(target.nth, 1)) return WhySmall(target).value_or("it is not shown");
  if (target.kind != PlayTarget::Kind::Over) return std::nullopt;
  // In its place: the middle on the screen, and drawn there if a renderer is what shows it.
  const std::span<const Ptr<SceneObject>> candidates =
      target.nth > 0 ? std::span(found).subspan(target.nth - 1, 1) : std::span(found);
  std::string why;
  for (const Ptr<SceneObject>& object : candidates) {
    const Aim aim = AimAtObject(*object, PlayTarget::Kind::Over);
    const Ptr<Renderer> renderer = RectTransform::Of(object.Get()) ? nullptr : object->FindComponent<Renderer>();
    if (!aim.point) {
      why = aim.obstacle;
    } else if (renderer && !renderer->IsVisible()) {
      why = Format("{0} is on the screen, but its renderer draws nothing", object->Path());
    } else {
      return std::nullopt;
    }
  }
  // Reached when no candidate passed; it then tells of the last one tried.
  return why;
}

// With an ordinal only that match will do, and its obstacle is the answer even if another could be
// hit. Without one the first that can be aimed at wins, so a covered match does not block a free
// one after it; if all fail, the last obstacle is returned.
Aim AimAt(const PlayTarget& target) {
  if (target.kind == PlayTarget::Kind::Point) return {target.point};
  const std::vector<Ptr<SceneObject>> found = FindTargets(target);
  if (target.nth > 0) {
    if (std::ssize(found) < target.nth) return {.obstacle = Format("only {0} of its kind are shown", found.size())};
    return AimAtObject(*found[target.nth - 1], target.kind);
  }
  Aim aim{.obstacle = "it is not shown"};
  for (const Ptr<SceneObject> object : found) {
    aim = AimAtObject(*object, target.kind);
    if (aim.point) break;
  }
  return aim;
}

}  // namespace display
