// A time-bound challenge: orders for materials, filled against the clock. It is made up, settled when the time is up or
// all is handed in, and removed with its reward. There is one at a time.
#include "rules/logic/orders/time_bound_orders.h"

#include "rules/logic/base/common_steps.h"
#include "rules/structure/records/orders.h"
#include "rules/table/orders.schema.h"

namespace rules::logic {

std::optional<int> ReachedGrade(const TimeBoundOrderChallengeTable& row, int64_t handedIn, int64_t orders) {
  std::optional<int> reached;
  for (int i = 0; i < row.rate_of_completion.Count(); ++i) {
    if (orders > 0 && static_cast<double>(handedIn) / orders < row.rate_of_completion[i]) break;
    reached = i;
  }
  return reached;
}

namespace {

constexpr Tid kChallenge = DynamicPropertyCode::CURRENT_TIME_BOUND_ORDER_CHALLENGE;

class CUFTimeBoundOrderChallengeFlush : public ComputeUnit {
  using Materials = std::vector<RowPtr<OrderMaterialInfoTable>>;
  struct Level {
    const OrderDifficultyLevelTable& row;
    Materials materials;
  };

  Status Run(ComputeUnitParam& param) override {
    if (param.GetDynamicProperty(kChallenge)) return Fail();
    const auto rows = TimeBoundOrderChallengeTable::Get();
    const auto row =
        std::ranges::find_if(rows, [](const auto& row) { return row.condition <= 0 || Tasks().IsOver(row.condition); });
    const std::vector<Level> levels = UnlockedLevels(param);
    if (row == rows.end() || levels.empty()) return Fail();

    const Ref<DSTimeBoundOrderChallenge> challenge = DSTimeBoundOrderChallenge::New();
    challenge->Members().Tid->SetValue(row->tid);
    challenge->Members().StartTime->SetValue(param.GetMemory<int64_t>(role::TIME));
    DrawOrders(*row, levels, *challenge->Members().OrderList);
    param.SetDynamicProperty(kChallenge, challenge);
    return Success;
  }

  /// The difficulty levels of which the player has unlocked a material.
  static std::vector<Level> UnlockedLevels(const ComputeUnitParam& param) {
    const auto unlocked = ToPlain(param.GetDynamicProperty<IdList>(DynamicPropertyCode::G_UNLOCKED_RESOURCES));
    std::vector<Level> levels;
    for (const OrderDifficultyLevelTable& row : OrderDifficultyLevelTable::Get()) {
      Materials materials;
      for (const Tid tid : unlocked) {
        const auto material = OrderMaterialInfoTable::Get(tid);
        if (material && material->difficulty == row.tid) materials.push_back(material);
      }
      if (!materials.empty()) levels.push_back({row, std::move(materials)});
    }
    return levels;
  }

  /// Each level gets its share of the orders and of the worth. Rounding may leave fewer orders than were drawn.
  static void DrawOrders(const TimeBoundOrderChallengeTable& row, const std::vector<Level>& levels,
                         List<DSTimeBoundOrder>& orders) {
    // The count and each level's materials are drawn by generators of their own, seeded with the clock's ticks.
    const int64_t most =
        Random::SeededByLocalTicks().Int64(row.order_count_range.x, int64_t{row.order_count_range.y} + 1);
    double countWeights = 0, worthWeights = 0;
    for (const Level& level : levels) {
      countWeights += level.row.count_weight;
      worthWeights += level.row.worth_weight;
    }

    for (const Level& level : levels) {
      const int64_t count = RoundToInt64(level.row.count_weight / countWeights * most);
      if (count < 1) continue;
      const double worth = row.order_total_worth * (level.row.worth_weight / worthWeights) / count;
      const Materials choices = WorthAbout(level.materials, worth / row.order_material_count, worth);
      Random random = Random::SeededByLocalTicks();
      for (int64_t i = 0; i < count && orders.Count() < most; ++i) {
        const OrderMaterialInfoTable& material = *random.Pick(choices);
        AddOrder(orders, material.tid, std::min(RoundToInt64(worth / material.worth), row.order_material_count));
      }
    }
  }

  /// Widens the range until a material falls into it. With a worth that is not positive, none ever does.
  static Materials WorthAbout(const Materials& materials, double low, double high) {
    for (; low > 0 && std::isfinite(high); low *= 0.5, high *= 2) {
      Materials choices = materials;
      std::erase_if(choices, [&](auto material) { return material->worth < low || material->worth > high; });
      if (!choices.empty()) return choices;
    }
    ThrowMissingInStep("a positive worth in difficulty level [{0}]", materials.front()->difficulty);
  }

  static void AddOrder(List<DSTimeBoundOrder>& orders, Tid material, int64_t count) {
    const Ref<DSTimeBoundOrder> order = DSTimeBoundOrder::New();
    // Stored challenges and the server number their orders from -1.
    order->Members().Index->SetValue(orders.Count() - 1);
    order->Members().Tid->SetValue(material);
    order->Members().Count->SetValue(count);
    orders.AddItem(order);
  }
};
COMPUTE_UNIT(CUFTimeBoundOrderChallengeFlush, ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_FLUSH)
    .Uses({kChallenge, DynamicPropertyCode::G_UNLOCKED_RESOURCES});

/// A step that fails without a challenge.
class ChallengeStep : public ComputeUnit {
 protected:
  using Challenge = DSTimeBoundOrderChallengeData;

  virtual Status RunOn(ComputeUnitParam& param, const Challenge& challenge) = 0;

  static const TimeBoundOrderChallengeTable& RowOf(const Challenge& challenge) {
    return RequireRow<TimeBoundOrderChallengeTable>(challenge.Tid->Value());
  }
  static int64_t Deadline(const Challenge& challenge) {
    return challenge.StartTime->Value() + RowOf(challenge).time_limit * 1000;
  }
  static bool IsSettled(const Challenge& challenge) { return challenge.SettleTime->Value() > 0; }
  static int64_t HandedIn(const Challenge& challenge) {
    return std::ranges::count_if(challenge.OrderList->Value(),
                                 [](const auto& order) { return order->Members().Over->Value(); });
  }

 private:
  Status Run(ComputeUnitParam& param) final {
    const auto challenge = param.GetDynamicProperty<DSTimeBoundOrderChallenge>(kChallenge);
    return challenge ? RunOn(param, challenge->Members()) : Fail();
  }
};

/// Says what the order takes and pays; the flow's later steps move it.
class CUFTimeBoundOrderInput : public ChallengeStep {
  Status RunOn(ComputeUnitParam& param, const Challenge& challenge) override {
    const auto index = param.GetMemory<int64_t>(role::INDEX);
    const int position = challenge.OrderList->GetItemIndexWhere(
        [&](const auto& order) { return order->Members().Index->Value() == index; });
    if (position < 0) return Fail();
    const DSTimeBoundOrderData& order = challenge.OrderList->GetItem(position)->Members();
    const auto& material = RequireRow<OrderMaterialInfoTable>(order.Tid->Value());

    order.Over->SetValue(true);
    param.SetMemory(role::TID_COUNT_MAP, CountMap{{material.tid, order.Count->Value()}});
    param.SetMemory(role::CURRENCY_COUNT, material.buff_currency_count);
    return Success;
  }
};
COMPUTE_UNIT(CUFTimeBoundOrderInput, ComputeUnitCode::F_TIME_BOUND_ORDER_INPUT).Uses({kChallenge});

/// Whether it is time to settle.
class CUFTimeBoundOrderChallengeCheck : public ChallengeStep {
  Status RunOn(ComputeUnitParam& param, const Challenge& challenge) override {
    if (IsSettled(challenge)) return Fail();
    const auto now = param.GetMemory<int64_t>(role::TIME);
    if (now < Deadline(challenge) && HandedIn(challenge) < challenge.OrderList->Count()) return Fail();
    param.SetMemory(role::ENTER_SETTLEMENT, true);
    return Success;
  }
};
COMPUTE_UNIT(CUFTimeBoundOrderChallengeCheck, ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_CHECK).Uses({kChallenge});

/// A late settlement is dated back to the deadline, so that it does not delay the reward.
class CUFTimeBoundOrderChallengeSettle : public ChallengeStep {
  Status RunOn(ComputeUnitParam& param, const Challenge& challenge) override {
    const auto now = param.GetMemory<int64_t>(role::TIME);
    challenge.SettleTime->SetValue(std::min(now, Deadline(challenge)));
    challenge.Reward->SetValue(EarnedReward(challenge));
    return Success;
  }

  static Tid EarnedReward(const Challenge& challenge) {
    const TimeBoundOrderChallengeTable& row = RowOf(challenge);
    const std::optional<int> grade = ReachedGrade(row, HandedIn(challenge), challenge.OrderList->Count());
    return grade ? row.reward[*grade] : 0;
  }
};
COMPUTE_UNIT(CUFTimeBoundOrderChallengeSettle, ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_SETTLE).Uses({kChallenge});

class CUFTimeBoundOrderChallengeGetReward : public ChallengeStep {
  Status RunOn(ComputeUnitParam& param, const Challenge& challenge) override {
    const auto now = param.GetMemory<int64_t>(role::TIME);
    // One never settled counts its wait from 0, and goes with no reward.
    if (now < challenge.SettleTime->Value() + RowOf(challenge).settle_time * 1000) return Fail();
    param.SetMemory(role::REWARD_PACKAGE, challenge.Reward->Value());
    param.DeleteDynamicProperty(kChallenge);
    return Success;
  }
};
COMPUTE_UNIT(CUFTimeBoundOrderChallengeGetReward, ComputeUnitCode::F_TIME_BOUND_ORDER_CHALLENGE_GET_REWARD)
    .Uses({kChallenge});

}  // namespace
}  // namespace rules::logic
