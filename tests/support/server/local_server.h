#pragma once

#include "support/server/child_process.h"

namespace server {

/// A farm (uid 1) that a new role starts with, with two saplings and 10 coins; and a task and a chain of talks.
std::string SmallGame();
/// The same with the automation's entity, made with each role, and the flow that ends a replay of an absence.
std::string SmallGameWithAutomation();

/// Replaces the first `from` by `to` in the text of the archive's entry `entry` (`ResourcePackageTable.txt`), in a
/// package that has been packed: a package that the packer would refuse, as one packed elsewhere might be. Throws
/// where the entry lacks `from`.
void ChangePackedTable(const Path& package, std::string_view entry, std::string_view from, std::string_view to);

/// The real island-server, with a data folder of its own, on a free port that it keeps across restarts unless told
/// otherwise.
class LocalServer {
 public:
  /// Packs the tables and starts it. `files` are more of the content, by their paths below its folder, such as a scene
  /// that places the sprites of its rows; a scene that SceneTable names and that they leave out is written empty.
  explicit LocalServer(std::string_view tables = SmallGame(), std::vector<std::string> options = {},
                       const std::map<std::string, std::string>& files = {});
  struct SampleGame {
    std::string moreTables;
    std::vector<std::string> options;
  };
  /// With the project's own content.
  explicit LocalServer(const SampleGame& game);
  /// Fails the test unless it stops cleanly.
  ~LocalServer();

  int Port() const { return m_Port; }
  /// The gift-code service's, when one was asked for.
  int RedemptionPort() const { return m_RedemptionPort; }
  Path Package() const { return m_Folder / "package"; }
  Path Data() const { return m_Folder / "data"; }
  ChildProcess& Process() { return *m_Process; }
  /// The process that holds the role's lock, as the lock says, or 0; the holder is not asked to yield.
  pid_t Holder(Uid roleId) const;

  /// After it has been stopped or killed, with options for this run besides the usual ones. Returns once it listens:
  /// on the port it had, for a client that goes on and reconnects there, or, with `keepPort` false, on a free one, for
  /// clients that are started afterwards and asked Port(). Another program may take the old port meanwhile, which a
  /// loaded machine does now and then.
  void Start(const std::vector<std::string>& moreOptions = {}, bool keepPort = true);

 private:
  TempFolder m_Folder;
  std::vector<std::string> m_Options;
  int m_Port = 0;
  int m_RedemptionPort = 0;
  std::optional<ChildProcess> m_Process;
};

namespace small_game {
inline constexpr Uid kFarm = 1;
inline constexpr Tid kBag = 1, kPurse = 3, kWood = 2001, kCoin = 2002, kSapling = 2003, kAngler = 4001;
inline constexpr Tid kSown = 900032, kReaped = 900096;
/// The client's: one more sown, and a wood.
inline constexpr Tid kSow = 102;
/// The server's: its parameter is added to what is reaped, and it pays a coin.
inline constexpr Tid kReap = 103;
/// The server's: two wood for a sapling.
inline constexpr Tid kFell = 104;
/// The server's, and not for the client to start.
inline constexpr Tid kForbidden = 105;
}  // namespace small_game

}  // namespace server
