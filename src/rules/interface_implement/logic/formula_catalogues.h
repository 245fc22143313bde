// The three ways of crafting, read from the tables at each call. Study never fails in this game. For any thread.
#pragma once

#include "rules/common.h"
#include "rules/table/crafting.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules {

/// What synthesis and conversion answer alike, from tables whose columns have the same names.
///
/// A formula's inputs run parallel to its thresholds. The input with the highest threshold that is reached holds, the
/// later of equal ones; the first input, when none is reached.
template <class Interface, class Table>
class FormulaCatalogueOf : public Interface {
 public:
  std::vector<Tid> GetConditions(Tid formulaTid) override;
  std::vector<Tid> GetKeys(Tid formulaTid) override;
  Tid GetStudy(Tid formulaTid) override;
  Tid GetInput(Tid formulaTid) override;
  Tid GetInputByEntity(Ptr<Entity> entity, Tid formulaTid) override;
  Tid GetInputByCount(int32_t count, Tid formulaTid) override;
  float GetStudyProbability(Tid, int64_t) override { return 1; }
};

extern template class FormulaCatalogueOf<IResourceComposeStatic, TwResourceComposeStaticTable>;
extern template class FormulaCatalogueOf<IResourceConversion, TwResourceConversionTable>;

class TarnwickResourceComposeStaticImplement final
    : public FormulaCatalogueOf<IResourceComposeStatic, TwResourceComposeStaticTable> {
 public:
  std::vector<Tid> GetFormulaTidesByEntity(Tid entityTid) override;
  Tid GetEntity(Tid formulaTid) override;
  Tid GetResource(Tid formulaTid) override;
};

class TarnwickResourceConversionImplement final
    : public FormulaCatalogueOf<IResourceConversion, TwResourceConversionTable> {
 public:
  std::vector<Tid> GetFormulaTidesByEntity(Tid entityTid) override;
  std::vector<Tid> GetEntities(Tid formulaTid) override;
  Tid GetOutput(Tid formulaTid) override;
};

class TarnwickResourceComposeDynamicImplement final : public IResourceComposeDynamic {
 public:
  bool IsKey(Tid) override { return false; }
  std::vector<Tid> GetResourceTidesByEntity(Tid entityTid) override;
  std::vector<Tid> GetConditions(Tid resourceTid) override;
  std::optional<std::vector<Tid>> GetKeys(Tid resourceTid) override;
  std::optional<IngredientInput> GetIngredientInput(Tid resourceTid) override;
  std::optional<IngredientOutput> GetIngredientOutput(Tid resourceTid) override;
  Tid GetStudy(Tid) override { return 0; }
  float GetStudyProbability(Tid, int64_t, const OrderedMap<Tid, int64_t>&) override { return 1; }
};

}  // namespace rules
