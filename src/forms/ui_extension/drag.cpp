/*
 * Lets a pointer drag an object, or a copy of it, under a canvas or in the world, and tells
 * handlers and drop targets how it ended. A press is noted in OnDown; BeginDrag then picks the
 * object up, SetDraggedPosition moves it, and OnEndDrag drops and releases it. s_Dragging allows
 * one drag at a time, while the members of s_DragGroupList follow the dragged one by the same
 * shift. m_DraggingObject is what moves now, as opposed to m_DragObject, from which it is taken or
 * copied.
 */
#include "forms/ui_extension/drag.h"

#include "display/input/input.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "display/ui/canvas.h"
#include "engine/frame/frame.h"
#include "engine/scene/instantiate.h"
#include "forms/engine_extension/transform_extension.h"
#include "forms/form/form_manager.h"
#include "forms/touch/touch_util.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"

namespace forms {
namespace {

using ParamAcceptor = Drag::IDragParamAcceptor;
using ParamProvider = Drag::IDragParamProvider;
using SuccessHandler = Drag::IDragSuccessHandler;

// Null for a root object or one under a plain transform. The answer chooses how a drag moves: by
// the parent's rectangle, or else by the camera.
Ptr<RectTransform> RectAbove(Ptr<SceneObject> object) {
  return object->Parent() ? RectTransform::Of(object->Parent()) : nullptr;
}

/// Where a screen point falls on a rectangle that is taken to fill the screen, from its centre.
Vec2 FromScreenCenter(const RectTransform& rect, Vec2 screenPoint) {
  // A point (1500, 250) on a 2000 x 1000 screen falls, for a 1000 x 500 rectangle, on (750, 125)
  // from its corner, which is (250, -125) from its centre.
  const Vec2 screen = FormManager::ScreenResolution == Vec2() ? Screen::Size() : FormManager::ScreenResolution;
  return screenPoint * rect.Size() / screen - rect.Size() / 2;
}

// Each step below calls other components, which may destroy anything; so each looks at its objects afresh.

template <class T>
Ptr<T> FindOn(Ptr<SceneObject> object) {
  return object ? object->FindComponent<T>() : nullptr;
}

/// The dragging object is inactive in the frame of its making, so its children go by their own switches.
template <class T>
std::vector<Ptr<T>> FindAllInside(Ptr<SceneObject> object) {
  if (!object) return {};
  std::vector<Ptr<T>> found = object->FindComponents<T>();
  for (const Ref<SceneObject>& child : object->ChildrenView()) {
    // A child that is switched off hides its whole subtree; the object itself is searched whatever
    // its own switch says.
    if (child->ActiveSelf()) std::ranges::copy(FindAllInside<T>(child), std::back_inserter(found));
  }
  return found;
}

template <class T>
Ptr<T> FindInside(Ptr<SceneObject> object) {
  const std::vector<Ptr<T>> found = FindAllInside<T>(object);
  return found.empty() ? nullptr : found.front();
}

Any DragParamOf(Ptr<ParamProvider> provider) { return provider ? provider->GetDragParam() : Any(); }

// An empty parameter is not handed over, so a missing provider leaves the acceptor with what it
// had.
void GiveDragParam(Ptr<ParamAcceptor> acceptor, const Any& param) {
  if (acceptor && param.HasValue()) acceptor->SetDragParam(param);
}

// The source's parameter is read once, before anyone gets it, and goes to the copy and to the
// target; then the copy's own parameter comes back to the source. When the object itself is
// dragged, only the target is given anything.
void ExchangeDragParams(Ptr<SceneObject> source, Ptr<SceneObject> dragged, Ptr<SceneObject> target = nullptr) {
  const bool isCopy = !Same(source, dragged);
  const Any param = DragParamOf(FindOn<ParamProvider>(source));
  if (isCopy) GiveDragParam(FindInside<ParamAcceptor>(dragged), param);
  if (!Same(source, target)) GiveDragParam(FindOn<ParamAcceptor>(target), param);
  if (isCopy) GiveDragParam(FindOn<ParamAcceptor>(source), DragParamOf(FindInside<ParamProvider>(dragged)));
}

void TellOfSuccess(const std::vector<Ptr<SuccessHandler>>& handlers, Ptr<SceneObject> source) {
  for (Ptr<SuccessHandler> handler : handlers) {
    // An earlier handler may have destroyed a later one.
    if (handler) handler->Handle(source);
  }
}

void PutOnTopUnderPointer(RectTransform& rect) {
  constexpr Vec2 kCenter{0.5f, 0.5f};
  SceneObject& object = *rect.Owner();
  object.FindOrAddComponent<IgnoreRaycast>();
  object.FindOrAddComponent<Canvas>();
  rect.SetAnchors(kCenter, kCenter);
  // With the pivot in the middle, the local position that SetDraggedPosition sets is that of the
  // rectangle's middle.
  rect.SetPivot(kCenter);
  object.SetSiblingIndex(-1);
}

}  // namespace

DESCRIBE(IgnoreRaycast, "Orvanta.UI");
DESCRIBE(Drag, "Orvanta.UI").Field(FIELD(delay)).Field(FIELD(scale)).Field(FIELD(offset));

void Drag::OnCreated() {
  m_DragObject = Owner();
  TouchUtil::OnBeginDrag(this, {this, &Self::OnBeginDrag});
  TouchUtil::OnDrag(this, {this, &Self::OnDrag});
  TouchUtil::OnEndDrag(this, {this, &Self::OnEndDrag});
  TouchUtil::OnDown(this, {this, &Self::OnDown});
  TouchUtil::OnUp(this, {this, &Self::OnUp});
}

// Discard still raises EndDragHandler if a drag is under way, so the handlers are cleared after
// it. Leaving the group comes first, so that Companions is empty from then on.
void Drag::OnDestroyed() {
  RemoveFromGroup();
  TouchUtil::OffBeginDrag(this, {this, &Self::OnBeginDrag});
  TouchUtil::OffDrag(this, {this, &Self::OnDrag});
  TouchUtil::OffEndDrag(this, {this, &Self::OnEndDrag});
  TouchUtil::OffDown(this, {this, &Self::OnDown});
  TouchUtil::OffUp(this, {this, &Self::OnUp});
  Discard();
  BeginDragHandler.Clear();
  EndDragHandler.Clear();
}

// While nothing is held, this waits for a press to last long enough. Afterwards it keeps a world
// object under the pointer, or watches for a lost release when the object hangs under a rectangle.
void Drag::OnUpdate() {
  if (!m_DraggingObject) {
    // The release is not heard while the trigger is disabled.
    if (m_PointerDownTime > 0 && !m_PointerEventData->isDown) m_PointerDownTime = 0;
    // Holding still is enough to begin: with a delay of 300, a press at 1000 starts the drag in
    // the first update from 1300 on.
    if (delay > 0 && m_PointerDownTime > 0 && IsHeldLongEnough()) BeginDrag(*m_PointerEventData);
  } else if (!RectAbove(m_DraggingObject)) {
    OnDrag(Owner(), *m_PointerEventData, {});  // the camera may have moved under a still pointer
  } else if (IsDragging() && Input::Touches().empty() && Frame::Count() != m_DragFrameCount) {
    OnEndDrag(Owner(), *m_PointerEventData, {});  // the release went to somebody else
  }
}

void Drag::AddToGroup() {
  std::erase_if(s_DragGroupList, [](const Weak<Drag>& member) { return !member; });
  if (std::ranges::count(s_DragGroupList, Weak<Drag>(this)) == 0) s_DragGroupList.emplace_back(this);
}

void Drag::RemoveFromGroup() { std::erase(s_DragGroupList, Weak<Drag>(this)); }

// In a group of A, B and C, A gets B and C; a Drag outside the group gets nothing. The list is a
// copy, so callbacks may change the group during a loop, and callers test each member because it
// may have gone.
std::vector<Ptr<Drag>> Drag::Companions() const {
  std::vector<Ptr<Drag>> others(s_DragGroupList.begin(), s_DragGroupList.end());
  const bool isMember = std::erase_if(others, [this](Ptr<Drag> member) { return Same(member, this); }) != 0;
  return isMember ? others : std::vector<Ptr<Drag>>();
}

// A member that drags copies but holds none gives null and is skipped; one that drags its object
// itself gives that object even when it is not being dragged.
Ptr<SceneObject> Drag::GroupObject() const {
  return m_DraggingObject || m_InstantiateDraggingObject ? m_DraggingObject : m_DragObject;
}

// A press time that was reset to 0 passes as well, which is why OnUpdate asks for one above 0
// first.
bool Drag::IsHeldLongEnough() const { return Time::LocalNowMillisecond() - m_PointerDownTime >= delay; }

bool Drag::OnDown(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  if (const Ptr<Drag> other = OtherDrag()) other->OnDown(obj, event, userData);
  Discard();  // also what is left over from a beginning that threw
  m_PointerEventData = &event;
  m_PointerDownTime = Time::LocalNowMillisecond();
  return true;
}

bool Drag::OnUp(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  if (const Ptr<Drag> other = OtherDrag()) other->OnUp(obj, event, userData);
  // A stored event is preferred to that of the release, so the drop happens where the drag's own
  // pointer is.
  OnEndDrag(obj, m_PointerEventData ? *m_PointerEventData : event, userData);
  return true;
}

bool Drag::OnBeginDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  // A move that comes too early, say after 100 of 300 milliseconds, is no drag of ours: returning
  // true passes it on to what lies beneath, and the zero keeps OnUpdate from beginning one later.
  if (delay > 0 && !IsHeldLongEnough()) {
    m_PointerDownTime = 0;
    return true;
  }
  BeginDrag(event);
  return false;
}

bool Drag::OnDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  m_PointerDownTime = 0;
  if (!IsDragging()) return true;
  // The object was destroyed in mid-drag; the event is still kept from passing on.
  if (!m_DraggingObject) return false;
  SetDraggedPosition(event);
  m_PointerEventData = &event;
  return false;
}

bool Drag::OnEndDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  m_PointerDownTime = 0;
  if (!IsDragging()) {
    if (const Ptr<Drag> other = OtherDrag()) other->OnEndDrag(obj, event, userData);
    return true;
  }

  // Cleared before the handlers run, so that an end arriving from one of them, or from both OnUp
  // and the drag trigger, does not drop twice. The release waits for the end of the scope, because
  // Drop still needs the object, and happens even if a handler throws.
  s_Dragging = {};
  const ScopeExit release([this] { ReleaseDraggingObject(); });
  EndDragHandler(this, event, Owner());
  for (Ptr<Drag> member : Companions()) {
    if (member) member->EndDragHandler(member, event, member->Owner());
  }
  if (m_DraggingObject && !IsDestroyed()) Drop(event.position);
  return false;
}

void Drag::BeginDrag(PointerEvent& event) {
  const Ptr<BaseDrag> trigger = FindComponent<BaseDrag>();
  // OnUpdate may have begun this drag before the pointer moved; the test of s_Dragging then makes
  // the second call do nothing.
  if (s_Dragging || !m_DragObject || (trigger && trigger->IsDisable())) return;
  const Ptr<Canvas> canvas = TransformExtension::FindLastInParent<Canvas>(this);
  if (m_InstantiateDraggingObject && !canvas) return;

  // Announced before PickUp, so a copy includes what the handlers change on the original. They may
  // also destroy this Drag or the canvas, so both are tested again.
  AnnounceBegin(event);
  if (IsDestroyed()) return;
  PickUp(canvas ? canvas->Owner() : nullptr);
  m_PointerEventData = &event;
  SetDraggedPosition(event);
  ExchangeDragParams(Owner(), m_DraggingObject);
  for (Ptr<Drag> member : Companions()) {
    const Ptr<SceneObject> moved = member ? member->GroupObject() : nullptr;
    if (!moved) continue;
    member->AnnounceBegin(event);
    ExchangeDragParams(member->Owner(), moved);
  }

  // Set only now: if a step above throws, no drag counts as begun, and the next press discards the
  // object left over.
  s_Dragging = this;
  m_DragClickOffset = {};
  if (!canvas) HoldAt(event.position);
  if (m_InstantiateDraggingObject) HideCopyForThisFrame();
  m_DragFrameCount = Frame::Count();
  event.pressReceiver = event.dragReceiver;  // so that the release comes here
}

void Drag::AnnounceBegin(PointerEvent& event) {
  BeginDragHandler(this, event, Owner());
  // Looked up after the event, so a handler that a listener has just added is told too.
  if (const Ptr<IDragBeginHandler> handler = FindOn<IDragBeginHandler>(Owner())) handler->Begin(Owner());
}

void Drag::PickUp(Ptr<SceneObject> canvas) {
  const Vec3 originalScale = m_DragObject->GetTransform()->LocalScale();
  m_DraggingObject = m_InstantiateDraggingObject ? Instantiate(m_DragObject, canvas) : Ptr<SceneObject>(m_DragObject);
  // Scales width and height but not depth: (2, 2, 2) with a scale of (1.5, 1.5) becomes (3, 3, 2).
  m_DraggingObject->GetTransform()->SetLocalScale(originalScale * ToVec3(scale, 1));
  // Looked at while it is still under its parent: an object taken from under a UI rectangle comes to the finger.
  if (!canvas && m_PointerEventData && !m_DestroyDraggingObject) HoldAt(m_PointerEventData->position + offset);

  // An object without a rectangle of its own is taken out from under a UI rectangle, and from then
  // on moves by the camera.
  if (const Ptr<RectTransform> rect = RectTransform::Of(m_DraggingObject)) {
    PutOnTopUnderPointer(*rect);
  } else if (RectAbove(m_DraggingObject)) {
    m_DraggingObject->SetParent(nullptr);
  }
}

void Drag::HoldAt(Vec2 screenPoint) {
  const Ptr<Camera> camera = Camera::Main();
  if (!camera || !m_DraggingObject || RectAbove(m_DraggingObject)) return;
  // Keeps the gap between object and pointer, so that it does not jump: an object at (5, 3) taken
  // at (4, 3) keeps (1, 0), and is at (7, 3) when the pointer reaches (6, 3).
  m_DragClickOffset = (m_DraggingObject->GetTransform()->Position() - camera->ScreenToWorld(ToVec3(screenPoint))).XY();
}

// It would be drawn for a frame without what its parameter makes it show.
void Drag::HideCopyForThisFrame() {
  if (!m_DraggingObject) return;
  m_DraggingObject->SetActive(false);
  // Holds the copy itself, because by the end of the frame the drag may be over and
  // m_DraggingObject empty or another object.
  const auto show = [copy = m_DraggingObject] {
    if (copy) copy->SetActive(true);
  };
  RoutineUtility::EndOfFrameRun(this, show, "Drag.BeginDrag");
}

void Drag::SetDraggedPosition(const PointerEvent& event) {
  const Ptr<SceneObject> dragged = m_DraggingObject;
  if (!dragged) return;
  Transform& transform = *dragged->GetTransform();
  const Vec3 before = transform.Position();
  const Ptr<RectTransform> parent = RectAbove(dragged);
  if (parent) {
    // Here `offset` is in the parent's units; in the world it is added to the screen point, before
    // the camera converts it.
    transform.SetLocalPosition(ToVec3(FromScreenCenter(*parent, event.position) + offset));
  } else if (const Ptr<Camera> camera = Camera::Main()) {
    transform.SetPosition(ToVec3(camera->ScreenToWorld(ToVec3(event.position + offset)).XY() + m_DragClickOffset));
    dragged->BroadcastTransformChanged();
  } else {
    return;
  }
  // The broadcast may have destroyed it.
  if (!dragged) return;

  // Companions move by the same shift and so keep their distance: if the dragged object goes from
  // (0, 0) to (3, 1), a member at (10, 5) goes to (13, 6).
  const Vec3 shift = transform.Position() - before;
  for (Ptr<Drag> member : Companions()) {
    const Ptr<SceneObject> moved = member ? member->GroupObject() : nullptr;
    if (!moved) continue;
    moved->GetTransform()->SetPosition(moved->GetTransform()->Position() + shift);
    moved->BroadcastTransformChanged();
  }
}

Ptr<SceneObject> Drag::FindDropTarget(const Targets& targets, Vec2 screenPoint) const {
  const Ptr<Canvas> canvas = TransformExtension::FindLastInParent<Canvas>(Owner());
  if (!canvas) return nullptr;
  const RectTransform& root = *canvas->GetRectTransform();
  // The root's scale turns the point into the units of the targets' positions, which are measured
  // as if the canvas were centred on the origin. At a scale of 0.5, (250, -125) becomes (125,
  // -62.5), which lies (25, -12.5) from a target at (100, -50). Of overlapping targets the first
  // in the list wins.
  const Vec2 point = FromScreenCenter(root, screenPoint) * root.LocalScale().XY();
  for (const Weak<RectTransform>& target : targets) {
    if (target && target->LocalRect().Contains(point - target->Position().XY())) return target->Owner();
  }
  return nullptr;
}

// Without targets a drop succeeds anywhere and the owner's handlers are told; with targets,
// missing them all means no success. Companions share the result but are given no target.
void Drag::Drop(Vec2 screenPoint) {
  const Targets targets = TargetTransforms();
  const Ptr<SceneObject> target = FindDropTarget(targets, screenPoint);
  if (!targets.empty() && !target) return;

  Succeed(m_DraggingObject, target, targets.empty() ? Owner() : target);
  for (Ptr<Drag> member : Companions()) {
    const Ptr<SceneObject> moved = member ? member->GroupObject() : nullptr;
    if (moved) member->Succeed(moved, nullptr, targets.empty() ? member->Owner() : nullptr);
  }
}

// Parameters are exchanged before the success handlers run, so these find them delivered. After
// the first call only locals are used, since a listener may destroy this Drag.
void Drag::Succeed(Ptr<SceneObject> dragged, Ptr<SceneObject> target, Ptr<SceneObject> notified) {
  const Ptr<SceneObject> source = Owner();
  DragSuccessHandler(source);
  ExchangeDragParams(source, dragged, target);
  if (notified) TellOfSuccess(notified->FindComponents<SuccessHandler>(), source);
  TellOfSuccess(FindAllInside<SuccessHandler>(dragged), source);
}

// Ends the drag without Drop, so nobody is told of a success. The object is released only after
// EndDragHandler, unlike in Discard.
void Drag::Abandon() {
  m_PointerDownTime = 0;
  if (!IsDragging()) return;
  s_Dragging = {};
  const ScopeExit release([this] { ReleaseDraggingObject(); });
  EndDragHandler(this, *m_PointerEventData, Owner());
}

void Drag::Discard() {
  const bool wasDragging = IsDragging();
  if (wasDragging) s_Dragging = {};
  ReleaseDraggingObject();
  if (wasDragging) EndDragHandler(this, *m_PointerEventData, Owner());
}

void Drag::ReleaseDraggingObject() {
  // Emptied before the destruction, so that a call coming back from it, or a second release, finds
  // nothing to do. An object that is not to be destroyed stays where it is.
  const Ptr<SceneObject> dragged = std::exchange(m_DraggingObject, {});
  if (dragged && m_DestroyDraggingObject) DestroyNow(dragged);
}

DESCRIBE(DragForSceneObject, "Orvanta.UI").Field(FIELD(m_Object)).Field(FIELD(targetTransform));

void DragForSceneObject::OnCreated() {
  // The base makes the owner the drag object, so it has to run before another is chosen.
  Drag::OnCreated();
  SetSceneObject(m_Object);
}

DESCRIBE(DragMultipleAcceptorForSceneObject, "Orvanta.UI").Field(FIELD(m_Object)).Field(FIELD(targetTransforms));

void DragMultipleAcceptorForSceneObject::OnCreated() {
  Drag::OnCreated();
  SetSceneObject(m_Object);
}

DESCRIBE(DragForTemplate, "Orvanta.UI").Field(FIELD(m_Template)).Field(FIELD(m_Destroy)).Field(FIELD(targetTransform));

void DragForTemplate::OnCreated() {
  Drag::OnCreated();
  SetTemplate(m_Template);
}

// Taken by value, so OnCreated can pass m_Template itself. If loading gives nothing, the owner is
// dragged instead. A new template counts from the next PickUp, but m_Destroy already applies to an
// object being held.
void DragForTemplate::SetTemplate(std::string name) {
  m_Template = std::move(name);
  m_Loaded = AssetManager::LoadAsset<Template>(m_Template);
  m_DragObject = m_Loaded ? m_Loaded->Root() : Owner();
  m_DestroyDraggingObject = m_Destroy;
}

DESCRIBE(DragSelf, "Orvanta.UI");

}  // namespace forms
