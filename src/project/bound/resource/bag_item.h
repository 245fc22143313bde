#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// The uid of the resource that one bag slot shows. The bag view drives it: it reuses slots, and sets both again.
class DPBagItemResourceUid : public DataProviderOf<Int64> {
  REFLECTED(DPBagItemResourceUid);

 public:
  /// The slot's index has changed; any thread may subscribe.
  Event<int32_t> OnIndexChanged;

  void SetUid(int64_t uid);
  int32_t Index() const { return m_Index; }
  /// Raises OnIndexChanged, unless the index stays.
  void SetIndex(int32_t index);

 private:
  Ref<Object> Initialize() override { return Int64::New(m_ResUid); }

  int64_t m_ResUid = 0;
  int32_t m_Index = 0;
};

}  // namespace project
