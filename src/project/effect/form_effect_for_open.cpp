/*
 * Brings a form's panels into place when they are enabled, and runs a circular wipe centred on the
 * player. The panel classes record the resting position in OnCreated and work out a start position
 * from it. OnEnabled then places the panel at its start, covers the form with an unseen mask that
 * takes touches, and queues the tween through PlayLater. The tween's completion removes the mask
 * and marks the effect completed, and OnDisabled resets both. Without an asset the panel classes
 * do nothing.
 */
#include "project/effect/form_effect_for_open.h"

#include "display/render/components/camera.h"
#include "display/render/components/renderer.h"
#include "display/ui/canvas.h"
#include "display/ui/graphics/image.h"
#include "display/ui/widgets/scroll_rect.h"
#include "engine/scene/scene.h"
#include "forms/form/form_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/ui/scroll/jump.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

constexpr std::string_view kMaskName = "FormEffectForOpen";

Vec3 Flat(Vec2 position) { return {position.x, position.y, 0}; }

}  // namespace

// Puts the panel just outside one screen edge, in coordinates with the origin at the screen's
// centre, and keeps the other axis. For Up with a resolution height of 1080, a panel height of 200
// and a pivot of 0.5, y is 540 + 100 = 640, so the panel's lower edge lies on the screen's upper
// edge at 540.
Vec2 FormEffectStartPosition(FormEffectDirection direction, Vec2 end, Vec2 resolution, const Rect& rect, Vec2 pivot) {
  switch (direction) {
    case FormEffectDirection::Up:
      return {end.x, resolution.y / 2 + rect.height * pivot.y};
    case FormEffectDirection::Down:
      return {end.x, -resolution.y / 2 - rect.height * (1 - pivot.y)};
    case FormEffectDirection::Left:
      return {-resolution.x / 2 - rect.width * (1 - pivot.x), end.y};
    case FormEffectDirection::Right:
      return {resolution.x / 2 + rect.width * pivot.x, end.y};
    // The middle effect widens the panel where it stands, so start and end are the same.
    case FormEffectDirection::Middle:
      return end;
  }
  // Reached only by a value outside the enum, such as one cast from a bad number.
  throw Error(Format("A form effect has no direction {0}", static_cast<int32_t>(direction)));
}

// The base

void FormEffectBase::ShowMask(bool shown) {
  // The mask is made when first shown and then reused; hiding before that creates nothing.
  if (!m_Mask && shown) {
    const Ptr<Canvas> canvas = Owner()->FindInParents<Canvas>(Inactive::Include);
    const Ptr<SceneObject> mask = SceneObject::Create(std::string(kMaskName), canvas ? canvas->Owner() : Owner());
    const Ptr<RectTransform> rect = mask->FindOrAddComponent<RectTransform>();
    // Anchors at opposite corners with no size delta stretch the mask over its whole parent.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 0});
    const Ptr<Image> image = mask->AddComponent<Image>();
    // Fully transparent but still a raycast target: the player sees nothing, yet touches stop here
    // while the panel moves.
    image->SetColor({0, 0, 0, 0});
    image->SetRaycastTarget(true);
    m_Mask = mask;
  }
  if (const Ptr<SceneObject> mask = m_Mask) mask->SetActive(shown);
}

// `make` runs later, at the end of a frame, so it must not rely on references to the caller's
// locals. An empty curve leaves the tween's own easing.
void FormEffectBase::PlayLater(std::function<Ref<Tween>()> make) {
  RoutineUtility::EndOfFrameRun(
      this,
      [this, make = std::move(make)] {
        const Ref<Tween> tween = make();
        if (!asset->curve.IsEmpty()) tween->SetEase(asset->curve);
      },
      "FormEffectForOpen.Play", 3);
}

DESCRIBE(FormEffectBase, "Project.Effect").Field(FIELD(asset));

// One panel

void FormEffectForOpen::SetCompleted(bool completed) {
  // Stored before the notification, so an override of OnCompleteStateChanged reads the new value.
  m_Completed = completed;
  OnCompleteStateChanged();
}

void FormEffectForOpen::OnCreated() {
  if (!asset) return;
  SetCompleted(false);
  m_RectTransform = As<RectTransform>(GetTransform());
  // The resting place is taken once, here, because OnEnabled moves the panel away from it on each
  // opening.
  const Vec3 end = GetTransform()->Position();
  m_EndPosition = {end.x, end.y};
  m_LocalScale = GetTransform()->LocalScale();
  const Ptr<RectTransform> rect = m_RectTransform;
  // An object without a RectTransform counts as a point: for Up it then starts exactly on the
  // screen's edge.
  m_StartPosition = FormEffectStartPosition(direction, m_EndPosition, FormManager::Resolution,
                                            rect ? rect->LocalRect() : Rect{}, rect ? rect->Pivot() : Vec2{0.5f, 0.5f});
}

void FormEffectForOpen::OnEnabled() {
  if (!asset) return;
  ShowMask(true);
  SetCompleted(false);
  const float seconds = static_cast<float>(asset->duration) / 1000;
  const Ptr<Transform> transform = GetTransform();
  if (direction == Direction::Middle) {
    // The two lists are matched by index, so they are cleared and filled together.
    m_ScrollViews.clear();
    m_ScrollPositions.clear();
    for (const Ptr<display::ScrollRect>& scroll : Owner()->FindAllInChildren<display::ScrollRect>(Inactive::Include)) {
      // A view that places itself is not held where it was.
      if (const Ptr<IScrollRectJump> jump = scroll->Owner()->FindComponent<IScrollRectJump>();
          jump && jump->IsDefault()) {
        continue;
      }
      m_ScrollViews.emplace_back(scroll);
      // Remembered before the width drops to zero; KeepScrollPositions writes it back on each step
      // of the tween.
      m_ScrollPositions.push_back(scroll->NormalizedPosition().x);
    }
    transform->SetLocalScale({0, m_LocalScale.y, m_LocalScale.z});
    PlayLater([this, seconds] {
      Ref<Tween> tween = Tweens::ScaleLocalX(GetTransform(), m_LocalScale.x, seconds);
      tween->OnStep({this, &Self::KeepScrollPositions});
      tween->OnComplete({this, [this] {
                           // Applied once more at full width, before the lists are emptied.
                           KeepScrollPositions();
                           m_ScrollViews.clear();
                           m_ScrollPositions.clear();
                           ShowMask(false);
                           SetCompleted(true);
                         }});
      return tween;
    });
    return;
  }
  // Done at once and not in the delayed part, so the panel is not seen in its final place while
  // the tween waits.
  transform->SetPosition(Flat(m_StartPosition));
  PlayLater([this, seconds] {
    Ref<Tween> tween = Tweens::Move(GetTransform(), Flat(m_EndPosition), seconds);
    tween->OnComplete({this, [this] {
                         ShowMask(false);
                         SetCompleted(true);
                       }});
    return tween;
  });
}

void FormEffectForOpen::KeepScrollPositions() const {
  for (size_t i = 0; i < m_ScrollViews.size(); ++i) {
    // A view destroyed during the tween is skipped, and the others keep their index.
    if (const Ptr<display::ScrollRect> scroll = As<display::ScrollRect>(m_ScrollViews[i].Get()))
      scroll->SetNormalizedPosition(Axis::Horizontal, m_ScrollPositions[i]);
  }
}

void FormEffectForOpen::OnDisabled() {
  if (!asset) return;
  ShowMask(false);
  SetCompleted(false);
}

DESCRIBE_ENUM(FormEffectDirection, "Project.Effect.FormEffectForOpen", Up, Down, Left, Right, Middle);
DESCRIBE(FormEffectForOpen, "Project.Effect").Field(FIELD(direction));

// Two panels

Vec2 FormEffectTwoForOpen::NextStartPosition(Direction direction, Vec2 end, Vec2 panel, const Rect& r, Vec2 v,
                                             const Rect& n, Vec2 w) {
  // Lines the second panel up with an edge of the first, so that it can slide out from behind it.
  // For Up, with the first at y 0 and 400 high, the second 100 high and both pivots 0.5, y is 0 -
  // 200 + 50 = -150: both lower edges lie at -200.
  switch (direction) {
    case Direction::Up:
      return {end.x, panel.y - r.height * v.y + n.height * w.y};
    case Direction::Down:
      return {end.x, panel.y + r.height * (1 - v.y) - n.height * (1 - w.y)};
    case Direction::Left:
      // The panel's term is halved in this direction only, as the forms were laid out for it.
      return {panel.x + r.width * (1 - v.x) * 0.5f - n.width * (1 - w.x), end.y};
    case Direction::Right:
      return {panel.x - r.width * v.x + n.width * w.x, end.y};
  }
  throw Error(Format("A form effect has no direction {0}", static_cast<int32_t>(direction)));
}

void FormEffectTwoForOpen::OnCreated() {
  if (!asset) return;
  m_Completed = false;
  m_RectTransform = As<RectTransform>(GetTransform());
  const Ptr<RectTransform> rect = m_RectTransform;
  const Rect bounds = rect ? rect->LocalRect() : Rect{};
  const Vec2 pivot = rect ? rect->Pivot() : Vec2{0.5f, 0.5f};
  const Vec3 end = GetTransform()->Position();
  m_EndPosition = {end.x, end.y};
  // The cast needs both enums to give the same number to the same direction.
  m_StartPosition = FormEffectStartPosition(static_cast<FormEffectDirection>(direction), m_EndPosition,
                                            FormManager::Resolution, bounds, pivot);
  if (const Ptr<RectTransform> next = nextTransform) {
    const Vec3 nextEnd = next->Position();
    m_NextEndPosition = {nextEnd.x, nextEnd.y};
    // The first panel's end is passed both as the panel and as the kept axis, so the second starts
    // in line with the first and not with its own end.
    m_NextStartPosition =
        NextStartPosition(direction, m_EndPosition, m_EndPosition, bounds, pivot, next->LocalRect(), next->Pivot());
  }
}

void FormEffectTwoForOpen::OnEnabled() {
  if (!asset) return;
  ShowMask(true);
  m_Completed = false;
  const float seconds = static_cast<float>(asset->duration) / 1000;
  GetTransform()->SetPosition(Flat(m_StartPosition));
  // Parked ten screen widths from the centre, 19200 for a width of 1920, to stay out of sight
  // until the first panel has arrived.
  if (const Ptr<RectTransform> next = nextTransform) next->SetPosition({FormManager::Resolution.x * 10, 0, 0});
  PlayLater([this, seconds] {
    Ref<Tween> tween = Tweens::Move(GetTransform(), Flat(m_EndPosition), seconds);
    tween->OnComplete({this, [this, seconds] {
                         const Ptr<RectTransform> next = nextTransform;
                         // Without a second panel, or with one destroyed meanwhile, the effect
                         // ends here and the mask does not stay up.
                         if (!next) return Finish();
                         next->SetPosition(Flat(m_NextStartPosition));
                         const Ref<Tween> second = Tweens::Move(next, Flat(m_NextEndPosition), seconds);
                         // This tween does not go through PlayLater, so it has to take the curve
                         // itself. It runs for the full duration again: an asset with 300 takes
                         // 600 milliseconds of movement.
                         if (!asset->curve.IsEmpty()) second->SetEase(asset->curve);
                         second->OnComplete({this, &Self::Finish});
                       }});
    return tween;
  });
}

void FormEffectTwoForOpen::Finish() {
  // The mask is gone and the flag set before OnCompleted, so an override finds the form ready for
  // touches.
  ShowMask(false);
  m_Completed = true;
  OnCompleted();
}

void FormEffectTwoForOpen::OnDisabled() {
  if (!asset) return;
  ShowMask(false);
  m_Completed = false;
}

DESCRIBE_ENUM(FormEffectTwoForOpen::Direction, "Project.Effect.FormEffectTwoForOpen", Up, Down, Left, Right);
DESCRIBE(FormEffectTwoForOpen, "Project.Effect").Field(FIELD(direction)).Field(FIELD(nextTransform));

// The circular wipe

void CircularFormEffect::OnEnabled() {
  const Ptr<Scene> scene = Owner()->GetScene();
  const Ptr<SceneObject> player = scene ? scene->FirstTaggedActiveSelf("Player") : nullptr;
  const Ptr<Camera> camera = Camera::Main();
  if (!player || !camera) return;
  const Ptr<Renderer> renderer = player->FindComponent<Renderer>();
  // The centre of what is drawn is preferred; the transform's position serves when the player has
  // no renderer.
  const Vec3 point = renderer ? renderer->WorldBounds().center : player->GetTransform()->Position();
  const Vec3 screen = camera->WorldToScreen(point);
  const Vec2 r = FormManager::Resolution, q = FormManager::ScreenResolution;
  // Scales screen pixels to the form resolution and moves the origin to the centre. With a
  // resolution of 1920 by 1080 on a screen of 960 by 540, the point (720, 270) becomes (1440 -
  // 960, 540 - 540) = (480, 0).
  const Vec2 pivot{screen.x * r.x / q.x - r.x / 2, screen.y * r.y / q.y - r.y / 2};
  // Does nothing without an open wipe form.
  SceneLoadingForCircularForm::CircularEffect(false, {}, pivot,
                                              {this, [this, pivot] {
                                                 if (const Ptr<ThreadManager> threads = ThreadManager::Instance()) {
                                                   // The budget's defaults, which the wipe raises while it loads.
                                                   threads->SetMainThreadExecuteMinTime(3000);
                                                   threads->SetMainThreadExecuteMaxTime(16000);
                                                 }
                                                 if (const Ptr<DPStorageForBool> flag = overFlag1) {
                                                   // False comes first so that a flag already true from
                                                   // an earlier wipe still changes.
                                                   flag->SetValue(false);
                                                   flag->SetValue(true);
                                                 }
                                                 // Uses the captured pivot, so both wipes share one
                                                 // centre even if the player has moved in between.
                                                 SceneLoadingForCircularForm::CircularEffect(true, {}, pivot);
                                               }});
}

DESCRIBE(CircularFormEffect, "Project.Effect").Field(FIELD(overFlag1));

}  // namespace project
