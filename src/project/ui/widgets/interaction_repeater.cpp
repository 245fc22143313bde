/*
 * Repeats pointer events from one object to others. Each handler component turns one UI callback
 * into an event; on creation, InteractionRepeater puts the handlers that its `events` flags ask
 * for on its own object and subscribes to them. An event then goes through Repeat, which chooses
 * the way by `passType`: straight to the given objects, or through PassOn, which casts a ray at
 * the pointer's position and picks from the hits.
 */
#include "display/events/raycaster.h"
#include "display/events/receivers.h"
#include "project/common.h"

namespace project {

/// Each handler raises what the UI reports of one kind on its object as a plain event, when anyone listens.
#define ISLAND_POINTER_HANDLER(Handler, Interface, Method, Raised) \
  class Handler : public Component, public Interface {             \
    REFLECTED(Handler);                                            \
                                                                   \
   public:                                                         \
    Event<PointerEvent&> Raised;                                   \
                                                                   \
   private:                                                        \
    void Method(PointerEvent& event) final {                       \
      if (!Raised.Empty()) Raised.Raise(event);                    \
    }                                                              \
    static void Describe(DescriptionOf<Self> type) {}              \
  };
ISLAND_POINTER_HANDLER(PointerClickHandler, IPointerClick, OnPointerClick, PointerClick)
ISLAND_POINTER_HANDLER(PointerDownHandler, IPointerDown, OnPointerDown, PointerDown)
ISLAND_POINTER_HANDLER(PointerUpHandler, IPointerUp, OnPointerUp, PointerUp)
ISLAND_POINTER_HANDLER(InitializePotentialDragHandler, IInitializePotentialDrag, OnInitializePotentialDrag,
                       InitializePotentialDrag)
ISLAND_POINTER_HANDLER(BeginDragHandler, IBeginDrag, OnBeginDrag, BeginDrag)
ISLAND_POINTER_HANDLER(DragHandler, IDrag, OnDrag, Drag)
ISLAND_POINTER_HANDLER(EndDragHandler, IEndDrag, OnEndDrag, EndDrag)
#undef ISLAND_POINTER_HANDLER

ON_LOAD(PointerHandlers) {
  // Describe in the macro is empty, so the handlers get their full names here.
  DescribeAs<PointerClickHandler>("Project.Runtime.EventRepeat.PointerClickHandler");
  DescribeAs<PointerDownHandler>("Project.Runtime.EventRepeat.PointerDownHandler");
  DescribeAs<PointerUpHandler>("Project.Runtime.EventRepeat.PointerUpHandler");
  DescribeAs<InitializePotentialDragHandler>("Project.Runtime.EventRepeat.InitializePotentialDragHandler");
  DescribeAs<BeginDragHandler>("Project.Runtime.EventRepeat.BeginDragHandler");
  DescribeAs<DragHandler>("Project.Runtime.EventRepeat.DragHandler");
  DescribeAs<EndDragHandler>("Project.Runtime.EventRepeat.EndDragHandler");
}

/// Lets an overlay take a touch and still hand it to what lies behind it, or to chosen objects.
class InteractionRepeater : public Component {
  REFLECTED(InteractionRepeater);

 public:
  // Single bits, to be combined: 5 is PointerClick with PointerUp, and makes Subscribe act for
  // those two kinds alone.
  enum class Events : uint32_t {
    PointerClick = 1,
    PointerDown = 2,
    PointerUp = 4,
    InitializePotentialDragHandler = 8,
    DragHandler = 16,
    BeginDragHandler = 32,
    EndDragHandler = 64,
  };
  // Read at each event, so a change counts from the next one on. A change of `events` does not,
  // since only OnCreated reads it.
  enum class PassType : int32_t {
    None = 0,
    NextOnly = 1,
    AllBehind = 2,
    SpecifiedObject = 3,
    SpecifiedObjectAndCheckClick = 4,
    SpecifiedObjectList = 5,
  };
  struct PassObjectsItem {
    RECORD(PassObjectsItem);
    std::vector<Weak<SceneObject>> objects;
  };

  Events events{};
  PassType passType = PassType::None;
  // For SpecifiedObject and SpecifiedObjectAndCheckClick; while it is empty, these two repeat
  // nothing.
  Weak<SceneObject> passObject;
  PassObjectsItem passObjects;

 private:
  /// Whether a repeat goes only where the pointer is over the target.
  struct Kind {
    Events flag;
    EventKind kind;
    // Only SpecifiedObjectAndCheckClick looks at it.
    bool checkPointer;
  };

  void OnCreated() override {
    // The kinds that begin a press or a drag check the pointer. Click, release, drag and end of
    // drag do not, so a target that got the beginning also gets the end when the pointer has left
    // it.
    Subscribe(&PointerClickHandler::PointerClick, {Events::PointerClick, EventKind::PointerClick, false});
    Subscribe(&PointerDownHandler::PointerDown, {Events::PointerDown, EventKind::PointerDown, true});
    Subscribe(&PointerUpHandler::PointerUp, {Events::PointerUp, EventKind::PointerUp, false});
    Subscribe(&InitializePotentialDragHandler::InitializePotentialDrag,
              {Events::InitializePotentialDragHandler, EventKind::InitializePotentialDrag, true});
    Subscribe(&DragHandler::Drag, {Events::DragHandler, EventKind::Drag, false});
    Subscribe(&BeginDragHandler::BeginDrag, {Events::BeginDragHandler, EventKind::BeginDrag, true});
    Subscribe(&EndDragHandler::EndDrag, {Events::EndDragHandler, EventKind::EndDrag, false});
  }
  /// The handlers stay on the object.
  void OnDestroyed() override { m_Subscriptions.clear(); }

  template <class Handler>
  void Subscribe(Event<PointerEvent&> Handler::* raised, Kind kind) {
    // A kind that is not asked for adds no handler, so this component does not make the object a
    // receiver of it.
    if ((static_cast<uint32_t>(events) & static_cast<uint32_t>(kind.flag)) == 0) return;
    // A handler that is already on the object is used again.
    const Ptr<Handler> handler = Owner()->FindOrAddComponent<Handler>();
    // The callback holds a copy of `kind` but a bare `this`, so the subscription must not outlive
    // the component: it is kept here and dropped in OnDestroyed.
    m_Subscriptions.push_back(
        ((*handler).*raised).Subscribe(this, [this, kind](PointerEvent& event) { Repeat(kind, event); }));
  }

  void Repeat(Kind kind, PointerEvent& event) {
    switch (passType) {
      case PassType::None:
        return;
      case PassType::NextOnly:
        return PassOn(kind.kind, event, true, nullptr);
      case PassType::AllBehind:
        return PassOn(kind.kind, event, false, nullptr);
      case PassType::SpecifiedObject:
        // No ray is cast: the object gets the event wherever the pointer is.
        if (passObject) Deliver(passObject, kind.kind, event);
        return;
      case PassType::SpecifiedObjectAndCheckClick:
        if (!passObject) return;
        // Here the pointer must be on the object itself; a hit on one of its children does not
        // match.
        if (kind.checkPointer) return PassOn(kind.kind, event, true, passObject);
        Deliver(passObject, kind.kind, event);
        return;
      case PassType::SpecifiedObjectList:
        // In list order. Empty entries are skipped, and an object listed twice gets the event
        // twice.
        for (const auto& object : passObjects.objects) {
          if (object) Deliver(object, kind.kind, event);
        }
        return;
    }
    // Every case above returns, so only a number outside the enumeration gets here, such as 6.
    throw std::out_of_range(Format("InteractionRepeater: no pass type {0}", static_cast<int32_t>(passType)));
  }

  /// To the hits behind this object, front to back; or, with `target`, to the first hit on it.
  void PassOn(EventKind kind, PointerEvent& event, bool firstOnly, Ptr<SceneObject> target) {
    const std::vector<RaycastHit> hits = Raycaster::CastAll(event.position);
    // Turns true at this object's own hit; if the ray misses this object, nothing is delivered.
    // With the hits A, this object, B and C, NextOnly reaches B, and AllBehind reaches B and C.
    bool behind = false;
    for (const RaycastHit& hit : hits) {
      if (!hit) continue;
      if (target) {
        if (!Same(hit.object, target)) continue;
        DeliverUpwards(hit.object, kind, event);
        return;
      }
      if (!behind) {
        // The own hit only sets the mark. Delivering to it would bring the event back to the
        // handlers that raised it.
        behind = Same(hit.object, Owner());
        continue;
      }
      if (firstOnly) {
        // The loop ends here whatever came of the delivery; hits further back are not tried.
        DeliverUpwards(hit.object, kind, event);
        return;
      }
      Deliver(hit.object, kind, event);
    }
  }

  std::vector<Subscription> m_Subscriptions;
};

DESCRIBE_ENUM(InteractionRepeater::Events, "Project.Runtime.EventRepeat.InteractionRepeater", PointerClick, PointerDown,
              PointerUp, InitializePotentialDragHandler, DragHandler, BeginDragHandler, EndDragHandler);
DESCRIBE_ENUM(InteractionRepeater::PassType, "Project.Runtime.EventRepeat.InteractionRepeater", None, NextOnly,
              AllBehind, SpecifiedObject, SpecifiedObjectAndCheckClick, SpecifiedObjectList);
DESCRIBE(InteractionRepeater::PassObjectsItem, "Project.Runtime.EventRepeat.InteractionRepeater").Field(FIELD(objects));
DESCRIBE(InteractionRepeater, "Project.Runtime.EventRepeat")
    .Field(FIELD(events))
    .Field(FIELD(passType))
    .Field(FIELD(passObject))
    .Field(FIELD(passObjects));

}  // namespace project
