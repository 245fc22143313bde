// A login reply, which is read from the role's file as it is sent, holds the role as it was saved.
#include <google/protobuf/util/message_differencer.h>

#include "rules/table/structure.schema.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

constexpr Tid kLongNote = 900160, kShortNote = 900224;
/// A container that the role has no stacks in.
constexpr Tid kEmptyChest = 77;
/// A task's counter, whose rows lie between the containers' and the notes'.
constexpr Tid kCounter = 4321;

bool Same(const Message& a, const Message& b) { return google::protobuf::util::MessageDifferencer::Equals(a, b); }

// The rows are read in groups of a key or of about a MiB, and the sections' lengths are counted before they are sent:
// a capacity read apart from its stacks, a value longer than a group, or a section counted wrong would show here.
TEST(LoginReply, HoldsTheRoleAsItWasSavedHoweverLongItsRows) {
  LocalServer server(SmallGame() +
                     "properties Notes = 7  target=Group\n"
                     "  LongNote = 900160  structure=STRING\n"
                     "  ShortNote = 900224  structure=STRING\n");
  WireClient client(server.Port());
  const RoleState start = client.LogIn("ann");
  pb::data_sync sync;
  const auto note = [&](Tid tid, std::string text) {
    pb::any_value& value = (*sync.mutable_update_dynamic_properties())[tid];
    value.set_id(DataStructureCode::STRING);
    value.set_string_value(std::move(text));
  };
  std::string longText(size_t{3} << 20, 'a');
  for (size_t i = 0; i < longText.size(); i += 4096) longText[i] = static_cast<char>('b' + i / 4096 % 20);
  note(kLongNote, longText);
  note(kShortNote, "short");
  (*sync.mutable_update_resources())[kEmptyChest].set_capacity(5);
  (*sync.mutable_update_task_counters())[kCounter] = 3;
  ASSERT_TRUE(client.Ask(Cmd::DataSync, sync).state());

  const RoleState saved = WireClient(server.Port()).LogIn("ann");
  const auto& properties = saved.logic.dynamic_property_map();
  ASSERT_TRUE(properties.contains(kLongNote));
  EXPECT_EQ(properties.at(kLongNote).string_value(), longText);
  EXPECT_EQ(properties.at(kShortNote).string_value(), "short");
  const auto& containers = saved.resources.resource_container_map();
  ASSERT_TRUE(containers.contains(kEmptyChest));
  EXPECT_EQ(containers.at(kEmptyChest).capacity(), 5);
  EXPECT_EQ(containers.at(kEmptyChest).resources_size(), 0);
  // All that the sync did not touch is as the first login had it.
  EXPECT_TRUE(Same(containers.at(kBag), start.resources.resource_container_map().at(kBag)));
  pb::task_login tasks = start.tasks;
  (*tasks.mutable_counter_map())[kCounter] = 3;
  EXPECT_TRUE(Same(saved.tasks, tasks));
  EXPECT_TRUE(Same(saved.talks, start.talks));
  EXPECT_EQ(saved.logic.entity_map().size(), start.logic.entity_map().size());
}

}  // namespace
}  // namespace server
