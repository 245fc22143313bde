#pragma once

#include "orvanta/transaction/transaction_manager.h"
#include "project/talk/talk_external_action.h"

namespace project {

/// Which talks are over. Any thread may ask; the worker makes the changes.
// TODO(talk): choose a sprite's talk and the next one through the strategies, and finish talks (AsyncOverTalk).
class TalkManager : public SingletonOf<TalkManager>, public ITransaction {
  REFLECTED(TalkManager);

 public:
  /// May be absent. Install it before the singletons are initialised.
  static inline std::shared_ptr<ITalkExternalAction> ExternalAction;

  const Ref<TalkMap>& GetTalkMap() const { return m_TalkMap; }
  /// The first talk of the chain that has this one; the talk itself when there is none.
  Tid GetTalkStartId(Tid talkId) const;
  /// Whether next links lead from the one to the other.
  bool IsNextTalk(Tid talkStartId, Tid talkId) const;
  /// The start talk that the sprite opens for a TalkTypeCode: the greatest of its start talks of that type; 0 for none.
  // TODO(talk): only among those that the registered talk strategies let through.
  Tid GetTalkStartId(Tid spriteId, int64_t talkType) const;
  /// Whether the talk is over: its chain's list in the talk map holds it.
  bool IsTalked(Tid talkId) const;

 protected:
  void Initialize() override;

 private:
  void Commit() override;
  void OnTalkChange(Tid talkId, const std::vector<Tid>& talkedIds);
  void SetTalked(Tid talkStartId, const std::vector<Tid>& talkedIds);

  const Ref<TalkMap> m_TalkMap = TalkMap::New();
};

}  // namespace project
