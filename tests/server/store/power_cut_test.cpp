// A power cut, right after each of the server's waits for the disk while roles are made, saved, written to and ranked:
// the server is started on what the disk would hold then, and must find every change that a reply confirmed before
// the cut, each role in a file of its own, and every account with its role.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "base/object/scope_exit.h"
#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/net_social.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "server/store/disk.h"
#include "server/store/disk_record.h"
#include "support/rules/game_tasks.h"
#include "support/server/social_game.h"

namespace server {
namespace {

using Property = logic::DynamicPropertyCode;

/// A record of this process's waits, and its children's that start, until it stops.
class Recording {
 public:
  Recording() { setenv(DiskRecord::kSetting, m_Folder.Root().c_str(), 1); }
  ~Recording() { Stop(); }
  void Stop() { unsetenv(DiskRecord::kSetting); }
  DiskRecord Record() const { return DiskRecord(m_Folder.Root()); }

 private:
  TempFolder m_Folder;
};

std::string BytesIn(const Path& file) {
  std::ifstream read(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()};
}

void Append(const Path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// The cuts themselves: were a file or name kept that no wait kept, or one lost that a wait did, the server's cuts
// below would prove nothing.
TEST(DiskRecords, ACutKeepsEachFileAsAtItsLastWaitUnderTheNamesOfItsFoldersLastWait) {
  const TempFolder disk;
  const Path root = disk / "data";
  std::filesystem::create_directory(root);
  Recording recording;
  Append(root / "a", "one");
  SyncToDisk(root / "a", 0);
  Append(root / "a", " two");
  SyncToDisk(root, O_DIRECTORY);
  std::filesystem::create_hard_link(root / "a", root / "b");
  std::filesystem::create_directory(root / "sub");
  Append(root / "sub" / "c", "three");
  SyncToDisk(root / "sub" / "c", 0);
  SyncToDisk(root, O_DIRECTORY);
  SyncToDisk(root / "sub", O_DIRECTORY);
  std::filesystem::remove(root / "a");
  recording.Stop();
  const DiskRecord record = recording.Record();
  ASSERT_EQ(record.Waits(), 5);

  const std::vector<std::pair<size_t, std::map<std::string, std::string>>> cuts = {
      {0, {}},
      {1, {}},  // a's name was never on the disk
      {2, {{"a", "one"}}},
      {3, {{"a", "one"}}},                                                  // nor c's
      {4, {{"a", "one"}, {"b", "one"}, {"sub/", ""}}},                      // the folder is there, empty
      {5, {{"a", "one"}, {"b", "one"}, {"sub/", ""}, {"sub/c", "three"}}},  // a's removal never reached it
  };
  for (const auto& [waits, expected] : cuts) {
    SCOPED_TRACE(waits);
    const TempFolder left;
    record.CutAfter(waits, root, left.Root());
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(left.Root())) {
      const std::string name = entry.path().lexically_relative(left.Root()).string();
      found[entry.is_directory() ? name + "/" : name] = entry.is_directory() ? "" : BytesIn(entry.path());
    }
    EXPECT_EQ(found, expected);
    if (found.contains("b")) EXPECT_TRUE(std::filesystem::equivalent(left / "a", left / "b"));
  }
}

// The library waits for the folder of a log or journal that it makes itself, and for no other: a file that is there
// already, and the log that the server made beside it, are written to and back with no wait for their folder noted.
TEST(DiskRecords, AFilesCommitsAndItsWriteBackNoteNoWaitForItsFolder) {
  const TempFolder disk;
  Recording recording;
  StoreFile file(disk / "made.sqlite", StoreFile::Users::AllProcesses, {"CREATE TABLE IF NOT EXISTS kept (x INTEGER)"});
  const size_t made = recording.Record().Waits();
  file.Transact([&] { file.Query("INSERT INTO kept VALUES (1)"); });
  file.Query("PRAGMA wal_checkpoint(TRUNCATE)");
  const std::vector<Path> paths = recording.Record().Waited();
  std::vector<std::string> waited;
  for (size_t i = made; i < paths.size(); ++i) waited.push_back(paths[i].filename());
  EXPECT_THAT(waited, testing::Contains("made.sqlite")) << "written back";
  EXPECT_THAT(waited, testing::Not(testing::Contains(disk.Root().filename().string())));
}

// A journal that the library makes waits for its folder at its first sync, through a call that the server does not see:
// the record notes that wait, else a cut in the middle of a commit would lose the journal that undoes it.
TEST(DiskRecords, AJournalThatTheLibraryMakesNotesAWaitForItsFolder) {
  const TempFolder disk;
  Recording recording;
  sqlite3* file = nullptr;
  ASSERT_EQ(sqlite3_open_v2((disk / "kept.sqlite").c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            StoreFileSystem()),
            SQLITE_OK);
  const ScopeExit close([&] { sqlite3_close(file); });
  ASSERT_EQ(sqlite3_exec(file, "CREATE TABLE kept (x INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
  const size_t made = recording.Record().Waits();
  ASSERT_EQ(sqlite3_exec(file, "INSERT INTO kept VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::string> waited;
  const std::vector<Path> paths = recording.Record().Waited();
  for (size_t i = made; i < paths.size(); ++i) waited.push_back(paths[i].filename());
  EXPECT_THAT(waited, testing::Contains("kept.sqlite-journal"));
  EXPECT_THAT(waited, testing::Contains(disk.Root().filename().string())) << "the journal's folder";
}

// A removed file's inode is soon given to the next new one: that file is another, and keeps none of the bytes that
// a wait kept of the first.
TEST(DiskRecords, AFileMadeOnARemovedFilesInodeIsAnotherFile) {
  const TempFolder disk;
  const Path root = disk / "data";
  std::filesystem::create_directory(root);
  Recording recording;
  Append(root / "old", "kept");
  SyncToDisk(root / "old", 0);
  SyncToDisk(root, O_DIRECTORY);
  std::filesystem::remove(root / "old");
  Append(root / "new", "never waited for");
  SyncToDisk(root, O_DIRECTORY);
  recording.Stop();

  const TempFolder left;
  recording.Record().CutAfter(3, root, left.Root());
  EXPECT_FALSE(std::filesystem::exists(left / "old"));
  ASSERT_TRUE(std::filesystem::exists(left / "new"));
  EXPECT_EQ(BytesIn(left / "new"), "");
}

/// The waits for `roleId`'s own file since the first `from` of the record.
size_t WaitsForRole(const DiskRecord& record, const LocalServer& server, Uid roleId, size_t from) {
  const Path file = std::filesystem::weakly_canonical(Database::RoleFileIn(server.Data() / "server", roleId));
  const std::vector<Path> waited = record.Waited();
  return static_cast<size_t>(
      std::count_if(waited.begin() + static_cast<ptrdiff_t>(from), waited.end(), [&](const Path& path) {
        return path.parent_path() == file.parent_path() &&
               path.filename().string().starts_with(file.filename().string());
      }));
}

// A request that leaves the role as it was has nothing to save, so it writes nothing to the role's file and waits for
// no disk; one that changes it does.
TEST(DiskRecords, ARequestThatChangesNothingWaitsForNoDisk) {
  Recording recording;
  LocalServer server;
  WireClient client(server.Port());
  client.LogIn("ann");
  pb::net_counter_change change;
  change.set_counter_id(rules::kPets);
  change.set_dynamic_id(8);
  change.set_value(4);
  size_t from = recording.Record().Waits();
  ASSERT_TRUE(client.Ask(Cmd::CounterAdd, change, 2).state());
  EXPECT_GT(WaitsForRole(recording.Record(), server, client.roleId, from), 0u);
  from = recording.Record().Waits();
  ASSERT_TRUE(client.Ask(Cmd::CounterReset, change, 3).state());  // where it is
  EXPECT_EQ(WaitsForRole(recording.Record(), server, client.roleId, from), 0u);
}

/// Runs `run` in a child process in which no file can grow past `bytes`, and fails if it takes over ten seconds: a
/// write that fails must end the record's writing, never start it again.
void InChildWithFilesUpTo(rlim_t bytes, const std::function<void()>& run) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    run();
    _exit(0);
  }
  int status = -1;
  for (int tenth = 0; tenth < 100 && waitpid(child, &status, WNOHANG) == 0; ++tenth) usleep(100000);
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the wait was still being noted after ten seconds";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A wait whose bytes cannot all be kept is not noted at all, so that no cut makes up a file from a part of it; the
// record goes on with the next wait that can be kept. An interruption that the caller's errno still tells of from
// before is none of the record's writes, which keep the bytes once.
TEST(DiskRecords, AWaitIsNotedWithAllItsBytesOnceOrNotAtAll) {
  const TempFolder disk;
  const Path file = disk / "big";
  const std::string bytes(20000, 'x');
  Append(file, bytes);
  Recording recording;
  // The wait's line fits, its bytes do not.
  InChildWithFilesUpTo(4096, [&] { DiskRecord::NoteWait(file); });
  EXPECT_EQ(recording.Record().Waits(), 0);
  InChildWithFilesUpTo(1 << 20, [&] {
    errno = EINTR;
    DiskRecord::NoteWait(file);
  });
  SyncToDisk(disk.Root(), O_DIRECTORY);
  recording.Stop();
  ASSERT_EQ(recording.Record().Waits(), 2);
  const TempFolder left;
  recording.Record().CutAfter(2, disk.Root(), left.Root());
  EXPECT_EQ(BytesIn(left / "big"), bytes);
}

/// Each change, with the number of waits for the disk that had been noted when its reply came: a cut after at least
/// as many must keep it.
struct Confirmed {
  size_t caraIn = 0, annIn = 0, bobIn = 0;
  size_t annNamed = 0, bobNamed = 0, annSowed = 0;
  size_t requestSent = 0, requestTaken = 0;
  Uid cara = 0, ann = 0, bob = 0;
};

class PowerCut : public testing::Test {
 protected:
  /// The server, keeping its record, from its first start.
  PowerCut() {
    m_Server.emplace(SocialGame());
    m_Recording.Stop();
  }

  size_t Waits() const { return m_Recording.Record().Waits(); }

  void Rename(Player& player, const std::string& name) {
    pb::nick_name_change rename;
    rename.set_name(name);
    ASSERT_TRUE(player.client->Ask(Cmd::NickNameChange, rename, ++player.seq).state());
  }

  /// New roles in new processes, whose files are made under another name and renamed, and one in a process that has
  /// served another, whose file is the one that the process made ahead, linked into place; a rename of two and a flow
  /// of one, a letter from one to the other and its taking in, and a board: each confirmed; and then the logouts.
  Confirmed Play() {
    Confirmed confirmed;
    const int port = m_Server->Port();
    pid_t process = 0;
    {
      WireClient cara(port);
      cara.LogIn("cara");
      confirmed.caraIn = Waits();
      confirmed.cara = cara.roleId;
      process = m_Server->Holder(cara.roleId);
    }
    const Path spare =
        StoreFile::SpareFileIn(Database::SpareFolderIn(m_Server->Data() / "server"), process).string() + "-shm";
    for (const double end = Clock::Seconds() + 10;
         m_Server->Holder(confirmed.cara) != 0 || !std::filesystem::exists(spare);) {
      if (Clock::Seconds() > end) {
        ADD_FAILURE() << "cara's process makes no next role's file";
        break;
      }
      usleep(10'000);
    }
    Player ann(port, "ann");
    confirmed.annIn = Waits();
    confirmed.ann = ann.id;
    EXPECT_EQ(m_Server->Holder(ann.id), process);
    Player bob(port, "bob");
    confirmed.bobIn = Waits();
    confirmed.bob = bob.id;

    Rename(ann, "Ann");
    confirmed.annNamed = Waits();
    Rename(bob, "Bob");
    confirmed.bobNamed = Waits();
    pb::net_tarnwick sow;
    sow.add_requests()->set_entity_uid(small_game::kFarm);
    sow.mutable_requests(0)->set_flow_id(small_game::kSow);
    EXPECT_TRUE(ann.client->Ask(Cmd::TarnwickDo, sow, ++ann.seq).status());
    confirmed.annSowed = Waits();

    EXPECT_TRUE(ann.Run(kRequest, bob.id).status());
    confirmed.requestSent = Waits();
    bob.Look();
    EXPECT_EQ(ListIn(bob.Pushed(), Property::FRIEND_REQUEST_LIST), std::vector<int64_t>{ann.id});
    confirmed.requestTaken = Waits();

    // The boards are written without a wait of their own: what this leaves on the disk goes with the next waits.
    const auto board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq).roles();
    EXPECT_EQ(board.size(), 3);
    ann.client.reset();
    bob.client.reset();
    EXPECT_EQ(m_Server->Process().Stop(), 0);
    return confirmed;
  }

  /// The server started on what a cut after `waits` waits leaves, with the checks of what it must hold, unless the
  /// disk would hold what it held after the cut before.
  void CheckCutAfter(size_t waits, const Confirmed& confirmed) {
    const std::string cut = Format(
        "a power cut after wait {0} of {1}{2}", waits, m_Waited.size(),
        waits == 0 ? std::string() : Format(", for {0}", m_Waited[waits - 1].lexically_relative(m_Server->Data())));
    SCOPED_TRACE(cut);
    const Path data = m_Server->Data();
    std::filesystem::remove_all(data);
    std::filesystem::create_directory(data);
    m_Recording.Record().CutAfter(waits, data, data);
    std::string left = Contents(data);
    if (left == std::exchange(m_LastLeft, left)) return;
    ExpectFilesOfTheirOwn(data / "server");
    try {
      CheckServerOn(waits, confirmed);
    } catch (const std::exception& error) {
      ADD_FAILURE() << cut << ": " << error.what() << "\nThe server said:\n" << m_Server->Process().Output();
      if (!m_Server->Process().HasEnded()) m_Server->Process().Kill();
    }
  }

  void CheckServerOn(size_t waits, const Confirmed& confirmed) {
    m_Server->Start();
    const int port = m_Server->Port();
    // A letter still in its sender's file is posted at the sender's login.
    const bool taken = waits >= confirmed.requestTaken;
    std::optional<Player> bob;
    if (taken) bob.emplace(port, "bob");
    Player ann(port, "ann");
    if (!taken) bob.emplace(port, "bob");
    std::optional<WireClient> cara(std::in_place, port);
    cara->LogIn("cara");

    const auto expectRole = [&](std::string_view account, size_t in, Uid confirmedId, Uid id, size_t named,
                                const std::string& name, const std::string& found) {
      SCOPED_TRACE(account);
      if (waits >= in) EXPECT_EQ(id, confirmedId);
      // Never another's.
      EXPECT_TRUE(found.empty() || found == name) << found;
      if (waits >= named) EXPECT_EQ(found, name);
    };
    expectRole("cara", confirmed.caraIn, confirmed.cara, cara->roleId, SIZE_MAX, "", cara->summary.name());
    expectRole("ann", confirmed.annIn, confirmed.ann, ann.id, confirmed.annNamed, "Ann", ann.client->summary.name());
    expectRole("bob", confirmed.bobIn, confirmed.bob, bob->id, confirmed.bobNamed, "Bob", bob->client->summary.name());
    // A flow's stacks and properties are rows of their own, apart from the record that a rename changes.
    const int64_t wood = Held(ann.state, small_game::kWood);
    EXPECT_EQ(wood, PropertyOf(ann.state, small_game::kFarm, small_game::kSown));
    if (waits >= confirmed.annSowed) EXPECT_EQ(wood, 1);
    EXPECT_LE(wood, 1);
    EXPECT_NE(ann.id, bob->id);
    EXPECT_NE(ann.id, cara->roleId);
    EXPECT_NE(bob->id, cara->roleId);

    const auto requests =
        ListIn(bob->state.logic.entity_map().at(bob->friendUid).dynamic_property(), Property::FRIEND_REQUEST_LIST);
    if (waits >= confirmed.requestSent) {
      EXPECT_EQ(requests, std::vector<int64_t>{ann.id});
    } else {
      EXPECT_LE(requests.size(), 1);
    }
    // The boards are made again from the roles' own files as they log in.
    std::vector<Uid> ranked;
    const auto board = ann.client->Ask(Cmd::UpdateBillboardLevel, {}, ++ann.seq);
    for (const auto& role : board.roles()) {
      ranked.push_back(role.role_id());
      if (role.role_id() == ann.id) EXPECT_EQ(role.nick_name(), ann.client->summary.name());
    }
    std::ranges::sort(ranked);
    std::vector<Uid> roles{ann.id, bob->id, cara->roleId};
    std::ranges::sort(roles);
    EXPECT_EQ(ranked, roles);

    ann.client.reset();
    bob->client.reset();
    cara.reset();
    EXPECT_EQ(m_Server->Process().Stop(), 0);
  }

  /// Every name below the folder, with a digest of its bytes.
  static std::string Contents(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_directory()) {
        names.push_back(entry.path().string() + "/");
        continue;
      }
      names.push_back(Format("{0} {1}", entry.path().string(), std::hash<std::string>()(BytesIn(entry.path()))));
    }
    std::ranges::sort(names);
    return Join(names, "\n");
  }

  /// No two roles' files are one.
  static void ExpectFilesOfTheirOwn(const Path& folder) {
    std::map<ino_t, Path> files;
    std::error_code missing;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Database::RoleFolderIn(folder), missing)) {
      if (entry.path().extension() != ".sqlite" || entry.path().parent_path().filename() == "spare") continue;
      struct stat status{};
      ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
      const auto [other, isNew] = files.emplace(status.st_ino, entry.path());
      EXPECT_TRUE(isNew) << entry.path() << " is " << other->second;
    }
  }

  Recording m_Recording;
  std::optional<LocalServer> m_Server;
  std::vector<Path> m_Waited;
  std::string m_LastLeft = "none";
};

TEST_F(PowerCut, EveryConfirmedChangeOutlivesACutAfterAnyWaitForTheDisk) {
  const Confirmed confirmed = Play();
  ASSERT_FALSE(HasFailure());
  m_Waited = m_Recording.Record().Waited();
  // Every path waits for the disk before its reply.
  ASSERT_LT(confirmed.caraIn, confirmed.annIn);
  ASSERT_LT(confirmed.annIn, confirmed.bobIn);
  ASSERT_LT(confirmed.bobIn, confirmed.annNamed);
  ASSERT_LT(confirmed.bobNamed, confirmed.annSowed);
  ASSERT_LT(confirmed.annSowed, confirmed.requestSent);
  ASSERT_LT(confirmed.requestSent, confirmed.requestTaken);
  for (size_t waits = 0; waits <= m_Waited.size() && !HasFatalFailure(); ++waits) CheckCutAfter(waits, confirmed);
}

}  // namespace
}  // namespace server
