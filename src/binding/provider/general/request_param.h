#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// Names the providers of the request parameters of the flow-running component on the same object. Its own value is
/// always empty: it lets that component wait for them all.
class DPRequestParam : public DataProviderOf<Dictionary<int64_t, Object>> {
  REFLECTED(DPRequestParam);

 public:
  struct RequestParam {
    RECORD(RequestParam);

    int64_t computeUnitTid = 0;
    Input<> dataProvider;
  };

  /// In the order of that component's own parameters.
  std::vector<RequestParam> requestParams;

 private:
  void GetDataProviderRelied(ProviderList& list) override;
  Ref<Object> Initialize() override { return Dictionary<int64_t, Object>::New(); }
};

}  // namespace binding
