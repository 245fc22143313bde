// Renderers that tell the red-dot tree what the player has now seen, so that its dots go away. Each makes at most
// one call into the tree, and none without a value to pass.
#include "binding/base/data_consumer.h"
#include "binding/base/leaf_name.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/red_dot/bag.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/social.h"
#include "rules/table/books.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

/// The stacks of a container, in its order; none without the container.
std::optional<std::vector<Ref<Resource>>> StacksOf(Tid containerTid) {
  const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
  if (!container) return std::nullopt;
  std::vector<Ref<Resource>> stacks;
  for (const Ref<Resource>& stack : container->Resources()) stacks.push_back(stack);
  return stacks;
}

/// The tids or uids of a container's stacks of a resource type.
std::vector<int64_t> IdsOfType(Tid containerTid, Tid resourceType, bool byUid) {
  std::vector<int64_t> ids;
  for (const Ref<Resource>& stack : StacksOf(containerTid).value_or(std::vector<Ref<Resource>>{})) {
    if (ResourceHasType(stack->Tid(), resourceType)) ids.push_back(byUid ? stack->Uid() : stack->Tid());
  }
  return ids;
}

constexpr char kRenderers[] = "Project.Tarnwick.DataRenderer";

/// A renderer that passes the number of its one input; nothing while that has none. The leaves name the input.
class MarkByTid : public DataRenderer {
  REFLECTED(MarkByTid);

 protected:
  virtual void Mark(Tid tid) = 0;

  Input<Int64> input;

 private:
  void Execute() override {
    if (const Ptr<Int64> value = Cast<Int64>(ProvidedValue(input.Provider()))) Mark(value->Value());
  }
};
DESCRIBE(MarkByTid, kRenderers);

/// A leaf of it, as a line of the table below: its name, the input's data name, and what it tells the tree.
template <LeafName Leaf, void (*Tell)(Tid)>
class MarkTid : public MarkByTid {
  REFLECTED(MarkTid);

 public:
  static void Name(const char* dataName) {
    DescribeAs<Self>(::base::detail::DottedName(kRenderers, Leaf.text)).Relied(FIELD_AS(input, dataName));
  }

 private:
  void Mark(Tid tid) override { Tell(tid); }
};

/// A renderer that makes one call into the tree, with nothing to pass; a line of the table below.
template <LeafName Leaf, void (*Tell)()>
class MarkAll : public DataRenderer {
  REFLECTED(MarkAll);

 public:
  static void Name() { DescribeAs<Self>(::base::detail::DottedName(kRenderers, Leaf.text)); }

 private:
  void Execute() override { Tell(); }
};

// The calls that check before they mark.
void MarkAcquiredIfListed(Tid tid) {
  if (ResourceTable::Get(tid)) RedDotBagResIsNew::MarkResourceAcquired(tid);
}
/// Only a skin that has a node.
void MarkSkinOldIfNoted(Tid tid) {
  if (RedDotSkinIsNew::Get(tid)) RedDotSkinIsNew::MarkSkinOld(tid);
}
void MarkWorldBookOldIfListed(Tid tid) {
  if (WorldBookTable::Get(tid)) RedDotWorldBookIsNew::MarkWorldBookOld(tid);
}

}  // namespace

/// Every egg in the backpack is seen.
class DRMarkAllCultivateEggOld : public DataRenderer {
  REFLECTED(DRMarkAllCultivateEggOld);

  void Execute() override {
    RedDotCultivateEggIsNew::MarkEggOld(
        IdsOfType(ResourceContainerCode::BACKPACK, ResourceTypeCode::CULTIVATE_ANIMAL, false));
  }
};
DESCRIBE(DRMarkAllCultivateEggOld, kRenderers);

/// The insects of the backpack, then those of the insect container, in one call.
class DRMarkAllInsectOld : public DataRenderer {
  REFLECTED(DRMarkAllInsectOld);

  void Execute() override {
    std::vector<int64_t> uids = IdsOfType(ResourceContainerCode::BACKPACK, ResourceTypeCode::INSECT, true);
    std::ranges::copy(IdsOfType(ResourceContainerCode::INSECT, ResourceTypeCode::INSECT, true),
                      std::back_inserter(uids));
    RedDotInsectIsNew::MarkInsectOld(uids);
  }
};
DESCRIBE(DRMarkAllInsectOld, kRenderers);

class DRMarkAllSeedOld : public DataRenderer {
  REFLECTED(DRMarkAllSeedOld);

  int64_t resourceType = 0;

  void Execute() override {
    RedDotSeedIsNew::MarkSeedOld(IdsOfType(ResourceContainerCode::BACKPACK, resourceType, false));
  }
};
DESCRIBE(DRMarkAllSeedOld, kRenderers).Field(FIELD(resourceType));

/// A capsule, a decoration, or both, by the uid of the provided resource.
class DRMarkCapsuleOrDecorationOld : public DataRenderer {
  REFLECTED(DRMarkCapsuleOrDecorationOld);

  Input<Resource> dpResourceTid;

  void Execute() override {
    const Ptr<Resource> resource = dpResourceTid.Value();
    if (!resource || !ResourceTable::Get(resource->Tid())) return;
    if (ResourceHasType(resource->Tid(), ResourceTypeCode::CAPSULE)) {
      RedDotCapsuleIsNew::MarkCapsuleUidOld(resource->Uid());
    }
    if (ResourceHasType(resource->Tid(), ResourceTypeCode::DECORATION)) {
      RedDotDecorationIsNew::MarkDecorationUidOld(resource->Uid());
    }
  }
};
DESCRIBE(DRMarkCapsuleOrDecorationOld, kRenderers).Relied(FIELD(dpResourceTid));

/// Every kind in a container is seen.
class DRMarkResourcesInContainerAcquired : public DataRenderer {
  REFLECTED(DRMarkResourcesInContainerAcquired);

  int64_t containerTid = 0;

  void Execute() override {
    const auto stacks = StacksOf(containerTid);
    if (!stacks) return;
    std::vector<int64_t> tids;
    for (const Ref<Resource>& stack : *stacks) tids.push_back(stack->Tid());
    RedDotBagResIsNew::MarkResourceAcquired(tids);
  }
};
DESCRIBE(DRMarkResourcesInContainerAcquired, kRenderers).Field(FIELD(containerTid), RowOf{"ResourceContainerTable"});

ON_LOAD(MarkRenderers) {
  MarkTid<"DRMarkCapsuleFormulasOld", &RedDotCapsuleFormulaIsNew::MarkFormulaOld>::Name("dpFormulaTid");
  MarkTid<"DRMarkFacilityOld", &RedDotFacilityIsNew::MarkFacilityOld>::Name("dpUnlockTaskTid");
  MarkTid<"DRMarkResourceAcquired", &MarkAcquiredIfListed>::Name("dpResourceTid");
  MarkTid<"DRMarkSeedOld", &RedDotSeedIsNew::MarkSeedOld>::Name("dpSeedResTid");
  MarkTid<"DRMarkSkinOld", &MarkSkinOldIfNoted>::Name("dpSkinResTid");
  MarkTid<"DRMarkSodaFormulaOld", &RedDotSodaFormulaIsNew::ClearTargetNewFormulaMark>::Name("sodaFormulaTid");
  MarkTid<"DRMarkWorldBookOld", &MarkWorldBookOldIfListed>::Name("dpBookTid");

  MarkAll<"DRMarkAllCultivateGearOld", &RedDotCultivateGearIsNew::ClearNewMark>::Name();
  MarkAll<"DRMarkAllSkinOld", &RedDotSkinIsNew::ClearNewSkinMark>::Name();
  MarkAll<"DRMarkAllSodaFormulaOld", &RedDotSodaFormulaIsNew::ClearNewFormulaMark>::Name();
  MarkAll<"DRMarkShipOld", &RedDotShipIsNew::ClearNewShipMark>::Name();
  MarkAll<"DRMarkWorldBooksOld", &RedDotWorldBookIsNew::ClearNewBookList>::Name();
  MarkAll<"DRMarkBillboardLevelOld", &RedDotForBillboardLevelEntry::MarkLevelBillboardEntryOld>::Name();
  MarkAll<"DRMarkBillboardSellOld", &RedDotForBillboardSellEntry::MarkSellBillboardEntryOld>::Name();
}

}  // namespace project
