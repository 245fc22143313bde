#pragma once

#include <typeindex>

#include "orvanta/transaction/transaction_manager.h"
#include "rules/common.h"
#include "rules/talk/talk_external_action.h"
#include "rules/talk/talk_handle.h"

namespace rules {

/// Which talks are over, which talk a sprite opens and which follows, and the finishing of talks. Any thread may ask;
/// the worker makes the changes.
class TalkManager : public SingletonOf<TalkManager>, public ITransaction {
  REFLECTED(TalkManager);

 public:
  /// (the talk, whether it is over now)
  using OverCallback = Callback<void(Tid, bool)>;

  /// May be absent. Install it before the singletons are initialised.
  static inline std::shared_ptr<ITalkExternalAction> ExternalAction;

  const Ref<TalkMap>& GetTalkMap() const { return m_TalkMap; }
  /// The talk that the sprite opens for a TalkTypeCode: the largest start talk of that type that the strategies leave;
  /// 0 for none.
  Tid GetTalkStartId(Tid spriteId, int64_t talkType) const;
  /// The smallest next talk that the strategies leave; 0 for none.
  Tid GetNextTalkId(Tid talkId) const;
  /// The first talk of the chain that has this one; the talk itself when there is none.
  Tid GetTalkStartId(Tid talkId) const;
  /// Whether next links lead from the one to the other.
  bool IsNextTalk(Tid talkStartId, Tid talkId) const;
  bool IsTalked(Tid talkId) const;
  /// Whether all are; true for none.
  bool IsTalked(std::span<const Tid> talkIds) const;

  /// Finishes the talk, and before it each of its earlier talks that is not over, one at a time. The callback, which
  /// may be empty, runs on the main thread once; with a server, after its verdict.
  void AsyncOverTalk(Tid talkId, OverCallback callback);
  /// Starts and ends the talk's tasks and records it. Worker, in an open transaction, which must be rolled back after
  /// false.
  bool OverTalk(Tid talkId);

  /// Whether the chain that starts at `talkStartId`, opened with the sprite, ends the task.
  static bool HasOverTalk(Tid talkStartId, Tid taskId, Tid spriteId);
  /// The talk that the sprite opens for the task in its present state, and the index of its entry; 0 and -1 for none.
  static Tid GetTaskTalkStartId(Tid spriteId, Tid taskId, int32_t& index);

  /// The priority of the strategy of exactly that class; the lowest number when there is none.
  template <std::derived_from<TalkHandle> T>
  int32_t GetTaskHandlePriority() const {
    return HandlePriority(typeid(T));
  }
  /// In the order in which they are asked.
  const std::vector<Ref<TalkHandle>>& TalkHandles() const { return m_TalkHandles; }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void Commit() override;
  void OnTalkChange(Tid talkId, const std::vector<Tid>& talkedIds);
  void SetTalked(Tid talkStartId, const std::vector<Tid>& talkedIds);
  void OverTalkAfter(Tid talkId, OverCallback callback, std::vector<Tid> waiting);
  void Finish(Tid talkId, OverCallback callback);
  int32_t HandlePriority(std::type_index type) const;
  Tid FindTalkStartId(Tid talkId) const;

  const Ref<TalkMap> m_TalkMap = TalkMap::New();
  std::vector<Ref<TalkHandle>> m_TalkHandles;
  mutable std::mutex m_CacheLock;
  mutable std::unordered_map<std::type_index, int32_t> m_TalkHandlePriority;
  /// The chain start of each talk asked about; the tables do not change while the manager lives.
  mutable std::unordered_map<Tid, Tid> m_TalkStartCache;
};

}  // namespace rules
