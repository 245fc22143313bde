/*
 * Keeps red dots for single letters in step with two properties of the letter entity: the letter
 * list and a map from letter id to a boolean status. The container template watches both, copies
 * each status into a map shared with its leaves, raises OnLetterStateChanged and adds a leaf node
 * for the letter. A leaf looks up its own id there and shows a strong dot for false and none for
 * true. The same code serves two statuses, viewed and resource received, each with its own
 * container and leaf type.
 */
#include "project/red_dot/letters.h"

#include "rules/logic/properties.schema.h"
#include "rules/table/entities.schema.h"

namespace project {

// The status map that each container watches; Initialize and OnPropertyAdded reach it through T.
const Tid RedDotAnyLetterNotViewed::kStatusMap = logic::DynamicPropertyCode::LETTER_VIEW_STATUS_MAP;
const Tid RedDotAnyLetterResourceNotReceived::kStatusMap = logic::DynamicPropertyCode::LETTER_RESOURCE_STATUS_MAP;

template <class T, class Leaf>
bool RedDotAnyLetterOf<T, Leaf>::Initialize() {
  m_Entity = FirstEntityOf(EntityCodeCode::LETTER);
  if (!m_Entity) return false;
  // Set before the properties are read, since OnPropertyAdded ignores a property that is not
  // marked missing.
  m_ListMissing = m_MapMissing = true;
  const Ptr<PropertyMap> properties = m_Entity->DynamicPropertyMap();
  // The list goes before the statuses: OnLetterAdded stores false for each letter, and the map
  // then overwrites that with the real value. The other way round, a letter with status true would
  // fall back to false.
  if (const Ref<Object> letters = properties->GetItem(logic::DynamicPropertyCode::LETTER_LIST)) {
    OnPropertyAdded(logic::DynamicPropertyCode::LETTER_LIST, letters);
  }
  if (const Ref<Object> statuses = properties->GetItem(T::kStatusMap)) OnPropertyAdded(T::kStatusMap, statuses);
  // A property that is not there yet is no failure: the container waits for it, and stops
  // listening once both are attached.
  if (m_ListMissing || m_MapMissing) {
    m_OnPropertyAdd =
        properties->OnGenericItemAdd.Subscribe(this, [this](Ptr<Object>, const int64_t& key, const Ref<Object>& value) {
          OnPropertyAdded(key, value);
          if (!m_ListMissing && !m_MapMissing) m_OnPropertyAdd.End();
        });
  }
  return true;
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnPropertyAdded(int64_t propertyTid, const Ref<Object>& value) {
  if (propertyTid == logic::DynamicPropertyCode::LETTER_LIST && m_ListMissing) {
    const Ref<List<DSLetter>> letters = As<List<DSLetter>>(value);
    // On a wrong class the property stays marked missing, so a later value of the right class can
    // still be attached.
    if (!letters) return LogWrongPropertyClass(propertyTid, TypeOf<List<DSLetter>>(), value);
    m_ListMissing = false;
    AttachList(letters);
  } else if (propertyTid == T::kStatusMap && m_MapMissing) {
    const Ref<Dictionary<int64_t, Boolean>> statuses = As<Dictionary<int64_t, Boolean>>(value);
    if (!statuses) return LogWrongPropertyClass(propertyTid, TypeOf<Dictionary<int64_t, Boolean>>(), value);
    m_MapMissing = false;
    AttachMap(statuses);
  }
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::AttachList(Ptr<List<DSLetter>> letters) {
  m_OnLetterAdd = letters->OnGenericItemAdd.Subscribe(
      this, [this](Ptr<Object>, const int32_t&, const Ref<DSLetter>& letter) { OnLetterAdded(letter); });
  // The subscription covers only later additions, so letters already in the list are passed
  // through the same handler here.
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

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::Store(int64_t id, bool status) {
  s_LetterStatMap[id] = status;
  OnLetterStateChanged.Raise(id);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnLetterAdded(Ptr<DSLetter> letter) {
  if (!letter || !letter->Members().Id) return;
  const int64_t id = letter->Members().Id->Value();
  // Stored before the node is added, because a leaf that finds no entry for its id neither sets
  // its state nor subscribes. A letter counts as false until a status says otherwise.
  Store(id, false);
  this->AddNode(Leaf::Get(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnStatusAdded(int64_t id, Ptr<Boolean> status) {
  if (!status) return;
  // Assigning by id replaces the subscription to an earlier status object of the same letter.
  s_Callbacks[id] =
      status->OnValueChanged.Subscribe(this, [id](Ptr<Object>, const bool&, const bool& value) { Store(id, value); });
  s_LetterStatMap[id] = status->Value();
  OnLetterStateChanged.Raise(id);
  this->AddNode(Leaf::Get(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnStatusDeleted(int64_t id) {
  // The subscription and the node go; the stored value stays in the map.
  s_Callbacks.erase(id);
  this->DelNode(Leaf::Live(id), true);
}

template <class T, class Leaf>
void RedDotAnyLetterOf<T, Leaf>::OnRelease() {
  m_ListMissing = m_MapMissing = true;
  m_OnStatusAdd.End();
  m_OnStatusDelete.End();
  m_OnLetterAdd.End();
  m_OnPropertyAdd.End();
  m_Entity = nullptr;
  // These maps are shared with the leaves and do not belong to one run, so they are emptied for
  // the next Initialize.
  s_Callbacks.clear();
  s_LetterStatMap.clear();
}

template <class T, class Container>
void RedDotLetterLeafOf<T, Container>::UpdateState() {
  const auto found = Container::LetterStatMap().find(this->param());
  if (found == Container::LetterStatMap().end()) return;
  // Subscribes once, on the first update that finds the id. The event's id is ignored, so a change
  // of one letter makes every subscribed leaf look up its own value again. For letter 7, Store(7,
  // true) turns Strong into None.
  if (!m_OnLetterStateChanged) {
    m_OnLetterStateChanged = Container::OnLetterStateChanged.Subscribe(this, [this](int64_t) { UpdateState(); });
  }
  this->SetState(found->second ? IRedDot::State::None : IRedDot::State::Strong);
}

// The member definitions are in this source file, so each pair of container and leaf has to be
// instantiated here for other sources to link to them.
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
