// The capsule and decoration makers' screens: what a formula's next step needs, its level limit, the decoration
// formulas in display order, the comfort of placed decorations, and the decoration tags.
#include "orvanta/resource/resource_manager.h"
#include "project/table/capsule.schema.h"
#include "project/table/decoration.schema.h"
#include "project/table/entities.schema.h"
#include "tarnwick/data_rendering/base/data_provider_of.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

// TODO(progression): DPCapsuleFormulaList, once the formula unlock and count-raise level families stand.

/// The comfort that the formula's production step at the count needs; 0 past its last step.
class DPCapsuleFormulaLimitComfort : public ComputedProvider<Int64> {
  REFLECTED(DPCapsuleFormulaLimitComfort);

  Input<Int64> formulaDataProvider;
  Input<Int64> countDataProvider;

  int64_t Compute() override {
    const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(*formulaDataProvider);
    const int64_t count = *countDataProvider;
    if (!row || count < 0 || count >= row->condition_comfort.Count()) return 0;
    return row->condition_comfort[static_cast<int>(count)];
  }
};

DESCRIBE(DPCapsuleFormulaLimitComfort, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(formulaDataProvider))
    .Relied(FIELD(countDataProvider));

/// The formula's level limit, raised by the optional map's extra levels.
class DPCapsuleFormulaLimitLevel : public ComputedProvider<Int64> {
  REFLECTED(DPCapsuleFormulaLimitLevel);

  Input<Int64> formulaDataProvider;
  Input<Dictionary<int64_t, Int64>> limitLevelUpMapDataProvider;

  void Subscribe() override { Follow(limitLevelUpMapDataProvider.Provider()); }
  int64_t Compute() override {
    const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(*formulaDataProvider);
    int64_t level = row ? row->max_level : 0;
    if (const Ptr<Dictionary<int64_t, Int64>> raised = limitLevelUpMapDataProvider.Value()) {
      level += ValueOf(Track(raised)->GetItem(*formulaDataProvider));
    }
    return level;
  }
};

DESCRIBE(DPCapsuleFormulaLimitLevel, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(formulaDataProvider))
    .Field(FIELD(limitLevelUpMapDataProvider));

/// The comfort of the decorations in a container, each entry once whatever its count.
class DPDecorationComfortValue : public ComputedProvider<Int64> {
  REFLECTED(DPDecorationComfortValue);

  int64_t resourceContainer = 0;

  Ref<Object> Initialize() override { return Container() ? ComputedProvider::Initialize() : nullptr; }
  int64_t Compute() override {
    const Ref<ResourceContainer> container = Container();
    if (!container) return 0;
    int64_t comfort = 0;
    for (const Ref<Resource>& entry : *Track(container->Resources())) {
      if (const RowPtr<DecorationInfoTable> row = entry ? DecorationInfoTable::Get(entry->Tid()) : nullptr) {
        comfort += row->comfort_value;
      }
    }
    return comfort;
  }
  Ref<ResourceContainer> Container() const {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    return resources ? resources->GetResourceContainer(resourceContainer) : nullptr;
  }
};

DESCRIBE(DPDecorationComfortValue, "Project.Tarnwick.DataProvider").Field(FIELD(resourceContainer));

/// The decoration maker's formulas: studied ones first, then those below their most, then by tid.
class DPDecorationFormulaList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPDecorationFormulaList);

  Input<List<Int64>> studiedListDataProvider;
  Input<Dictionary<int64_t, Int64>> producedCountMapDataProvider;
  Input<Dictionary<int64_t, Int64>> extraCountMaxDataProvider;

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> formulas;
    if (IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>()) {
      for (const Tid formula : catalogue->GetFormulaTidesByEntity(EntityCodeCode::DECORATION_MAKER)) {
        if (std::ranges::find(formulas, formula) == formulas.end()) formulas.push_back(formula);
      }
    }
    const Ptr<List<Int64>> studied = studiedListDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> produced = producedCountMapDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> extra = extraCountMaxDataProvider.Value();
    for (const auto& [tid, count] : *produced) Track(count);
    for (const auto& [tid, count] : *extra) Track(count);
    auto key = [&](int64_t formula) {
      const bool known =
          std::ranges::any_of(*studied, [&](const Ref<Int64>& each) { return each->Value() == formula; });
      const RowPtr<CapsuleFormulaInfoTable> row = CapsuleFormulaInfoTable::Get(formula);
      const int64_t most = (row ? row->max_count : 0) + ValueOf(extra->GetItem(formula));
      return std::tuple(!known, !(ValueOf(produced->GetItem(formula)) < most), formula);
    };
    std::ranges::stable_sort(formulas, std::less(), key);
    return formulas;
  }
};

DESCRIBE(DPDecorationFormulaList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(studiedListDataProvider))
    .Relied(FIELD(producedCountMapDataProvider))
    .Relied(FIELD(extraCountMaxDataProvider));

/// The top-level decoration tags, in table order.
class DPDecorationTagList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPDecorationTagList);

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> tags;
    for (const DecorationTagTable& tag : DecorationTagTable::Get()) {
      if (tag.parent < 1) tags.push_back(tag.tid);
    }
    return tags;
  }
};

DESCRIBE(DPDecorationTagList, "Project.Tarnwick.DataProvider");

}  // namespace project
