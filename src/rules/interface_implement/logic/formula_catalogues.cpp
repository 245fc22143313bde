/*
 * Answers the logic runtime's questions about formulas from the game's tables. Lookups by formula
 * read one column of its row; lookups by entity scan a whole table. Two methods choose among a
 * formula's inputs by walking threshold columns: HighestReached judges each position and
 * ChooseInput turns the last accepted one into an input. The static compose and conversion
 * catalogues share the template, while the dynamic one reads its own tables.
 */
#include "rules/interface_implement/logic/formula_catalogues.h"

#include "rules/table/column_of.h"

namespace rules {
namespace {

using Numbers = TableArray<int64_t>;

/// The highest threshold reached so far, on a walk along a column.
struct HighestReached {
  /// Whether `amount` reaches the threshold, and none before it was higher.
  bool Offer(int64_t threshold, int64_t amount) {
    // With thresholds 1, 5, 10 and amount 7, the first two are accepted and 10 is refused. A
    // threshold equal to the best passes, so the later of two equals wins; one below the starting
    // best is refused.
    if (threshold < best || amount < threshold) return false;
    best = threshold;
    return true;
  }

  int64_t best = 0;
};

/// The input at the last of the first `positions` that `passes`, which sees all of them in order.
Tid ChooseInput(Numbers inputs, int positions, const std::function<bool(int)>& passes) {
  int chosen = 0;
  // The walk never stops early, because the callers' tests carry state from one position to the
  // next.
  for (int i = 0; i < positions; ++i) {
    if (passes(i)) chosen = i;
  }
  // Position 0 also stands for "none passed", so the first input is the fallback, as it is when
  // the chosen position lies past the inputs. Without inputs the answer is 0.
  return inputs.empty() ? 0 : inputs[chosen < inputs.Count() ? chosen : 0];
}

template <class Table>
std::vector<Tid> TidsWhere(auto matches) {
  // Reads every row on each call and keeps table order; no match gives an empty vector.
  std::vector<Tid> tids;
  for (const Table& row : Table::Get()) {
    if (matches(row)) tids.push_back(row.tid);
  }
  return tids;
}

}  // namespace

template <class Interface, class Table>
std::vector<Tid> FormulaCatalogueOf<Interface, Table>::GetConditions(Tid formulaTid) {
  return ColumnOf(&Table::condition, formulaTid).ToVector();
}

template <class Interface, class Table>
std::vector<Tid> FormulaCatalogueOf<Interface, Table>::GetKeys(Tid formulaTid) {
  return ColumnOf(&Table::key, formulaTid).ToVector();
}

template <class Interface, class Table>
Tid FormulaCatalogueOf<Interface, Table>::GetStudy(Tid formulaTid) {
  return ColumnOf(&Table::study, formulaTid);
}

template <class Interface, class Table>
Tid FormulaCatalogueOf<Interface, Table>::GetInput(Tid formulaTid) {
  const Numbers inputs = ColumnOf(&Table::input, formulaTid);
  // The plain default, the first input, which is also what the two choosing methods fall back to.
  return inputs.empty() ? 0 : inputs.front();
}

template <class Interface, class Table>
Tid FormulaCatalogueOf<Interface, Table>::GetInputByEntity(Ptr<Entity> entity, Tid formulaTid) {
  const RowPtr<Table> row = Table::Get(formulaTid);
  if (!row) return 0;
  const Numbers levels = row->entity_index, properties = row->property_id, values = row->property_value;
  // Levels start from 0, but property values start from the smallest integer so that negative
  // thresholds can be reached.
  HighestReached level, value{std::numeric_limits<int64_t>::min()};
  // The level column sets the number of positions when it has entries, and the property columns
  // are then read at the same positions. With levels 1, 3, 5, property thresholds 0, 10, 20,
  // entity index 4 and property value 12, positions 0 and 1 pass both tests, so the second input
  // is chosen.
  return ChooseInput(row->input, levels.empty() ? properties.Count() : levels.Count(), [&](int i) {
    // Each column keeps its own best, so both are asked even when one fails.
    const bool byLevel = levels.empty() || level.Offer(levels[i], entity->Index());
    const bool byProperty =
        properties.empty() || value.Offer(values[i], ValueOf(entity->GetDynamicProperty<Int64>(properties[i])));
    return byLevel && byProperty;
  });
}

template <class Interface, class Table>
Tid FormulaCatalogueOf<Interface, Table>::GetInputByCount(int32_t count, Tid formulaTid) {
  const Numbers counts = ColumnOf(&Table::count, formulaTid);
  HighestReached highest;
  return ChooseInput(ColumnOf(&Table::input, formulaTid), counts.Count(),
                     [&](int i) { return highest.Offer(counts[i], count); });
}

// The member templates are defined in this source file, so other files can link only to the
// instances named here; a new pair of interface and table needs its own line.
template class FormulaCatalogueOf<IResourceComposeStatic, TwResourceComposeStaticTable>;
template class FormulaCatalogueOf<IResourceConversion, TwResourceConversionTable>;

std::vector<Tid> TarnwickResourceComposeStaticImplement::GetFormulaTidesByEntity(Tid entityTid) {
  return TidsWhere<TwResourceComposeStaticTable>([=](const auto& row) { return row.entity == entityTid; });
}

Tid TarnwickResourceComposeStaticImplement::GetEntity(Tid formulaTid) {
  return ColumnOf(&TwResourceComposeStaticTable::entity, formulaTid);
}

Tid TarnwickResourceComposeStaticImplement::GetResource(Tid formulaTid) {
  return ColumnOf(&TwResourceComposeStaticTable::target, formulaTid);
}

std::vector<Tid> TarnwickResourceConversionImplement::GetFormulaTidesByEntity(Tid entityTid) {
  // A conversion formula lists several entities, so this tests membership where the compose tables
  // compare a single one.
  return TidsWhere<TwResourceConversionTable>([=](const auto& row) { return row.entities.Contains(entityTid); });
}

std::vector<Tid> TarnwickResourceConversionImplement::GetEntities(Tid formulaTid) {
  return ColumnOf(&TwResourceConversionTable::entities, formulaTid).ToVector();
}

Tid TarnwickResourceConversionImplement::GetOutput(Tid formulaTid) {
  return ColumnOf(&TwResourceConversionTable::output, formulaTid);
}

std::vector<Tid> TarnwickResourceComposeDynamicImplement::GetResourceTidesByEntity(Tid entityTid) {
  return TidsWhere<TwResourceComposeDynamicTable>([=](const auto& row) { return row.entity == entityTid; });
}

std::vector<Tid> TarnwickResourceComposeDynamicImplement::GetConditions(Tid resourceTid) {
  return ColumnOf(&TwResourceComposeDynamicTable::condition, resourceTid).ToVector();
}

// Unlike the other questions, this one is only asked of targets that the table lists, so a missing row is an error.
std::optional<std::vector<Tid>> TarnwickResourceComposeDynamicImplement::GetKeys(Tid resourceTid) {
  const TableArray<int64_t>& keys = TwResourceComposeDynamicTable::Get(resourceTid)->key;
  // A key column that tests false gives nullopt, not an empty vector.
  return keys ? std::optional(keys.ToVector()) : std::nullopt;
}

auto TarnwickResourceComposeDynamicImplement::GetIngredientInput(Tid resourceTid) -> std::optional<IngredientInput> {
  const auto row = TwResourceComposeDynamicTable::Get(resourceTid);
  if (!row || !row->ingredient) return std::nullopt;
  return IngredientInput{row->ingredient.ToVector(), row->min.ToVector(), row->max.ToVector()};
}

auto TarnwickResourceComposeDynamicImplement::GetIngredientOutput(Tid resourceTid) -> std::optional<IngredientOutput> {
  // Outputs come from the decompose table, not the compose table that GetIngredientInput reads, so
  // a resource may have either one without the other.
  const auto row = TwResourceDecomposeTable::Get(resourceTid);
  if (!row || !row->ingredient) return std::nullopt;
  return IngredientOutput{row->ingredient.ToVector(), row->count.ToVector()};
}

}  // namespace rules
