// What the server tells a client of its own commits: what changed since the role's file last had it, and only that.
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/structure.schema.h"
#include "support/rules/game_tasks.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using namespace small_game;
using testing::ElementsAre;
using testing::IsEmpty;

/// The server's: the bag takes two stacks more.
constexpr Tid kWiden = 106;

std::string WideningGame() {
  return SmallGame() + R"(
extend Farm
  flow Widen = 106
    RESOURCE_HANDLE_RESOURCE_CONTAINER_CAPACITY_SETTING  CONTAINER=1 CAPACITY=8
)";
}

pb::net_tarnwick Flows(std::initializer_list<Tid> flowTids) {
  pb::net_tarnwick request;
  for (const Tid flowTid : flowTids) {
    pb::net_tarnwick_single& flow = *request.add_requests();
    flow.set_entity_uid(kFarm);
    flow.set_flow_id(flowTid);
    pb::any_value& amount =
        *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
    amount.set_id(DataStructureCode::INT64);
    amount.set_int64_value(1);
  }
  return request;
}

pb::net_counter_change Counter(Tid tid, int64_t dynamicId, int64_t value) {
  pb::net_counter_change change;
  change.set_counter_id(tid);
  change.set_dynamic_id(dynamicId);
  change.set_value(value);
  return change;
}

/// Of containers and purses alike, as "tid:capacity".
std::vector<std::string> CapacitiesTold(const pb::net_res_change& push) {
  std::vector<std::string> told;
  for (const auto& entry : push.capacity()) told.push_back(Format("{0}:{1}", entry.tid(), entry.value()));
  return told;
}

TEST(Pushes, ACapacityIsToldWhenItChangesAndOnlyThen) {
  LocalServer server(WideningGame());
  WireClient client(server.Port());
  client.LogIn("ann");
  ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kWiden})).status());
  ASSERT_THAT(client.TakePushIds(), ElementsAre(Port::ResChange.id));
  EXPECT_THAT(CapacitiesTold(client.LastPush(Port::ResChange)), ElementsAre("1:8"));

  // Stacks and coins change, in a bag and a purse whose room does not.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(client.Ask(Cmd::TarnwickDo, Flows({kFell, kReap})).status());
    ASSERT_THAT(client.TakePushIds(), testing::Contains(Port::ResChange.id));
    const pb::net_res_change push = client.LastPush(Port::ResChange);
    EXPECT_THAT(CapacitiesTold(push), IsEmpty()) << round;
    ASSERT_EQ(push.currency_size(), 1);
    EXPECT_EQ(push.currency(0).value(), 11 + round);
  }
  EXPECT_EQ(client.LogIn("ann").resources.resource_container_map().at(kBag).capacity(), 8);
}

// A counter that a request leaves where it was, or sets to the 0 that it had without a value of its own, is told
// nothing: the client would take an add of 0 for progress.
TEST(Pushes, ACounterIsToldOfARiseOrAFallAndOfNothingElse) {
  LocalServer server;
  WireClient client(server.Port());
  client.LogIn("ann");
  struct Step {
    int64_t command;
    pb::net_counter_change change;
    std::vector<int64_t> pushed;
  };
  const int64_t add = Cmd::CounterAdd.id, reset = Cmd::CounterReset.id;
  const int64_t rise = Port::CounterChangeAdd.id, fall = Port::CounterChangeReset.id;
  const Step steps[] = {
      {reset, Counter(rules::kPets, 9, 0), {}},  // the 0 that it had without a value
      {add, Counter(rules::kPets, 8, 4), {rise}},
      {reset, Counter(rules::kPets, 8, 4), {}},  // where it is
      {add, Counter(rules::kPets, 8, 0), {}},
      {reset, Counter(rules::kPets, 8, 1), {fall}},
      {add, Counter(rules::kCatches, 0, INT64_MAX), {rise}},
      {add, Counter(rules::kCatches, 0, 1), {}},  // at its largest
      {reset, Counter(rules::kCatches, 0, INT64_MAX), {}},
  };
  int64_t seq = 1;
  for (const Step& step : steps) {
    const pb::net_task_request_back reply = step.command == add ? client.Ask(Cmd::CounterAdd, step.change, ++seq)
                                                                : client.Ask(Cmd::CounterReset, step.change, ++seq);
    EXPECT_TRUE(reply.state());
    EXPECT_EQ(client.TakePushIds(), step.pushed) << step.command << " " << step.change.ShortDebugString();
  }
}

}  // namespace
}  // namespace server
