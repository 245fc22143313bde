// Letters, notices, trackers and technology slots. record.proto says what the members mean.
#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

struct DSLetterData {
  Ref<Int64> Id;
  Ref<String> Title, Content;
  Ref<Dictionary<int64_t, Int64>> Resources;
  RECORD_FIELDS(Id, Title, Content, Resources)
};
STATE_RECORD(DSLetter, letter);

struct DSServerNoticeData {
  Ref<String> Title, Content;
  RECORD_FIELDS(Title, Content)
};
STATE_RECORD(DSServerNotice, server_notice);

struct DSServerEqualizeData {
  Ref<Int64> Reason;
  RECORD_FIELDS(Reason)
};
STATE_RECORD(DSServerEqualize, server_equalize);

/// A mark on the mini-map.
struct DSTrackerData {
  Ref<Int64> SpriteId, Type, Island;
  RECORD_FIELDS(SpriteId, Type, Island)
};
STATE_RECORD(DSTracker, tracker);

struct DSCuttingEdgeTechnologyData {
  Ref<Int64> Index, BuffItemTid, SetTime;
  RECORD_FIELDS(Index, BuffItemTid, SetTime)
};
STATE_RECORD(DSCuttingEdgeTechnology, cutting_edge_technology);

}  // namespace rules
