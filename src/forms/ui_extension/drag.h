#pragma once

#include "display/events/pointer_event.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/rect_transform.h"
#include "engine/assets/template.h"
#include "engine/scene/scene_object.h"
#include "forms/common.h"

namespace forms {

/// Lets pointers go through the graphics on its object and below.
class IgnoreRaycast : public Component, public IRaycastFilter {
  REFLECTED(IgnoreRaycast);

 public:
  bool AcceptsRaycast(Vec2 screenPoint) const override { return false; }
};

/// Lets the player pick its object up, or a copy of some object, and drop that on a target. A press that is held for
/// `delay` starts the drag; one that moves sooner goes on to what lies beneath, so that a list of these still scrolls.
/// One drag runs at a time.
///
/// The "source" is this component's object; the "dragging object" is what follows the pointer.
class Drag : public Component {
  REFLECTED(Drag);

 public:
  // Source and dragging object swap their parameters when the drag begins and when it succeeds; the target gets the
  // source's. In the dragging object, these are looked for among the children too.
  struct IDragParamProvider {
    virtual ~IDragParamProvider() = default;
    /// Nothing is passed if it has no value.
    virtual Any GetDragParam() = 0;
  };
  struct IDragParamAcceptor {
    virtual ~IDragParamAcceptor() = default;
    virtual void SetDragParam(const Any& value) = 0;
  };
  /// On the source, which is also what it is given.
  struct IDragBeginHandler {
    virtual ~IDragBeginHandler() = default;
    virtual void Begin(Ptr<SceneObject> obj) = 0;
  };
  /// On the target (the source, if there are no targets) and in the dragging object. It is given the source.
  struct IDragSuccessHandler {
    virtual ~IDragSuccessHandler() = default;
    virtual void Handle(Ptr<SceneObject> obj) = 0;
  };

  /// With the component, the pointer and the source. Every drag that begins also ends, before any success.
  Event<Ptr<Drag>, PointerEvent&, Ptr<SceneObject>> BeginDragHandler, EndDragHandler;
  Event<Ptr<SceneObject>> DragSuccessHandler;

  /// The members of the one group begin, move, end and succeed together.
  void AddToGroup();
  void RemoveFromGroup();

  // Bound to the source through TouchUtil; true passes the event on.
  virtual bool OnDown(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData);
  virtual bool OnUp(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData);
  virtual bool OnBeginDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData);
  virtual bool OnDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData);
  virtual bool OnEndDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData);

  /// Does nothing while any drag runs, while the source's drag trigger is disabled, or if a copy has no canvas to go
  /// to.
  virtual void BeginDrag(PointerEvent& event);
  virtual void SetDraggedPosition(const PointerEvent& event);

  /// In milliseconds. With 0, a drag starts with the first movement, and never by holding.
  uint32_t delay = 200;
  /// Of the dragging object, against its original.
  Vec2 scale = Vec2::One();
  /// From the pointer to the dragging object.
  Vec2 offset;

 protected:
  using Targets = std::vector<Weak<RectTransform>>;

  Drag() = default;

  /// The first that the pointer is over takes the drop. Without any, not even an empty one, every drop succeeds.
  virtual Targets TargetTransforms() const = 0;

  void OnCreated() override;
  void OnUpdate() override;
  void OnDisabled() override { Abandon(); }
  void OnDestroyed() override;

  /// What follows the pointer while a drag runs.
  Ptr<SceneObject> DraggingObject() const { return m_DraggingObject; }
  /// By Time::LocalNowMillisecond; 0 unless a press is waiting out the delay.
  int64_t PressTime() const { return m_PointerDownTime; }

  /// What is dragged, or copied to be dragged.
  Weak<SceneObject> m_DragObject;
  bool m_InstantiateDraggingObject = true;
  bool m_DestroyDraggingObject = true;

 private:
  bool IsDragging() const { return Same(s_Dragging, this); }
  /// The component whose drag runs, unless that is this one.
  Ptr<Drag> OtherDrag() const { return IsDragging() ? nullptr : Ptr<Drag>(s_Dragging); }
  bool IsHeldLongEnough() const;
  /// The rest of the group; none if this is no member.
  std::vector<Ptr<Drag>> Companions() const;
  /// What moves along when another member of the group is dragged.
  Ptr<SceneObject> GroupObject() const;

  void AnnounceBegin(PointerEvent& event);
  void PickUp(Ptr<SceneObject> canvas);
  /// Makes a scene object keep its distance from that screen point, so that it does not jump to the finger.
  void HoldAt(Vec2 screenPoint);
  void HideCopyForThisFrame();
  Ptr<SceneObject> FindDropTarget(const Targets& targets, Vec2 screenPoint) const;
  void Drop(Vec2 screenPoint);
  void Succeed(Ptr<SceneObject> dragged, Ptr<SceneObject> target, Ptr<SceneObject> notified);
  /// Forgets a waiting press, and ends a running drag without a drop; the object it carries goes last.
  void Abandon();
  /// Ends a running drag without a drop, as a new press or the component's end does: the object it carries goes first.
  void Discard();
  void ReleaseDraggingObject();

  static inline Weak<Drag> s_Dragging;
  static inline std::vector<Weak<Drag>> s_DragGroupList;

  Weak<SceneObject> m_DraggingObject;
  /// The pointer that last pressed or dragged.
  Ref<PointerEvent> m_PointerEventData;
  int64_t m_DragFrameCount = 0;
  /// By Time::LocalNowMillisecond; 0 unless a press is waiting out the delay.
  int64_t m_PointerDownTime = 0;
  /// In world units.
  Vec2 m_DragClickOffset;
};

/// Drags a copy of a given object onto one target.
class DragForSceneObject : public Drag {
  REFLECTED(DragForSceneObject);

 public:
  void SetSceneObject(Ptr<SceneObject> object) { m_DragObject = m_Object = object; }

  Weak<RectTransform> targetTransform;

 protected:
  Targets TargetTransforms() const override { return {targetTransform}; }
  void OnCreated() override;

 private:
  Weak<SceneObject> m_Object;
};

/// Drags a copy of a given object onto one of several targets.
class DragMultipleAcceptorForSceneObject : public Drag {
  REFLECTED(DragMultipleAcceptorForSceneObject);

 public:
  void SetSceneObject(Ptr<SceneObject> object) { m_DragObject = m_Object = object; }

  std::vector<Weak<RectTransform>> targetTransforms = {nullptr};

 protected:
  Targets TargetTransforms() const override { return targetTransforms; }
  void OnCreated() override;

 private:
  Weak<SceneObject> m_Object;
};

/// Drags a copy of a template, or of its own object if there is no such template, onto one target.
class DragForTemplate : public Drag {
  REFLECTED(DragForTemplate);

 public:
  void SetTemplate(std::string name);

  Weak<RectTransform> targetTransform;

 protected:
  Targets TargetTransforms() const override { return {targetTransform}; }
  void OnCreated() override;

 private:
  std::string m_Template;
  /// False leaves the copy where it was dropped.
  bool m_Destroy = true;
  /// Keeps m_DragObject alive.
  Ref<Template> m_Loaded;
};

/// Drags the object itself, which stays where it is dropped.
class DragSelf : public Drag {
  REFLECTED(DragSelf);

 public:
  DragSelf() { m_InstantiateDraggingObject = m_DestroyDraggingObject = false; }

  void SetSceneObject(Ptr<SceneObject> object) { m_DragObject = object; }

 protected:
  Targets TargetTransforms() const override { return {}; }
};

}  // namespace forms
