// The protocol's page, held against the code and the sample's server.
#include "base/text/text.h"
#include "rules/structure/value_kinds.h"
#include "server/wire/protocol_fixture.h"

namespace server {
namespace {

using testing::HasSubstr;

// An outside client learns the codes from this table alone.
TEST(ProtocolDocument, ListsEveryTypeCodeOfAnAnyValue) {
  // Holds only the kinds that have no message of their own. The lookup below uses `at`, so a new
  // scalar kind without an entry here throws and fails the test.
  const std::map<int64_t, std::string_view> scalarFields{{DataStructureCode::INT64, "int64_value"},
                                                         {DataStructureCode::DOUBLE, "double_value"},
                                                         {DataStructureCode::BOOL, "bool_value"},
                                                         {DataStructureCode::STRING, "string_value"}};
  // Header and rows form one text, so a missing, changed or reordered row fails the match; text
  // after the last row is not checked.
  std::string table = "| `id` | the value |\n|---|---|\n";
  for (const ValueKind& kind : ValueKind::All()) {
    // A kind with several codes gets a single row, its codes joined by ", ". The first code alone
    // picks the scalar field, and only when there is no message name.
    table += Format("| {0} | {1} |\n", Join(kind.codes, ", "),
                    kind.messageName.empty() ? Format("`{0}`", scalarFields.at(kind.codes.front()))
                                             : Format("`{0}` in `value`", kind.messageName));
  }
  EXPECT_THAT(ReadFile(Path(ISLAND_SOURCE_DIR) / "docs/server/protocol.md"), HasSubstr(table)) << table;
}

// The example of the sowing is what the sample's server answers a new role.
TEST(ProtocolDocument, ShowsTheSowingOfTheSamplesFarm) {
  constexpr Tid kFarmEntity = 100, kPlotEntity = 200, kSow = 203, kCarrotSeeds = 2101;
  LocalServer server(LocalServer::SampleGame{});
  WireClient client(server.Port());
  const RoleState state = client.LogIn("ann");
  Uid farm = 0;
  std::vector<Uid> plots;
  // A protobuf map has no fixed order. Sorted by uid, `plots` has its lowest uid in front and its
  // highest at the back, as the page's "uids {3} to {4}" needs.
  for (const auto& [uid, entity] : SortedByKey(state.logic.entity_map())) {
    if (entity.tid() == kFarmEntity) farm = uid;
    if (entity.tid() == kPlotEntity) plots.push_back(uid);
  }
  ASSERT_NE(farm, 0);
  // The page spells out "six" in words, so the count is held here and not by the formatted line.
  ASSERT_EQ(plots.size(), 6u);

  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(plots.front());
  flow.set_flow_id(kSow);
  // The parameter maps a code to a list of values; `id` names the kind of the value set beside it.
  pb::any_value& seed = *(*flow.mutable_parameter())[tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
  seed.set_id(DataStructureCode::INT64);
  seed.set_int64_value(kCarrotSeeds);
  const pb::net_tarnwick_back reply = client.Ask(Cmd::TarnwickDo, request, 7);
  ASSERT_TRUE(reply.status());
  const pb::net_res_change push = client.LastPush(Port::ResChange);
  ASSERT_EQ(push.resources_size(), 1);
  // `seeds` and `plot` refer into `push` and `reply`, which must stay alive until the lines are
  // formatted.
  const pb::resource& seeds = push.resources(0).value();
  const pb::entity& plot = reply.entity_map().at(plots.front());

  const std::string document = ReadFile(Path(ISLAND_SOURCE_DIR) / "docs/server/protocol.md");
  // Each line is sought on its own, so their order on the page is not checked. Doubled braces
  // print as single ones.
  for (const std::string& line : {
           Format(
               "The sample farm (entity `Farm` = {0}, uid {1}) has six plots (entity `Plot` = {2}, uids {3} to {4}).",
               kFarmEntity, farm, kPlotEntity, plots.front(), plots.back()),
           Format("  requests {{ entity_uid: {0}  flow_id: {1}", plots.front(), kSow),
           Format("net_res_change {{ resources {{ type: mod  container: {0}  value {{ tid: {1}  uid: {2}  count: {3} "
                  "}} }} }}",
                  push.resources(0).container(), seeds.tid(), seeds.uid(), seeds.count()),
           Format("  status: true  entity_uid: {0}\n", plots.front()),
           Format("  entity_map {{ key: {0}  value {{ uid: {0}  tid: {1}  index: {2}  parent: {3}\n", plot.uid(),
                  plot.tid(), plot.index(), plot.parent()),
       }) {
    EXPECT_NE(document.find(line), std::string::npos) << "docs/server/protocol.md lacks: " << line;
  }
}

}  // namespace
}  // namespace server
