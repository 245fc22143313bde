// The cooking screens: whether a formula can be cooked, the quality odds of a dish, the unlocked ingredient types, and
// the cook book's level and bonus levels.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/bound/tasks/task_waiter.h"
#include "project/bound/world_book/book_level.h"
#include "project/singletons/crafting/formulas.h"
#include "rules/logic/cooking/cooking.h"
#include "rules/table/container.schema.h"
#include "rules/table/cook_book.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/food.schema.h"

namespace project {

/// Whether the backpack holds the auxiliary ingredient and enough of one major ingredient, as counts change.
class DPCookingFormulaCanCook : public DataProviderOf<Boolean> {
  REFLECTED(DPCookingFormulaCanCook);

 public:
  Input<Int64> dpFormulaTid;

  bool CheckOnInit() {
    if (!m_Table) return false;
    m_MajorIngredientCountMap.Clear();
    m_AuxiliaryIngredientCount = 0;
    for (const int64_t major : m_Table->major_ingredient) m_MajorIngredientCountMap.Set(major, 0);
    const Ref<ResourceContainer> backpack = FindResourceContainer(ResourceContainerCode::BACKPACK);
    if (backpack) {
      for (const Ref<Resource>& stack : *backpack->Resources()) {
        if (!stack) continue;
        if (int64_t* count = m_MajorIngredientCountMap.Find(stack->Tid())) *count += stack->Count();
        if (stack->Tid() == m_Table->auxiliary_ingredient) m_AuxiliaryIngredientCount += stack->Count();
      }
    }
    return CheckResCount();
  }
  bool CheckResCount() const {
    if (m_AuxiliaryIngredientCount < 1) return false;
    return std::ranges::any_of(m_MajorIngredientCountMap,
                               [&](const auto& entry) { return entry.second >= m_Table->major_ingredient_count; });
  }

 private:
  /// The counts are heard whatever the formula: one chosen later, or found again, follows them too.
  Ref<Object> Initialize() override {
    Watch(dpFormulaTid);
    m_Table = FoodFormulaTable::Get(*dpFormulaTid);
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceCountChanged);
    return Boolean::New(CheckOnInit());
  }
  void OnValueChange() override {
    m_Table = FoodFormulaTable::Get(*dpFormulaTid);
    Publish(CheckOnInit());
  }
  void OnResourceCountChanged(Tid containerTid, Ptr<Resource> stack, int64_t oldCount, int64_t newCount) {
    if (containerTid != ResourceContainerCode::BACKPACK || !stack || !m_Table) return;
    // A tid that is both a major and the auxiliary ingredient counts as both, as at the start.
    bool counted = false;
    if (int64_t* count = m_MajorIngredientCountMap.Find(stack->Tid())) {
      *count += newCount - oldCount;
      counted = true;
    }
    if (stack->Tid() == m_Table->auxiliary_ingredient) {
      m_AuxiliaryIngredientCount += newCount - oldCount;
      counted = true;
    }
    if (counted) Publish(CheckResCount());
  }

  RowPtr<FoodFormulaTable> m_Table;
  OrderedMap<int64_t, int64_t> m_MajorIngredientCountMap;
  int64_t m_AuxiliaryIngredientCount = 0;
};

DESCRIBE(DPCookingFormulaCanCook, "Project.Tarnwick.DataProvider").Relied(FIELD(dpFormulaTid));

/// The quality-weight pool of a formula for the chosen major ingredient; 0 for none.
class DPCookingFormulaCurrentWeightPoolTid : public ComputedProvider<Int64> {
  REFLECTED(DPCookingFormulaCurrentWeightPoolTid);

 public:
  Input<Int64> dpFormulaTid;
  Input<Int64> dpMajorIngredientTid;

  static int64_t GetWeightPoolTid(Tid formulaTid, Tid majorIngredientTid) {
    const RowPtr<FoodFormulaTable> formula = FoodFormulaTable::Get(formulaTid);
    if (!formula) return 0;
    const Tid pool = logic::QualityWeightPoolOf(*formula, majorIngredientTid);
    return FoodQualityWeightTable::Get(pool) ? pool : 0;
  }

 private:
  int64_t Compute() override { return GetWeightPoolTid(*dpFormulaTid, *dpMajorIngredientTid); }
};

DESCRIBE(DPCookingFormulaCurrentWeightPoolTid, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpFormulaTid))
    .Relied(FIELD(dpMajorIngredientTid));

/// The odds of the three quality grades for a weight pool and a number of auxiliary ingredients.
class DPCookingFormulaCurrentProbabilityList : public ComputedProvider<List<Double>> {
  REFLECTED(DPCookingFormulaCurrentProbabilityList);

  bool OwnsElements() const override { return true; }
  bool TrimsAfterWriting() const override { return true; }

 public:
  Input<Int64> dpWeightPoolTid;
  Input<Int64> dpAuxiliaryIngredientCount;

  static std::vector<int64_t> GetWeightList(Tid poolTid, int64_t auxiliaryCount) {
    const RowPtr<FoodQualityWeightTable> pool = FoodQualityWeightTable::Get(poolTid);
    if (!pool) return {};
    for (int i = 0; i < pool->auxiliary_ingredient_count.Count(); ++i) {
      if (pool->auxiliary_ingredient_count[i] != auxiliaryCount) continue;
      auto at = [&](const TableArray<int64_t>& column) { return i < column.Count() ? column[i] : 0; };
      return {at(pool->weight1), at(pool->weight2), at(pool->weight3)};
    }
    return {};
  }

 private:
  std::vector<double> Compute() override {
    const std::vector<int64_t> weights = GetWeightList(*dpWeightPoolTid, *dpAuxiliaryIngredientCount);
    int64_t sum = 0;
    for (const int64_t weight : weights) sum += weight;
    std::vector<double> odds;
    // The server divides in decimal and then takes the double; for whole weights below 2^32 that is the double
    // quotient, which is correctly rounded.
    for (const int64_t weight : weights) {
      odds.push_back(sum == 0 ? 0 : static_cast<double>(weight) / static_cast<double>(sum));
    }
    return odds;
  }
};

DESCRIBE(DPCookingFormulaCurrentProbabilityList, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dpWeightPoolTid))
    .Relied(FIELD(dpAuxiliaryIngredientCount));

/// The unlocked major-ingredient types, as more unlock.
class DPCookingUnlockedMajorIngredientTypeList : public DataProviderOf<List<Int64>> {
  REFLECTED(DPCookingUnlockedMajorIngredientTypeList);

  void Dispose() override { RecycleElements(Result()); }

  Ref<Object> Initialize() override {
    Listen(Cook::OnMajorIngredientTypeUnlocked, &Self::OnMajorIngredientTypeUnlocked);
    return List<Int64>::New(Cook::UnlockedMajorIngredientTypeList());
  }
  void OnMajorIngredientTypeUnlocked(Tid type) {
    if (Result()) Result()->AddItem(Int64::New(type));
  }
};

DESCRIBE(DPCookingUnlockedMajorIngredientTypeList, "Project.Tarnwick.DataProvider");

/// The cook book's level by its points; none without a cook-book counter.
class DPCookingBookLevel : public BookLevelProvider<CookBookLevelTable, CounterTypeCode::COOK_BOOK_POINT, true> {
  REFLECTED(DPCookingBookLevel);
};

DESCRIBE(DPCookingBookLevel, "Project.Tarnwick.DataProvider")
    .Field(FIELD_AS(inLevel, "levelExp"))
    .Field(FIELD_AS(span, "levelUpExp"))
    .Field(FIELD(isMaxLevel));

/// The cook book's levels that carry a reward task, in table order.
class DPCookingBookBonusList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPCookingBookBonusList);

  bool OwnsElements() const override { return true; }

  std::vector<int64_t> Compute() override { return RewardRowTids(&CookBookLevelTable::relate_task); }
};

DESCRIBE(DPCookingBookBonusList, "Project.Tarnwick.DataProvider");

}  // namespace project
