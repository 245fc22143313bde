#pragma once

#include "orvanta/data_structure/observables.h"
#include "rules/common.h"
#include "tarnwick/table/rows.h"

namespace rules {

/// For the first talk of each chain, the talks of that chain that are over, oldest first.
using TalkMap = Dictionary<Tid, List<Int64>>;

/// What TalkManager asks of the game's tables and server. For an unknown talk every answer is 0 or empty. The questions
/// are for any thread.
class ITalkExternalAction {
 public:
  using Ids = TableArray<Tid>;
  /// (a talk, all the talks of its chain that are over now)
  using ChangeCallback = Callback<void(Tid, const std::vector<Tid>&)>;
  /// For the worker, outside any transaction. It takes the map over.
  using LoginCallback = Callback<void(Ref<TalkMap>)>;

  virtual ~ITalkExternalAction() = default;

  /// Whether the server decides which talks are over.
  virtual bool HasServer() const = 0;
  /// The first talk of each chain in which the sprite speaks.
  virtual Ids GetTalkStartIds(Tid spriteId) const = 0;
  virtual Ids GetTalkNextIds(Tid talkId) const = 0;

  // What must be over before the talk is offered: tasks, and other talks.
  virtual Ids GetTalkConditions(Tid talkId) const = 0;
  virtual Ids GetTalkFronts(Tid talkId) const = 0;

  // The tasks that finishing the talk ends, those that it starts, and those whose input it waits for.
  virtual Ids GetTalkTasks(Tid talkId) const = 0;
  virtual Ids GetTalkStartTasks(Tid talkId) const = 0;
  virtual Ids GetTalkCompleteInputTasks(Tid talkId) const = 0;

  virtual Tid GetSpriteId(Tid talkId) const = 0;
  /// A TalkTypeCode.
  virtual int64_t GetTalkType(Tid talkId) const = 0;

  /// `callback` may be empty; otherwise it gets the server's verdict once, and false if none comes.
  virtual void RequestOverTalk(Tid talkId, Callback<void(bool)> callback) = 0;
  virtual void RegisterTalkChange(ChangeCallback callback) = 0;
  virtual void OnLogin(LoginCallback callback) = 0;
  /// At every outermost commit.
  virtual void DataPersistentWriteTalk(const TalkMap& data) = 0;
};

}  // namespace rules
