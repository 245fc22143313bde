// The time-bound order challenge: the orders finished, and the grade and reward that their share reaches.
#include "binding/base/data_provider_of.h"
#include "rules/structure/records/orders.h"
#include "rules/table/orders.schema.h"

namespace project {

/// How many orders of the challenge are finished.
class DPTimeBoundOrderChallengeOverCount : public ComputedProvider<Int64> {
  REFLECTED(DPTimeBoundOrderChallengeOverCount);

  Input<DSTimeBoundOrderChallenge> challengeProvider;

  int64_t Compute() override {
    int64_t finished = 0;
    for (const Ref<DSTimeBoundOrder>& order : challengeProvider->Members().OrderList->Value()) {
      if (Track(order->Members().Over)->Value()) ++finished;
    }
    return finished;
  }
};

DESCRIBE(DPTimeBoundOrderChallengeOverCount, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/限时订单-挑战完成数量")
    .Relied(FIELD(challengeProvider), "当前限时订单数据提供器");

/// What the share of finished orders reaches in one column of the challenge's row: the entry of the last threshold
/// that it is not below, or 0.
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
    int64_t reached = 0;
    for (int i = 0; i < row->rate_of_completion.Count(); ++i) {
      if (Reaches(finished, orders, row->rate_of_completion[i])) reached = i < column.Count() ? column[i] : 0;
    }
    return reached;
  }

  /// Whether finished / orders, in double precision, is not less than the threshold. A challenge without orders has
  /// the share 0 / 0, which is not a number and so less than no threshold: it reaches them all.
  static bool Reaches(int64_t finished, int orders, double threshold) {
    if (orders == 0 && finished == 0) return true;
    const double ratio = static_cast<double>(finished) / static_cast<double>(orders);
    return !(ratio < threshold);
  }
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
