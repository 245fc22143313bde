/*
 * Decides which tasks an express order may get, how many and how hard they are, and resets the
 * order records in their slots. To fill a slot, a caller finds the player's level, draws an array
 * configuration from it, reads the current variant from the flush counts and takes a reset order
 * from InitOrder. The tasks to deal out are sifted by CheckOrderAvailable and ranked by
 * CalcOrderDifficult. Only the owned counts are kept in the object; the rest works on the records
 * and tables passed in or looked up.
 */
#include "rules/logic/orders/express_order_utility.h"

#include <numeric>

#include "base/system/random.h"
#include "base/text/text.h"
#include "rules/table/soda_making.schema.h"
#include "rules/table/tasks.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace rules::logic {
namespace {

/// 0 while it is locked, and once it has been retired.
int64_t WeightOfLook(const ExpressOrderTable& look) {
  // A look that names no eliminating task is never retired.
  const bool retired = !look.task_eliminate.empty() && Tasks().IsOver(look.task_eliminate);
  return Tasks().IsOver(look.task_unlock) && !retired ? look.weight : 0;
}

bool IsOrderTaskUnlocked(const ComputeUnitParam& param, Tid tid) {
  const auto task = TaskTable::Get(tid);
  const auto info = ExpressOrderTaskInfoTable::Get(tid);
  if (!task || !info || !Tasks().IsOver(info->task_unlock)) return false;
  const auto studied = param.GetDynamicProperty<IdList>(DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA);
  if (!Holds(studied, info->soda_formula)) return false;

  const auto unlocked = param.GetDynamicProperty<IdList>(DynamicPropertyCode::G_UNLOCKED_RESOURCES);
  // Only the kinds of resource matter here, not how many the task asks for or the player owns.
  return std::ranges::all_of(Inventory().ParsePackageResourceCount(task->input).Keys(),
                             [&](Tid resource) { return Holds(unlocked, resource); });
}

}  // namespace

// The order of the table decides, and gaps do not matter: with the first and third rows reached
// but not the second, the third is returned. Callers choose what counts as reached, a completed
// task or only one that is over.
const ExpressOrderUpgradeTable& ExpressOrderUtility::Level(const std::function<bool(Tid)>& reached) {
  RowPtr<ExpressOrderUpgradeTable> level;
  for (const ExpressOrderUpgradeTable& row : ExpressOrderUpgradeTable::Get()) {
    if (reached(row.tid)) level = &row;
  }
  return *Require(level, "an express level");
}

Ref<DSExpressOrder> ExpressOrderUtility::InitOrder(ExpressOrderMap& orders, int64_t slot) {
  if (!orders.ContainsKey(slot)) orders.SetItem(slot, DSExpressOrder::New());
  const Ref<DSExpressOrder> order = orders.GetItem(slot);
  // A new order is reset too, since this is where it gets its look.
  ResetOrder(order->Members());
  return order;
}

void ExpressOrderUtility::ResetOrder(const DSExpressOrderData& order) {
  // The tasks have to go first: EmptyOrder clears the list that names them.
  for (const Tid task : ToPlain(order.Tasks)) Tasks().Delete(task);
  EmptyOrder(order);
  // A generator of its own, seeded by the clock: orders reset within one tick draw the same look.
  Random random = Random::SeededByLocalTicks();
  const ExpressOrderTable* look = PickByWeight(ExpressOrderTable::Get(), &WeightOfLook, random);
  order.Tid->SetValue(look ? look->tid : 0);
}

// Does not delete the tasks themselves, so callers do that beforehand. With the departure at 0 the
// order no longer counts as shipped.
void ExpressOrderUtility::EmptyOrder(const DSExpressOrderData& order) {
  order.DeliveryTime->SetValue(0);
  order.ShippingTime->SetValue(0);
  order.Tasks->Clear();
  order.OutputTidCountMap->Clear();
}

void ExpressOrderUtility::Report(const DSExpressOrderData& order, ExpressOrderEventReporter::EventType status) {
  ReportOnSuccess<ExpressOrderEventReporter>(ReportOf(order, status));
}

ExpressOrderEventReporter::EventInfo ExpressOrderUtility::ReportOf(const DSExpressOrderData& order,
                                                                   ExpressOrderEventReporter::EventType status) {
  // Tasks 11 and 12 give the id "11,12", so the id changes with the tasks and is empty without
  // them.
  return {.orderId = Join(ToPlain(order.Tasks), ","), .eventType = status};
}

bool ExpressOrderUtility::CheckOrderAvailable(const ComputeUnitParam& param, Tid task) {
  if (!IsOrderTaskUnlocked(param, task)) return false;
  // The row is known to exist, because the check above fails without it.
  const Tid rival = ExpressOrderTaskInfoTable::Get(task)->other_order_eliminate;
  return rival == 0 || !IsOrderTaskUnlocked(param, rival);
}

Tid ExpressOrderUtility::GetOrderArrayConfig(const ExpressOrderUpgradeTable& level) {
  const std::optional<int32_t> index = PickIndexByWeight(level.order_array_configs_weight);
  return index ? level.order_array_configs[*index] : 0;
}

ExpressOrderUtility::Variant ExpressOrderUtility::GetOrderArrayConfigByTimes(
    const Counts& flushTimes, const ExpressOrderArrayConfigTable& config) {
  // The variants take turns by the number of earlier fills. With order_count 2, 3, 1 and 4 fills,
  // the index is 4 mod 3 = 1, so there are 3 tasks, and their ranges begin after the first
  // variant's 2.
  const int64_t index = Remainder(ValueOf(flushTimes.GetItem(config.tid)), config.config_index.Count());
  const int64_t taskCount = config.order_count[index];
  return {taskCount, std::accumulate(config.order_count.begin(), config.order_count.begin() + index, int64_t{0})};
}

int64_t ExpressOrderUtility::CalcOrderDifficult(Tid task) {
  const auto row = TaskTable::Get(task);
  const CountMap asked = row ? Inventory().ParsePackageResourceCount(row->input) : CountMap();
  // A task that asks for no drink or for several kinds counts as 0, and so sorts among the
  // easiest.
  if (asked.Size() != 1) return 0;
  const auto& [drink, drinks] = asked.First();
  const auto soda = SodaWikiTable::Get(drink);
  IResourceConversion* formulas = GetExternalAction<IResourceConversion>();
  if (!soda || !formulas) return 0;

  int64_t difficulty = 0;
  for (const auto& [tid, each] : Inventory().ParsePackageResourceCount(formulas->GetInput(soda->formula))) {
    const auto ingredient = SodaIngredientTable::Get(tid);
    // Three drinks with 4 of an ingredient each need 12; with 5 owned and a difficulty of 2 this
    // adds 7 * 2 = 14. The floor of 0 keeps a surplus of one ingredient from making up for
    // another.
    if (ingredient)
      difficulty += ingredient->difficulty * std::max<int64_t>(drinks * each - GetResourceOwnCount(tid), 0);
  }
  return difficulty;
}

int64_t ExpressOrderUtility::GetResourceOwnCount(Tid resource) {
  // A count of 0 is remembered as well, so each resource is searched for once. Later changes to
  // the containers do not show in this object.
  if (const int64_t* known = m_OwnResTidCountMap.Find(resource)) return *known;
  int64_t count = 0;
  for (const auto& [tid, container] : Inventory().GetAllResourceContainers()) {
    for (const Ref<Resource>& stack : container->SelectsByTid(resource)) count += stack->Count();
  }
  return m_OwnResTidCountMap.Add(resource, count);
}

}  // namespace rules::logic
