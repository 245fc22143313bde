// Units that set, change and delete a property with a single value.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/base/value_arithmetic.h"

namespace tarnwick {
namespace {

// Writes the value as it was read, so a missing input sets the default of T.
template <class T>
struct SetScalar : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(m_Target, Read<T>(param, role::VALUE));
    return Success;
  }
};

template <class T>
struct SetNonNeg : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    // The order of the arguments matters for doubles. std::max returns its first argument unless
    // that is less than the second, and no comparison with a NaN is true, so both -3 and a NaN
    // become 0. Swapped, the NaN would be stored.
    param.SetDynamicProperty(m_Target, std::max<T>(0, Read<T>(param, role::VALUE)));
    return Success;
  }
};

// Removes the property instead of zeroing it. The units here that read it through ValueOf then see
// 0, false or empty.
struct DeleteScalar : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    param.DeleteDynamicProperty(m_Target);
    return Success;
  }
};

struct NegateFlag : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    // A missing flag counts as false, so the first negation sets it to true.
    param.SetDynamicProperty(m_Target, !ValueOf(param.GetDynamicProperty<Boolean>(m_Target)));
    return Success;
  }
};

/// Such an amount does nothing, and creates no property. A NaN may be the client's, and would cover every later cost.
bool IsNoAmount(auto amount) { return !(amount > 0); }

template <class T, class Operation>
struct ChangeNumber : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    const T amount = Read<T>(param, role::VALUE);
    // IsNoAmount asks for !(amount > 0) because amount <= 0 would be false for a NaN and let it
    // through.
    if (IsNoAmount(amount)) return Success;
    // A missing number counts as 0, so the first change starts from there. Nothing here holds the
    // result at zero, as DeductToZero does for the non-negative properties.
    param.SetDynamicProperty(m_Target, Operation()(ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target)), amount));
    return Success;
  }
};

/// A value that is above the cap already comes down to it.
template <class T>
struct AddUpToCap : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    const T amount = Read<T>(param, role::VALUE);
    // The two tests differ in whether MAX_VALUE is read. An empty amount from memory ends the step
    // before that, while a static one is turned away only after the cap has been read.
    if (IsNoAmount(amount) && Slot(role::VALUE).fromMemory) return Success;
    const T cap = Read<T>(param, role::MAX_VALUE);
    if (IsNoAmount(amount)) return Success;
    const T old = ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target));
    // With a cap of 100, 90 plus 20 gives 100, and an old value of 130 plus 1 also comes down to
    // 100. A step without an amount has returned by now and leaves the 130 alone.
    param.SetDynamicProperty(m_Target, std::min(Plus()(old, amount), cap));
    return Success;
  }
};

/// Without an error for it, having too little is no failure.
template <class T>
struct DeductToZero : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    const T amount = Read<T>(param, role::VALUE);
    if (IsNoAmount(amount)) return Success;
    // A missing number is created here, ahead of the test below, and compared with the amount as
    // it stands.
    const Ref<Scalar<T>> number = param.GetOrCreateDynamicProperty<Scalar<T>>(m_Target);
    const bool isShort = number->Value() < amount;
    // The presence of the error decides the outcome. Taking 5 from 3 refuses and leaves the 3 if
    // the step has a NOT_ENOUGH error, and otherwise goes on to set 0.
    if (isShort && HasError(role::NOT_ENOUGH)) return Refuse(role::NOT_ENOUGH);
    // The subtraction is done only when the number covers the amount, so the result is never below
    // zero.
    number->SetValue(isShort ? 0 : number->Value() - amount);
    return Success;
  }
};

/// Each member's name spells its code.
template <class Unit>
void DeclareScalar(Tid target, const std::string& name, bool andForMemory = true) {
  // With andForMemory the same unit is also declared under the name that ends in "ForMemory".
  DeclareOn<Unit>(ComputeUnitCode::Numbers(), target, name, andForMemory);
}

template <class T>
void DeclareNumber(Tid target, std::string_view type) {
  DeclareScalar<SetScalar<T>>(target, Format("CUHandleValue{0}Setting", type));
  DeclareScalar<ChangeNumber<T, Plus>>(target, Format("CUHandleValue{0}Add", type));
  DeclareScalar<ChangeNumber<T, Minus>>(target, Format("CUHandleValue{0}Deduct", type));
  // Deleting takes no input, so there is no form for memory.
  DeclareScalar<DeleteScalar>(target, Format("CUHandleValue{0}Delete", type), false);
}

template <class T>
void DeclareNonNegative(Tid target, std::string_view type) {
  DeclareScalar<SetNonNeg<T>>(target, Format("CUHandleValueNonNeg{0}Setting", type));
  DeclareScalar<AddUpToCap<T>>(target, Format("CUHandleValueNonNeg{0}Add", type));
  DeclareScalar<DeductToZero<T>>(target, Format("CUHandleValueNonNeg{0}Deduct", type));
  // The same unit type as the line above. The two behave differently only through the NOT_ENOUGH
  // error that a step has or lacks.
  DeclareScalar<DeductToZero<T>>(target, Format("CUHandleValueNonNeg{0}DeductIgnoreNotEnough", type));
  DeclareScalar<DeleteScalar>(target, Format("CUHandleValueNonNeg{0}Delete", type), false);
}

/// A vector is only ever set from memory.
template <class T>
void DeclareVector(Tid target, std::string_view type) {
  // The name already carries "ForMemory", and the false keeps the ending from being added once
  // more.
  DeclareScalar<SetScalar<T>>(target, Format("CUHandleValue{0}SettingForMemory", type), false);
  DeclareScalar<DeleteScalar>(target, Format("CUHandleValue{0}Delete", type), false);
}

ON_LOAD(ScalarValueUnits) {
  using Target = DynamicPropertyCode;

  DeclareScalar<SetScalar<bool>>(Target::BOOLEAN, "CUHandleValueBooleanSetting");
  // The negation reads only the flag itself, so it has no form for memory either.
  DeclareScalar<NegateFlag>(Target::BOOLEAN, "CUHandleValueBooleanNot", false);
  DeclareScalar<DeleteScalar>(Target::BOOLEAN, "CUHandleValueBooleanDelete", false);
  DeclareNumber<int64_t>(Target::INTEGER, "Int64");
  DeclareNumber<double>(Target::FLOAT, "Double");
  // The non-negative numbers are properties of their own, apart from INTEGER and FLOAT above.
  // Changing one leaves the other as it is, although both use the type word "Int64" in their
  // names.
  DeclareNonNegative<int64_t>(Target::NON_NEG_INTEGER, "Int64");
  DeclareNonNegative<double>(Target::NON_NEG_FLOAT, "Double");
  DeclareScalar<SetScalar<std::string>>(Target::STRING, "CUHandleValueStringSetting");
  DeclareScalar<DeleteScalar>(Target::STRING, "CUHandleValueStringDelete", false);
  DeclareVector<Vec2>(Target::VECTOR2, "Vector2");
  DeclareVector<Vec2i>(Target::VERTOR2_INT, "Vector2Int");
  DeclareVector<Vec3>(Target::VECTOR3, "Vector3");
  DeclareVector<Vec3i>(Target::VECTOR3_INT, "Vector3Int");
}

}  // namespace
}  // namespace tarnwick
