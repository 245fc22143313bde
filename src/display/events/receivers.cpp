/*
 * Finds which components take an event and calls them. A table gives each EventKind one function
 * that tests a component and one that calls its interface method, so the lookup and delivery code
 * is the same for all kinds. FindReceiver climbs the parents to the nearest object that accepts,
 * and Deliver calls the components of one object only.
 */
#include "display/events/receivers.h"

namespace display {
namespace {

/// How one kind of event reaches a component.
struct Channel {
  bool (*accepts)(const Component& component);
  // Only for a component that has passed `accepts`.
  void (*call)(Component& component, InputEvent& event);
};

// The method is a template argument, so the lambdas capture nothing and convert to plain function
// pointers. The event must really be a Record: Move, for instance, has to be sent with a
// MoveEvent.
template <class Interface, class Record, void (Interface::*Method)(Record&)>
constexpr Channel kChannel{
    [](const Component& component) { return component.IsRunning() && Is<Interface>(&component); },
    [](Component& component, InputEvent& event) { (*Cast<Interface>(&component).*Method)(*Cast<Record>(&event)); },
};

/// In the order of EventKind.
constexpr Channel kChannels[] = {
    kChannel<IPointerDown, PointerEvent, &IPointerDown::OnPointerDown>,
    kChannel<IPointerUp, PointerEvent, &IPointerUp::OnPointerUp>,
    kChannel<IPointerClick, PointerEvent, &IPointerClick::OnPointerClick>,
    kChannel<IInitializePotentialDrag, PointerEvent, &IInitializePotentialDrag::OnInitializePotentialDrag>,
    kChannel<IBeginDrag, PointerEvent, &IBeginDrag::OnBeginDrag>,
    kChannel<IDrag, PointerEvent, &IDrag::OnDrag>,
    kChannel<IDrop, PointerEvent, &IDrop::OnDrop>,
    kChannel<IEndDrag, PointerEvent, &IEndDrag::OnEndDrag>,
    kChannel<IPointerEnter, PointerEvent, &IPointerEnter::OnPointerEnter>,
    kChannel<IPointerExit, PointerEvent, &IPointerExit::OnPointerExit>,
    kChannel<IMove, MoveEvent, &IMove::OnMove>,
    kChannel<ISelect, InputEvent, &ISelect::OnSelect>,
    kChannel<IUpdateSelected, InputEvent, &IUpdateSelected::OnUpdateSelected>,
    kChannel<IDeselect, InputEvent, &IDeselect::OnDeselect>,
    kChannel<IScroll, PointerEvent, &IScroll::OnScroll>,
};
// Kinds index the table by value, so a new kind needs its row at the same place. This checks only
// the number of rows, and only while Scroll is the last kind.
static_assert(std::size(kChannels) == static_cast<size_t>(EventKind::Scroll) + 1);

const Channel& ChannelOf(EventKind kind) { return kChannels[static_cast<size_t>(kind)]; }

}  // namespace

// Components that are not running do not count, so an object whose only button is disabled lets
// the search go on to its parent.
bool Receives(Ptr<const SceneObject> object, EventKind kind) {
  auto accepts = [&](const Ref<Component>& component) { return ChannelOf(kind).accepts(*component); };
  return object && std::ranges::any_of(object->ComponentsView(), accepts);
}

Ptr<SceneObject> FindReceiver(Ptr<SceneObject> object, EventKind kind) {
  for (; object; object = object->Parent()) {
    if (Receives(object, kind)) return object;
  }
  return nullptr;
}

bool Deliver(Ptr<SceneObject> object, EventKind kind, InputEvent& event) {
  if (!object) return false;
  const Channel& channel = ChannelOf(kind);
  // A list of its own, because a receiver may add or remove components during the calls; the Refs
  // keep the listed ones alive until the end.
  std::vector<Ref<Component>> receivers;
  for (const Ref<Component>& component : object->ComponentsView()) {
    if (channel.accepts(*component)) receivers.push_back(component);
  }
  for (const Ref<Component>& receiver : receivers) {
    // Tested again, since an earlier receiver may have switched this one off.
    if (receiver->IsRunning()) Guarded([&] { channel.call(*receiver, event); });
  }
  // True if some component accepted at the start, even if it was switched off before its turn.
  return !receivers.empty();
}

// Only the nearest receiver is told; the event does not climb past it. Null comes back when none
// is found.
Ptr<SceneObject> DeliverUpwards(Ptr<SceneObject> object, EventKind kind, InputEvent& event) {
  const Ptr<SceneObject> receiver = FindReceiver(object, kind);
  Deliver(receiver, kind, event);
  return receiver;
}

}  // namespace display
