/*
 * Queues encoded client parameters under the tid of their compute unit, and decides from the
 * registered requester and the flow's row where a flow runs.
 */
#include "tarnwick/runtime/flow_request.h"

#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/requester.h"
#include "tarnwick/table/logic.schema.h"

namespace tarnwick {

void AddRequestParam(RequestParams& params, Tid computeUnitTid, Ptr<Object> value) {
  const Ptr<ICodec> codec = GetExternalAction<ICodec>();
  params[computeUnitTid].push_back(codec->EncodeServer(value));
}

bool RunsOnServer(Tid flowTid) {
  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  // An unknown flow gives false, as does a missing requester.
  return GetExternalAction<IRequester>() && flow && !flow->clientExecute;
}

}  // namespace tarnwick
