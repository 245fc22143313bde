/*
 * Writes a game's content, packs it with the packer program and runs the real server on the
 * package. Both constructors end in Start, which learns the ports from what the server prints. The
 * data folder belongs to this object and not to the process, so a server started again finds what
 * the last one left there. The destructor stops a server that still runs and expects exit code 0.
 */
#include "support/server/local_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>
#include <thread>

#include "base/text/text.h"
#include "engine/sdk/zip_reader.h"
#include "engine/sdk/zip_writer.h"
#include "server/store/descriptor.h"
#include "support/rules/game_resources.h"
#include "support/rules/game_tasks.h"

namespace server {
namespace {

/// As the game's build does: the packer is a program of its own, which knows the screen's types.
void Pack(const Path& content, const Path& package) {
  ChildProcess packer("island-pack", {content.string(), package.string()});
  if (const int code = packer.Wait(); code != 0) {
    throw Error(Format("island-pack ended with {0}:\n{1}", code, packer.Output()));
  }
}

/// Waits, for a few seconds at most, until the port can be listened on again: a server killed a moment ago may still
/// hold it in a process of its pool that is on its way out. What still holds it then, the server's start reports.
void AwaitPortFree(int port) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    const Descriptor probe(socket(AF_INET, SOCK_STREAM, 0));
    const int on = 1;
    // With this set, old connections in TIME_WAIT do not keep the port from being bound, while a
    // socket that still listens does.
    setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

void ChangePackedTable(const Path& package, std::string_view entry, std::string_view from, std::string_view to) {
  const Path archive = package / "Table.bytes";
  std::vector<std::pair<std::string, std::string>> entries;
  bool changed = false;
  {
    // The scope ends the reader before the archive is written anew at the same path.
    const ZipReader reader(archive);
    for (const ZipReader::Entry& each : reader.Entries()) {
      std::string text = reader.Read(each);
      // Only the first match in the named entry is replaced. The other entries are collected with
      // their text as it was, because the archive is rewritten as a whole.
      if (const size_t at = text.find(from); each.name == entry && at != std::string::npos) {
        text.replace(at, from.size(), to);
        changed = true;
      }
      entries.emplace_back(each.name, std::move(text));
    }
  }
  // Thrown before anything is written, so the package stays as it was.
  if (!changed) throw Error(Format("{0} holds no {1} with {2}", archive, entry, from));
  WriteZip(archive, entries, /*compress=*/true);
}

// The constants of small_game in the header repeat the ids used here, such as 2001 for Wood and
// 102 for Sow, so the two must change together. A new role runs Farm.Create, which sets Sown and
// Reaped to 0 and gives 2 saplings and 10 coins. Fell takes 1 sapling and gives 2 wood, so those
// saplings are enough for two runs.
std::string SmallGame() {
  return std::string(kInventoryContent).append(kTaskContent).append(R"(
table ResourceTable  type=[ResourceTypeCode.MATERIAL] icon="item"
  Wood = 2001  db_type=2
  Coin = 2002  db_type=1
  Sapling = 2003  db_type=2
table ResourcePackageTable
  Welcome = 3001  resource=[Sapling, Coin] count=[2, 10]
  OneWood = 3002  resource=[Wood] count=[1]
  TwoWood = 3003  resource=[Wood] count=[2]
  OneCoin = 3004  resource=[Coin] count=[1]
  OneSapling = 3005  resource=[Sapling] count=[1]
table TaskTable
  Angler = 4001  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[2] output=TwoWood
table TaskInfoTable  sub_task=[]
  Angler
table SpriteTable
  9  type=SpriteTypeCode.NPC
table NpcTalkTable  sprite=9 mode=1 content=1
  51  next=[52]
  52  front=[51]
table StartupTable
  1  flowTid=Farm.Create
properties OnEntity = 1
  Sown = 900032  structure=INT64
  Reaped = 900096  structure=INT64

entity Farm = 100
  flow Create = 101
    UPGRADE
    HANDLE_VALUE_INT64_SETTING  VALUE=0 on=Sown
    HANDLE_VALUE_INT64_SETTING  VALUE=0 on=Reaped
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Welcome
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
  flow Sow = 102  clientExecute
    HANDLE_VALUE_INT64_ADD  VALUE=1 on=Sown
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneWood
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
  flow Reap = 103
    amount = CLIENT_PARAM_INT64
    HANDLE_VALUE_INT64_ADD_FOR_MEMORY  VALUE=amount on=Reaped
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneCoin
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
  flow Fell = 104
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneSapling
    RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=TwoWood
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
  flow Forbidden = 105  allowClientExecute=false
    HANDLE_VALUE_INT64_ADD  VALUE=1 on=Reaped
)");
}

std::string SmallGameWithAutomation() {
  std::string tables = SmallGame();
  // This must match the row in SmallGame to the letter, both spaces and line end. Without a match,
  // npos plus the row's size would wrap round to a small offset, and the new row would land near
  // the start of the text.
  const std::string farm = "  1  flowTid=Farm.Create\n";
  tables.insert(tables.find(farm) + farm.size(), "  2  flowTid=Automation.Create\n");
  return tables + R"(
properties OfTheAutomation = 3  target=Group
  G_OFFLINE_CALCULATION_STATE
  G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME
  G_AUTOMATION_CALCULATION_START_TIME
entity Automation = 12161
  flow Create = 12162  allowClientExecute=false
    UPGRADE
  flow PostProcessing = 143233
    F_AUTOMATION_OFFLINE_CALCULATION_END
)";
}

LocalServer::LocalServer(std::string_view tables, std::vector<std::string> options,
                         const std::map<std::string, std::string>& files)
    : m_Options(std::move(options)) {
  m_Folder.Write("content/game.table", tables);
  // What the items are drawn by, and the scenes that SceneTable names: the server reads neither, but the packer wants
  // them there.
  m_Folder.Write("content/item.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)");
  // For engine="maps/farm.scene" the first group is maps/farm.scene, and an empty scene is written
  // to content/maps/farm.scene.
  static const std::regex kScene(R"re(engine="([\w/]+\.scene)")re");
  for (auto scene = std::regex_iterator(tables.begin(), tables.end(), kScene); scene != decltype(scene)(); ++scene) {
    m_Folder.Write(Format("content/{0}", (*scene)[1].str()), R"({"objects": {}})");
  }
  // Written after the empty scenes, so that a scene given by the test has the last word.
  for (const auto& [name, text] : files) m_Folder.Write(Format("content/{0}", name), text);
  Pack(m_Folder / "content", Package());
  Start();
}

LocalServer::LocalServer(const SampleGame& game) : m_Options(game.options) {
  // The extra table goes into a copy, which leaves the project's own content folder as it is.
  std::filesystem::copy(Path(ISLAND_SOURCE_DIR) / "content", m_Folder / "content",
                        std::filesystem::copy_options::recursive);
  m_Folder.Write("content/more.table", game.moreTables);
  Pack(m_Folder / "content", Package());
  Start();
}

LocalServer::~LocalServer() {
  // A server that the test has already stopped or killed is not judged by its exit code here.
  if (!m_Process->HasEnded()) EXPECT_EQ(m_Process->Stop(), 0);
  if (testing::Test::HasFailure()) std::cerr << "The server said:\n" << m_Process->Output();
}

void LocalServer::Start(const std::vector<std::string>& moreOptions, bool keepPort) {
  // Port 0 lets the server choose a free one. The first start has it too, and so does not wait for
  // a port.
  if (!keepPort) m_Port = 0;
  if (m_Port != 0) AwaitPortFree(m_Port);
  std::vector<std::string> arguments{"--port", ToText(m_Port), "--data", Data(), "--content", Package()};
  arguments.insert(arguments.end(), m_Options.begin(), m_Options.end());
  arguments.insert(arguments.end(), moreOptions.begin(), moreOptions.end());
  // Servers of tests run side by side: a gift-code service takes a free port when a test asks for one.
  if (std::ranges::find(m_Options, "--redemption-port") == m_Options.end()) {
    arguments.insert(arguments.end(), {"--redemption-port", "-1"});
  }
  // Emplacing first destroys the previous ChildProcess, which kills a server that still runs. The
  // new one has an output file of its own, so the greeting awaited below is from this run and not
  // from an earlier one.
  m_Process.emplace("island-server", arguments);
  constexpr std::string_view kGreeting = "Listening on 127.0.0.1:";
  m_Process->AwaitOutput(kGreeting);
  const std::string output = m_Process->Output();
  m_Port = std::stoi(output.substr(output.find(kGreeting) + kGreeting.size()));
  constexpr std::string_view kGifts = "Redeeming gift codes on 127.0.0.1:";
  // A gift-code port is looked for in the constructor's options and not in `moreOptions`, here as
  // above.
  if (std::ranges::find(m_Options, "--redemption-port") != m_Options.end()) {
    m_Process->AwaitOutput(kGifts);
    const std::string more = m_Process->Output();
    m_RedemptionPort = std::stoi(more.substr(more.find(kGifts) + kGifts.size()));
  }
}

pid_t LocalServer::Holder(Uid roleId) const {
  const Descriptor file(Checked(open((Data() / "server/roles.lock").c_str(), O_RDWR), "roles.lock"));
  // Each role has the one byte at the offset of its id: the lock of role 7 is byte 7. F_GETLK
  // takes no lock; it overwrites `byte` with a lock that stands in the way, its holder's id
  // included, or sets the type to F_UNLCK if there is none.
  struct flock byte{.l_type = F_WRLCK, .l_whence = SEEK_SET, .l_start = static_cast<off_t>(roleId), .l_len = 1};
  Checked(fcntl(file, F_GETLK, &byte), "roles.lock");
  return byte.l_type == F_UNLCK ? 0 : byte.l_pid;
}

}  // namespace server
