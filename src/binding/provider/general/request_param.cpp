/*
 * Reports the provider of each request parameter as one to wait for, and leaves out parameters
 * that have no provider set.
 */
#include "binding/provider/general/request_param.h"

namespace binding {

DESCRIBE(DPRequestParam, "Tarnwick.DataProvider").Field(FIELD(requestParams));
DESCRIBE(DPRequestParam::RequestParam, "Tarnwick.DataProvider.DPRequestParam")
    .Field(FIELD(computeUnitTid))
    .Field(FIELD(dataProvider));

void DPRequestParam::GetDataProviderRelied(ProviderList& list) {
  for (const RequestParam& param : requestParams) {
    if (param.dataProvider) list.push_back(param.dataProvider);
  }
}

}  // namespace binding
