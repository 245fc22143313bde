/*
 * Tests the daily refresh end to end: a flow that comes due runs on the client, and its result is
 * read from the sync that the test server receives. The fixture sets the server's clock to Monday
 * at ten, installs one farm flow with points at midnight and noon, and puts a farm into the saved
 * game before the login. The tests then move time on and compare the pending timers with what was
 * written back.
 */
#include "orvanta/time/time.h"
#include "rules/logic/auto_refresh.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "support/rules/whole_client.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules::logic {
namespace {

using testing::Key;
using testing::UnorderedElementsAre;

/// Monday 2024-01-01 00:00 in UTC+8.
constexpr int64_t kMondayMidnight = 1'704'038'400'000;
// Takes fractions and negative hours: At(0.5) is 00:30 on Monday, At(24) is Tuesday's midnight and
// At(-48) is Saturday's.
constexpr int64_t At(double hours) { return kMondayMidnight + static_cast<int64_t>(hours * 3'600'000); }
constexpr Tid kFarm = 700, kDaily = 701, kRuns = 900032, kOpen = 900096;
constexpr Tid kLastDaily = DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY;

pb::any_value Encoded(int64_t value) {
  const Ref<Int64> boxed = Int64::New(value);
  return ProtobufUtility::Encode(ProtobufUtility::ToCode(boxed), boxed);
}

/// The refresh scheduler in the whole client: a refresh flow runs on the client, which writes its result back.
class RefreshWithServer : public WholeClientTest {
 protected:
  void SetUp() override {
    server.serverTime = At(10);  // which the client takes at its handshake
    StartGame(R"(
      properties Farming = 77
        Runs = 900032  structure=INT64
        Open = 900096  structure=INT64
        LAST_TIME_FOR_FIXED_EVERYDAY
      entity Farm = 700  infinitely
        static Noon = [0, 43200]
        flow Daily = 701  autoFlush clientExecute
          FLUSH_TIME_CHECK_FOR_FIXED_EVERYDAY TIME=Noon
          ASSERT_VALUE_INT64_GREATER VALUE=0 on=Open
          HANDLE_VALUE_INT64_ADD VALUE=1 on=Runs
    )",
              {&TypeOf<TarnwickAutoRefresh>()});
    // The scheduler may become ready only after StartGame returns; waiting here lets the tests
    // count on its timers right after the login.
    Await([] { return TarnwickAutoRefresh::Instance()->Ready(); });
  }

  /// Logs in at ten on Monday with one farm.
  void LogInWithFarm(int64_t lastDaily, bool open) {
    pb::entity farm;
    farm.set_uid(1);
    farm.set_tid(kFarm);
    farm.set_index(1);
    (*farm.mutable_dynamic_property())[tarnwick::table::DynamicPropertyCode::LEVEL] = Encoded(1);  // created
    (*farm.mutable_dynamic_property())[kLastDaily] = Encoded(lastDaily);
    (*farm.mutable_dynamic_property())[kOpen] = Encoded(open ? 1 : 0);
    (*farm.mutable_dynamic_property())[kRuns] = Encoded(0);
    (*saved.logic.mutable_entity_map())[1] = farm;
    LogIn();
    Digest();
  }
  static std::vector<int64_t> TimedFlows() {
    const auto* timers = TarnwickAutoRefresh::Instance()->Timers().Find(1);
    return timers ? timers->Keys() : std::vector<int64_t>{};
  }
  /// Moves both clocks on in one frame, and lets what that starts finish.
  void Pass(double seconds) {
    StepFrames(1, seconds);
    Digest();
  }
  /// The farm's properties in the write-back that the server must now be waiting to confirm.
  OrderedMap<Tid, int64_t> WrittenBack() {
    const pb::data_sync sync = TakeSync();
    EXPECT_THAT(sync.update_entities(), UnorderedElementsAre(Key(1)));
    OrderedMap<Tid, int64_t> written;
    // EXPECT_THAT does not end the function, and at(1) on a map without that key would abort the
    // whole run.
    if (!sync.update_entities().contains(1)) return written;
    for (const Tid tid : {kLastDaily, kRuns}) {
      const auto& properties = sync.update_entities().at(1).dynamic_property();
      // A property that the client did not send stays out of the map, so a caller can tell it from
      // a zero.
      if (properties.contains(tid)) written[tid] = properties.at(tid).int64_value();
    }
    return written;
  }
};

TEST_F(RefreshWithServer, ADailyFlowRunsAtItsPointIsWrittenBackAndIsScheduledOnceForTheNext) {
  // The record of 00:30 covers midnight's point, so noon, two hours off, is next.
  LogInWithFarm(At(0.5), true);
  EXPECT_THAT(TimedFlows(), UnorderedElementsAre(kDaily));

  Pass(2 * 3600 - 5);
  EXPECT_THAT(server.received, testing::IsEmpty());
  // The two steps end at 11:59:55 and 12:00:01, so a run on the wrong side of noon shows.
  Pass(6);
  OrderedMap<Tid, int64_t> written = WrittenBack();
  EXPECT_EQ(written[kRuns], 1);
  // The record holds the point itself, not the second at which the flow ran.
  EXPECT_EQ(written[kLastDaily], At(12));
  EXPECT_THAT(TimedFlows(), UnorderedElementsAre(kDaily));

  // Tomorrow's midnight, once.
  Pass(12 * 3600 - 5);
  EXPECT_THAT(server.received, testing::IsEmpty());
  Pass(6);
  written = WrittenBack();
  EXPECT_EQ(written[kRuns], 2);
  EXPECT_EQ(written[kLastDaily], At(24));
  Pass(1.1);
  EXPECT_THAT(server.received, testing::IsEmpty());
  EXPECT_THAT(TimedFlows(), UnorderedElementsAre(kDaily));
}

TEST_F(RefreshWithServer, AFailingFlowRunsAgainASecondLaterUntilTheServerLetsItThrough) {
  // Two days without a refresh make the flow due at login, but Open is 0 and its check asks for
  // more than 0.
  LogInWithFarm(At(-48), false);
  // It ran at once, failed, wrote nothing and waits a second.
  EXPECT_THAT(server.received, testing::IsEmpty());
  EXPECT_THAT(TimedFlows(), UnorderedElementsAre(kDaily));
  Pass(1.1);
  EXPECT_THAT(server.received, testing::IsEmpty());

  pb::net_tarnwick_change change;
  pb::entity farm = saved.logic.entity_map().at(1);
  (*farm.mutable_dynamic_property())[kOpen] = Encoded(1);
  (*change.mutable_entity_map())[1] = farm;
  server.Push(Port::TarnwickChange.id, change);
  Digest();
  // The retry at 1.1 seconds failed and set the next for about 2.1. This step ends at 1.6, so the
  // pushed change alone must not start the flow; the next step ends at 2.2.
  Pass(0.5);
  EXPECT_THAT(server.received, testing::IsEmpty());
  Pass(0.6);
  const OrderedMap<Tid, int64_t> written = WrittenBack();
  EXPECT_EQ(written.Find(kRuns) ? *written.Find(kRuns) : -1, 1);
  // The record jumps from Saturday to the latest point passed, today's midnight, and the points
  // missed in between add no runs.
  EXPECT_EQ(written.Find(kLastDaily) ? *written.Find(kLastDaily) : -1, At(0));
  Pass(1.1);
  EXPECT_THAT(server.received, testing::IsEmpty());
}

}  // namespace
}  // namespace rules::logic
