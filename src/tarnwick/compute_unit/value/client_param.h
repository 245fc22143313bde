#pragma once

#include "tarnwick/compute_unit/base/compute_unit.h"
#include "tarnwick/compute_unit/base/plain_value.h"

namespace tarnwick {

/// Puts the step's client parameter, which must be a T, into memory for later steps.
template <class T>
class CUClientParam : public ComputeUnit {
 public:
  CUClientParam(int64_t outputMemoryPropertyId, int64_t errorId)
      : m_OutputMemoryPropertyId(outputMemoryPropertyId), m_ErrorId(errorId) {}

  Status Run(ComputeUnitParam& param) override {
    const Ref<T> value = As<T>(param.DecodeRequestParam());
    if (!value) return Fail(m_ErrorId);
    param.SetMemory(m_OutputMemoryPropertyId, ToPlain(value));
    return Success;
  }

 private:
  int64_t m_OutputMemoryPropertyId;
  int64_t m_ErrorId;
};

template <class T>
void DeclareClientParam(UnitName name, Tid tid, int64_t outputMemoryPropertyId, int64_t errorId) {
  DeclareUnit<CUClientParam<T>>(std::move(name), tid, outputMemoryPropertyId, errorId).TakesRequestParam();
}

}  // namespace tarnwick
