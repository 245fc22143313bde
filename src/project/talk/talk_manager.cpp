/*
 * Keeps the map of finished talks, in which each chain's start talk leads to the list of its talks
 * that are over. The external action fills it at login and reports changes, which SetTalked
 * applies in a transaction; Commit then hands the map back to be stored. Queries first find the
 * start talk, since that is the map's key.
 */
#include "project/talk/talk_manager.h"

#include "orvanta/thread/thread_manager.h"

namespace project {

DESCRIBE(TalkManager, "Project.Talk");

void TalkManager::Initialize() {
  TransactionManager::Instance()->Register(this, m_TalkMap);
  if (!ExternalAction) return;
  if (ExternalAction->HasServer()) ExternalAction->RegisterTalkChange({this, &Self::OnTalkChange});
  ExternalAction->OnLogin({this, [this](Ref<TalkMap> talks) { m_TalkMap->SetValue(talks); }});
}

Tid TalkManager::GetTalkStartId(Tid talkId) const {
  if (!ExternalAction) return talkId;
  const int64_t type = ExternalAction->GetTalkType(talkId);
  const auto starts = ExternalAction->GetTalkStartIds(ExternalAction->GetSpriteId(talkId));
  // The last matching start wins. The type is compared first, which spares the walk through the
  // chain for starts of another type.
  for (const Tid start : starts | std::views::reverse) {
    if (start == talkId || (ExternalAction->GetTalkType(start) == type && IsNextTalk(start, talkId))) return start;
  }
  return talkId;
}

Tid TalkManager::GetTalkStartId(Tid spriteId, int64_t talkType) const {
  if (!ExternalAction) return 0;
  Tid greatest = 0;
  for (const Tid start : ExternalAction->GetTalkStartIds(spriteId)) {
    if (ExternalAction->GetTalkType(start) == talkType) greatest = std::max(greatest, start);
  }
  return greatest;
}

bool TalkManager::IsTalked(Tid talkId) const {
  const Ref<List<Int64>> talked = m_TalkMap->GetItem(GetTalkStartId(talkId));
  return talked && talked->GetItemIndexByValue(talkId) >= 0;
}

bool TalkManager::IsNextTalk(Tid talkStartId, Tid talkId) const {
  if (!ExternalAction) return false;
  // Talks may branch and meet again or loop, so each is queued once. A talk counts as its own next
  // only when a loop leads back to it.
  std::unordered_set<Tid> seen;
  for (std::vector<Tid> pending{talkStartId}; !pending.empty();) {
    const auto following = ExternalAction->GetTalkNextIds(pending.back());
    pending.pop_back();
    for (const Tid next : following) {
      if (next == talkId) return true;
      if (seen.insert(next).second) pending.push_back(next);
    }
  }
  return false;
}

void TalkManager::Commit() {
  // An inner transaction writes nothing; the write is left to the outermost one.
  if (!ExternalAction || TransactionManager::Instance()->Layer() > 1) return;
  ExternalAction->DataPersistentWriteTalk(*m_TalkMap);
}

void TalkManager::OnTalkChange(Tid talkId, const std::vector<Tid>& talkedIds) {
  ThreadManager::Instance()->Do(
      this, [=, this] { SetTalked(GetTalkStartId(talkId), talkedIds); }, "TalkManager.OnTalkChange");
}

void TalkManager::SetTalked(Tid talkStartId, const std::vector<Tid>& talkedIds) {
  TransactionScope transaction;
  if (!m_TalkMap->ContainsKey(talkStartId)) m_TalkMap->SetItem(talkStartId, List<Int64>::New());
  const Ref<List<Int64>> talked = m_TalkMap->GetItem(talkStartId);
  // The list is made to match talkedIds, not merged with it: 1, 2, 3 with 2, 4 reported becomes 2,
  // 4. It runs backwards so that a deletion does not shift the items still to be checked.
  for (int i = talked->Count() - 1; i >= 0; --i) {
    if (std::ranges::count(talkedIds, talked->GetItem(i)->Value()) == 0) talked->DelItem(i);
  }
  for (const Tid id : talkedIds) {
    if (talked->GetItemIndexByValue(id) < 0) talked->AddItem(Int64::New(id));
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace project
