#include "rules/logic/cooking/cooking.h"

#include "rules/logic/base/game_unit.h"
#include "rules/table/food.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {

Tid QualityWeightPoolOf(const FoodFormulaTable& formula, Tid majorIngredient) {
  const int ingredient = formula.major_ingredient.IndexOf(majorIngredient);
  // A shorter column reads as absent: the ingredient has no pool.
  return ingredient < 0 || ingredient >= formula.quality_weight.Count() ? 0 : formula.quality_weight[ingredient];
}

/// Draws which of a formula's three dishes comes out, by odds that go with the main ingredient and the number of side
/// ingredients. Its outputs are the dish and its cost, for later steps to give and take.
class CUFCookFoodByFormula : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& formula = RequireRow<FoodFormulaTable>(param.RequireRequestParam<Int64>()->Value());
    const auto major = param.GetMemory<Tid>(role::MAJOR_INGREDIENT);
    const auto sides = param.GetMemory<int64_t>(role::AUXILIARY_INGREDIENT_COUNT);
    if (!IsUnlocked(formula) || major == 0 || sides < 1) return Fail();
    const std::optional<Tid> dish = DrawDish(formula, major, sides);
    if (!dish) return Fail();

    CountMap cost{{major, formula.major_ingredient_count}};
    cost[formula.auxiliary_ingredient] = SaturatingAdd(cost[formula.auxiliary_ingredient], sides);
    param.SetMemory(role::OUTPUT_RESOURCE, RequireNewResource(*dish));
    param.SetMemory(role::INPUT_RES_TID_COUNT_MAP, std::move(cost));
    return Success;
  }

  static bool IsUnlocked(const FoodFormulaTable& formula) {
    const Tid typeTid = formula.major_ingredient_type.empty() ? 0 : formula.major_ingredient_type.front();
    const Tid task = RequireRow<FoodMajorIngredientTypeTable>(typeTid).unlock_task;
    return task == 0 || Tasks().IsOver(task);
  }

  static std::optional<Tid> DrawDish(const FoodFormulaTable& formula, Tid major, int64_t sides) {
    const auto odds = FoodQualityWeightTable::Get(QualityWeightPoolOf(formula, major));
    const int column = odds ? odds->auxiliary_ingredient_count.IndexOf(sides) : -1;
    if (column < 0) return std::nullopt;
    const std::array weights{odds->weight1[column], odds->weight2[column], odds->weight3[column]};
    if (formula.food.size() != weights.size()) return std::nullopt;
    const std::optional<int32_t> quality = PickIndexByWeight(weights);
    if (!quality) return std::nullopt;
    return formula.food[*quality];
  }
};
COMPUTE_UNIT(CUFCookFoodByFormula, ComputeUnitCode::F_COOK_FOOD_BY_FORMULA).TakesRequestParam();

}  // namespace rules::logic
