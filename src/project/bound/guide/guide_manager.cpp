/*
 * Runs guides one step at a time over the UI. Show checks whether a step may start, ShowStep takes
 * the holds, records the step and starts LayoutLoop, and that calls Place frame after frame to fit
 * the hole, finger and talk box to the target. A matching touch or click ends the step in EndStep,
 * and UnRegister ends it when its line goes. Both leave ShowNext to run a frame later, which shows
 * the first waiting line or sets the guide's variable to true. The static entry points act on
 * m_Instance, set in OnFirstFrame, and m_Reference stays at 0 or above while a step is current,
 * even a hidden one.
 */
#include "project/bound/guide/guide_manager.h"

#include "binding/base/data_consumer.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/layout/zoom_to_fit.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_root.h"
#include "forms/touch/touch_manager.h"
#include "forms/touch/touch_util.h"
#include "forms/touch/triggers.h"
#include "orvanta/data_structure/reference.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/base/holds.h"
#include "project/bound/guide/guide_ids.h"
#include "project/effect/form_effect_for_open.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/guides.schema.h"

namespace project {
namespace {

/// How the screens are laid out on a window held upright (the world's and the notices' ZoomToFit): on a window taller
/// than that, the guide's box is drawn larger by as much as they are, so that its words stay as readable.
constexpr Vec2 kUprightReference{720, 1280};
/// Canvas units that the talk keeps from the screen's side.
constexpr float kTalkMargin = 8;

RowPtr<GuideInfoTable> InfoOf(int64_t variableId) { return GuideInfoTable::Get(FlipGuideId(variableId)); }

// All four numbers must be zero: a rect with no width but an offset of its own does not count as
// empty.
bool EmptyRect(const RectTransform& rect) {
  const Rect& r = rect.LocalRect();
  return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0;
}

// Inactive objects are searched too, so an effect that is switched on later is still found;
// Playing then looks at its state anew each frame.
template <class T>
Ptr<T> FirstBelow(Ptr<Form> form) {
  return form ? form->Owner()->FindInChildren<T>(Inactive::Include) : nullptr;
}

// An effect that is inactive or disabled counts as not playing, even if it never completed, so it
// cannot keep a step waiting.
bool Playing(Ptr<Component> effect) {
  if (!effect || !effect->Owner()->IsActive() || !effect->Enabled()) return false;
  if (const Ptr<FormEffectForOpen> one = As<FormEffectForOpen>(effect)) return !one->Completed();
  if (const Ptr<FormEffectTwoForOpen> two = As<FormEffectTwoForOpen>(effect)) return !two->Completed();
  return false;
}

void SetRaycaster(Ptr<CanvasRaycaster> raycaster, bool enabled) {
  if (raycaster) raycaster->SetEnabled(enabled);
}

}  // namespace

// Queries

int64_t GuideManager::VariableId() {
  // The id outlives its step: ending a step resets m_Reference alone, and ShowNext relies on the
  // id to go on with the same guide.
  const Ptr<GuideManager> manager = m_Instance;
  return manager ? manager->m_VariableId : 0;
}

// A negative result means that no step is current. A step that is hidden because a form covers it
// still gives its reference.
int32_t GuideManager::Reference() {
  const Ptr<GuideManager> manager = m_Instance;
  return manager ? manager->m_Reference : -1;
}

int32_t GuideManager::GetContent(int64_t variableId, int32_t index) {
  const RowPtr<GuideInfoTable> row = InfoOf(variableId);
  if (!row || row->content.empty()) return 0;
  // The index is clamped at both ends: with three texts, index 5 reads text 2 and index -1 reads
  // text 0. The subtraction needs the check for an empty list above.
  const size_t at = std::min<size_t>(std::max(index, 0), row->content.size() - 1);
  return static_cast<int32_t>(row->content[at]);
}

void GuideManager::AddToPreventList(Ptr<RefCounted> object) {
  // While the list holds a living object, ShowStep puts off new steps frame by frame; a step
  // already current goes on. Without a manager the object is not remembered.
  if (const Ptr<GuideManager> manager = m_Instance) manager->m_PreventShowComponentList.Add(object);
}

void GuideManager::RemoveFromPreventList(Ptr<RefCounted> object) {
  if (const Ptr<GuideManager> manager = m_Instance) manager->m_PreventShowComponentList.Remove(object);
}

void GuideManager::Clear(int64_t variableId) {
  // Only lines that register later are affected, as they no longer show by themselves. The current
  // step and the record of done steps stay.
  if (const Ptr<GuideManager> manager = m_Instance) manager->m_ActiveGuideSet.Remove(variableId);
}

// Done steps are remembered per guide for as long as the manager lives, so a step ended once is
// not shown again by it.
bool GuideManager::IsDone(int64_t variableId, int32_t reference) const {
  const OrderedSet<int32_t>* done = m_GuideTriggeredMap.Find(variableId);
  return done && done->Contains(reference);
}

bool GuideManager::Satisfied(int64_t variableId, const GuideLine& line) {
  if (line.waits.empty()) return true;
  const Ptr<GuideManager> manager = m_Instance;
  const OrderedSet<int32_t>* done = manager ? manager->m_GuideTriggeredMap.Find(variableId) : nullptr;
  if (!done) return false;
  return std::ranges::all_of(line.waits, [&](const Weak<GuideLine>& wait) {
    // A wait that has been destroyed counts as not done, so its line stays unsatisfied. Waits are
    // looked up by priority under the given guide's id, whichever guide they name themselves.
    const Ptr<GuideLine> each = wait;
    return each && done->Contains(each->priority);
  });
}

void GuideManager::SetVariable(int64_t variableId, bool value) const {
  if (const Ref<Object> variable = GlobalVariable::GetVariable(variableId)) variable->SetValue(value);
}

// Lines

void GuideManager::Register(int64_t variableId, Ptr<GuideLine> line) {
  const Ptr<GuideManager> manager = m_Instance;
  if (!manager) {
    // Lines may be enabled before the manager's first frame, so registration is tried again each
    // frame. The line is held weakly: once it is gone, the null line ends the retries.
    if (line)
      RoutineUtility::DelayOneFrame(
          line, [variableId, weak = Weak<GuideLine>(line)] { Register(variableId, weak); }, "GuideManager.Register");
    return;
  }
  // A line whose step is done is turned away, so a screen that is closed and opened again does not
  // repeat the step.
  if (!manager->mask || !manager->hole || !line || manager->IsDone(variableId, line->priority)) return;
  std::vector<Weak<GuideLine>>& lines = manager->m_GuideLineMap[variableId];
  // Dead lines must go first, because the search for the insertion point reads each priority
  // without a null check.
  std::erase_if(lines, [](const Weak<GuideLine>& each) { return !each; });
  if (std::ranges::any_of(lines, [&](const Weak<GuideLine>& each) { return each.Is(line.Get()); })) return;
  const auto after =
      std::ranges::find_if(lines, [&](const Weak<GuideLine>& each) { return each->priority > line->priority; });
  // The list stays sorted by rising priority, and equal ones keep their order of arrival: with 1
  // and 3 waiting, a 2 goes between them and another 3 goes last.
  lines.insert(after, Weak<GuideLine>(line));
  // A new line shows at once only if its guide has been started and no step is current; otherwise
  // it waits for ShowNext.
  if (manager->m_Reference >= 0 || !manager->m_ActiveGuideSet.Contains(variableId)) return;
  const Ptr<GuideLine> first = lines.front();
  if (Satisfied(variableId, *first))
    Show(first->ReferenceTransform(), first->priority, variableId, first->touchType, false);
}

void GuideManager::UnRegister(int64_t variableId, Ptr<GuideLine> line) {
  const Ptr<GuideManager> manager = m_Instance;
  if (!manager || !manager->mask || !manager->hole || !line) return;
  std::vector<Weak<GuideLine>>* lines = manager->m_GuideLineMap.Find(variableId);
  if (!lines) return;
  std::erase_if(*lines, [&](const Weak<GuideLine>& each) { return !each || each.Is(line.Get()); });
  // Past this point the line belongs to the current step. ShowStep has already taken it out of the
  // waiting list, so the step is recognised by guide and priority.
  if (manager->m_VariableId != line->variableId || manager->m_Reference != line->priority) return;
  OrderedSet<int32_t>& done = manager->m_GuideTriggeredMap[manager->m_VariableId];
  // Only a step that was on screen counts as done. One that goes while still waiting or covered
  // stays open, and its line can register again.
  if (manager->Visible()) {
    done.Add(manager->m_Reference);
    OnGuideHide(manager->m_VariableId);
  }
  manager->m_Reference = -1;
  OnReferenceChanged();
  manager->Hide();
  // The next step waits a frame, so lines that are disabled together with this one can leave the
  // list before ShowNext picks from it.
  RoutineUtility::DelayOneFrame(
      manager,
      [manager = Weak<GuideManager>(manager)] {
        if (const Ptr<GuideManager> each = manager) each->ShowNext();
      },
      "GuideManager.UnRegister");
}

// Steps

bool GuideManager::IsCovered(Ptr<Form> form) {
  if (!form) return false;
  const int32_t own = form->Layer(), sibling = form->Owner()->SiblingIndex();
  // Integer division puts layers in bands of a thousand: 3000 and 3999 share band 3. Forms outside
  // the default band matter only if they close with the scene.
  const int32_t band = FormManager::DefaultLayer / 1000;
  bool found = false;
  for (const Ptr<Form>& other : FormManager::AllForms()) {
    if (Same(other, form)) {
      found = true;
      continue;
    }
    if (other->Layer() / 1000 != band && !other->CloseOnSceneChange()) continue;
    const Ptr<Canvas> canvas = other->Owner()->FindComponent<Canvas>();
    // Both the layer and the sibling index must be at least the form's own, and the canvas must be
    // on: a form whose canvas is still off covers nothing.
    if (other->Layer() >= own && other->Owner()->SiblingIndex() >= sibling && canvas && canvas->Enabled()) return true;
  }
  // A form that is not in the manager's list counts as covered, so its step waits until the form
  // is listed.
  return !found;
}

// Asking for the current step again does nothing, and a different step is ignored rather than
// queued while one is current. Without a manager the request is dropped, unlike in Register.
void GuideManager::Show(Ptr<RectTransform> rect, int32_t reference, int64_t variableId, TouchType touchType,
                        bool resetIndex) {
  const Ptr<GuideManager> manager = m_Instance;
  if (!manager || !manager->mask || !manager->hole || !rect || reference < 0) return;
  if (manager->m_VariableId == variableId && manager->m_Reference == reference) return;
  if (!GlobalVariable::GetVariable(variableId) || manager->IsDone(variableId, reference)) return;
  if (manager->m_Reference >= 0) return;
  manager->ShowStep(rect, reference, variableId, touchType, resetIndex);
}

void GuideManager::ShowStep(Ptr<RectTransform> rect, int32_t reference, int64_t variableId, TouchType touchType,
                            bool resetIndex) {
  // Drops the hold before starting over, since Show may return at one of its checks and would
  // leave the hold behind. The target is held weakly, so its end stops the retries.
  const auto retry = [this, target = Weak<RectTransform>(rect), reference, variableId, touchType, resetIndex] {
    Holds::Remove(Holds::Waiting::Story, this);
    Show(target, reference, variableId, touchType, resetIndex);
  };
  m_PreventShowComponentList.RemoveIf([](const Weak<RefCounted>& each) { return !each; });
  if (!m_PreventShowComponentList.Empty()) {
    RoutineUtility::DelayOneFrame(this, retry, "GuideManager.Show");
    return;
  }
  Holds::Add(Holds::Waiting::Story, this);
  const Ptr<Form> form = rect->FindInParents<Form>(Inactive::Include);
  if (form && IsCovered(form)) {
    RoutineUtility::DelayOneFrame(this, retry, "GuideManager.Show");
    return;
  }
  // False marks the guide as still to run; ShowNext sets it to true when no further step can
  // follow.
  SetVariable(variableId, false);
  m_ActiveGuideSet.Add(variableId);

  Layout layout{.frame = Frame::Count(), .form = form, .target = rect};
  if (form) layout.raycaster = form->Owner()->FindComponent<CanvasRaycaster>();
  layout.effect = FirstBelow<FormEffectForOpen>(form);
  layout.effectTwo = FirstBelow<FormEffectTwoForOpen>(form);

  // The line leaves the waiting list as its step starts, so that the front of the list is the next
  // step when ShowNext looks.
  if (std::vector<Weak<GuideLine>>* lines = m_GuideLineMap.Find(variableId)) {
    const auto line =
        std::ranges::find_if(*lines, [&](const Weak<GuideLine>& each) { return each && each->priority == reference; });
    if (line != lines->end()) lines->erase(line);
  }
  // Without a reset the index carries on from the steps ended before, so each step gets the next
  // text of the guide.
  if (resetIndex) m_Index = 0;
  m_VariableId = variableId;
  // Must be set before the event below, as listeners read it back through Reference().
  m_Reference = reference;
  OnReferenceChanged();

  if (const Ptr<RectTransform> talk = talkRoot) talk->Owner()->SetActive(touchType != TouchType::ClickNoMask);
  // This holds until the step is laid out; Place then sets the raycast target again by a rule of
  // its own.
  hole->SetRaycastTarget(touchType == TouchType::Click || touchType == TouchType::ClickMask ||
                         touchType == TouchType::ClickNoMask);
  if (const Ptr<RectTransform> own = As<RectTransform>(GetTransform()))
    if (const Ptr<RectTransform> cover = As<RectTransform>(mask->GetTransform()))
      cover->SetSizeDelta(own->LocalRect().Size());
  const RowPtr<GuideInfoTable> row = InfoOf(variableId);
  if (const Ptr<RichTextUI> text = title) text->SetLocalText(row ? static_cast<int32_t>(row->title) : 0);
  if (const Ptr<RichTextUI> text = content) text->SetLocalText(GetContent(variableId, m_Index));
  m_TouchType = touchType;

  // Undone by AllowOperation in ShowNext, which runs after both ways of ending a step.
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance()) control->ForbidOperation();
  Holds::AddNow(Holds::Waiting::TaskNotice, this);  // the notice on screen is queued again
  // Raised here only if the canvas is already on. Otherwise Place raises it when it brings the
  // guide on screen.
  if (Visible()) OnGuideShow(m_VariableId);
  // Not on the manager: a step laid out while the guide's form is hidden, or after the manager has gone, still lets go
  // of the form's raycaster and shows once the form is back.
  RoutineUtility::StartRoutine(nullptr, LayoutLoop(this, variableId, reference, layout));
}

Routine GuideManager::LayoutLoop(Weak<GuideManager> self, int64_t variableId, int32_t reference, Layout layout) {
  for (;;) {
    const Ptr<GuideManager> manager = self;
    // The loop belongs to one step and ends once another, or none, is current. It turns the
    // raycaster back on first, as an opening effect may have had it turned off.
    if (!manager || manager->m_Reference < 0 || manager->m_Reference != reference ||
        manager->m_VariableId != variableId) {
      SetRaycaster(layout.raycaster, true);
      co_return;
    }
    if (Playing(layout.effect) || Playing(layout.effectTwo)) {
      // The form takes no touches while its opening effect plays. Place turns the raycaster on
      // again once the hole stands over the target.
      SetRaycaster(layout.raycaster, false);
    } else if (Frame::Count() - layout.frame > 2) {
      // A step begun in frame 100 is first placed in frame 103, which leaves time for its layout
      // to settle.
      if (manager->IsDone(variableId, reference)) {
        SetRaycaster(layout.raycaster, true);
        co_return;
      }
      // Placing is repeated every frame, so the hole follows a moving target, and a step that had
      // to wait is simply tried again.
      manager->Place(layout);
    }
    co_await Wait::NextFrame();
  }
}

bool GuideManager::Place(const Layout& layout) {
  const Ptr<RectTransform> target = layout.target;
  if (!target) return false;
  // A target without a size has not been laid out yet. ClickMask steps go on regardless, since a
  // click on the mask ends them and no hole is needed.
  if (EmptyRect(*target) && m_TouchType != TouchType::ClickMask) return false;
  // The guide is hidden but the step stays current, so it returns once the covering form is gone.
  // Hide makes Visible() false, so the event is raised once and not every frame.
  if (const Ptr<Form> form = layout.form; form && IsCovered(form)) {
    if (Visible()) OnGuideHide(m_VariableId);
    Hide();
    return false;
  }
  const Ptr<FormRoot> root = FormRoot::Instance();
  const Vec3 canvasScale = root ? root->GetTransform()->Scale() : Vec3::One();
  const Ptr<RectTransform> region = As<RectTransform>(hole->Owner()->Parent()->GetTransform());
  const Vec3 scale = target->Scale();
  const Rect& r = target->LocalRect();
  if (region) {
    // Turns the target's size into canvas units: a width of 100 at scale 0.02 under a canvas scale
    // of 0.01 gives 200. The pivot is copied along with the position, because the position is that
    // of the pivot.
    region->SetSizeDelta({r.width * scale.x / canvasScale.x, r.height * scale.y / canvasScale.y});
    region->SetPivot(target->Pivot());
    region->SetPosition(target->Position());
  }
  if (const Ptr<RichTextUI> tip = clickMaskTip) tip->Owner()->SetActive(m_TouchType == TouchType::ClickMask);
  PlaceFingerAndTalk(region);

  // Raised once per appearance, before the canvas is turned on, so listeners still find Visible()
  // false.
  if (!Visible()) OnGuideShow(m_VariableId);
  SetRaycaster(layout.raycaster, true);
  if (const Ptr<Animator> animator = finger) animator->SetEnabled(true);
  if (const Ptr<Canvas> canvas = m_Canvas) canvas->SetEnabled(true);

  if (const Ptr<RectTransform> cover = As<RectTransform>(mask->GetTransform())) {
    cover->SetPosition({});
    cover->SetPivot({0.5f, 0.5f});
    cover->SetSizeDelta(FormManager::Resolution);
  }
  const bool noMask = m_TouchType == TouchType::ClickNoMask;
  hole->SetColor({1, 1, 1, noMask ? 0.0f : 1.0f});
  // In a ClickMask step the hole takes no raycasts and the finger is hidden, as the click is meant
  // for the mask.
  hole->SetRaycastTarget(m_TouchType != TouchType::ClickMask);
  mask->SetColor({0, 0, 0, noMask ? 0 : m_MaskAlpha});
  if (const Ptr<Animator> animator = finger) animator->Owner()->SetActive(m_TouchType != TouchType::ClickMask);
  return true;
}

void GuideManager::PlaceFingerAndTalk(Ptr<RectTransform> region) {
  const Ptr<Animator> pointer = finger;
  const Ptr<RectTransform> talk = talkRoot;
  if (!region || !pointer || !talk) return;
  const Ptr<RectTransform> fingerParent = As<RectTransform>(pointer->Owner()->Parent()->GetTransform());
  const Ptr<RectTransform> fingerRect = As<RectTransform>(pointer->GetTransform());
  const Ptr<RichTextUI> heading = title;
  if (!fingerParent || !fingerRect) return;
  const Vec3 p = region->Position();
  const Rect& r = region->LocalRect();
  const float h = FormManager::Resolution.y / 2, f = fingerRect->LocalRect().height;
  // The finger goes above a target in the lower half and below one in the upper half; tall means
  // it has no room there and must go to the side. With h 360 and f 100, a target at y -50 whose
  // rect ends at 320 reaches 270, past the limit of 260.
  const bool tall = (p.y <= 0 && p.y + r.y + r.height >= h - f) || (p.y > 0 && -p.y - r.y >= h - f);
  const float zoom = ZoomToFit::ZoomFor(FormManager::Resolution, kUprightReference);
  const float w = talk->LocalRect().width * zoom;
  const auto placeTalk = [&](bool left, Vec2 position) {
    // The right-hand box is mirrored by a negative x scale. Its pivot is in the middle, so the
    // mirroring does not move it, and callers add w / 2 to place its near edge: with w 300, x 190
    // leaves a gap of 40.
    talk->SetPivot(left ? Vec2{1, 0.5f} : Vec2{0.5f, 0.5f});
    talk->SetAnchorMin(left ? Vec2{0, 0.5f} : Vec2{1, 0.5f});
    talk->SetAnchorMax(left ? Vec2{0, 0.5f} : Vec2{1, 0.5f});
    talk->SetLocalScale(left ? Vec3{zoom, zoom, 1} : Vec3{-zoom, zoom, 1});
    if (heading) {
      // A second mirroring cancels the box's own, so the title's words read the right way round.
      if (const Ptr<SceneObject> parent = heading->Owner()->Parent())
        parent->GetTransform()->SetLocalScale(left ? Vec3{1, 1, 1} : Vec3{-1, 1, 1});
      if (const Ptr<RectTransform> rect = As<RectTransform>(heading->GetTransform())) {
        rect->SetPivot(left ? Vec2{0, 0.5f} : Vec2{1, 0.5f});
        rect->SetAnchorMin(left ? Vec2{0, 1} : Vec2{1, 1});
        rect->SetAnchorMax(left ? Vec2{0, 1} : Vec2{1, 1});
        rect->SetLocalPosition(left ? m_TitlePosition : Vec3{-m_TitlePosition.x, m_TitlePosition.y, m_TitlePosition.z});
      }
    }
    talk->SetAnchoredPosition(position);
    // Must come last, as it measures the box where the anchors, scale and position have put it.
    KeepOnScreen(*talk);
  };
  const auto placeFinger = [&](Vec2 anchor, Vec2 pivot, Vec2 position, float angle, bool flipY) {
    fingerParent->SetAnchorMin(anchor);
    fingerParent->SetAnchorMax(anchor);
    fingerParent->SetPivot(pivot);
    fingerParent->SetAnchoredPosition(position);
    fingerRect->SetLocalAngles({0, 0, angle});
    const Vec3 s = fingerRect->LocalScale();
    // The absolute value comes first because this runs every frame: negating the current scale
    // would flip the finger back and forth.
    fingerRect->SetLocalScale({std::abs(s.x), flipY ? -std::abs(s.y) : std::abs(s.y), s.z});
  };
  // For a target in the right half, finger and talk go to its left, where there is more room; for
  // one in the left half, to its right.
  if (p.x >= 0 && tall) {
    placeFinger({0, 0.5f}, {1, 0.5f}, {-60, 0}, 90, false);
    placeTalk(true, {0, 100});
  } else if (p.x < 0 && tall) {
    placeFinger({1, 0.5f}, {0, 0.5f}, {60, 0}, -90, false);
    placeTalk(false, {w / 2 + 40, 100});
  } else if (p.y <= 0) {
    placeFinger({0.5f, 1}, {0.5f, 0}, {0, 30}, 0, false);
    if (p.x >= 0) {
      placeTalk(true, {-20, 0});
    } else {
      placeTalk(false, {w / 2 + 60, 0});
    }
  } else {
    placeFinger({0.5f, 0}, {0.5f, 1}, {0, -30}, 0, true);
    if (p.x >= 0) {
      placeTalk(true, {-20, 0});
    } else {
      placeTalk(false, {w / 2 + 60, 0});
    }
  }
}

// On a narrow window a box beside a target near an edge would stand partly off the screen: it moves along, onto the
// target if it must, since its words matter more than the target's edge.
void GuideManager::KeepOnScreen(RectTransform& talk) const {
  // The guide's own root covers the screen.
  const Ptr<RectTransform> screen = As<RectTransform>(Owner()->GetTransform());
  const Ptr<RectTransform> parent = talk.ParentRect();
  // A zero scale would make the division at the end impossible.
  if (!screen || !parent || parent->Scale().x == 0) return;
  const Rect bounds = screen->WorldRect(), box = talk.WorldRect();
  const float margin = kTalkMargin * std::abs(parent->Scale().x);
  const float room = bounds.width - 2 * margin;
  float shift = 0;
  // A box wider than the room between the margins cannot keep both, so it is centred and overhangs
  // equally on both sides.
  if (box.width > room) {
    shift = bounds.x + bounds.width / 2 - (box.x + box.width / 2);
  } else if (box.x < bounds.x + margin) {
    shift = bounds.x + margin - box.x;
  } else if (box.x + box.width > bounds.x + bounds.width - margin) {
    shift = bounds.x + bounds.width - margin - (box.x + box.width);
  }
  if (shift == 0) return;
  const Vec2 at = talk.AnchoredPosition();
  // The shift is in world units and goes back into the parent's. At scale 0.5 the margin is 4; a
  // box at -120 on a screen starting at -100 shifts by 24, which is 48 here. The signed scale
  // keeps the direction right under a mirrored parent.
  talk.SetAnchoredPosition({at.x + shift / parent->Scale().x, at.y});
}

// Touches only what is drawn: m_Reference stays, so LayoutLoop can bring the same step back.
void GuideManager::Hide() {
  if (const Ptr<Animator> animator = finger) animator->SetEnabled(false);
  if (const Ptr<Canvas> canvas = m_Canvas) canvas->SetEnabled(false);
}

// Needs a current step, since m_Reference is recorded as done before it is reset. Resetting it and
// hiding also keep a second touch or click from ending the step twice.
void GuideManager::EndStep(ProfilerTag tag) {
  m_GuideTriggeredMap[m_VariableId].Add(m_Reference);
  if (Visible()) OnGuideHide(m_VariableId);
  ++m_Index;
  m_Reference = -1;
  OnReferenceChanged();
  Hide();
  RoutineUtility::DelayOneFrame(this, [this] { ShowNext(); }, tag);
  int32_t& count = m_GuideClickCountMap[m_VariableId];
  // Steps are reported from 0 and counted per guide: the first one ended gives 0, the next 1.
  m_Reporter.ReportEvent({.guidId = FlipGuideId(m_VariableId), .stepId = count});
  ++count;
}

void GuideManager::ShowNext() {
  // Everything held for the last step is let go first; if another step follows, ShowStep takes it
  // again.
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance()) control->AllowOperation();
  Holds::Remove(Holds::Waiting::TaskNotice, this);
  Holds::Remove(Holds::Waiting::Story, this);
  if (std::vector<Weak<GuideLine>>* lines = m_GuideLineMap.Find(m_VariableId)) {
    std::erase_if(*lines, [](const Weak<GuideLine>& each) { return !each; });
    if (!lines->empty()) {
      const Ptr<GuideLine> first = lines->front();
      // Only the front line is asked. If its waits are not done, the guide's variable becomes
      // true, yet the guide stays in the active set, so a line registered later can take it up
      // again.
      if (Satisfied(m_VariableId, *first)) {
        Show(first->ReferenceTransform(), first->priority, m_VariableId, first->touchType, false);
        return;
      }
    }
  }
  SetVariable(m_VariableId, true);
}

// Touches

Vec2 GuideManager::ToFormRoot(Vec3 screen) const {
  const Ptr<FormRoot> root = FormRoot::Instance();
  const Vec3 s = root ? root->GetTransform()->Scale() : Vec3::One();
  const Vec2 r = FormManager::Resolution, q = FormManager::ScreenResolution;
  // Maps pixels to form-root space with the origin in the middle: on a screen 1920 wide with a
  // resolution of 1280, pixel 1440 becomes 960 - 640 = 320, times the root's scale.
  return {s.x * (screen.x * r.x / q.x - r.x / 2), s.y * (screen.y * r.y / q.y - r.y / 2)};
}

bool GuideManager::InHole(Vec2 point) const {
  const Ptr<SceneObject> parent = hole ? hole->Owner()->Parent() : nullptr;
  const Ptr<RectTransform> region = parent ? As<RectTransform>(parent->GetTransform()) : nullptr;
  if (!region) return false;
  const Vec3 p = region->Position();
  const Rect& r = region->LocalRect();
  return p.x + r.x <= point.x && point.x < p.x + r.x + r.width && p.y + r.y <= point.y &&
         point.y < p.y + r.y + r.height;
}

// Works on raw touches rather than clicks, so the hole is tested by position. Visible() keeps
// touches from ending a step that is still waiting or covered.
void GuideManager::OnTouchBegin(Vec3 position) {
  if (Visible() && m_TouchType == TouchType::TouchDown && InHole(ToFormRoot(position)))
    EndStep("GuideManager.OnHoleDown");
}

void GuideManager::OnTouchEnd(Vec3 position) {
  if (Visible() && m_TouchType == TouchType::TouchUp && InHole(ToFormRoot(position))) EndStep("GuideManager.OnHoleUp");
}

bool GuideManager::OnHoleClick() {
  if (m_Reference >= 0 &&
      (m_TouchType == TouchType::Click || m_TouchType == TouchType::ClickMask || m_TouchType == TouchType::ClickNoMask))
    EndStep("GuideManager.OnHoleClick");
  return false;
}

bool GuideManager::OnMaskClick() {
  // The trigger fires for every touch type, but only a ClickMask step ends with this click.
  if (const Ptr<Animator> animator = finger; animator && !parameterName.empty()) animator->SetTrigger(parameterName);
  if (m_Reference >= 0 && m_TouchType == TouchType::ClickMask) EndStep("GuideManager.OnClickMask");
  return false;
}

// Life

void GuideManager::OnFirstFrame() {
  // The manager of the UI scene started last draws the guide, though an earlier one may still be going.
  m_Instance = this;
  m_Canvas = FindInParents<Canvas>(Inactive::Include);
  if (const Ptr<Image> target = hole) {
    const Ptr<BaseButton> button = target->Owner()->FindOrAddComponent<BaseButton>();
    m_Touches.push_back(TouchManager::TouchBegin.Subscribe(this, &Self::OnTouchBegin));
    m_Touches.push_back(TouchManager::TouchEnd.Subscribe(this, &Self::OnTouchEnd));
    TouchUtil::OnClick(target->Owner(), {this, &Self::OnHoleClick}, {}, 0, false);
    // Touches go on to the UI under the hole.
    button->passParam.dealMultiTouch = false;
    button->passParam.isClickPass = true;
    button->passParam.isDragPass = true;
    button->passParam.ignoreForm = true;
  }
  // Kept because placing the talk overwrites the title's position; each side is worked out from
  // this one, so the mirroring does not add up.
  if (const Ptr<RichTextUI> heading = title) m_TitlePosition = heading->GetTransform()->LocalPosition();
  if (const Ptr<Image> cover = mask) {
    // Kept because a ClickNoMask step sets the mask's alpha to 0, and later steps need the scene's
    // own value back.
    m_MaskAlpha = cover->Color().a;
    TouchUtil::OnClick(cover->Owner(), {this, &Self::OnMaskClick});
  }
  if (Visible()) OnGuideHide(m_VariableId);
  Hide();
}

void GuideManager::OnDestroyed() {
  if (const Ptr<Image> target = hole) TouchUtil::OffClick(target->Owner(), {this, &Self::OnHoleClick});
  if (const Ptr<Image> cover = mask) TouchUtil::OffClick(cover->Owner(), {this, &Self::OnMaskClick});
  m_Touches.clear();
  // A manager started later may have taken over already, and its registration must survive the end
  // of this one.
  if (m_Instance.Is(this)) m_Instance = nullptr;
}

DESCRIBE_ENUM(GuideManager::TouchType, "Project.Effect.GuideManager", TouchDown, Click, TouchUp, ClickMask,
              ClickNoMask);
DESCRIBE(GuideManager, "Project.Effect")
    .Field(FIELD(mask))
    .Field(FIELD(hole))
    .Field(FIELD(finger))
    .Field(FIELD(talkRoot))
    .Field(FIELD(title))
    .Field(FIELD(content))
    .Field(FIELD(clickMaskTip))
    .Field(FIELD(parameterName));

DESCRIBE(GuideLine, "Project.Effect")
    .Field(FIELD(targetTransform))
    .Field(FIELD(variableId), GlobalVariableIdAttribute{})
    .Field(FIELD(touchType))
    .Field(FIELD(priority))
    .Field(FIELD(waits));

void GuideFadeInPrevent::OnEnabled() { Holds::Add(Holds::Waiting::GuideFadeIn, this); }
void GuideFadeInPrevent::OnDisabled() { Holds::Remove(Holds::Waiting::GuideFadeIn, this); }
DESCRIBE(GuideFadeInPrevent, "Project.Effect");

}  // namespace project

namespace project {

void DRGuideShow::Execute() {
  const Ptr<Boolean> done = As<Boolean>(GlobalVariable::GetVariable(variableId));
  // Does nothing if the variable is missing, is not a Boolean or is already true. The text index
  // is reset, so the guide begins with its first text.
  if (done && !done->Value())
    GuideManager::Show(targetTransform, GuideManager::kFirstReference, variableId, touchType, true);
}

void DRGuideShow::OnDestroyed() {
  DataRenderer::OnDestroyed();
  GuideManager::Clear(variableId);
}

DESCRIBE(DRGuideShow, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetTransform))
    .Field(FIELD(variableId), GlobalVariableIdAttribute{})
    .Field(FIELD(touchType));

}  // namespace project
