// Express orders: numbered slots, each with a few tasks that ask for drinks. See docs/game/trade.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/common_steps.h"
#include "rules/structure/records/orders.h"
#include "rules/table/orders.schema.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"

namespace rules::logic {

/// F_EXPRESS_ORDER_MAP: the orders by slot.
using ExpressOrderMap = Dictionary<int64_t, DSExpressOrder>;

/// Whether the order has been sent off: it is on its way, or back and not yet claimed.
bool IsShipped(const DSExpressOrderData& order);
/// When it is back and its reward may be claimed, in ms; the screens count down to it.
int64_t ArrivalOf(const DSExpressOrderData& order);

/// The rules by which orders are made up. An object remembers what the player owns, so it lasts for one step.
class ExpressOrderUtility {
 public:
  /// One of the shapes that an array configuration cycles through.
  struct Variant {
    int64_t taskCount = 0;
    /// Where its pairs begin in `order_difficulty_range`.
    int64_t firstRange = 0;
  };

  /// The last level whose task has been `reached`. The step fails without one.
  static const ExpressOrderUpgradeTable& Level(const std::function<bool(Tid)>& reached);

  /// The slot's order, made if need be, and reset.
  static Ref<DSExpressOrder> InitOrder(ExpressOrderMap& orders, int64_t slot);
  /// Deletes its tasks, empties it and draws a new look, which is 0 if none is eligible.
  static void ResetOrder(const DSExpressOrderData& order);
  /// Leaves only the look.
  static void EmptyOrder(const DSExpressOrderData& order);
  static void Report(const DSExpressOrderData& order, ExpressOrderEventReporter::EventType status);
  static ExpressOrderEventReporter::EventInfo ReportOf(const DSExpressOrderData& order,
                                                       ExpressOrderEventReporter::EventType status);

  /// The player can make what the task asks for, and not yet what replaces it. Reads G_STUDIED_CONVERSION_FORMULA and
  /// G_UNLOCKED_RESOURCES.
  static bool CheckOrderAvailable(const ComputeUnitParam& param, Tid task);
  /// Drawn by weight; 0 when nothing has any.
  static Tid GetOrderArrayConfig(const ExpressOrderUpgradeTable& level);
  static Variant GetOrderArrayConfigByTimes(const Counts& flushTimes, const ExpressOrderArrayConfigTable& config);

  /// What the ingredients that the player still lacks for the task's drink weigh.
  int64_t CalcOrderDifficult(Tid task);
  /// In all containers; currencies do not count.
  int64_t GetResourceOwnCount(Tid resource);

 private:
  CountMap m_OwnResTidCountMap;
};

}  // namespace rules::logic
