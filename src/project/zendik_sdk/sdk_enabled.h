#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// Whether the ticked SDKs are in this build: it has the store's, and not the publisher's.
class DPSDKEnabled : public DataProviderOf<Boolean> {
  REFLECTED(DPSDKEnabled);

 public:
  enum class Role : int32_t { Any, All };

 private:
  Ref<Object> Initialize() override;

  Role role = Role::Any;
  bool ZENDIK_SDK = true;
  bool QUORLE_SDK = true;
};
}  // namespace project
