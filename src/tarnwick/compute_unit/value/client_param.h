#pragma once

#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/runtime/plain_value.h"

namespace tarnwick {

/// Puts the step's client parameter, which must be a T, into memory for later steps; else fails with the error `notAT`.
template <class T>
class CUClientParam : public ComputeUnit {
 public:
  CUClientParam(Role output, Role notAT) : m_Output(output), m_NotAT(notAT) {}

  Status Run(ComputeUnitParam& param) override {
    const Ref<T> value = As<T>(param.DecodeRequestParam());
    if (!value) return Refuse(m_NotAT);
    param.SetMemory(m_Output, ToPlain(value));
    return Success;
  }

 private:
  Role m_Output;
  Role m_NotAT;
};

template <class T>
void DeclareClientParam(UnitName name, Tid tid, Role output, Role notAT) {
  DeclareUnit<CUClientParam<T>>(std::move(name), tid, output, notAT).TakesRequestParam();
}
/// A member whose name spells its code (CodeOfName) among `codes`.
template <class T>
void DeclareClientParam(std::span<const NamedNumber> codes, std::string name, Role output, Role notAT) {
  DeclareNamed<CUClientParam<T>>(codes, std::move(name), output, notAT).TakesRequestParam();
}

}  // namespace tarnwick
