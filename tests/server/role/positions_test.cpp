// Positions are never answered, so a burst of them waits for the disk together rather than one by one.
#include <fstream>

#include "base/text/text.h"
#include "rules/protobuf/net_scene.pb.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

/// How often the process and those that it started, all their threads, have slept on something, the disk among it:
/// a commit that waits for the disk sleeps at least once.
int64_t Sleeps(pid_t process) {
  int64_t sleeps = 0;
  std::error_code missing;
  for (const auto& task : std::filesystem::directory_iterator(Format("/proc/{0}/task", process), missing)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      constexpr std::string_view kField = "voluntary_ctxt_switches:";
      if (line.starts_with(kField)) sleeps += ParseInt64(Trim(line.substr(kField.size()))).value_or(0);
    }
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) sleeps += Sleeps(child);
  }
  return sleeps;
}

TEST(Positions, ABurstWaitsForTheDiskTogetherAndTheRequestBehindItIsAnsweredWithItKept) {
  LocalServer server(SmallGame().append(R"(
table SceneTable
  7  engine="island.scene"
)"));
  WireClient client(server.Port());
  client.LogIn("ann");
  constexpr Tid kScene = 7;
  constexpr int kPositions = 2'000, kSprites = 50;
  std::string burst;
  int64_t seq = 1;
  for (int i = 0; i < kPositions; ++i) {
    pb::net_scene_sprite_set_position position;
    position.set_scene_id(kScene);
    position.set_sprite_id(1 + i % kSprites);
    position.mutable_position()->set_x(i);
    pb::c2s envelope;
    envelope.set_cmd(Cmd::SceneSetPosition.id);
    envelope.set_seq(++seq);
    envelope.set_data(SerializeMessage(position));
    burst += client.Framed(SerializeMessage(envelope));
  }
  pb::c2s lookup;
  lookup.set_cmd(Cmd::LookupServerCloseTime.id);
  lookup.set_seq(++seq);
  lookup.set_data(SerializeMessage(pb::net_login()));
  burst += client.Framed(SerializeMessage(lookup));

  const int64_t before = Sleeps(server.Process().Id());
  client.SendBytes(burst);
  client.AwaitReply(Cmd::LookupServerCloseTime.id, seq);
  // A commit each would sleep on the disk at least once a position. The socket's reads sleep too, and so does each
  // wait for the disk once all that has been read is served.
  EXPECT_LT(Sleeps(server.Process().Id()) - before, kPositions / 4);

  pb::net_scene_get_info scene;
  scene.set_scene_id(kScene);
  const pb::net_scene_get_info_back kept = client.Ask(Cmd::SceneGetInfo, scene, ++seq);
  ASSERT_EQ(kept.positions().size(), size_t{kSprites});
  for (int sprite = 1; sprite <= kSprites; ++sprite) {
    EXPECT_EQ(kept.positions().at(sprite).x(), kPositions - kSprites + sprite - 1) << sprite;
  }
}

}  // namespace
}  // namespace server
