// Other players, as the server reads them from its saved rows.
#include "server/social/board.h"
#include "support/figure.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

/// A server whose board holds `roles` besides the one that asks.
struct Roles {
  explicit Roles(int roles) {
    client.LogIn("asker");
    Database shared(server.Data() / "server");
    Board board(shared);
    shared.Transact([&] {
      for (int role = 1; role <= roles; ++role) {
        RoleFigures figures{.name = Format("r{0}", role),
                            .level = role % 50,
                            .shipLevel = role % 7,
                            .shipExp = role % 1000,
                            .sellCoin = role % 5000};
        board.Enter(role + 1'000'000, figures, SodaSellPeriodStart(0));
      }
    });
  }

  double AskForTheLevelBoard() {
    return Seconds([&] { bench::Keep(client.Ask(Cmd::UpdateBillboardLevel, pb::net_billboard_lookup(), ++seq)); });
  }

  LocalServer server;
  WireClient client{server.Port()};
  int64_t seq = 1;
};

constexpr int kBoardServers = 8;

// Each side's best over a few pairs of servers, started one pair after the other: how one server process happens to
// lie in memory sets the floor of all its answers.
FIGURE("server.board", 3) {
  Bests bests;
  for (int pair = 0; pair < kBoardServers; ++pair) {
    Roles few(1'000), many(10'000);
    bests.Include(BestsOfTimes([&] { return many.AskForTheLevelBoard(); }, [&] { return few.AskForTheLevelBoard(); },
                               1.0 / kBoardServers));
  }
  return bests.Ratio();
}

/// A role that has `records` sprites and stacks in one scene.
struct Scene {
  static constexpr Tid kScene = 7;

  explicit Scene(int records) {
    client.LogIn("visitor");
    RoleStore store(server.Data() / "server", client.roleId);
    store.Transact([&] {
      for (int record = 1; record <= records; ++record) {
        switch (record % 4) {
          case 0:
            store.SetBirth(kScene, record, record);
            break;
          case 1:
            store.SetInteractTime(kScene, record, record);
            break;
          case 2: {
            pb::vector3 position;
            position.set_x(record);
            store.SetPosition(kScene, record, position);
            break;
          }
          default: {
            pb::scene_resource lying;
            lying.mutable_resource()->set_uid(record);
            lying.mutable_resource()->set_tid(2001);
            lying.mutable_resource()->set_count(1);
            store.PutSceneResource(kScene, lying);
          }
        }
      }
    });
  }

  double Fetch() {
    pb::net_scene_get_info request;
    request.set_scene_id(kScene);
    return Seconds([&] { bench::Keep(client.Ask(Cmd::SceneGetInfo, request, ++seq)); });
  }

  LocalServer server{SmallGame() + "table SceneTable\n  7  engine=\"island.scene\"\n"};
  WireClient client{server.Port()};
  int64_t seq = 1;
};

FIGURE("server.scene", 13) {
  Scene few(500), many(5'000);
  return RatioOfTimes([&] { return many.Fetch(); }, [&] { return few.Fetch(); });
}

}  // namespace
}  // namespace server
