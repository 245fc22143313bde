// Composition from free ingredients, for machines whose recipes have no keys.
#include "rules/logic/base/game_unit.h"
#include "tarnwick/compute_unit/formula/formula_book.h"

namespace rules::logic {
namespace {

/// Finds the first of the entity's products that the offered ingredients can make.
class CUResourceComposeDynamicIngredientMatchWithoutKey : public FamilyUnit {
 protected:
  // The point where a subclass changes how the product is picked. The list comes by value, so an
  // override may use it up. Here the order of the catalogue decides between several possible
  // products.
  virtual std::optional<Tid> Choose(IResourceComposeDynamic& catalogue, std::vector<Tid> products,
                                    const CountMap& offer) const {
    for (const Tid product : products)
      if (CanMake(catalogue, product, offer)) return product;
    return std::nullopt;
  }

  /// Every ingredient must be offered, even one whose minimum is 0.
  static bool CanMake(IResourceComposeDynamic& catalogue, Tid productTid, const CountMap& offer) {
    const auto recipe = catalogue.GetIngredientInput(productTid);
    if (!recipe || !AreConditionsMet(catalogue.GetConditions(productTid))) return false;
    for (size_t i = 0; i < recipe->ingredientTides.size(); ++i) {
      const int64_t* offered = offer.Find(recipe->ingredientTides[i]);
      // A minimum of 2 needs an offer of at least 2. Ingredients offered beyond the recipe do not
      // prevent a match, and the maximum plays no part here.
      if (!offered || *offered < At(recipe->ingredientMines, i)) return false;
    }
    return true;
  }

 private:
  // Final, so that subclasses vary only Choose and keep the same checks and result. The product
  // goes to RESOURCE_TID, where CUResourceComposeDynamicIngredientInput reads it to take the
  // ingredients.
  Status Run(ComputeUnitParam& param) final {
    const auto offer = Read<CountMap>(param, role::INGREDIENT_MAP);
    if (offer.Empty()) return Refuse(role::INGREDIENT_PARAM_INVALID);
    IResourceComposeDynamic& catalogue =
        *Require(GetExternalAction<IResourceComposeDynamic>(), "composition catalogue");

    const std::optional<Tid> product =
        Choose(catalogue, catalogue.GetResourceTidesByEntity(param.entity->Tid()), offer);
    if (!product) return Refuse(role::NO_MATCH);
    param.SetMemory(role::RESOURCE_TID, *product);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicIngredientMatchWithoutKey,
             ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_WITHOUT_KEY);

// Picks at random among the products that the offer can make, and leaves the rest of the matching
// to the base class.
class CUResourceComposeDynamicIngredientMatchRandomWithoutKey
    : public CUResourceComposeDynamicIngredientMatchWithoutKey {
  // Each pick seeds a generator of its own from the clock, so that picks within one tick land on the same index.
  std::optional<Tid> Choose(IResourceComposeDynamic& catalogue, std::vector<Tid> products,
                            const CountMap& offer) const override {
    while (!products.empty()) {
      const int64_t at = Random::SeededByLocalTicks().Int64(0, std::ssize(products));
      if (CanMake(catalogue, products[at], offer)) return products[at];
      // A product that cannot be made is not drawn again, so the loop ends after at most one try
      // for each product.
      products.erase(products.begin() + at);
    }
    return std::nullopt;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicIngredientMatchRandomWithoutKey,
             ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_MATCH_RANDOM_WITHOUT_KEY);

// What the machine holds, as a count for each ingredient tid.
constexpr Tid kIngredientStore = DynamicPropertyCode::RESOURCE_COMPOSE_DYNAMIC_INGREDIENT_TID_COUNT_MAP;

/// The machine's store must hold each ingredient's minimum, and gives up to its maximum.
class CUResourceComposeDynamicIngredientInput : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Counts> store = param.GetDynamicProperty<Counts>(kIngredientStore);
    if (!store || store->Count() == 0) return Fail();
    IResourceComposeDynamic& catalogue =
        *Require(GetExternalAction<IResourceComposeDynamic>(), "composition catalogue");
    const Tid productTid = Read<Tid>(param, role::RESOURCE_TID);
    // The product comes from memory, so it is checked against the products of this entity before
    // anything is taken.
    if (std::ranges::count(catalogue.GetResourceTidesByEntity(param.entity->Tid()), productTid) == 0) return Fail();
    const auto recipe = catalogue.GetIngredientInput(productTid);
    if (!recipe) return Refuse(role::INGREDIENT_INPUT_FAILURE);

    // The sums are done on a plain copy, so that a refusal at a later ingredient leaves the store
    // as it was.
    CountMap left = ToPlain(store);
    for (size_t i = 0; i < recipe->ingredientTides.size(); ++i) {
      int64_t& held = left[recipe->ingredientTides[i]];
      if (held < At(recipe->ingredientMines, i)) return Refuse(role::INGREDIENT_INPUT_FAILURE);
      // With a minimum of 2 and a maximum of 5, a store of 7 keeps 2, a store of 3 is used up, and
      // a store of 1 was refused above.
      held = std::max<int64_t>(held - At(recipe->ingredientMaxes, i), 0);
    }
    // Written back only once all ingredients have passed.
    store->SetValue(left);
    return Success;
  }
};
COMPUTE_UNIT(CUResourceComposeDynamicIngredientInput, ComputeUnitCode::RESOURCE_COMPOSE_DYNAMIC_INPUT_INGREDIENT)
    .Uses({kIngredientStore});

}  // namespace
}  // namespace rules::logic
