#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/common.h"

namespace orvanta {

/// The protocol's entry in the list of modules; it has no work of its own.
class ProtocolManager : public SingletonOf<ProtocolManager> {
  REFLECTED(ProtocolManager);

 public:
  int32_t Priority() const override { return kFirstPriority; }
};

}  // namespace orvanta
