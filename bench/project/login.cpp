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

  /// A login with so many entities and as many stacks, into a client that has none: the processor time of all the
  /// game's threads, from the reply's arrival until the frames after it have nothing left to wait for. The login is
  /// the worker's, and the main thread is blocked meanwhile and steps frames after it, in each of which it waits for
  /// the worker again: one of them works while the other waits for it, so a wait for a processor on a busy machine,
  /// whichever thread it falls to, is no part of the time.
  double Time(int count) {
    const std::string reply = ReplyWith(count);
    Apply(ReplyWith(0));
    const double seconds = bench::ProcessorSeconds([&] { Apply(reply); });
    if (TarnwickManager::Instance()->GetEntities()->Count() != count) throw Error("The login was not applied");
    return seconds;
  }

 private:
  void Apply(const std::string& bytes) {
    const auto reply = ParseMessage<pb::net_login_back>(bytes);
    OnWorker([&] { DataSyncManager::Instance()->Login(reply); });
    WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess() && Waiting::List().empty(); });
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
