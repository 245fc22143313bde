/*
 * Stands between the talk system and the game's tables, so that a test can decide how the server
 * answers. Questions about talks pass straight to the wrapped tables. Only the server's presence
 * and its verdict on ending a talk come from the public fields, which a test may change at any
 * time.
 */
#pragma once

#include "rules/common.h"
#include "rules/talk/talk_external_action.h"

namespace rules {

/// The game's tables, with a server that the test plays.
class ScriptedTalks final : public ITalkExternalAction {
 public:
  // The tables must not be null, as each lookup goes through them unchecked.
  explicit ScriptedTalks(std::shared_ptr<ITalkExternalAction> tables) : m_Tables(std::move(tables)) {}

  bool HasServer() const override { return server; }
  Ids GetTalkStartIds(Tid spriteId) const override { return m_Tables->GetTalkStartIds(spriteId); }
  Ids GetTalkNextIds(Tid talkId) const override { return m_Tables->GetTalkNextIds(talkId); }
  Ids GetTalkConditions(Tid talkId) const override { return m_Tables->GetTalkConditions(talkId); }
  Ids GetTalkFronts(Tid talkId) const override { return m_Tables->GetTalkFronts(talkId); }
  Ids GetTalkTasks(Tid talkId) const override { return m_Tables->GetTalkTasks(talkId); }
  Ids GetTalkStartTasks(Tid talkId) const override { return m_Tables->GetTalkStartTasks(talkId); }
  Ids GetTalkCompleteInputTasks(Tid talkId) const override { return m_Tables->GetTalkCompleteInputTasks(talkId); }
  Tid GetSpriteId(Tid talkId) const override { return m_Tables->GetSpriteId(talkId); }
  int64_t GetTalkType(Tid talkId) const override { return m_Tables->GetTalkType(talkId); }
  // The answer comes before this call returns, so the caller's callback runs inside its own
  // request. The id is recorded first, and the callback can already see it.
  void RequestOverTalk(Tid talkId, Callback<void(bool)> callback) override {
    requested.push_back(talkId);
    callback(verdict);
  }
  // Callbacks for changes and logins are dropped, and nothing is saved.
  void RegisterTalkChange(ChangeCallback) override {}
  void OnLogin(LoginCallback) override {}
  void DataPersistentWriteTalk(const TalkMap&) override {}

  bool server = false;
  bool verdict = true;
  // In order of asking, with repeats kept.
  std::vector<Tid> requested;

 private:
  std::shared_ptr<ITalkExternalAction> m_Tables;
};

}  // namespace rules
