// What a reply tells of a request's commits, taken in their order: the last commit's state of each entity wins.
#include "server/role/sections.h"

namespace server {
namespace {

using testing::ElementsAreArray;

// A written entity carries nothing but its uid, so the cases tell which list an entity ends in,
// not which of two writes of it won.
pb::data_sync Writes(std::initializer_list<Uid> written, std::initializer_list<Uid> removed) {
  pb::data_sync commit;
  for (const Uid uid : written) (*commit.mutable_update_entities())[uid].set_uid(uid);
  for (const Uid uid : removed) commit.add_delete_entities(uid);
  return commit;
}

TEST(Replies, EachEntityIsAsTheLastCommitThatTouchedItLeftIt) {
  struct Case {
    std::string_view what;
    std::vector<pb::data_sync> commits;
    std::vector<Uid> written, removed;
  };
  for (const Case& each : {
           Case{"removed, then another written", {Writes({}, {2}), Writes({1}, {})}, {1}, {2}},
           Case{"removed, then written again", {Writes({}, {2}), Writes({2}, {})}, {2}, {}},
           Case{"written, then removed", {Writes({2}, {}), Writes({}, {2})}, {}, {2}},
           Case{"removed twice", {Writes({}, {2, 3}), Writes({1}, {2})}, {1}, {2, 3}},
       }) {
    // One reply takes all of a case's commits in turn, so a later commit has to undo what an
    // earlier one left: 2 removed and then written must leave the removed list.
    pb::net_tarnwick_back reply;
    for (const pb::data_sync& commit : each.commits) {
      for (const Section& section : DataSyncSections()) {
        // A section may have no reply function, and calling an empty one would throw or crash.
        if (section.reply) section.reply(commit, reply);
      }
    }
    std::vector<Uid> written;
    for (const auto& [uid, entity] : reply.entity_map()) written.push_back(uid);
    // A protobuf map has no fixed order of iteration.
    std::ranges::sort(written);
    EXPECT_EQ(written, each.written) << each.what;
    // Compared in order and with repeats: 2, removed by both commits of the last case, must be
    // listed once, before 3.
    EXPECT_THAT(reply.delete_entities(), ElementsAreArray(each.removed)) << each.what;
  }
}

}  // namespace
}  // namespace server
