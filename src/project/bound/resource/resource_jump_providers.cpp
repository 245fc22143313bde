// Where to get a resource: the level that its making needs, and how a production entity looks at a level.
#include "project/bound/resource/resource_jumps.h"

#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/general/entity_by_level.h"
#include "rules/table/animals.schema.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {
namespace {

/// Whether the package gives the resource, boxes unopened.
bool PackageGives(Tid packageTid, Tid resourceTid) {
  // A package tid of 0 or less, or a manager that does not exist, counts as giving nothing, so
  // callers can pass a row's output columns without checking them first. The test is for presence
  // in the parsed counts, not for an amount.
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return packageTid > 0 && resources && resources->ParsePackageResourceCount(packageTid).Contains(resourceTid);
}

// A tid without a row gives 0, which callers cannot tell from a row whose level is 0.
int64_t ResourceLevel(Tid resourceTid) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  return row ? row->level : 0;
}

/// One column of an entity's display rows, by level.
struct EntityColumn {
  /// The value at the level's position, or the fallback for an unlisted one; none for no value.
  Ref<Object> (*read)(Tid entityTid, int64_t level);
};

// The last argument settles what an unlisted level gives. Icon and name each pass a different
// fallback, while sprite and UI template pass None, so the four columns can disagree at the same
// level.
const EntityColumn kEntityIcon{[](Tid tid, int64_t level) {
  return AtLevel<EntityInfoTable, std::string, String>(tid, level, &EntityInfoTable::icon, Unlisted::AtLastLevel);
}};
const EntityColumn kEntityName{[](Tid tid, int64_t level) {
  return AtLevel<EntityInfoTable, int64_t, Int64>(tid, level, &EntityInfoTable::name, Unlisted::LastEntry);
}};
const EntityColumn kEntitySprite{[](Tid tid, int64_t level) {
  return AtLevel<EntitySpriteInfoTable, int64_t, Int64>(tid, level, &EntitySpriteInfoTable::sprite, Unlisted::None);
}};
const EntityColumn kEntityUiTemplate{[](Tid tid, int64_t level) {
  return AtLevel<EntityInfoTable, std::string, String>(tid, level, &EntityInfoTable::template_for_ui, Unlisted::None);
}};

}  // namespace

Tid ConversionFormula(Tid target, Tid entity) {
  IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
  if (!catalogue) return 0;
  // The catalogue's order decides between several matches: if formulas 7 and 9 both give the
  // target and 7 is listed first, 7 is returned.
  for (const Tid formula : catalogue->GetFormulaTidesByEntity(entity)) {
    if (PackageGives(catalogue->GetOutput(formula), target)) return formula;
  }
  return 0;
}

/// How a production entity looks at a level: one column of its rows.
template <const EntityColumn& kColumn, class T>
class DPEntityByLevel : public RebuiltProvider<T> {
  REFLECTED(DPEntityByLevel);

  Input<Int64> entityTidDataProvider;
  Input<Int64> levelDataProvider;

  // The fields are the same for every column, so they are described once here; the registered name
  // is supplied per instance at load.
  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(entityTidDataProvider)).Relied(FIELD(levelDataProvider));
  }
  Ref<Object> Initialize() override {
    this->Watch(entityTidDataProvider, levelDataProvider);
    return kColumn.read(*entityTidDataProvider, *levelDataProvider);
  }
};

namespace {

/// How the making of a resource is found; `entityTid` is the entity that makes it, for those that need one.
struct MakingLevel {
  // Makings that need no entity share this signature and ignore the second argument.
  int64_t (*calc)(Tid target, Tid entityTid);
  // Decides whether entityTid is described as a field; where it is false, entityTid is not
  // described and calc ignores it.
  bool needsEntity;
  // The name under which the target input is described, since the seed machine uses a different
  // one from the rest.
  const char* targetField;
};

// The entity's list settles whether it makes the target, but the level returned is the target's
// own, not that of a formula.
int64_t ComposeDynamicLevel(Tid target, Tid entity) {
  IResourceComposeDynamic* catalogue = GetExternalAction<IResourceComposeDynamic>();
  if (!catalogue) return 0;
  const std::vector<Tid> made = catalogue->GetResourceTidesByEntity(entity);
  return std::ranges::find(made, target) != made.end() ? ResourceLevel(target) : 0;
}

int64_t ComposeStaticLevel(Tid target, Tid entity) {
  IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
  if (!catalogue) return 0;
  for (const Tid formula : catalogue->GetFormulaTidesByEntity(entity)) {
    // The search ends at the first formula for the target: if that one has no row the result is 0,
    // and later formulas are not tried.
    if (catalogue->GetResource(formula) != target) continue;
    const RowPtr<CapsuleStaticFormulaInfoTable> row = CapsuleStaticFormulaInfoTable::Get(formula);
    return row ? row->level : 0;
  }
  return 0;
}

int64_t ConversionLevel(Tid target, Tid entity) {
  const Tid formula = ConversionFormula(target, entity);
  const RowPtr<CapsuleConversionFormulaInfoTable> row = CapsuleConversionFormulaInfoTable::Get(formula);
  // The row is looked up before the formula is known to exist, so the test for 0 here is what
  // makes "no formula" give 0.
  return formula != 0 && row ? row->level : 0;
}

// Takes the lowest level among the animals with the target in at least one of their three outputs:
// with animals of level 12 and 5, the result is 5.
int64_t CultivateLevel(Tid target, Tid) {
  std::optional<int64_t> best;
  for (const CultivatePrimaryAnimalInfoTable& animal : CultivatePrimaryAnimalInfoTable::Get()) {
    if (PackageGives(animal.normal_output, target) || PackageGives(animal.dirty_output, target) ||
        PackageGives(animal.special_output, target)) {
      // Starting from the largest value lets the first match win whatever its level. The optional
      // keeps "none found" apart from a real level of 0, so the error below is logged just for the
      // former.
      best = std::min(best.value_or(std::numeric_limits<int64_t>::max()), ResourceLevel(animal.tid));
    }
  }
  if (!best) Log::Error("未找到可用养殖物配置 {0}", target);
  return best.value_or(0);
}

int64_t PlantingLevel(Tid target, Tid) {
  std::optional<int64_t> best;
  // Several seeds may grow the same plant; the lowest level wins, and it is the level of the
  // seed's own tid, not the plant's.
  for (const SeedInfoTable& seed : SeedInfoTable::Get()) {
    if (seed.plant_tid == target)
      best = std::min(best.value_or(std::numeric_limits<int64_t>::max()), ResourceLevel(seed.tid));
  }
  if (!best) Log::Error("未找到可用种植物配置 {0}", target);
  return best.value_or(0);
}

int64_t SeedMachineLevel(Tid target, Tid) {
  for (const SeedMachiningInfoTable& row : SeedMachiningInfoTable::Get()) {
    // Table order decides here, not the lowest level: if rows of level 8 and then 3 both list the
    // seed, the result is 8.
    if (std::ranges::find(row.seed, target) != row.seed.end()) return row.level;
  }
  return 0;
}

const MakingLevel kComposeDynamic{&ComposeDynamicLevel, true, "tidDataProvider"};
const MakingLevel kComposeStatic{&ComposeStaticLevel, true, "tidDataProvider"};
const MakingLevel kConversion{&ConversionLevel, true, "tidDataProvider"};
const MakingLevel kCultivate{&CultivateLevel, false, "tidDataProvider"};
const MakingLevel kPlanting{&PlantingLevel, false, "tidDataProvider"};
const MakingLevel kSeedMachine{&SeedMachineLevel, false, "dpSeedResTid"};

}  // namespace

/// The level that the making of a resource needs; 0 when nothing found makes it.
template <const MakingLevel& kMaking>
class DPResourceJumpEntityLevel : public ComputedProvider<Int64> {
  REFLECTED(DPResourceJumpEntityLevel);

  Input<Int64> target;
  int64_t entityTid = 0;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD_AS(target, kMaking.targetField));
    if (kMaking.needsEntity) type.Field(FIELD(entityTid));
  }
  // Supplies the first value; later ones are published from the change handler below, with the
  // same calc.
  int64_t Compute() override { return kMaking.calc(*target, entityTid); }
  // Each change of the target writes the level of the tid that it carried, also two in one frame.
  void OnValueChange() override {}
  void OnEachValueChange(const ValueChange& change) override {
    // The tid comes from the change itself rather than from target, so each publish matches its
    // own change. Nothing here watches entityTid, so setting it later does not publish a new level
    // by itself.
    this->Publish(kMaking.calc(change.value.int64Value(), entityTid));
  }
};

// Several names share one template, so each instance gets its full name here. A new column or
// making needs its constant above and a line in this block.
ON_LOAD(ResourceJumps) {
  DescribeAs<DPEntityByLevel<kEntityIcon, String>>("Project.Tarnwick.DataProvider.DPEntityIconByLevel");
  DescribeAs<DPEntityByLevel<kEntityName, Int64>>("Project.Tarnwick.DataProvider.DPEntityNameByLevel");
  DescribeAs<DPEntityByLevel<kEntitySprite, Int64>>("Project.Tarnwick.DataProvider.DPEntitySpriteByLevel");
  DescribeAs<DPEntityByLevel<kEntityUiTemplate, String>>("Project.Tarnwick.DataProvider.DPEntityUITemplateByLevel");
  DescribeAs<DPResourceJumpEntityLevel<kComposeDynamic>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForComposeDynamic");
  DescribeAs<DPResourceJumpEntityLevel<kComposeStatic>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForComposeStatic");
  DescribeAs<DPResourceJumpEntityLevel<kConversion>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForConversion");
  DescribeAs<DPResourceJumpEntityLevel<kCultivate>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForCultivate");
  DescribeAs<DPResourceJumpEntityLevel<kPlanting>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForPlanting");
  DescribeAs<DPResourceJumpEntityLevel<kSeedMachine>>(
      "Project.Tarnwick.DataProvider.DPResourceJumpEntityLevelForSeedMachine");
}

}  // namespace project
