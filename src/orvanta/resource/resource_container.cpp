/*
 * Keeps stacks in one flat list per container, and a currency as one amount bounded by its
 * capacity. Searches by uid or tid, the iterator over a tid's stacks and the bulk delete run from
 * the last position down, so they agree on which stack comes first, and removing one does not move
 * those still ahead. Adding is the one step that can be replaced, by a handle registered for the
 * container's tid.
 */
#include "orvanta/resource/resource_container.h"

#include "orvanta/resource/resource_utility.h"

namespace orvanta {

DESCRIBE(ResourceContainer, "Orvanta.Resource");
DESCRIBE(ResourceCurrencyContainer, "Orvanta.Resource");

template class Collection<Tid, ResourceContainer, ICollectionDictionary>;
template class Dictionary<Tid, ResourceContainer>;
template class Collection<Tid, ResourceCurrencyContainer, ICollectionDictionary>;
template class Dictionary<Tid, ResourceCurrencyContainer>;

ON_LOAD(ContainerMaps) {
  TypeOf<ResourceContainerMap>();
  TypeOf<CurrencyContainerMap>();
}

OrderedMap<Tid, ResourceContainer::AddResourceHandle> ResourceContainer::AddResourceHandleCallbackMap;

namespace {

struct PlacedStack {
  int index = -1;
  Ref<Resource> stack;
};

/// The last stack whose uid or tid is `id`.
PlacedStack LastStackWith(const List<Resource>& stacks, int64_t (Resource::*key)() const, int64_t id) {
  // The init statement holds the result of Items() for the whole loop, since the reversed view
  // only refers to it.
  for (const auto items = stacks.Items(); const auto& [position, element] : *items | std::views::reverse) {
    auto* stack = static_cast<Resource*>(element.Get());
    if (stack && (stack->*key)() == id) return {position.int32Value(), stack};
  }
  return {};
}

}  // namespace

Ref<ResourceContainer> ResourceContainer::New(int64_t capacity, const ResourceArray& resources) {
  Ref<ResourceContainer> container = New();
  container->SetCapacity(capacity);
  container->Resources()->SetValue(resources);
  return container;
}

bool ResourceContainer::AddResource(Tid containerTid, Ptr<Resource> resource) {
  // The handle's answer is final: nothing is appended here afterwards, so a handle that accepts
  // the stack must store it itself.
  if (const AddResourceHandle* handle = AddResourceHandleCallbackMap.Find(containerTid))
    return (*handle)(this, containerTid, resource);
  Resources()->AddItem(resource);
  return true;
}

bool ResourceContainer::HasResource(Tid resourceTid) const {
  return LastStackWith(*Resources(), &Resource::Tid, resourceTid).index >= 0;
}

Ref<Resource> ResourceContainer::SelectByUid(Uid resourceUid) const {
  return LastStackWith(*Resources(), &Resource::Uid, resourceUid).stack;
}

// The index is taken from m_Stacks, as the parameter has been moved from by then; this needs
// m_Stacks declared before m_Index. An empty list gives -1, which already equals end().
StacksOfTid::Iterator::Iterator(Ref<List<Resource>> stacks, Tid tid)
    : m_Stacks(std::move(stacks)), m_Tid(tid), m_Index(m_Stacks->Count() - 1) {
  Seek();
}

StacksOfTid::Iterator& StacksOfTid::Iterator::operator++() {
  --m_Index;
  Seek();
  return *this;
}

void StacksOfTid::Iterator::Seek() {
  for (; m_Index >= 0; --m_Index) {
    m_Stack = m_Stacks->GetItem(m_Index);
    if (m_Stack && m_Stack->Tid() == m_Tid) return;
  }
  // Lets go of the last match, so a finished iterator keeps no stack alive.
  m_Stack = nullptr;
}

ResourceArray StacksOfTid::ToArray() const {
  ResourceArray stacks;
  for (const Ref<Resource>& stack : *this) stacks.push_back(stack);
  return stacks;
}

Ref<Resource> ResourceContainer::SelectByTid(Tid resourceTid) const {
  return ResourceUtility::GetResourceByTid(SelectsByTid(resourceTid).ToArray(), resourceTid);
}

Ref<Resource> ResourceContainer::DeleteByUid(Uid resourceUid) {
  return Resources()->DelItem(LastStackWith(*Resources(), &Resource::Uid, resourceUid).index);
}

ResourceArray ResourceContainer::DeleteByTid(Tid resourceTid) {
  ResourceArray removed;
  // Going up would skip neighbours: with tids 7, 7, 3, deleting position 0 moves the second 7
  // there while the index goes on to 1.
  for (int index = Resources()->Count() - 1; index >= 0; --index) {
    const Ref<Resource> stack = Resources()->GetItem(index);
    if (stack && stack->Tid() == resourceTid) removed.push_back(Resources()->DelItem(index));
  }
  return removed;
}

Ref<ResourceCurrencyContainer> ResourceCurrencyContainer::New(int64_t capacity, int64_t value) {
  Ref<ResourceCurrencyContainer> container = New();
  container->Members().Capacity->SetValue(capacity);
  container->Members().Value->SetValue(value);
  return container;
}

void ResourceCurrencyContainer::SetCapacity(int64_t capacity) {
  Members().Capacity->SetValue(std::max<int64_t>(capacity, 0));
  // Reads the capacity just stored, so the order matters: amount 80 with a new capacity of 50
  // becomes 50. A negative amount is left as it is.
  Members().Value->SetValue(std::min(Capacity(), Amount()));
}

void ResourceCurrencyContainer::SetValue(int64_t value) {
  // The outer bound is 0, so even a negative capacity taken over by New gives 0.
  Members().Value->SetValue(std::max<int64_t>(std::min(Capacity(), value), 0));
}

}  // namespace orvanta
