#include "engine/frame/waiting.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/structure.schema.h"
#include "support/figure.h"
#include "support/project/whole_client.h"
#include "support/rules/game_resources.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

class ReturningPlayer : public WholeClientTest {
 public:
  ReturningPlayer() {
    StartGame(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  Wood = 2001
  Stone = 2002
entity Plot = 20  infinitely
  flow Grow = 21  autoFlush
    NOW_TIME
)");
  }
  void TestBody() override {}

  /// A login with so many entities and as many stacks, into a client that has none. The login is the worker's, and
  /// the main thread is blocked meanwhile and steps frames after it: what each waited for a processor, at times when
  /// the other could not run, is left out.
  double Time(int count) {
    const std::string reply = ReplyWith(count);
    Apply(ReplyWith(0));
    double workerWaited = 0;
    const double seconds = bench::RunningSeconds([&] { workerWaited = Apply(reply); });
    if (TarnwickManager::Instance()->GetEntities()->Count() != count) throw Error("The login was not applied");
    return seconds - workerWaited;
  }

 private:
  /// Returns the seconds that the worker waited for a processor during its part.
  double Apply(const std::string& bytes) {
    const auto reply = ParseMessage<pb::net_login_back>(bytes);
    double waited = 0;
    OnWorker([&] {
      waited = bench::WaitedSeconds();
      DataSyncManager::Instance()->Login(reply);
      waited = bench::WaitedSeconds() - waited;
    });
    WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess() && Waiting::List().empty(); });
    return waited;
  }

  std::string ReplyWith(int count) {
    saved = {};
    for (Uid uid = 1; uid <= count; ++uid) {
      pb::resource_container& bag = (*saved.resources.mutable_resource_container_map())[1];
      bag.set_capacity(count);
      pb::resource& stack = *bag.add_resources();
      stack.set_uid(uid);
      stack.set_tid(Id(uid % 2 == 0 ? "Wood" : "Stone"));
      stack.set_count(1 + uid % 9);
      (*saved.logic.mutable_entity_map())[uid] = Plot(uid);
    }
    return SerializeMessage(LoginReply());
  }

  /// With three properties; every tenth is growing.
  pb::entity Plot(Uid uid) const {
    pb::entity plot;
    plot.set_uid(uid);
    plot.set_tid(Id("Plot"));
    plot.set_index(uid);
    for (const Tid property : {1, 2, 3}) {
      pb::any_value& value = (*plot.mutable_dynamic_property())[property];
      value.set_id(DataStructureCode::INT64);
      value.set_int64_value(uid);
    }
    if (uid % 10 != 0) return plot;
    pb::flow_running& growth = (*plot.mutable_flow_running())[Id("Plot.Grow")];
    growth.add_indexes(1);
    growth.set_start(orvanta::Time::NowMillisecond());
    growth.set_duration(3'600'000);
    return plot;
  }
};

FIGURE("login.scale", 13) {
  ReturningPlayer player;
  return RatioOfTimes([&] { return player.Time(10'000); }, [&] { return player.Time(1'000); });
}

}  // namespace
}  // namespace project
