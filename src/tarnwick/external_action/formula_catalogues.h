// The game's crafting formulas. For a tid that a catalogue does not know, every answer is 0 or empty, but for the keys
// of a composition.
#pragma once

#include "tarnwick/data_structure/entity.h"
#include "tarnwick/external_action/external_action.h"

namespace tarnwick {

/// What synthesis and conversion have in common. Costs and inputs are resource or package tids.
class IFormulaCatalogue {
 public:
  virtual std::vector<Tid> GetFormulaTidesByEntity(Tid entityTid) = 0;
  /// Tasks that must be complete.
  virtual std::vector<Tid> GetConditions(Tid formulaTid) = 0;
  /// Resources that must be owned, and are not used up.
  virtual std::vector<Tid> GetKeys(Tid formulaTid) = 0;
  /// The cost of learning it.
  virtual Tid GetStudy(Tid formulaTid) = 0;
  /// The first of its inputs.
  virtual Tid GetInput(Tid formulaTid) = 0;
  virtual Tid GetInputByEntity(Ptr<Entity> entity, Tid formulaTid) = 0;
  /// When `count` are made at once.
  virtual Tid GetInputByCount(int32_t count, Tid formulaTid) = 0;
  /// From 0 to 1.
  virtual float GetStudyProbability(Tid formulaTid, int64_t failTimes) = 0;

 protected:
  ~IFormulaCatalogue() = default;
};

/// Formulas that make one resource on one kind of entity.
class IResourceComposeStatic : public IFormulaCatalogue, public virtual IExternalAction {
 public:
  virtual Tid GetEntity(Tid formulaTid) = 0;
  virtual Tid GetResource(Tid formulaTid) = 0;
};

class IResourceConversion : public IFormulaCatalogue, public virtual IExternalAction {
 public:
  virtual std::vector<Tid> GetEntities(Tid formulaTid) = 0;
  virtual Tid GetOutput(Tid formulaTid) = 0;
};

/// Composition from free ingredients, by the resource that results.
class IResourceComposeDynamic : public virtual IExternalAction {
 public:
  // The arrays of each are parallel.
  struct IngredientInput {
    std::vector<int64_t> ingredientTides, ingredientMines, ingredientMaxes;
  };
  struct IngredientOutput {
    std::vector<int64_t> ingredientTides, ingredientCounts;
  };

  virtual bool IsKey(Tid resourceTid) = 0;
  virtual std::vector<Tid> GetResourceTidesByEntity(Tid entityTid) = 0;
  virtual std::vector<Tid> GetConditions(Tid resourceTid) = 0;
  /// Nothing when the target lists no keys at all, which is not the same as an empty list. An unknown target is an
  /// AbsentError.
  virtual std::optional<std::vector<Tid>> GetKeys(Tid resourceTid) = 0;
  /// Nothing for a resource that cannot be composed.
  virtual std::optional<IngredientInput> GetIngredientInput(Tid resourceTid) = 0;
  /// What taking it apart gives back; nothing when that cannot be done.
  virtual std::optional<IngredientOutput> GetIngredientOutput(Tid resourceTid) = 0;
  virtual Tid GetStudy(Tid resourceTid) = 0;
  virtual float GetStudyProbability(Tid resourceTid, int64_t failTimes,
                                    const OrderedMap<Tid, int64_t>& ingredientMap) = 0;
};

}  // namespace tarnwick
