// Units that compute a value, or read one into memory.
#include "rules/logic/base/game_unit.h"

namespace rules::logic {
namespace {

/// Wraps around.
template <class Operation>
class Int64Operation : public FamilyUnit {
 public:
  // The second operand's role is chosen when the unit is declared, ADD for the sum and MULTIPLIER
  // for the product, while the first is read from VALUE in both.
  explicit Int64Operation(Role operandRole) : m_OperandRole(operandRole) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // Read as signed but held as uint64_t, because signed overflow is undefined in C++ while
    // unsigned arithmetic goes modulo 2^64. A value of -1 plus 3 is computed as 2^64 - 1 plus 3,
    // which comes to 2.
    const uint64_t value = Read<int64_t>(param, role::VALUE), operand = Read<int64_t>(param, m_OperandRole);
    param.SetMemory(role::RESULT, Operation()(value, operand));
    return Success;
  }

  const Role m_OperandRole;
};

// The functors are the transparent forms, so they take the operands' own type, uint64_t. Naming
// int64_t here would bring the signed arithmetic back.
ON_LOAD(Int64OperationUnits) {
  DeclareUnit<Int64Operation<std::plus<>>>("CUHandleValueInt64AddForMemoryParam",
                                           ComputeUnitCode::HANDLE_VALUE_INT64_ADD_FOR_MEMORY_PARAM, role::ADD);
  DeclareUnit<Int64Operation<std::multiplies<>>>("CUHandleValueInt64MultiplyForMemoryParam",
                                                 ComputeUnitCode::HANDLE_VALUE_INT64_MULTIPLY_FOR_MEMORY_PARAM,
                                                 role::MULTIPLIER);
}

class CUHandleValueInt64ListLengthForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::RESULT, Read<std::vector<int64_t>>(param, role::VALUE).size());
    return Success;
  }
};
COMPUTE_UNIT(CUHandleValueInt64ListLengthForMemory, ComputeUnitCode::HANDLE_VALUE_INT64_LIST_LENGTH_FOR_MEMORY);

// Unlike the add unit above, a sum that does not fit is an error here, not a wrapped number. An
// empty list gives 0.
class CUHandleValueIntListSumForMemory : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    int64_t sum = 0;
    for (const int64_t value : RequireInput<std::vector<int64_t>>(param, role::LIST)) {
      // The test is on each partial sum, so the order of the items matters: INT64_MAX, 1, -1
      // throws although the total would fit. RESULT is not written then.
      if (__builtin_add_overflow(sum, value, &sum)) ThrowOverflow();
    }
    param.SetMemory(role::RESULT, sum);
    return Success;
  }
};
COMPUTE_UNIT(CUHandleValueIntListSumForMemory, ComputeUnitCode::HANDLE_VALUE_INT_LIST_SUM_FOR_MEMORY);

/// Writes nothing for a value that is not positive.
class CUHandleValueDoubleBuffStaticProp : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto value = Read<double>(param, role::INPUT_VALUE);
    // Still a success, so the flow goes on, and whatever OUTPUT_VALUE held before stays there.
    if (value <= 0) return Success;
    param.SetMemory(role::OUTPUT_VALUE,
                    TarnwickBuffSettlement::CalcBuffEffectValue(param, tarnwick::BuffTypeCode::STATIC_PROPERTY, value));
    return Success;
  }
};
COMPUTE_UNIT(CUHandleValueDoubleBuffStaticProp, ComputeUnitCode::HANDLE_VALUE_DOUBLE_BUFF_STATIC_PROP);

class CUDynamicPropertyForVector3 : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::VALUE, ValueOf(param.GetDynamicProperty<Vector3>(tarnwick::DynamicPropertyCode::ANY)));
    return Success;
  }
};
// The property is declared here because Run reads it; the two lists must change together.
COMPUTE_UNIT(CUDynamicPropertyForVector3, ComputeUnitCode::DYNAMIC_PROPERTY_FOR_VECTOR3)
    .Uses({tarnwick::DynamicPropertyCode::ANY});

class CUOwnership : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    param.SetMemory(role::OWNER, param.entity->Owner()->Value());
    return Success;
  }
};
COMPUTE_UNIT(CUOwnership, ComputeUnitCode::OWNERSHIP);

class CUShowError : public ComputeUnit {
  // The step has no work of its own: its whole outcome is the refusal, made with the ERROR role.
  Status Run(ComputeUnitParam&) override { return Refuse(role::ERROR); }
};
COMPUTE_UNIT(CUShowError, ComputeUnitCode::SHOW_ERROR);

}  // namespace
}  // namespace rules::logic
