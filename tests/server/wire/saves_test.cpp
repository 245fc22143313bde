// A role's save that could not be given back at its next login: one grown too large for a frame, one damaged.
#include <cinttypes>
#include <cstdio>
#include <fstream>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "base/text/text.h"
#include "orvanta/network/frame.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/structure.schema.h"
#include "server/role/visit.h"
#include "server/store/database.h"
#include "support/base/temp_folder.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;
using testing::HasSubstr;
using testing::ThrowsMessage;

constexpr Tid kNote = 900160, kDraft = 900224;

/// Two texts that the role keeps.
std::string NotedGame() {
  return SmallGame().append(R"(
properties Notes = 7  target=Group
  Note = 900160  structure=STRING
  Draft = 900224  structure=STRING
)");
}

/// A change that the client makes, with a text of that many MiB.
pb::data_sync Bulky(Tid propertyTid, int mebibytes) {
  pb::data_sync sync;
  pb::any_value& value = (*sync.mutable_update_dynamic_properties())[propertyTid];
  value.set_id(DataStructureCode::STRING);
  value.set_string_value(std::string(size_t(mebibytes) << 20, 'x'));
  return sync;
}

pb::net_login Account(const std::string& account) {
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(account);
  return login;
}

/// Gives the field a value, and so every field of a message in it, down to `depth` messages deep.
void FillIn(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, int depth) {
  using google::protobuf::FieldDescriptor;
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  if (field.cpp_type() == FieldDescriptor::CPPTYPE_INT64) {
    return field.is_repeated() ? reflection.AddInt64(&message, &field, 7) : reflection.SetInt64(&message, &field, 7);
  }
  if (field.cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || depth == 0) return;
  google::protobuf::Message& inner =
      field.is_repeated() ? *reflection.AddMessage(&message, &field) : *reflection.MutableMessage(&message, &field);
  for (int i = 0; i < inner.GetDescriptor()->field_count(); ++i)
    FillIn(inner, *inner.GetDescriptor()->field(i), depth - 1);
}

// A field that is added to the message without a section to keep it fails here, instead of being lost on its way to
// the disk. Deletions leave nothing to see, and the round trip of each is the protocol's test.
TEST(Saves, EveryFieldOfASyncThatBringsSomethingIsKept) {
  const TempFolder folder;
  const google::protobuf::Descriptor& fields = *pb::data_sync::descriptor();
  for (int i = 0; i < fields.field_count(); ++i) {
    const google::protobuf::FieldDescriptor& field = *fields.field(i);
    if (field.name().starts_with("delete_")) continue;
    pb::data_sync sync;
    FillIn(sync, field, 4);
    RoleStore store(folder.Root(), i + 1);
    SaveChanges(store, sync);
    const RoleState state = store.Load();
    const size_t kept = state.resources.ByteSizeLong() + state.tasks.ByteSizeLong() + state.talks.ByteSizeLong() +
                        state.logic.ByteSizeLong();
    EXPECT_GT(kept, 0) << field.name() << " is saved by no section";
  }
}

TEST(Saves, AChangeThatWouldMakeTheLoginTooLongForAFrameIsRefusedAndNothingOfItIsKept) {
  LocalServer server(NotedGame());
  WireClient client(server.Port());
  client.LogIn("ann");
  // Each fits in a frame; both together would not fit in the login's.
  ASSERT_TRUE(client.Ask(Cmd::DataSync, Bulky(kNote, 40), 2).state());
  EXPECT_THAT([&] { client.Ask(Cmd::DataSync, Bulky(kDraft, 40), 3); }, ThrowsMessage<Error>(HasSubstr("1003006")));

  // The connection goes on, and the role logs in as the first change left it.
  const RoleState state = client.LogIn("ann");
  EXPECT_EQ(state.logic.dynamic_property_map().at(kNote).string_value().size(), size_t{40} << 20);
  EXPECT_FALSE(state.logic.dynamic_property_map().contains(kDraft));

  // One that a server without this limit has let grow is told so at its login.
  {
    RoleStore grown(server.Data() / "server", client.roleId);
    SaveChanges(grown, Bulky(kDraft, 40));
  }
  WireClient later(server.Port());
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THAT([&] { later.LogIn("ann"); }, ThrowsMessage<Error>(HasSubstr("1004015")));
  }
  EXPECT_EQ(later.Ask(Cmd::LookupRoles, Account("ann")).roles_size(), 1) << "the connection goes on";
  EXPECT_THAT(server.Process().Output(), HasSubstr("would take"));
  EXPECT_THAT(server.Process().Output(), testing::Not(HasSubstr("error")));
}

// The refusal names the size that the role would take and the most: a text shorter by the difference fits exactly.
TEST(Saves, ARoleMayTakeExactlyTheMostThatALoginReplyHolds) {
  const TempFolder folder;
  RoleStore store(folder.Root(), 1);
  const auto write = [&](size_t bytes) {
    pb::data_sync sync = Bulky(kNote, 0);
    (*sync.mutable_update_dynamic_properties())[kNote].set_string_value(std::string(bytes, 'x'));
    store.Transact([&] { SaveChanges(store, sync); });
  };
  const size_t tooMuch = size_t{64} << 20;
  int64_t size = 0, most = 0;
  try {
    write(tooMuch);
    FAIL() << "a text as long as a frame is kept";
  } catch (const SaveTooLarge& error) {
    ASSERT_EQ(
        std::sscanf(error.what(), "Role %*d would take %" SCNd64 " bytes in its login reply; the most is %" SCNd64,
                    &size, &most),
        2)
        << error.what();
  }
  const size_t exact = tooMuch - static_cast<size_t>(size - most);
  EXPECT_NO_THROW(write(exact));
  EXPECT_THROW(write(exact + 1), SaveTooLarge);
}

// Besides its message a reply's frame holds at most 64 bytes: a visit to a ship whose view takes exactly the rest of a
// frame is sent, and one a byte longer is refused, with the connection going on.
TEST(Saves, AVisitedShipAsLongAsAFrameHoldsIsSentAndOneByteLongerIsRefused) {
  LocalServer server;
  WireClient bob(server.Port());
  bob.LogIn("bob");
  // A role with a file, as a server without the bound on saves may have let it grow.
  constexpr Uid kGrown = 500;
  const Path folder = server.Data() / "server";
  const auto viewWithName = [&](size_t bytes) {
    {
      RoleStore store(folder, kGrown);
      RoleRecord record = store.LoadRecord();
      record.summary.set_name(std::string(bytes, 'x'));
      store.SaveRecord(record);
    }
    return VisitorsView(*RoleStore::Peek(folder, kGrown), kGrown).ByteSizeLong();
  };
  const size_t most = orvanta::kMaxPayloadLength - 64;
  const size_t exact = most - (viewWithName(most) - most);
  ASSERT_EQ(viewWithName(exact), most);

  pb::net_lookup_role_info ask;
  ask.set_role_id(kGrown);
  EXPECT_EQ(bob.Ask(Cmd::LookupShipBaseInfo, ask, 2).name().size(), exact);
  viewWithName(exact + 1);
  EXPECT_THAT([&] { bob.Ask(Cmd::LookupShipBaseInfo, ask, 3); }, ThrowsMessage<Error>(HasSubstr("1003006")));
  EXPECT_TRUE(bob.Ask(Cmd::DataSync, pb::data_sync(), 4).state());
  EXPECT_THAT(server.Process().Output(), HasSubstr("too long for a frame"));
}

// The scenes' rows have a bound of their own, that of the reply that fetches a scene. A client waits for no answer to
// a position, so one that would go past the bound is passed over in silence, and the role plays on.
TEST(Saves, APositionThatTheScenesCannotTakeIsPassedOverUnansweredAndTheRolePlaysOn) {
  LocalServer server;
  Uid roleId = 0;
  {
    WireClient first(server.Port());
    first.LogIn("ann");
    roleId = first.roleId;
  }
  {
    // While nobody plays the role: its own process is the only one that writes its file.
    RoleStore store(server.Data() / "server", roleId);
    pb::scene_resource lying;
    lying.mutable_resource()->set_uid(1);
    lying.mutable_resource()->set_tid(kWood);
    lying.mutable_resource()->set_count(1);
    (*lying.mutable_resource()->mutable_extra())[1].set_string_value(std::string(size_t{64} << 20, 'x'));
    store.PutSceneResource(1001, lying);
  }
  WireClient client(server.Port());
  client.LogIn("ann");
  pb::net_scene_sprite_set_position position;
  position.set_scene_id(1001);
  position.set_sprite_id(11);
  position.mutable_position()->set_x(1);
  client.Send(Cmd::SceneSetPosition.id, position, 2);

  // The next reply is the next request's, and the role is still held; its login reply was never in question.
  EXPECT_TRUE(client.Ask(Cmd::DataSync, pb::data_sync(), 3).state());
  EXPECT_THAT(server.Process().Output(), HasSubstr("passes over request 1013"));
  EXPECT_EQ(WireClient(server.Port()).LogIn("ann").resources.resource_container_map().at(kBag).capacity(), 6);
}

TEST(Saves, ARoleWhoseFileIsEmptiedOrLostIsRefusedAndNeverBegunAgain) {
  LocalServer server;
  const Path folder = server.Data() / "server";
  struct Case {
    std::string account;
    std::function<void(const Path&)> damage;
    bool leavesAFile;
  };
  const Case cases[] = {
      {"ann", [](const Path& file) { std::filesystem::resize_file(file, 0); }, true},
      {"bob", [](const Path& file) { std::filesystem::remove(file); }, false},
  };
  for (const Case& each : cases) {
    WireClient client(server.Port());
    client.LogIn(each.account);
    pb::nick_name_change rename;
    rename.set_name("Before");
    ASSERT_TRUE(client.Ask(Cmd::NickNameChange, rename, 2).state());
    const Path file = Database::RoleFileIn(folder, client.roleId);
    server.Process().Stop();
    each.damage(file);
    server.Start();

    WireClient again(server.Port());
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THAT([&] { again.LogIn(each.account); }, ThrowsMessage<Error>(HasSubstr("1004016"))) << each.account;
    }
    EXPECT_EQ(again.Ask(Cmd::LookupRoles, Account(each.account)).roles(0).role_id(), client.roleId);
    EXPECT_FALSE(std::filesystem::exists(file)) << each.account << ": never made anew";
    EXPECT_THAT(server.Process().Output(), HasSubstr(file.string()));
    const bool keptAside =
        std::ranges::any_of(std::filesystem::directory_iterator(file.parent_path()), [&](const auto& entry) {
          return entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-");
        });
    EXPECT_EQ(keptAside, each.leavesAFile) << each.account;
  }
  // Another account begins as ever.
  WireClient cid(server.Port());
  cid.LogIn("cid");
  EXPECT_TRUE(std::filesystem::exists(Database::RoleFileIn(folder, cid.roleId)));
}

// Unlike an empty or missing file, a damaged one may still hold most of the save: it stays where it is, for whoever
// runs the server to mend, and each login says what is wrong with it rather than that something went wrong.
TEST(Saves, ARoleWhoseFileIsDamagedIsRefusedAsSuchAtEveryLoginAndLeftInPlace) {
  LocalServer server;
  const Path folder = server.Data() / "server";
  const auto overwrite = [](const Path& file, std::streamoff at, const std::string& bytes) {
    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary).seekp(at).write(bytes.data(), bytes.size());
  };
  struct Case {
    std::string account;
    std::function<void(const Path&)> damage;
  };
  const Case cases[] = {
      {"ann", [](const Path& file) { std::filesystem::resize_file(file, 4096); }},
      {"bob", [&](const Path& file) { overwrite(file, 4096, std::string(4096, '\0')); }},
      {"cid", [&](const Path& file) { overwrite(file, 0, std::string(100, 'x')); }},
  };
  for (const Case& each : cases) {
    WireClient client(server.Port());
    client.LogIn(each.account);
    pb::nick_name_change rename;
    rename.set_name("Before");
    ASSERT_TRUE(client.Ask(Cmd::NickNameChange, rename, 2).state());
    const Path file = Database::RoleFileIn(folder, client.roleId);
    server.Process().Stop();
    ASSERT_GT(std::filesystem::file_size(file), 4096u);
    each.damage(file);
    server.Start();

    WireClient again(server.Port());
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THAT([&] { again.LogIn(each.account); }, ThrowsMessage<Error>(HasSubstr("1004017"))) << each.account;
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << each.account;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
      EXPECT_THAT(entry.path().filename().string(), testing::Not(HasSubstr(".unreadable-"))) << each.account;
    }
    EXPECT_THAT(server.Process().Output(),
                HasSubstr(Format("The save of role {0} is damaged: {1}", client.roleId, file.string())));
  }
  // Another account begins as ever.
  WireClient dan(server.Port());
  dan.LogIn("dan");
  EXPECT_TRUE(std::filesystem::exists(Database::RoleFileIn(folder, dan.roleId)));
}

}  // namespace
}  // namespace server
