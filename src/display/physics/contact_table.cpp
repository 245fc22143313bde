/*
 * Folds the solver's contacts between fixtures into one ContactPair for two colliders, and tells
 * listeners of enters, stays and exits. After a step, Update marks the pairs that still touch, and
 * Deliver then ends the others and reports the rest. m_Pairs owns the pairs, while both colliders
 * hold plain pointers to them. End removes those pointers at once, but an ended pair stays in
 * m_Pairs until the next Update.
 */
#include "display/physics/contact_table.h"

#include "display/physics/solver.h"

namespace display {
namespace {

using ContactHook = void (ContactListener::*)(const Contact&);

/// By whether it is a trigger, and by moment.
constexpr ContactHook kContactHooks[2][3] = {
    {&ContactListener::OnCollisionEntered, &ContactListener::OnCollisionStayed, &ContactListener::OnCollisionExited},
    {&ContactListener::OnTriggerEntered, &ContactListener::OnTriggerStayed, &ContactListener::OnTriggerExited}};

}  // namespace

void ContactTable::Update(b2Contact* first) {
  // Ended pairs are dropped here and not in End, which may run while Deliver walks the list.
  std::erase_if(m_Pairs, [](const Ref<ContactPair>& pair) { return pair->ended; });
  for (const Ref<ContactPair>& pair : m_Pairs) {
    pair->touching = false;
    pair->points.clear();
  }

  for (b2Contact* contact = first; contact; contact = contact->GetNext()) {
    if (!contact->IsTouching()) continue;
    Collider& a = ColliderOf(*contact->GetFixtureA());
    ContactPair& pair = PairOf(a, ColliderOf(*contact->GetFixtureB()));
    pair.touching = true;
    if (pair.isTrigger) continue;

    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    // The solver's normal points from fixture A to fixture B. An existing pair may hold the two
    // colliders the other way round, and then the normal is turned to point from its first to its
    // second.
    const Vec2 normal = FromSolver(Same(pair.colliders[0], &a) ? manifold.normal : -manifold.normal);
    for (int i = 0; i < contact->GetManifold()->pointCount; ++i) {
      pair.points.push_back({FromSolver(manifold.points[i]), normal});
    }
  }
}

// Searches the shorter of the two lists: for a wall with 50 pairs and a ball with 2, it looks at
// 2. A pair of the other kind does not match, so when a collider becomes a trigger, the collision
// pair stops touching and gets its exit while a new trigger pair gets its enter.
ContactPair& ContactTable::PairOf(Collider& a, Collider& b) {
  const bool isTrigger = a.m_Trigger || b.m_Trigger;
  const auto [own, other] = a.m_Pairs.size() <= b.m_Pairs.size() ? std::pair(&a, &b) : std::pair(&b, &a);
  for (ContactPair* pair : own->m_Pairs) {
    if (Same(pair->OtherThan(*own), other) && pair->isTrigger == isTrigger) return *pair;
  }

  ContactPair& pair = *m_Pairs.emplace_back(Make<ContactPair>());
  pair.colliders = {&a, &b};
  pair.isTrigger = isTrigger;
  a.m_Pairs.push_back(&pair);
  b.m_Pairs.push_back(&pair);
  return pair;
}

// Only Update changes m_Pairs, so listeners cannot disturb these walks.
void ContactTable::Deliver() {
  for (const Ref<ContactPair>& pair : m_Pairs) {
    if (!pair->touching) End(pair);
  }
  for (const Ref<ContactPair>& pair : m_Pairs) {
    // `entered` is set before the listeners hear of it. If one of them disables a collider during
    // the enter, End sees that this side is owed an exit, and the other side, not yet told, hears
    // nothing.
    for (int side = 0; side < 2 && !pair->ended; ++side) {
      Tell(*pair, side, std::exchange(pair->entered[side], true) ? Moment::Stay : Moment::Enter);
    }
  }
}

// Starts over from the front each time, since End takes the pair out of this list and its
// listeners may end further pairs.
void ContactTable::EndAllOf(Collider& collider) {
  while (!collider.m_Pairs.empty()) End(collider.m_Pairs.front());
}

// Takes its own reference, so the pair outlives whatever the listeners do. `ended` is set first,
// which makes a second call from a listener return at once and the exit come only once.
void ContactTable::End(Ref<ContactPair> pair) {
  if (std::exchange(pair->ended, true)) return;
  pair->touching = false;
  for (const Ref<Collider>& collider : pair->colliders) std::erase(collider->m_Pairs, pair.Get());
  for (int side = 0; side < 2; ++side) {
    if (pair->entered[side]) Tell(*pair, side, Moment::Exit);
  }
}

void ContactTable::Tell(ContactPair& pair, int side, Moment moment) {
  const Ref<Collider>& own = pair.colliders[side];
  if (!own) return;
  const size_t first = m_Listeners.size();
  CollectListeners(*own->Owner());
  // When the body is on the collider's own object, its listeners have been collected already and
  // would be told twice.
  if (own->m_Body && !Same(own->m_Body->Owner(), own->Owner())) CollectListeners(*own->m_Body->Owner());
  if (m_Listeners.size() == first) return;

  const Contact contact{own, pair.colliders[1 - side]};
  const ContactHook hook = kContactHooks[pair.isTrigger][static_cast<int>(moment)];
  // An exit goes to all listeners although the pair has ended by then; an enter or stay stops as
  // soon as one of them ends the pair.
  for (size_t i = first; i < m_Listeners.size() && (moment == Moment::Exit || !pair.ended); ++i) {
    // Copied, because an event caused by the handler can grow m_Listeners and move its entries.
    const auto entry = m_Listeners[i];
    if (entry.first->IsRunning()) Guarded([&] { (entry.second->*hook)(contact); });
  }
  // Cuts back to where this call began and leaves the entries of an outer Tell untouched.
  m_Listeners.resize(first);
}

void ContactTable::CollectListeners(const SceneObject& object) {
  for (const Ref<Component>& component : object.ComponentsView().subspan(1)) {
    if (auto* listener = dynamic_cast<ContactListener*>(component.Get())) m_Listeners.emplace_back(component, listener);
  }
}

}  // namespace display
