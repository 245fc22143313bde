/*
 * Decides which dots the bag shows, by building a tree of nodes from the player's resources. The
 * leaves' Exists and StateOf tests at the top answer from the resource table, or from one pack for
 * capsules and decorations. A slot node gathers the leaves of one stack, a tab node gathers the
 * slots of one container, and the main entry gathers two tabs and the capsule and decoration
 * nodes. Nodes over a container fill themselves from its list first, then follow its add and
 * delete events until OnRelease.
 */
#include "project/bound/red_dot/bag.h"

#include "orvanta/resource/resource_manager.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {

// A row may list several types, and one match is enough. A missing row also gives false, so a
// caller that must tell "no such resource" from "not of this type" looks the row up itself first.
bool ResourceHasType(Tid resourceTid, Tid resourceType) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  return row && std::ranges::find(row->type, resourceType) != row->type.end();
}

// Needs both the stack, as the manager returns it for this container, and the type in its row.
// Before the manager exists the answer is false.
bool ResourceInContainerHasType(Uid resourceUid, Tid containerTid, Tid resourceType) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return false;
  const Ref<Resource> stack = resources->GetResourceFromContainer(resourceUid, containerTid);
  return stack && ResourceHasType(stack->Tid(), resourceType);
}

bool RedDotBagResIsNew::Exists(Tid resourceTid) { return bool(ResourceTable::Get(resourceTid)); }

bool RedDotCapsuleIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::CAPSULE_PACK, ResourceTypeCode::CAPSULE);
}

bool RedDotDecorationIsNew::Exists(Uid resourceUid) {
  return ResourceInContainerHasType(resourceUid, ResourceContainerCode::DECORATION_PACK, ResourceTypeCode::DECORATION);
}

std::optional<IRedDot::State> RedDotBagResIsCompass::StateOf(Tid resourceTid) {
  // No row gives nullopt, while a row of another type gives None: the first means there is nothing
  // to judge, the second is a judged "no mark".
  if (!ResourceTable::Get(resourceTid)) return std::nullopt;
  return ResourceHasType(resourceTid, ResourceTypeCode::COMPASS) ? State::Strong : State::None;
}

std::optional<IRedDot::State> RedDotBagResIsFormula::StateOf(Tid resourceTid) {
  if (!ResourceTable::Get(resourceTid)) return std::nullopt;
  const bool formula = ResourceHasType(resourceTid, ResourceTypeCode::BUILDING_FORMULA) ||
                       ResourceHasType(resourceTid, ResourceTypeCode::SODA_FORMULA);
  return formula ? State::Strong : State::None;
}

namespace {

// Decides in RedDotResInBag::Initialize whether a slot is keyed by uid or by tid.
bool IsCapsuleOrDecoration(Tid resourceTid) {
  return ResourceHasType(resourceTid, ResourceTypeCode::CAPSULE) ||
         ResourceHasType(resourceTid, ResourceTypeCode::DECORATION);
}

}  // namespace

namespace {
/// The stack that GetFor is making a slot of.
Weak<Resource> s_StackAtHand;
}  // namespace

// Get takes just a uid, so the stack reaches Initialize through s_StackAtHand. The stack must not
// be null, since its uid is read here.
Ptr<RedDotResInBag> RedDotResInBag::GetFor(Ptr<Resource> stack) {
  s_StackAtHand = stack;
  // Initialize clears the variable when it runs; the guard covers a Get that returns without
  // running it, so no stack is left over for a later node.
  ScopeExit done([] { s_StackAtHand = nullptr; });
  return Get(stack->Uid());
}

bool RedDotResInBag::Initialize() {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  // The uid check keeps a node from taking a stack that was set for another one.
  Ref<Resource> stack = s_StackAtHand && s_StackAtHand->Uid() == param() ? s_StackAtHand : nullptr;
  s_StackAtHand = nullptr;
  // The path for callers that use Get with a bare uid, such as the slot control.
  if (!stack && resources) stack = resources->GetResource(param());
  if (!stack) return false;
  const Tid tid = stack->Tid();
  // A stack without a table row still gets a node, only without children; a uid without a stack
  // gets none.
  if (!ResourceTable::Get(tid)) return true;
  // The larger of the two branches below: two leaves for a capsule or decoration, three for the
  // rest.
  ReserveNodes(3);
  // Two stacks with tid 500 and uids 1 and 2 both ask for RedDotBagResIsNew of 500, so they are
  // new or old together. Two capsules of one tid ask for leaves 1 and 2 and are marked apart.
  if (IsCapsuleOrDecoration(tid)) {
    AddNode(RedDotCapsuleIsNew::Get(param()), false);
    AddNode(RedDotDecorationIsNew::Get(param()), false);
  } else {
    AddNode(RedDotBagResIsNew::Get(tid), false);
    AddNode(RedDotBagResIsCompass::Get(tid), false);
    AddNode(RedDotBagResIsFormula::Get(tid), false);
  }
  return true;
}

bool RedDotResContainerInBag::Initialize() {
  const Ref<ResourceContainer> container = FindResourceContainer(param());
  if (!container) return false;
  const Ref<List<Resource>>& list = container->Resources();
  ReserveNodes(list->Count());
  for (const Ref<Resource>& stack : list) AddNode(RedDotResInBag::GetFor(stack), false);
  // Subscribed after the fill above, which has already covered the stacks in the list.
  m_OnAdd = list->OnGenericItemAdd.Subscribe(this, [this](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) {
    if (stack) AddNode(RedDotResInBag::GetFor(stack), true);
  });
  m_OnDelete =
      list->OnGenericItemDeleted.Subscribe(this, [this](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) {
        // Looked up with Live, as Get could run Initialize for a stack that has just left the
        // list.
        if (stack) DelNode(RedDotResInBag::Live(stack->Uid()), true);
      });
  return true;
}

void RedDotResContainerInBag::OnRelease() {
  // The events end before the children go, so that none can add a node to a list being emptied.
  m_OnAdd.End();
  m_OnDelete.End();
  ClearNodeList();
}

template <class T, class Leaf>
bool RedDotAnyInPack<T, Leaf>::Initialize() {
  // The leaf type alone picks pack and type at compile time. Anything but the capsule leaf is
  // treated as a decoration.
  constexpr bool kCapsule = std::is_same_v<Leaf, RedDotCapsuleIsNew>;
  constexpr Tid kPack = kCapsule ? ResourceContainerCode::CAPSULE_PACK : ResourceContainerCode::DECORATION_PACK;
  constexpr Tid kType = kCapsule ? ResourceTypeCode::CAPSULE : ResourceTypeCode::DECORATION;
  const Ref<ResourceContainer> container = FindResourceContainer(kPack);
  // Unlike a tab, this node still stands without its pack, with no children and no subscriptions.
  if (!container) return true;
  const Ref<List<Resource>>& list = container->Resources();
  for (const Ref<Resource>& stack : list) {
    // The same type test guards the fill, the add and the delete, so a stack of another type in
    // the pack never touches the children.
    if (ResourceHasType(stack->Tid(), kType)) this->AddNode(Leaf::Get(stack->Uid()), false);
  }
  m_OnAdd = list->OnGenericItemAdd.Subscribe(this, [this](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) {
    if (stack && ResourceHasType(stack->Tid(), kType)) this->AddNode(Leaf::Get(stack->Uid()), true);
  });
  m_OnDelete =
      list->OnGenericItemDeleted.Subscribe(this, [this](Ptr<Object>, const int32_t&, const Ref<Resource>& stack) {
        if (stack && ResourceHasType(stack->Tid(), kType)) this->DelNode(Leaf::Live(stack->Uid()), true);
      });
  return true;
}

template <class T, class Leaf>
void RedDotAnyInPack<T, Leaf>::OnRelease() {
  m_OnAdd.End();
  m_OnDelete.End();
  this->ClearNodeList();
}

// The member bodies live in this source file, so each pair used elsewhere has to be instantiated
// here; a new derived class needs its own line.
template class RedDotAnyInPack<RedDotAnyCapsuleNew, RedDotCapsuleIsNew>;
template class RedDotAnyInPack<RedDotAnyDecorationNew, RedDotDecorationIsNew>;

bool RedDotMainEntryForBag::Initialize() {
  AddNode(RedDotResContainerInBag::Get(ResourceContainerCode::BACKPACK), false);
  AddNode(RedDotResContainerInBag::Get(ResourceContainerCode::IMPORTANT_PACK), false);
  AddNode(RedDotAnyCapsuleOrDecorationNew::Get(), false);
  return true;
}

bool RedDotBuildingResource::Initialize() {
  // Both leaves are asked for with the same uid, because each one's Exists checks its own pack and
  // type.
  AddNode(RedDotCapsuleIsNew::Get(param()), false);
  AddNode(RedDotDecorationIsNew::Get(param()), false);
  return true;
}

RED_DOT_NODE(RedDotBagResIsNew);
RED_DOT_NODE(RedDotCapsuleIsNew);
RED_DOT_NODE(RedDotDecorationIsNew);
RED_DOT_NODE(RedDotBagResIsCompass);
RED_DOT_NODE(RedDotBagResIsFormula);
RED_DOT_NODE(RedDotResInBag);
RED_DOT_NODE(RedDotResContainerInBag);
RED_DOT_NODE(RedDotAnyCapsuleNew);
RED_DOT_NODE(RedDotAnyDecorationNew);
RED_DOT_NODE(RedDotAnyCapsuleOrDecorationNew);
RED_DOT_NODE(RedDotMainEntryForBag);
RED_DOT_NODE(RedDotBuildingResource);

}  // namespace project
