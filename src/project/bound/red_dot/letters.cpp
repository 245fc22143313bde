/*
 * Turns the letter entity's list and one status map into a red-dot leaf per letter. The container
 * waits for both properties, attaches to each, and writes what it learns into a static map from
 * letter id to status. Each write raises an event that makes the leaves read their entry again. A
 * status has to be stored before its leaf is asked for, because a leaf initializes only when the
 * map holds its id.
 */
#include "project/bound/red_dot/letters.h"

#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"

namespace project {

const Tid RedDotAnyLetterNotViewed::kStatusMap = logic::DynamicPropertyCode::LETTER_VIEW_STATUS_MAP;
const Tid RedDotAnyLetterResourceNotReceived::kStatusMap = logic::DynamicPropertyCode::LETTER_RESOURCE_STATUS_MAP;

template <class T, class Leaf>
bool RedDotAnyLetterOf<T, Leaf>::Initialize() {
  m_Entity = FirstEntityOf(EntityCodeCode::LETTER);
  if (!m_Entity) return false;
  const Ptr<PropertyMap> properties = m_Entity->DynamicPropertyMap();
  // Both flags go up before either wait starts, so whichever property comes first still finds the
  // other missing and leaves both waits running.
  m_ListMissing = m_MapMissing = true;
  m_ListWait.Start(properties, logic::DynamicPropertyCode::LETTER_LIST, [this](Ptr<List<DSLetter>> letters) {
    m_ListMissing = false;
    AttachList(letters);
    StopWaitingOnceBothCame();
  });
  m_MapWait.Start(properties, T::kStatusMap, [this](Ptr<Dictionary<int64_t, Boolean>> statuses) {
    m_MapMissing = false;
    AttachMap(statuses);
    StopWaitingOnceBothCame();
  });
  return true;
}

// The waits end together: while only the list has come, its own wait goes on too. The item
// subscriptions are untouched, so later letters and statuses are still heard.
template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::StopWaitingOnceBothCame() {
  if (m_ListMissing || m_MapMissing) return;
  m_ListWait.Stop();
  m_MapWait.Stop();
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::AttachList(Ptr<List<DSLetter>> letters) {
  m_OnLetterAdd = letters->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<DSLetter>& letter) { OnLetterAdded(letter); });
  for (int i = 0; i < letters->Count(); ++i) OnLetterAdded(letters->GetItem(i));
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::AttachMap(Ptr<Dictionary<int64_t, Boolean>> statuses) {
  m_OnStatusAdd = statuses->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int64_t& id, const Ref<Boolean>& status) { OnStatusAdded(id, status); });
  m_OnStatusDelete = statuses->OnGenericItemDeleted.Subscribe(
      this, [this](Ptr<Object>, const int64_t& id, const Ref<Boolean>&) { OnStatusDeleted(id); });
  for (const auto& [id, status] : *statuses) OnStatusAdded(id, status);
}

// The write comes before the event, since the leaves read the map while it is raised.
template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::Store(int64_t id, bool status) {
  s_LetterStatMap[id] = status;
  OnLetterStateChanged.Raise(id);
}

// A letter without an id is passed over. Any other enters as false, which its leaf shows as
// Strong.
template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnLetterAdded(Ptr<DSLetter> letter) {
  if (!letter || !letter->Members().Id) return;
  const int64_t id = letter->Members().Id->Value();
  Store(id, false);
  this->AddNode(Leaf::Get(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnStatusAdded(int64_t id, Ptr<Boolean> status) {
  if (!status) return;
  // Keyed by id, so a second entry for the same letter takes the place of the first one's
  // subscription.
  s_Callbacks[id] =
      status->OnValueChanged.Subscribe(this, [id](Ptr<Object>, const bool&, const bool& value) { Store(id, value); });
  s_LetterStatMap[id] = status->Value();
  OnLetterStateChanged.Raise(id);
  this->AddNode(Leaf::Get(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnStatusDeleted(int64_t id) {
  // Otherwise a later change of the removed value would still write to the map and wake the
  // leaves.
  s_Callbacks.erase(id);
  this->DelNode(Leaf::Live(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnRelease() {
  m_ListMissing = m_MapMissing = true;
  m_ListWait.Stop();
  m_MapWait.Stop();
  m_OnStatusAdd.End();
  m_OnStatusDelete.End();
  m_OnLetterAdd.End();
  m_Entity = nullptr;
  // Both maps are static and would outlive this object; left filled, they would let leaves
  // initialize from statuses of an earlier run.
  s_Callbacks.clear();
  s_LetterStatMap.clear();
}

template <class T, class Container>
void RedDotLetterLeafOf<T, Container>::UpdateState() {
  const auto found = Container::LetterStatMap().find(this->param());
  // Without an entry the leaf keeps the state it had and does not subscribe yet.
  if (found == Container::LetterStatMap().end()) return;
  // The event calls this method again, so the check keeps one subscription per leaf.
  if (!m_OnLetterStateChanged) {
    m_OnLetterStateChanged = Container::OnLetterStateChanged.Subscribe(this, [this](int64_t) { UpdateState(); });
  }
  this->SetState(found->second ? IRedDot::State::None : IRedDot::State::Strong);
}

// The member templates are defined in this source file, so a further container or leaf type needs
// its own line here to link.
template class RedDotAnyLetterOf<RedDotAnyLetterNotViewed, RedDotLetterNotViewed>;
template class RedDotAnyLetterOf<RedDotAnyLetterResourceNotReceived, RedDotLetterResourceNotReceived>;
template class RedDotLetterLeafOf<RedDotLetterNotViewed, RedDotAnyLetterNotViewed>;
template class RedDotLetterLeafOf<RedDotLetterResourceNotReceived, RedDotAnyLetterResourceNotReceived>;

RED_DOT_NODE(RedDotLetterNotViewed);
RED_DOT_NODE(RedDotLetterResourceNotReceived);
RED_DOT_NODE(RedDotAnyLetterNotViewed);
RED_DOT_NODE(RedDotAnyLetterResourceNotReceived);
RED_DOT_NODE(RedDotLetterBox);

}  // namespace project
