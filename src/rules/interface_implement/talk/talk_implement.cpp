/*
 * Answers questions about talks from the tables and moves the chains of talks between the login
 * section, the server and the write-back. A login builds the map of chains and notes version
 * numbers, and a later write-back compares with them to choose what goes into the outgoing
 * data_sync. The table getters depend on no login, and the map of speakers to starting talks is
 * built once, on first use.
 */
#include "rules/interface_implement/talk/talk_implement.h"

#include "rules/base/data_sync_manager.h"
#include "rules/network/commands.h"
#include "rules/protobuf/data_sync.pb.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_task.pb.h"
#include "rules/table/column_of.h"
#include "rules/table/talks.schema.h"
#include "rules/talk/talk_manager.h"

namespace rules {
namespace {

// Walks the `next` links from `start` and collects each speaker once. `seen` ends the walk on any
// loop: with 1 -> 2 -> 1, talk 2 finds 1 already seen, pushes nothing and sets `cyclic`. A loop
// that misses the start, such as 1 -> 2 -> 3 -> 2, ends too but is not logged.
std::unordered_set<Tid> SpeakersOfChain(const NpcTalkTable& start) {
  std::unordered_set<Tid> speakers, seen{start.tid};
  bool cyclic = false;
  for (std::vector<Tid> pending{start.tid}; !pending.empty();) {
    const RowPtr<NpcTalkTable> talk = NpcTalkTable::Get(pending.back());
    pending.pop_back();
    // A link to a tid that the table lacks ends that branch only.
    if (!talk) continue;
    speakers.insert(talk->sprite);
    for (const Tid next : talk->next) {
      if (seen.insert(next).second) pending.push_back(next);
      cyclic = cyclic || next == start.tid;
    }
  }
  // Once for the chain, however many of its talks lead back to the first.
  if (cyclic) Log::Error("对话[{0}]循环依赖！", start.tid);
  return speakers;
}

}  // namespace

std::shared_ptr<TalkImplement> TalkImplement::Installed() {
  return std::dynamic_pointer_cast<TalkImplement>(TalkManager::ExternalAction);
}

auto TalkImplement::GetTalkStartIds(Tid spriteId) const -> Ids {
  const RowList<NpcTalkTable> talks = NpcTalkTable::Get();
  // Leaves before call_once, so that a call made too early does not use up the flag on a table
  // that is not loaded.
  if (!talks) return {};
  std::call_once(m_StartsFound, [&] {
    for (const NpcTalkTable& talk : talks) {
      if (!talk.front.empty()) continue;
      for (const Tid speaker : SpeakersOfChain(talk)) m_TalkStartMap[speaker].push_back(talk.tid);
    }
  });
  // The map is written only inside call_once, so lookups after it need no lock.
  const auto found = m_TalkStartMap.find(spriteId);
  return found == m_TalkStartMap.end() ? Ids() : Ids(found->second.data(), found->second.size());
}

auto TalkImplement::GetTalkNextIds(Tid talkId) const -> Ids { return ColumnOf(&NpcTalkTable::next, talkId); }
auto TalkImplement::GetTalkConditions(Tid talkId) const -> Ids { return ColumnOf(&NpcTalkTable::condition, talkId); }
auto TalkImplement::GetTalkFronts(Tid talkId) const -> Ids { return ColumnOf(&NpcTalkTable::talks, talkId); }
auto TalkImplement::GetTalkTasks(Tid talkId) const -> Ids { return ColumnOf(&NpcTalkInitiativeTable::task, talkId); }

auto TalkImplement::GetTalkStartTasks(Tid talkId) const -> Ids {
  return ColumnOf(&NpcTalkInitiativeTable::start_task, talkId);
}

auto TalkImplement::GetTalkCompleteInputTasks(Tid talkId) const -> Ids {
  return ColumnOf(&NpcTalkInitiativeTable::complete_input_task, talkId);
}

Tid TalkImplement::GetSpriteId(Tid talkId) const { return ColumnOf(&NpcTalkTable::sprite, talkId); }
int64_t TalkImplement::GetTalkType(Tid talkId) const { return ColumnOf(&NpcTalkTable::mode, talkId); }

void TalkImplement::RequestOverTalk(Tid talkId, Callback<void(bool)> callback) {
  pb::net_talk_over request;
  request.set_talk_id(talkId);
  // The change callback is copied when the request is made, so one registered later does not serve
  // this reply. It runs before `callback`, whose caller then finds the change already passed on.
  const auto onReply = [callback, onChange = m_TalkChangeCallback](const pb::net_talk_over_back& reply) {
    if (reply.state()) onChange(reply.talk_id(), std::vector<Tid>(reply.talks().begin(), reply.talks().end()));
    callback(reply.state());
  };
  Cmd::TalkOver.OrElse(request, onReply, [callback] { callback(false); });
}

void TalkImplement::Login(const pb::talk_login& login) { m_LoginCallback(DataPersistentReadTalk(login)); }

Ref<TalkMap> TalkImplement::DataPersistentReadTalk(const pb::talk_login& login) {
  const auto chains = TalkMap::New();
  // What an earlier login read says nothing of this one's chains.
  m_TalkVersionMap.clear();
  // A protobuf map has no fixed order, so sorting makes the order of the chains repeatable.
  for (const auto& [start, talks] : SortedByKey(login.talks_map())) {
    const auto talked = List<Int64>::New(talks.value());
    chains->SetItem(start, talked);
    m_TalkVersionMap[start] = talked->Version();
  }
  // Taken after the last SetItem, so that filling the map does not count as a change to write
  // back.
  m_TalkMapVersion = chains->Version();
  return chains;
}

void TalkImplement::DataPersistentWriteTalk(const TalkMap& data) {
  if (data.Version() == m_TalkMapVersion) return;
  const Ptr<pb::data_sync> sync = DataSyncManager::OutgoingSync(HasServer());
  for (const auto& [start, talks] : data) {
    const auto read = m_TalkVersionMap.find(start);
    // A chain that the login did not bring has no noted version and is written. Without a sync
    // nothing is written, yet the map's version is still noted below.
    if (!sync || (read != m_TalkVersionMap.end() && read->second == talks->Version())) continue;
    auto& message = (*sync->mutable_update_talks())[start];
    for (const Ref<Int64>& talk : talks) message.add_value(talk->Value());
  }
  m_TalkMapVersion = data.Version();
}

// Registers during static initialisation. The owner is looked up at each login instead, since it
// may be installed later, and the section is passed over if there is none.
[[maybe_unused]] static const bool s_TakesLoginTalks = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Talks, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = TalkImplement::Installed()) owner->Login(login.talks);
    });

}  // namespace rules
