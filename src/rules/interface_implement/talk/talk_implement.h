#pragma once

#include "rules/common.h"
#include "rules/talk/talk_external_action.h"

namespace rules {

namespace pb {
class talk_login;
}

/// The game's side of the talks: the tables, the login section, command 1012, and the client's own changes into
/// data_sync.
class TalkImplement final : public ITalkExternalAction {
 public:
  /// TalkManager's external action, if it is one of these.
  static std::shared_ptr<TalkImplement> Installed();

  /// Worker thread.
  void Login(const pb::talk_login& login);
  /// Notes the versions of what it reads, against which the write-back tells what has changed.
  Ref<TalkMap> DataPersistentReadTalk(const pb::talk_login& login);

  bool HasServer() const override { return true; }
  /// In the order of the table. The first call with the table loaded walks every chain, and logs those that lead back
  /// to their start.
  Ids GetTalkStartIds(Tid spriteId) const override;
  Ids GetTalkNextIds(Tid talkId) const override;
  Ids GetTalkConditions(Tid talkId) const override;
  Ids GetTalkFronts(Tid talkId) const override;
  Ids GetTalkTasks(Tid talkId) const override;
  Ids GetTalkStartTasks(Tid talkId) const override;
  Ids GetTalkCompleteInputTasks(Tid talkId) const override;
  Tid GetSpriteId(Tid talkId) const override;
  int64_t GetTalkType(Tid talkId) const override;

  void RequestOverTalk(Tid talkId, Callback<void(bool)> callback) override;
  void RegisterTalkChange(ChangeCallback callback) override { m_TalkChangeCallback = std::move(callback); }
  void OnLogin(LoginCallback callback) override { m_LoginCallback = std::move(callback); }
  /// Once the map has changed, each chain that is not as the login read it goes whole: the server hears of it again
  /// with every later change of the talks.
  void DataPersistentWriteTalk(const TalkMap& data) override;

 private:
  mutable std::once_flag m_StartsFound;
  mutable std::unordered_map<Tid, std::vector<Tid>> m_TalkStartMap;
  ChangeCallback m_TalkChangeCallback;
  LoginCallback m_LoginCallback;
  // Worker thread: the login's reading and the commits' write-backs.
  /// Of each chain's list, as the login read it.
  std::unordered_map<Tid, int32_t> m_TalkVersionMap;
  /// Of the whole map, at the last login that read a chain or the last write-back.
  int32_t m_TalkMapVersion = 0;
};

}  // namespace rules
