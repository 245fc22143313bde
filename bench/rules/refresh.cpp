#include "orvanta/time/time.h"
#include "rules/common.h"
#include "rules/logic/auto_refresh.h"
#include "rules/logic/properties.schema.h"
#include "support/figure.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

constexpr int kRefreshKinds = 500;

/// Kinds 1 to 500, each with a daily refresh flow at noon.
std::string RefreshKindsContent() {
  std::string text = "properties Refreshed = 77\n  LAST_TIME_FOR_FIXED_EVERYDAY\n";
  for (int kind = 1; kind <= kRefreshKinds; ++kind) {
    text += Format(
        "entity Kind{0} = {1}  infinitely\n  static Noon = [43200]\n  flow Daily = {2}  autoFlush\n"
        "    FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon\n",
        kind, 100'000 + kind, 200'000 + kind);
  }
  return text;
}

class RefreshingPlayer : public GameLogicTest {
 public:
  RefreshingPlayer() { SetUp(); }
  void TestBody() override {}

  /// Setting up a scheduler for `count` entities of `kinds` kinds, all refreshed this morning, so that each gets a
  /// timer.
  double SetUpSeconds(int count, int kinds) {
    OnWorker([&] {
      std::vector<int64_t> uids = Manager().GetEntities()->Keys();
      for (const int64_t uid : uids) Manager().RemoveEntity(uid);
      for (int i = 1; i <= count; ++i) {
        const Ref<Entity> entity = Entity::New(i, 100'000 + 1 + i % kinds, 1, 0);
        entity->DynamicPropertyMap()->SetItem(tarnwick::table::DynamicPropertyCode::LEVEL, Int64::New(1));
        entity->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY,
                                              Int64::New(orvanta::Time::NowMillisecond() - 1000));
        Manager().AddEntity(entity);
      }
    });
    Settle();
    const Ref<TarnwickAutoRefresh> scheduler = Make<TarnwickAutoRefresh>();
    const double seconds = bench::RunningSeconds([&] { scheduler->SetUp(); });
    size_t timers = 0;
    for (const auto& [uid, flows] : scheduler->Timers()) timers += flows.Size();
    if (timers != static_cast<size_t>(count)) throw Error(Format("{0} timers for {1} entities", timers, count));
    return seconds;
  }

 protected:
  std::string BaseContent() const override { return GameLogicTest::BaseContent() + RefreshKindsContent(); }
};

FIGURE("refresh.scale", 13) {
  RefreshingPlayer player;
  Time::SetServerTime(1'704'038'400'000 + 10 * 3'600'000, 0);  // 10:00, before the noon refresh
  return RatioOfTimes([&] { return player.SetUpSeconds(5'000, kRefreshKinds); },
                      [&] { return player.SetUpSeconds(500, kRefreshKinds / 10); });
}

}  // namespace
}  // namespace rules
