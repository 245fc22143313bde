// Units for free composition. The player offers resources, which break down into ingredients; some are keys. An offer
// that suits a target can be studied, and is then a numbered recipe.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/formula/formula_book.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// Both maps are by a recipe's number, from 1.
constexpr Tid kRecipes = DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_FORMULA_MAP;
constexpr Tid kRecipeTargets = DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_FORMULA_TARGET_MAP;
// One count for all targets. AttemptStudy adds 1 on bad luck and removes the property on success.
constexpr Tid kRecipeFailTimes = DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_STUDY_FAIL_TIMES;
using Recipe = Dictionary<Tid, Int64>;
using Recipes = Dictionary<int64_t, Recipe>;
using RecipeTargets = Dictionary<int64_t, Int64>;

/// May be null.
IResourceComposeDynamic* Compositions() { return GetExternalAction<IResourceComposeDynamic>(); }

enum class OfferPart { Keys, Materials };

/// Empty without a catalogue.
CountMap PartOfOffer(CountMap offer, OfferPart part) {
  offer.RemoveIf([&](const auto& entry) {
    // For Keys this drops what is no key, for Materials what is one, so with a catalogue the two
    // parts together make up the offer. The parameter is a copy, and the caller's offer stays
    // whole.
    return !Compositions() || Compositions()->IsKey(entry.first) != (part == OfferPart::Keys);
  });
  return offer;
}

// Checks the offer once for its subclasses. Run is final, so RunFor can rely on getting an offer
// without negative counts; a count of 0 passes.
class OfferUnit : public FamilyUnit {
  virtual Status RunFor(ComputeUnitParam& param, const CountMap& offer) = 0;

  Status Run(ComputeUnitParam& param) final {
    const auto offer = Find<CountMap>(param, role::RESOURCE_TID_COUNT_MAP);
    // The offer is the client's. A negative count would cancel ingredients, and be paid out when the recipe is made.
    const auto isNegative = [](const auto& entry) { return entry.second < 0; };
    if (!offer || std::ranges::any_of(*offer, isNegative)) return Refuse(role::CLIENT_PARAM_NOT_EXIST);
    return RunFor(param, *offer);
  }
};

/// Limits how many kinds there are in one part of the offer.
class LimitOffer : public OfferUnit {
 public:
  LimitOffer(OfferPart part, Role limit) : m_Part(part), m_Limit(limit) {}

 private:
  Status RunFor(ComputeUnitParam& param, const CountMap& offer) override {
    // Counts kinds, not pieces: 5 of one material and 1 of another are 2. The limit itself is
    // still allowed. std::cmp_less_equal compares the unsigned size with the signed limit by
    // value, so a negative limit admits nothing instead of turning into a huge number.
    return SucceedIf(
        std::cmp_less_equal(PartOfOffer(offer, m_Part).Size(), param.RequireStaticValue<int64_t>(m_Limit)));
  }

  const OfferPart m_Part;
  const Role m_Limit;
};

ON_LOAD(OfferLimitUnits) {
  using Code = ComputeUnitCode;

  DeclareUnit<LimitOffer>("CUResourceComposeDynamicKeyCountLimit", Code::RESOURCE_COMPOSE_DYNAMIC_KEY_COUNT_LIMIT,
                          OfferPart::Keys, role::KEY_COUNT);
  DeclareUnit<LimitOffer>("CUResourceComposeDynamicResourceCountLimit",
                          Code::RESOURCE_COMPOSE_DYNAMIC_RESOURCE_COUNT_LIMIT, OfferPart::Materials, role::CLASS_COUNT);
}

class CUResourceComposeDynamicDecompose : public OfferUnit {
  Status RunFor(ComputeUnitParam& param, const CountMap& offer) override {
    // Without a catalogue the output is an empty Any, not an empty map, and IngredientsOf, which
    // uses the catalogue unchecked, is not called.
    param.SetMemory(role::INGREDIENT_MAP, Compositions() ? Any(IngredientsOf(offer)) : Any());
    return Success;
  }

  static CountMap IngredientsOf(const CountMap& offer) {
    CountMap ingredients;
    for (const auto& [tid, count] : offer) {
      const auto output = Compositions()->GetIngredientOutput(tid);
      // A resource that has no breakdown, or whose two lists differ in length, adds nothing.
      if (!output || output->ingredientTides.size() != output->ingredientCounts.size()) continue;
      for (size_t i = 0; i < output->ingredientTides.size(); ++i) {
        int64_t& total = ingredients[output->ingredientTides[i]];
        // 2 of a resource that holds 3 of an ingredient, and 1 of another that holds 4 of it, give
        // 2 * 3 + 1 * 4 = 10. The counts come from the client, so sum and product stop at the
        // limits of int64_t instead of overflowing.
        total = SaturatingAdd(total, SaturatingMultiply(count, output->ingredientCounts[i]));
      }
    }
    return ingredients;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicDecompose, ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_DECOMPOSE);

/// Finds the first of the entity's targets that the offer suits.
class CUResourceComposeDynamicIngredientMatch : public OfferUnit {
  Status RunFor(ComputeUnitParam& param, const CountMap& offer) override {
    const auto ingredients = Read<CountMap>(param, role::INGREDIENT_MAP);
    if (ingredients.Empty() || !Compositions()) return Refuse(role::RESOURCE_INGREDIENT_NOT_EXIST);
    const CountMap keys = PartOfOffer(offer, OfferPart::Keys);
    for (const Tid target : Compositions()->GetResourceTidesByEntity(param.entity->Tid())) {
      // Targets are tried in the catalogue's order and the first that passes all three tests wins,
      // so the order decides between targets with overlapping ranges.
      if (KeysSuit(target, keys) && AreConditionsMet(Compositions()->GetConditions(target)) &&
          IngredientsSuit(target, ingredients)) {
        param.SetMemory(role::MATCH_RESOURCE_TID, target);
        return Success;
      }
    }
    return Refuse(role::RESOURCE_INGREDIENT_NOT_EXIST);
  }

  /// A target that lists no keys, not even none, suits no offer.
  static bool KeysSuit(Tid target, const CountMap& keys) {
    const std::optional<std::vector<Tid>> wanted = Compositions()->GetKeys(target);
    // Equal sizes and every wanted key present mean the same set, so long as a target lists no key
    // twice. How many of each key are offered does not matter.
    return wanted && wanted->size() == keys.Size() &&
           std::ranges::all_of(*wanted, [&](Tid key) { return keys.Contains(key); });
  }

  static bool IngredientsSuit(Tid target, const CountMap& ingredients) {
    const auto wanted = Compositions()->GetIngredientInput(target);
    if (!wanted) return false;
    const auto& [tids, minimums, maximums] = *wanted;
    const size_t size = ingredients.Size();
    // The length of the three parallel lists must equal the number of kinds at hand, so an extra
    // ingredient spoils the match as much as a missing one.
    if (tids.size() != size || minimums.size() != size || maximums.size() != size) return false;
    for (size_t i = 0; i < size; ++i) {
      const int64_t* amount = ingredients.Find(tids[i]);
      // Both bounds are included: a minimum of 3 and a maximum of 5 accept 3, 4 and 5.
      if (!amount || *amount < minimums[i] || *amount > maximums[i]) return false;
    }
    return true;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicIngredientMatch, ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH);

/// A recipe is studied once, whatever its keys and its target. Bad luck records an error, but costs nothing and is no
/// failure of the step.
class CUResourceComposeDynamicStudy : public OfferUnit {
  Status RunFor(ComputeUnitParam& param, const CountMap& offer) override {
    const auto ingredients = Read<CountMap>(param, role::INGREDIENT_MAP);
    if (ingredients.Empty()) return Refuse(role::RESOURCE_INGREDIENT_NOT_EXIST);
    const Tid target = Read<Tid>(param, role::RESOURCE_TID);
    if (target == 0) return Refuse(role::RESOURCE_INGREDIENT_NOT_MATCH);

    const Ref<Recipes> recipes = param.GetOrCreateDynamicProperty<Recipes>(kRecipes);
    const CountMap materials = PartOfOffer(offer, OfferPart::Materials);
    int64_t lastNumber = 0;
    for (const auto& [number, recipe] : recipes) {
      // Compares kinds and counts whatever their order. It comes before the draw, so offering a
      // known recipe does not raise the fail count.
      if (std::ranges::is_permutation(ToPlain(recipe), materials)) return Refuse(role::FORMULA_ALREADY_STUDY);
      // The highest number, not the size, gives the next: after 1, 2 and 5 comes 6, so a gap does
      // not lead to a recipe being overwritten.
      lastNumber = std::max(lastNumber, number);
    }

    IResourceComposeDynamic* catalogue = Compositions();
    const int64_t failTimes = ValueOf(param.GetDynamicProperty<Int64>(kRecipeFailTimes));
    const float probability = catalogue ? catalogue->GetStudyProbability(target, failTimes, ingredients) : 0;
    if (!AttemptStudy(param, kRecipeFailTimes, probability)) {
      RecordError(ErrorId(role::FORMULA_STUDY_FAIL));
      return Success;
    }
    // Comes after the draw, which is what keeps a failed study free.
    CUResourcePackageParse::HandleByPackageTid(param, catalogue ? catalogue->GetStudy(target) : 0,
                                               /*toResource=*/false);
    // Both maps must get the same number, as CUResourceComposeDynamicExtractFormula refuses a
    // number that either lacks. Only the materials are kept, so making the recipe stages no keys.
    param.GetOrCreateDynamicProperty<RecipeTargets>(kRecipeTargets)->SetItem(lastNumber + 1, target);
    recipes->SetItem(lastNumber + 1, Recipe::New(materials));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicStudy, ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_STUDY)
    .Uses({kRecipes, kRecipeTargets, kRecipeFailTimes});

/// Stages the materials and the target of the recipe whose number is the client parameter.
class CUResourceComposeDynamicExtractFormula : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const int64_t number = param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_NOT_EXIST))->Value();
    const auto targets = param.GetDynamicProperty<RecipeTargets>(kRecipeTargets);
    const auto recipes = param.GetDynamicProperty<Recipes>(kRecipes);
    const Ref<Int64> target = targets ? targets->GetItem(number) : nullptr;
    const Ref<Recipe> recipe = recipes ? recipes->GetItem(number) : nullptr;
    // The number comes from the client and may name no recipe; a map that does not exist yet
    // counts the same.
    if (!target || !recipe) return Refuse(role::FORMULA_NOT_EXIST);

    StageCounts(param, ToPlain(recipe));
    const Ref<Resource> product = RequireNewResource(target->Value());
    param.SetMemory(role::RESOURCE, product);
    StageResources(param, {product});
    return Success;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicExtractFormula, ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_EXTRACT_FORMULA)
    .Uses({kRecipes, kRecipeTargets})
    .TakesRequestParam();

}  // namespace
}  // namespace tarnwick
