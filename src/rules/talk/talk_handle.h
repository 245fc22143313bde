#pragma once

#include "rules/common.h"

namespace rules {

/// A rule that narrows the talks a sprite may open or go on to. The talk manager makes one of each kind and asks them
/// in order of priority, lowest first; each may take candidates out of the list, which is sorted ascending.
class TalkHandle : public Reflected {
  REFLECTED(TalkHandle);

 public:
  virtual int32_t Priority() const = 0;
  virtual void GetTalkStartId(Tid spriteId, int64_t talkType, std::vector<Tid>& talkStartIdList) {}
  virtual void GetNextTalkId(Tid talkId, std::vector<Tid>& talkNextIdList) {}
};

/// Hides the talks whose condition tasks are not over, or whose earlier talks were not spoken.
class TalkHandleCondition final : public TalkHandle {
  REFLECTED(TalkHandleCondition);

 public:
  int32_t Priority() const override { return std::numeric_limits<int32_t>::min(); }
  void GetTalkStartId(Tid spriteId, int64_t talkType, std::vector<Tid>& talkStartIdList) override {
    KeepOffered(talkStartIdList);
  }
  void GetNextTalkId(Tid talkId, std::vector<Tid>& talkNextIdList) override { KeepOffered(talkNextIdList); }

  static bool IsOffered(Tid talkId);

 private:
  static void KeepOffered(std::vector<Tid>& talkIds);
};

}  // namespace rules
