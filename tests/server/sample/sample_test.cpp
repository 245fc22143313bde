// Games that a script cannot play alone: beside another server, with a second device, a broken archive, and what
// the server stores of a hoisted pennant.
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/network_settings.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/structure.schema.h"
#include "server/sample/sample_fixture.h"
#include "support/engine/http_server.h"
#include "support/server/wire_client.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using testing::HasSubstr;

/// A game that `./dev play` starts redeems its codes on its own server's service, though another listens on the port
/// that a game asks by default: another game's server, say, which knows other codes.
TEST_F(Sample, AGamePlayedBesideAnotherServerRedeemsItsGiftCodesOnItsOwn) {
  const std::string service = rules::NetworkSettings::Current().giftCodeService;
  std::optional<engine::HttpServer> other;
  try {
    other.emplace([](const engine::HttpServer::Request&) { return engine::HttpServer::Reply(400, "{}"); },
                  std::stoi(service.substr(service.rfind(':') + 1)));
  } catch (const Error&) {
    // Something else holds it already, which does as well.
  }
  const LocalServer own{LocalServer::SampleGame{.moreTables = "table GiftCodeTable\n  2  code=\"OURSONLY\"\n"}};
  folder.Write("gift.play", "timeout 90\n" + std::string(kAccept) + std::string(kToTheFarm) +
                                "wait text \"Harvest crops\"\nclick Hud/Settings\nclick Gift/Code\ntype \"OURSONLY\"\n"
                                "click Redeem\nwait text \"The gift code has been redeemed.\" in Message\n");
  ExpectSuccess(ChildProcess((kSource / "tools/play.sh").string(),
                             {Format("{0}/bin", ISLAND_BINARY_DIR), "--headless", "--content", own.Package(), "--data",
                              folder / "device", "--script", folder / "gift.play"}));
}

// A start-up flow that cannot run, since it is no flow that makes an entity: the server's log says so, and a script
// played by ./dev play fails on it unless it expects it.
TEST_F(Sample, AScriptFailsOnWhatItsServerLogs) {
  // A start-up flow that fails, which the packer refuses: written into the package after it.
  LocalServer own{LocalServer::SampleGame{}};
  EXPECT_EQ(own.Process().Stop(), 0);
  ChangePackedTable(own.Package(), "Tarnwick/StartupTable.txt", "{", R"({"99":{"tid":99,"flowTid":1803},)");
  own.Start();
  const auto play = [&](std::string_view name, std::string_view expects) {
    folder.Write(name, Format("timeout 90\n{0}click Play\nwait text \"Aboard your ship\"\n{1}", kAccept, expects));
    return ChildProcess((kSource / "tools/play.sh").string(),
                        {Format("{0}/bin", ISLAND_BINARY_DIR), "--headless", "--content", own.Package(), "--data",
                         folder / Format("{0}.data", name), "--script", folder / name});
  };
  ChildProcess failing = play("failing.play", "");
  EXPECT_EQ(failing.Wait(), 1) << failing.Output();
  EXPECT_THAT(failing.Output(), testing::ContainsRegex("failing.play:[0-9]+: .*: (an error|a content warning) was "
                                                       "logged: the server: "));
  ExpectSuccess(play("expecting.play", "expect error \"[1803]\"\nexpect error \"初始化执行流程失败！[1803]\"\n"));
}

TEST_F(Sample, WithoutAServerThePlayerIsToldSoInTheirLanguage) {
  localServer.Process().Stop();
  Speak("zh_CN.UTF-8");
  ExpectSuccess(
      Start("click Accept\n"
            "click Play\n"
            "wait text \"无法连接服务器\" in Error\n"
            "expect gone Loading\n"
            "expect error \"通信出现异常\"\n"));
}

TEST_F(Sample, ASecondDeviceTakesOverAndTheFirstTakesBack) {
  ChildProcess first =
      Start(std::string(kAccept) + std::string(kToTheFarm) + "wait Plots/Sow\n" + Reach("playing.png") +
            "wait text \"another device\" in Error\n"
            // long enough for the other device to go ashore and sow
            "wait seconds 10\n"
            "screenshot build/screenshots/taken_over.png\n"
            "click Play\n"
            "wait Plots/Water\n");
  Await("playing.png", first);
  folder.Write("other/device-id", ReadFile(folder / "device/device-id"));
  ExpectSuccess(
      Start(std::string(kAccept) + std::string(kBackToTheFarm) + "click Plots/Sow\nwait Plots/Water\n", "other"));
  ExpectSuccess(std::move(first));
}

TEST_F(Sample, ACorruptTableArchiveEndsTheStartWithAMessage) {
  const Path archive = localServer.Package() / "Table.bytes";
  WriteFile(archive, ReadFile(archive).substr(0, 1000));
  ChildProcess game("island", {"--headless", "--content", localServer.Package(), "--data", folder / "device"});
  EXPECT_EQ(game.Wait(), 1);
  EXPECT_THAT(game.Output(), testing::ContainsRegex("Cannot read the archive .*Table.bytes"));
  EXPECT_THAT(game.Output(), testing::Not(HasSubstr("表格资源不存在")));
}

/// The pennant's keeper and its flow that hoists it, in ship.table.
constexpr Tid kPennant = 710, kHoist = 712, kShipPart = 500, kSloop = 1;

pb::net_tarnwick Hoist(Uid pennant, Uid ship, const pb::any_value& spot) {
  using tarnwick::table::ComputeUnitCode;
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(pennant);
  flow.set_flow_id(kHoist);
  pb::any_value& on = *(*flow.mutable_parameter())[ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
  on.set_id(DataStructureCode::INT64);
  on.set_int64_value(ship);
  *(*flow.mutable_parameter())[ComputeUnitCode::CLIENT_PARAM_VECTOR3].add_value() = spot;
  return request;
}

Uid EntityOf(const RoleState& state, Tid tid, std::optional<Tid> shipTid = std::nullopt) {
  for (const auto& [uid, entity] : state.logic.entity_map()) {
    if (entity.tid() != tid) continue;
    if (shipTid && PropertyOf(state, uid, rules::logic::DynamicPropertyCode::F_SHIP_TID) != *shipTid) continue;
    return uid;
  }
  return 0;
}

TEST_F(Sample, ThePennantIsHoistedOnlyToASpotGivenAsAPointAndMovedByHoistingItAgain) {
  using rules::logic::ResourcePropertyCode;
  // A second login takes the role over, so each look at what is stored goes on with the device that looked.
  auto client = std::make_unique<WireClient>(port);
  const RoleState start = client->LogIn("ann");
  const auto lookAgain = [&] {
    client = std::make_unique<WireClient>(port);
    return client->LogIn("ann", /*reconnect=*/true);
  };
  const Uid pennant = EntityOf(start, kPennant), sloop = EntityOf(start, kShipPart, kSloop);
  ASSERT_NE(pennant, 0);
  ASSERT_NE(sloop, 0);
  const auto& bags = start.resources.resource_container_map();
  ASSERT_EQ(bags.at(ResourceContainerCode::DECORATION_PACK).resources_size(), 1);
  EXPECT_EQ(bags.at(ResourceContainerCode::DECORATION).resources_size(), 0);

  // A spot that is no point is refused, and nothing moves.
  pb::any_value number;
  number.set_id(DataStructureCode::INT64);
  number.set_int64_value(3);
  EXPECT_FALSE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, number)).status());
  const RoleState refused = lookAgain();
  EXPECT_TRUE(MessagesEqual(refused.resources, start.resources));

  pb::vector3 point;
  point.set_x(0);
  point.set_y(-1.25);
  pb::any_value spot;
  spot.set_id(DataStructureCode::VECTOR3);
  spot.set_value(point.SerializeAsString());
  ASSERT_TRUE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, spot)).status());
  const RoleState hoisted = lookAgain();
  const auto& after = hoisted.resources.resource_container_map();
  EXPECT_EQ(after.at(ResourceContainerCode::DECORATION_PACK).resources_size(), 0);
  ASSERT_EQ(after.at(ResourceContainerCode::DECORATION).resources_size(), 1);
  const pb::resource& up = after.at(ResourceContainerCode::DECORATION).resources(0);
  EXPECT_EQ(up.uid(), bags.at(ResourceContainerCode::DECORATION_PACK).resources(0).uid());
  EXPECT_EQ(up.extra().at(ResourcePropertyCode::DECORATION_ENTITY_UID).int64_value(), sloop);
  pb::vector3 stored;
  ASSERT_TRUE(stored.ParseFromString(up.extra().at(ResourcePropertyCode::DECORATION_POSITION).value()));
  EXPECT_EQ(stored.y(), -1.25);

  // There is one pennant, whichever container holds it: hoisting it again moves it.
  point.set_y(-0.5);
  spot.set_value(point.SerializeAsString());
  ASSERT_TRUE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, spot)).status());
  const RoleState moved = lookAgain();
  ASSERT_EQ(moved.resources.resource_container_map().at(ResourceContainerCode::DECORATION).resources_size(), 1);
  const pb::resource& again =
      moved.resources.resource_container_map().at(ResourceContainerCode::DECORATION).resources(0);
  EXPECT_EQ(again.uid(), up.uid());
  ASSERT_TRUE(stored.ParseFromString(again.extra().at(ResourcePropertyCode::DECORATION_POSITION).value()));
  EXPECT_EQ(stored.y(), -0.5);
}

TEST(SampleTexts, BothLanguagesHaveTheSameKeys) {
  const auto keys = [](std::string_view file) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(ReadFile(kSource / "content/texts" / file))) {
      found.emplace_back(SplitOnce(line, '=').first);
    }
    return found;
  };
  EXPECT_EQ(keys("en.txt"), keys("zh.txt"));
}

}  // namespace
}  // namespace server
