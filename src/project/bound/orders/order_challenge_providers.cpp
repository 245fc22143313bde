// The time-bound order challenge: the orders finished, and the grade and reward that their share reaches.
#include "binding/base/data_provider_of.h"
#include "rules/logic/orders/time_bound_orders.h"
#include "rules/structure/records/orders.h"
#include "rules/table/orders.schema.h"

namespace project {

/// How many orders of the challenge are finished. A change of the challenge starts it afresh; a flag that turns brings
/// the count up to date in place. Every flag is watched and the count taken again, rather than one added per flag
/// turned on, so that an order turned back to unfinished is not left counted.
class DPTimeBoundOrderChallengeOverCount : public DataProviderOf<Int64> {
  REFLECTED(DPTimeBoundOrderChallengeOverCount);

  Input<DSTimeBoundOrderChallenge> challengeProvider;

  Ref<Object> Initialize() override {
    Watch(challengeProvider);
    const Ptr<DSTimeBoundOrderChallenge> challenge = challengeProvider.Value();
    if (challenge) {
      for (const Ref<DSTimeBoundOrder>& order : challenge->Members().OrderList->Value())
        RegisterChangeEvent(order->Members().Over);
    }
    return Int64::New(Finished());
  }
  void OnEachValueChange(const ValueChange& change) override {
    if (Same(change.obj, challengeProvider.Value())) return ReDoInitialize();
    Publish(Finished());
  }

  int64_t Finished() const {
    const Ptr<DSTimeBoundOrderChallenge> challenge = challengeProvider.Value();
    if (!challenge) return 0;
    int64_t finished = 0;
    for (const Ref<DSTimeBoundOrder>& order : challenge->Members().OrderList->Value()) {
      if (order->Members().Over->Value()) ++finished;
    }
    return finished;
  }
};

DESCRIBE(DPTimeBoundOrderChallengeOverCount, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/限时订单-挑战完成数量")
    .Relied(FIELD(challengeProvider), "当前限时订单数据提供器");

/// What the share of finished orders reaches in one column of the challenge's row: the entry of the grade that the
/// settlement gives, or 0.
class ChallengeGradeValue : public ComputedProvider<Int64> {
  REFLECTED(ChallengeGradeValue);

 protected:
  Input<DSTimeBoundOrderChallenge> challengeProvider;
  Input<Int64> overCountProvider;

  virtual const TableArray<int64_t>& Column(const TimeBoundOrderChallengeTable& row) const = 0;

 private:
  int64_t Compute() override {
    const int orders = challengeProvider->Members().OrderList->Count();
    const int64_t finished = *overCountProvider;
    const RowPtr<TimeBoundOrderChallengeTable> row =
        TimeBoundOrderChallengeTable::Get(ValueOf(challengeProvider->Members().Tid));
    if (!row) return 0;
    const TableArray<int64_t>& column = Column(*row);
    const std::optional<int> grade = logic::ReachedGrade(*row, finished, orders);
    return grade && *grade < column.Count() ? column[*grade] : 0;
  }
  /// A change of the challenge or of the count starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(ChallengeGradeValue, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(challengeProvider), "当前限时订单条件数据提供器")
    .Relied(FIELD(overCountProvider), "完成数量数据提供器");

/// The text of the grade reached.
class DPTimeBoundOrderChallengeGradeText : public ChallengeGradeValue {
  REFLECTED(DPTimeBoundOrderChallengeGradeText);

  const TableArray<int64_t>& Column(const TimeBoundOrderChallengeTable& row) const override { return row.grade_text; }
};

DESCRIBE(DPTimeBoundOrderChallengeGradeText, "Project.Tarnwick.DataProvider").Menu("数据提供器/限时订单-挑战评级文本");

/// The reward package reached.
class DPTimeBoundOrderChallengeRewardPackage : public ChallengeGradeValue {
  REFLECTED(DPTimeBoundOrderChallengeRewardPackage);

  const TableArray<int64_t>& Column(const TimeBoundOrderChallengeTable& row) const override { return row.reward; }
};

DESCRIBE(DPTimeBoundOrderChallengeRewardPackage, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/限时订单-挑战评级奖励");

}  // namespace project
