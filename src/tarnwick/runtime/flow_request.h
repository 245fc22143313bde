#pragma once

#include "orvanta/data_structure/object.h"
#include "tarnwick/common.h"

namespace tarnwick {

/// The client parameters of a request: for each compute unit's tid, a queue of encoded values. Every step of that unit
/// takes the next one.
using RequestParams = OrderedMap<Tid, std::deque<std::string>>;

/// Encodes the value with the registered ICodec, and queues it. Throws AbsentError without one.
void AddRequestParam(RequestParams& params, Tid computeUnitTid, Ptr<Object> value);

/// Whether there is a server, and the flow is not one that the client executes.
bool RunsOnServer(Tid flowTid);

struct FlowRequest {
  /// 0 for a flow that creates its entity.
  Uid entityUid = 0;
  Tid flowTid = 0;
  RequestParams param;
};

}  // namespace tarnwick
