// Renderers that tell the red-dot tree what the player has now seen, so that its dots go away. Each makes at most
// one call into the tree, and none without a value to pass.
#include "binding/base/data_consumer.h"
#include "orvanta/resource/resource_manager.h"
#include "project/red_dot/bag.h"
#include "project/red_dot/new_items.h"
#include "project/red_dot/social.h"
#include "project/table/books.schema.h"
#include "project/table/container.schema.h"
#include "project/table/resource.schema.h"

namespace project {
namespace {

/// The stacks of a container, in its order; none without the container.
std::optional<std::vector<Ref<Resource>>> StacksOf(Tid containerTid) {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Ref<ResourceContainer> container = resources ? resources->GetResourceContainer(containerTid) : nullptr;
  // An absent container is told apart from an empty one, which gives an empty vector: IdsOfType
  // treats the two alike, but DRMarkResourcesInContainerAcquired makes no call for the first and
  // passes an empty list for the second.
  if (!container) return std::nullopt;
  std::vector<Ref<Resource>> stacks;
  for (const Ref<Resource>& stack : container->Resources()) stacks.push_back(stack);
  return stacks;
}

/// The tids or uids of a container's stacks of a resource type.
std::vector<int64_t> IdsOfType(Tid containerTid, Tid resourceType, bool byUid) {
  std::vector<int64_t> ids;
  // value_or returns a vector by value, which the loop keeps alive until it ends, so it doesn't
  // matter that the optional itself is a temporary.
  for (const Ref<Resource>& stack : StacksOf(containerTid).value_or(std::vector<Ref<Resource>>{})) {
    // The type is judged by the stack's tid, whichever id is collected. Nothing is merged: two
    // matching stacks with tid 7 and uids 11 and 12 give 11, 12 by uid, and 7, 7 by tid.
    if (ResourceHasType(stack->Tid(), resourceType)) ids.push_back(byUid ? stack->Uid() : stack->Tid());
  }
  return ids;
}

/// A renderer that passes the number of one provider; nothing while it has none.
class MarkByTid : public DataRenderer {
  REFLECTED(MarkByTid);

 protected:
  // Gets the number as provided, with no check that a table has it; an override that needs a row
  // or a node looks it up first, as DRMarkWorldBookOld and DRMarkSkinOld do.
  virtual void Mark(Tid tid) = 0;
  // A subclass keeps its input in a field of its own, which its DESCRIBE names, so Execute can
  // reach the provider only through this call.
  virtual Ptr<DataProvider> Source() = 0;

  void Execute() override {
    // The test is on the pointer and not on the number: a provided 0 still reaches Mark, while a
    // missing value, or one that the cast turns down, ends the run here.
    if (const Ptr<Int64> value = Cast<Int64>(ProvidedValue(Source()))) Mark(value->Value());
  }
};
DESCRIBE(MarkByTid, "Project.Tarnwick.DataRenderer");

}  // namespace

/// Every egg in the backpack is seen.
class DRMarkAllCultivateEggOld : public DataRenderer {
  REFLECTED(DRMarkAllCultivateEggOld);

  void Execute() override {
    // The false asks for tids, so eggs are marked by kind. The call is made even when the backpack
    // holds none, with an empty list.
    RedDotCultivateEggIsNew::MarkEggOld(
        IdsOfType(ResourceContainerCode::BACKPACK, ResourceTypeCode::CULTIVATE_ANIMAL, false));
  }
};
DESCRIBE(DRMarkAllCultivateEggOld, "Project.Tarnwick.DataRenderer");

class DRMarkAllCultivateGearOld : public DataRenderer {
  REFLECTED(DRMarkAllCultivateGearOld);

  void Execute() override { RedDotCultivateGearIsNew::ClearNewMark(); }
};
DESCRIBE(DRMarkAllCultivateGearOld, "Project.Tarnwick.DataRenderer");

/// The insects of the backpack, then those of the insect container, in one call.
class DRMarkAllInsectOld : public DataRenderer {
  REFLECTED(DRMarkAllInsectOld);

  void Execute() override {
    // The true asks for uids: insects are marked one by one, not by kind as eggs and seeds are.
    std::vector<int64_t> uids = IdsOfType(ResourceContainerCode::BACKPACK, ResourceTypeCode::INSECT, true);
    // Appended, so backpack uids 5 and 8 and container uid 3 go out as 5, 8, 3. If one container
    // is absent it adds nothing, and the other's insects are still passed.
    std::ranges::copy(IdsOfType(ResourceContainerCode::INSECT, ResourceTypeCode::INSECT, true),
                      std::back_inserter(uids));
    RedDotInsectIsNew::MarkInsectOld(uids);
  }
};
DESCRIBE(DRMarkAllInsectOld, "Project.Tarnwick.DataRenderer");

class DRMarkAllSeedOld : public DataRenderer {
  REFLECTED(DRMarkAllSeedOld);

  // The type of stack to mark, exposed through the DESCRIBE entry below; it stays 0 if nothing
  // sets it. The container is fixed to the backpack.
  int64_t resourceType = 0;

  void Execute() override {
    RedDotSeedIsNew::MarkSeedOld(IdsOfType(ResourceContainerCode::BACKPACK, resourceType, false));
  }
};
DESCRIBE(DRMarkAllSeedOld, "Project.Tarnwick.DataRenderer").Field(FIELD(resourceType));

class DRMarkAllSkinOld : public DataRenderer {
  REFLECTED(DRMarkAllSkinOld);

  void Execute() override { RedDotSkinIsNew::ClearNewSkinMark(); }
};
DESCRIBE(DRMarkAllSkinOld, "Project.Tarnwick.DataRenderer");

class DRMarkAllSodaFormulaOld : public DataRenderer {
  REFLECTED(DRMarkAllSodaFormulaOld);

  void Execute() override { RedDotSodaFormulaIsNew::ClearNewFormulaMark(); }
};
DESCRIBE(DRMarkAllSodaFormulaOld, "Project.Tarnwick.DataRenderer");

// One formula per run, the one whose tid the input provides; it goes to the tree without a table
// lookup.
class DRMarkCapsuleFormulasOld : public MarkByTid {
  REFLECTED(DRMarkCapsuleFormulasOld);

  Input<Int64> dpFormulaTid;

  Ptr<DataProvider> Source() override { return dpFormulaTid.Provider(); }
  void Mark(Tid tid) override { RedDotCapsuleFormulaIsNew::MarkFormulaOld(tid); }
};
DESCRIBE(DRMarkCapsuleFormulasOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpFormulaTid));

/// A capsule, a decoration, or both, by the uid of the provided resource.
class DRMarkCapsuleOrDecorationOld : public DataRenderer {
  REFLECTED(DRMarkCapsuleOrDecorationOld);

  // Provides the resource itself, not a number: its tid decides the type checks and its uid goes
  // to the tree.
  Input<Resource> dpResourceTid;

  void Execute() override {
    const Ptr<Resource> resource = dpResourceTid.Value();
    // The null test must come first, since the tid is read from the resource. One whose tid has no
    // table row is skipped before its types are asked for.
    if (!resource || !ResourceTable::Get(resource->Tid())) return;
    if (ResourceHasType(resource->Tid(), ResourceTypeCode::CAPSULE)) {
      RedDotCapsuleIsNew::MarkCapsuleUidOld(resource->Uid());
    }
    // Not an else: a resource that has both types must reach both marks.
    if (ResourceHasType(resource->Tid(), ResourceTypeCode::DECORATION)) {
      RedDotDecorationIsNew::MarkDecorationUidOld(resource->Uid());
    }
  }
};
DESCRIBE(DRMarkCapsuleOrDecorationOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpResourceTid));

class DRMarkFacilityOld : public MarkByTid {
  REFLECTED(DRMarkFacilityOld);

  Input<Int64> dpUnlockTaskTid;

  Ptr<DataProvider> Source() override { return dpUnlockTaskTid.Provider(); }
  void Mark(Tid tid) override { RedDotFacilityIsNew::MarkFacilityOld(tid); }
};
DESCRIBE(DRMarkFacilityOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpUnlockTaskTid));

class DRMarkResourceAcquired : public MarkByTid {
  REFLECTED(DRMarkResourceAcquired);

  Input<Int64> dpResourceTid;

  Ptr<DataProvider> Source() override { return dpResourceTid.Provider(); }
  void Mark(Tid tid) override {
    // A tid without a row in the resource table is dropped here.
    if (ResourceTable::Get(tid)) RedDotBagResIsNew::MarkResourceAcquired(tid);
  }
};
DESCRIBE(DRMarkResourceAcquired, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpResourceTid));

/// Every kind in a container is seen.
class DRMarkResourcesInContainerAcquired : public DataRenderer {
  REFLECTED(DRMarkResourcesInContainerAcquired);

  int64_t containerTid = 0;

  void Execute() override {
    const auto stacks = StacksOf(containerTid);
    if (!stacks) return;
    std::vector<int64_t> tids;
    // Each stack adds its tid, with no type filter and no merging: stacks of kinds 7, 7 and 9 pass
    // 7, 7, 9.
    for (const Ref<Resource>& stack : *stacks) tids.push_back(stack->Tid());
    RedDotBagResIsNew::MarkResourceAcquired(tids);
  }
};
DESCRIBE(DRMarkResourcesInContainerAcquired, "Project.Tarnwick.DataRenderer").Field(FIELD(containerTid));

class DRMarkSeedOld : public MarkByTid {
  REFLECTED(DRMarkSeedOld);

  Input<Int64> dpSeedResTid;

  Ptr<DataProvider> Source() override { return dpSeedResTid.Provider(); }
  void Mark(Tid tid) override { RedDotSeedIsNew::MarkSeedOld(tid); }
};
DESCRIBE(DRMarkSeedOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpSeedResTid));

class DRMarkShipOld : public DataRenderer {
  REFLECTED(DRMarkShipOld);

  void Execute() override { RedDotShipIsNew::ClearNewShipMark(); }
};
DESCRIBE(DRMarkShipOld, "Project.Tarnwick.DataRenderer");

/// Only a skin that has a node.
class DRMarkSkinOld : public MarkByTid {
  REFLECTED(DRMarkSkinOld);

  Input<Int64> dpSkinResTid;

  Ptr<DataProvider> Source() override { return dpSkinResTid.Provider(); }
  void Mark(Tid tid) override {
    if (RedDotSkinIsNew::Get(tid)) RedDotSkinIsNew::MarkSkinOld(tid);
  }
};
DESCRIBE(DRMarkSkinOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpSkinResTid));

class DRMarkSodaFormulaOld : public MarkByTid {
  REFLECTED(DRMarkSodaFormulaOld);

  Input<Int64> sodaFormulaTid;

  Ptr<DataProvider> Source() override { return sodaFormulaTid.Provider(); }
  void Mark(Tid tid) override { RedDotSodaFormulaIsNew::ClearTargetNewFormulaMark(tid); }
};
DESCRIBE(DRMarkSodaFormulaOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(sodaFormulaTid));

class DRMarkWorldBookOld : public MarkByTid {
  REFLECTED(DRMarkWorldBookOld);

  Input<Int64> dpBookTid;

  Ptr<DataProvider> Source() override { return dpBookTid.Provider(); }
  void Mark(Tid tid) override {
    // A tid that the book table lacks is dropped here, since the base passes on whatever number it
    // gets.
    if (WorldBookTable::Get(tid)) RedDotWorldBookIsNew::MarkWorldBookOld(tid);
  }
};
DESCRIBE(DRMarkWorldBookOld, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpBookTid));

class DRMarkWorldBooksOld : public DataRenderer {
  REFLECTED(DRMarkWorldBooksOld);

  void Execute() override { RedDotWorldBookIsNew::ClearNewBookList(); }
};
DESCRIBE(DRMarkWorldBooksOld, "Project.Tarnwick.DataRenderer");

class DRMarkBillboardLevelOld : public DataRenderer {
  REFLECTED(DRMarkBillboardLevelOld);

  void Execute() override { RedDotForBillboardLevelEntry::MarkLevelBillboardEntryOld(); }
};
DESCRIBE(DRMarkBillboardLevelOld, "Project.Tarnwick.DataRenderer");

class DRMarkBillboardSellOld : public DataRenderer {
  REFLECTED(DRMarkBillboardSellOld);

  void Execute() override { RedDotForBillboardSellEntry::MarkSellBillboardEntryOld(); }
};
DESCRIBE(DRMarkBillboardSellOld, "Project.Tarnwick.DataRenderer");

}  // namespace project
