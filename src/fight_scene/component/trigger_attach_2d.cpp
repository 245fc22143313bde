/*
 * Turns physics trigger and collision callbacks into lists of current contacts and plain events.
 * On the trigger side a callback is checked against the collider's own contacts before the list
 * changes and the event is raised; enabling fills the list from what already overlaps, and
 * disabling raises the exits still due. CheckExit compares the same list with the contacts once a
 * frame. The collision side has no such routine and relies on its callbacks.
 */
#include "fight_scene/component/trigger_attach_2d.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace fight_scene::component {

DESCRIBE(TriggerAttach2D, "Fight.Component");
DESCRIBE(CollisionAttach2D, "Fight.Component");

void TriggerAttach2D::OnCreated() { m_Collider2D = Owner()->FindComponent<Collider>(); }

// With no collider the answer is empty, which the callbacks read as nothing overlapping: enters
// are refused and exits go through.
std::vector<Ptr<Collider>> TriggerAttach2D::CurrentContacts() const {
  Ptr<Collider> own = m_Collider2D.Get();
  return own ? own->Contacts() : std::vector<Ptr<Collider>>{};
}

bool TriggerAttach2D::Listed(const Collider* collider) const {
  for (const auto& entry : m_TriggerList)
    if (entry.Is(collider)) return true;
  return false;
}

void TriggerAttach2D::StartCheck() {
  // One routine serves all entries. It ends by itself when the list empties, so each new entry has
  // to ask again.
  if (!m_CheckExit.IsRunning()) m_CheckExit = StartRoutine(CheckExit());
}

void TriggerAttach2D::OnTriggerEntered(const Contact& contact) {
  Ptr<Collider> other = contact.other.Get();
  if (!other || (Filter && !Filter(other)) || Listed(other.Get())) return;
  const auto contacts = CurrentContacts();
  // An enter counts only while the contacts hold the other collider too, so one that has already
  // left adds nothing.
  if (std::none_of(contacts.begin(), contacts.end(), [&](Ptr<Collider> each) { return Same(each, other); })) return;
  // Listed before the event, so a handler already finds the collider in TriggerList.
  m_TriggerList.emplace_back(other);
  OnTriggerEnter.Raise(other);
  StartCheck();
}

void TriggerAttach2D::OnTriggerStayed(const Contact& contact) {
  Ptr<Collider> other = contact.other.Get();
  if (other && !OnTriggerStay.Empty() && Listed(other.Get())) OnTriggerStay.Raise(other);
}

void TriggerAttach2D::OnTriggerExited(const Contact& contact) {
  Ptr<Collider> other = contact.other.Get();
  if (!other || !Listed(other.Get())) return;
  const auto contacts = CurrentContacts();
  // While the collider is still among the contacts the exit is ignored and the entry stays listed.
  if (std::any_of(contacts.begin(), contacts.end(), [&](Ptr<Collider> each) { return Same(each, other); })) return;
  std::erase_if(m_TriggerList, [&](const Weak<Collider>& entry) { return entry.Is(other.Get()); });
  OnTriggerExit.Raise(other);
  if (m_TriggerList.empty() && m_CheckExit) m_CheckExit.Stop();
}

void TriggerAttach2D::OnEnabled() {
  const auto contacts = CurrentContacts();
  for (size_t i = contacts.size(); i-- > 0;) {
    if (Filter && !Filter(contacts[i])) continue;
    m_TriggerList.emplace_back(contacts[i]);
    OnTriggerEnter.Raise(contacts[i]);
  }
  if (!m_TriggerList.empty()) StartCheck();
}

void TriggerAttach2D::OnDisabled() {
  if (m_TriggerList.empty()) return;
  // Handlers may change the list, so a copy is walked.
  const auto entries = m_TriggerList;
  for (const auto& entry : entries)
    if (Ptr<Collider> collider = entry.Get(); collider && collider->Owner()) OnTriggerExit.Raise(collider);
  if (m_CheckExit) m_CheckExit.Stop();
  m_TriggerList.clear();
}

void TriggerAttach2D::OnDestroyed() {
  if (m_CheckExit) m_CheckExit.Stop();
  m_TriggerList.clear();
}

Routine TriggerAttach2D::CheckExit() {
  for (;;) {
    co_await Wait::NextFrame();
    const Vec3 scale = GetTransform()->Scale();
    std::vector<Ptr<Collider>> contacts;
    // An object scaled to nothing on x or y touches nothing: contacts stays empty, each living
    // entry gets its exit and the routine ends.
    if (std::abs(scale.x) >= 1e-5f && std::abs(scale.y) >= 1e-5f) {
      contacts = CurrentContacts();
      if (contacts.size() == m_TriggerList.size()) continue;  // compared by count only
    }
    const auto entries = m_TriggerList;
    for (size_t i = entries.size(); i-- > 0;) {
      Ptr<Collider> entry = entries[i].Get();
      if (!entry) continue;  // destroyed: no exit
      if (std::none_of(contacts.begin(), contacts.end(), [&](Ptr<Collider> each) { return Same(each, entry); }))
        OnTriggerExit.Raise(entry);
    }
    m_TriggerList.assign(contacts.begin(), contacts.end());
    if (m_TriggerList.empty()) co_return;
  }
}

void CollisionAttach2D::OnCreated() { m_Collider2D = Owner()->FindComponent<Collider>(); }

void CollisionAttach2D::OnCollisionEntered(const Contact& contact) {
  // Contacts reported for another collider than the one found at creation are not recorded.
  if (!contact.own.Is(m_Collider2D) || (Filter && !Filter(contact))) return;
  if (std::find(m_CollisionList.begin(), m_CollisionList.end(), contact) != m_CollisionList.end()) return;
  m_CollisionList.push_back(contact);
  OnCollisionEnter.Raise(contact);
}

void CollisionAttach2D::OnCollisionStayed(const Contact& contact) {
  if (OnCollisionStay.Empty()) return;
  if (std::find(m_CollisionList.begin(), m_CollisionList.end(), contact) != m_CollisionList.end())
    OnCollisionStay.Raise(contact);
}

void CollisionAttach2D::OnCollisionExited(const Contact& contact) {
  auto found = std::find(m_CollisionList.begin(), m_CollisionList.end(), contact);
  if (found == m_CollisionList.end()) return;
  m_CollisionList.erase(found);
  OnCollisionExit.Raise(contact);
}

}  // namespace fight_scene::component
