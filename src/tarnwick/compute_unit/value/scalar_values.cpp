// Units that set, change and delete a property with a single value.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

template <class T>
struct SetScalar : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(m_Target, Read<T>(param, "VALUE"));
    return Success;
  }
};

template <class T>
struct SetNonNeg : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    param.SetDynamicProperty(m_Target, std::max<T>(0, Read<T>(param, "VALUE")));
    return Success;
  }
};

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
    const T amount = Read<T>(param, "VALUE");
    if (IsNoAmount(amount)) return Success;
    param.SetDynamicProperty(m_Target, Operation()(ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target)), amount));
    return Success;
  }
};

/// A value that is above the cap already comes down to it.
template <class T>
struct AddUpToCap : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  Status Run(ComputeUnitParam& param) override {
    const T amount = Read<T>(param, "VALUE");
    if (IsNoAmount(amount) && Slot("VALUE").fromMemory) return Success;
    const T cap = Read<T>(param, "MAX_VALUE");
    if (IsNoAmount(amount)) return Success;
    const T old = ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target));
    const bool overflows = std::is_integral_v<T> && old + amount < old;
    param.SetDynamicProperty(m_Target, overflows ? cap : std::min(old + amount, cap));
    return Success;
  }
};

template <class T>
class DeductToZero : public FamilyUnit {
 public:
  /// Without an error for it, having too little is no failure.
  explicit DeductToZero(Tid target, int64_t notEnough = 0) : FamilyUnit(target), m_NotEnough(notEnough) {}

  Status Run(ComputeUnitParam& param) override {
    const T amount = Read<T>(param, "VALUE");
    if (IsNoAmount(amount)) return Success;
    const Ref<Scalar<T>> number = param.GetOrCreateDynamicProperty<Scalar<T>>(m_Target);
    const bool isShort = number->Value() < amount;
    if (isShort && m_NotEnough != 0) return Fail(m_NotEnough);
    number->SetValue(isShort ? 0 : number->Value() - amount);
    return Success;
  }

 private:
  int64_t m_NotEnough;
};

ON_LOAD(ScalarValueUnits) {
  using Code = ComputeUnitCode;
  using Target = DynamicPropertyCode;

  DeclareOn<SetScalar<bool>>(Target::BOOLEAN, "CUHandleValueBooleanSetting", Code::HANDLE_VALUE_BOOLEAN_SETTING);
  DeclareOn<SetScalar<bool>>(Target::BOOLEAN, "CUHandleValueBooleanSettingForMemory",
                             Code::HANDLE_VALUE_BOOLEAN_SETTING_FOR_MEMORY);
  DeclareOn<NegateFlag>(Target::BOOLEAN, "CUHandleValueBooleanNot", Code::HANDLE_VALUE_BOOLEAN_NOT);
  DeclareOn<DeleteScalar>(Target::BOOLEAN, "CUHandleValueBooleanDelete", Code::HANDLE_VALUE_BOOLEAN_DELETE);

  DeclareOn<SetScalar<int64_t>>(Target::INTEGER, "CUHandleValueInt64Setting", Code::HANDLE_VALUE_INT64_SETTING);
  DeclareOn<SetScalar<int64_t>>(Target::INTEGER, "CUHandleValueInt64SettingForMemory",
                                Code::HANDLE_VALUE_INT64_SETTING_FOR_MEMORY);
  DeclareOn<ChangeNumber<int64_t, std::plus<>>>(Target::INTEGER, "CUHandleValueInt64Add", Code::HANDLE_VALUE_INT64_ADD);
  DeclareOn<ChangeNumber<int64_t, std::plus<>>>(Target::INTEGER, "CUHandleValueInt64AddForMemory",
                                                Code::HANDLE_VALUE_INT64_ADD_FOR_MEMORY);
  DeclareOn<ChangeNumber<int64_t, std::minus<>>>(Target::INTEGER, "CUHandleValueInt64Deduct",
                                                 Code::HANDLE_VALUE_INT64_DEDUCT);
  DeclareOn<ChangeNumber<int64_t, std::minus<>>>(Target::INTEGER, "CUHandleValueInt64DeductForMemory",
                                                 Code::HANDLE_VALUE_INT64_DEDUCT_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::INTEGER, "CUHandleValueInt64Delete", Code::HANDLE_VALUE_INT64_DELETE);

  DeclareOn<SetScalar<double>>(Target::FLOAT, "CUHandleValueDoubleSetting", Code::HANDLE_VALUE_DOUBLE_SETTING);
  DeclareOn<SetScalar<double>>(Target::FLOAT, "CUHandleValueDoubleSettingForMemory",
                               Code::HANDLE_VALUE_DOUBLE_SETTING_FOR_MEMORY);
  DeclareOn<ChangeNumber<double, std::plus<>>>(Target::FLOAT, "CUHandleValueDoubleAdd", Code::HANDLE_VALUE_DOUBLE_ADD);
  DeclareOn<ChangeNumber<double, std::plus<>>>(Target::FLOAT, "CUHandleValueDoubleAddForMemory",
                                               Code::HANDLE_VALUE_DOUBLE_ADD_FOR_MEMORY);
  DeclareOn<ChangeNumber<double, std::minus<>>>(Target::FLOAT, "CUHandleValueDoubleDeduct",
                                                Code::HANDLE_VALUE_DOUBLE_DEDUCT);
  DeclareOn<ChangeNumber<double, std::minus<>>>(Target::FLOAT, "CUHandleValueDoubleDeductForMemory",
                                                Code::HANDLE_VALUE_DOUBLE_DEDUCT_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::FLOAT, "CUHandleValueDoubleDelete", Code::HANDLE_VALUE_DOUBLE_DELETE);

  DeclareOn<SetNonNeg<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64Setting",
                                Code::HANDLE_VALUE_NON_NEG_INT64_SETTING);
  DeclareOn<SetNonNeg<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64SettingForMemory",
                                Code::HANDLE_VALUE_NON_NEG_INT64_SETTING_FOR_MEMORY);
  DeclareOn<AddUpToCap<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64Add",
                                 Code::HANDLE_VALUE_NON_NEG_INT64_ADD);
  DeclareOn<AddUpToCap<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64AddForMemory",
                                 Code::HANDLE_VALUE_NON_NEG_INT64_ADD_FOR_MEMORY);
  DeclareOn<DeductToZero<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64Deduct",
                                   Code::HANDLE_VALUE_NON_NEG_INT64_DEDUCT,
                                   ErrorCode::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_NOT_ENOUGH);
  DeclareOn<DeductToZero<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64DeductForMemory",
                                   Code::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_FOR_MEMORY,
                                   ErrorCode::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_FOR_MEMORY_NOT_ENOUGH);
  DeclareOn<DeductToZero<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64DeductIgnoreNotEnough",
                                   Code::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_IGNORE_NOT_ENOUGH);
  DeclareOn<DeductToZero<int64_t>>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64DeductIgnoreNotEnoughForMemory",
                                   Code::HANDLE_VALUE_NON_NEG_INT64_DEDUCT_IGNORE_NOT_ENOUGH_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::NON_NEG_INTEGER, "CUHandleValueNonNegInt64Delete",
                          Code::HANDLE_VALUE_NON_NEG_INT64_DELETE);

  DeclareOn<SetNonNeg<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleSetting",
                               Code::HANDLE_VALUE_NON_NEG_DOUBLE_SETTING);
  DeclareOn<SetNonNeg<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleSettingForMemory",
                               Code::HANDLE_VALUE_NON_NEG_DOUBLE_SETTING_FOR_MEMORY);
  DeclareOn<AddUpToCap<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleAdd",
                                Code::HANDLE_VALUE_NON_NEG_DOUBLE_ADD);
  DeclareOn<AddUpToCap<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleAddForMemory",
                                Code::HANDLE_VALUE_NON_NEG_DOUBLE_ADD_FOR_MEMORY);
  DeclareOn<DeductToZero<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleDeduct",
                                  Code::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT,
                                  ErrorCode::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT_NOT_ENOUGH);
  DeclareOn<DeductToZero<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleDeductForMemory",
                                  Code::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT_FOR_MEMORY,
                                  ErrorCode::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT_FOR_MEMORY_NOT_ENOUGH);
  DeclareOn<DeductToZero<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleDeductIgnoreNotEnough",
                                  Code::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT_IGNORE_NOT_ENOUGH);
  DeclareOn<DeductToZero<double>>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleDeductIgnoreNotEnoughForMemory",
                                  Code::HANDLE_VALUE_NON_NEG_DOUBLE_DEDUCT_IGNORE_NOT_ENOUGH_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::NON_NEG_FLOAT, "CUHandleValueNonNegDoubleDelete",
                          Code::HANDLE_VALUE_NON_NEG_DOUBLE_DELETE);

  DeclareOn<SetScalar<std::string>>(Target::STRING, "CUHandleValueStringSetting", Code::HANDLE_VALUE_STRING_SETTING);
  DeclareOn<SetScalar<std::string>>(Target::STRING, "CUHandleValueStringSettingForMemory",
                                    Code::HANDLE_VALUE_STRING_SETTING_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::STRING, "CUHandleValueStringDelete", Code::HANDLE_VALUE_STRING_DELETE);
  DeclareOn<SetScalar<Vec2>>(Target::VECTOR2, "CUHandleValueVector2SettingForMemory",
                             Code::HANDLE_VALUE_VECTOR2_SETTING_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::VECTOR2, "CUHandleValueVector2Delete", Code::HANDLE_VALUE_VECTOR2_DELETE);
  DeclareOn<SetScalar<Vec2i>>(Target::VERTOR2_INT, "CUHandleValueVector2IntSettingForMemory",
                              Code::HANDLE_VALUE_VECTOR2_INT_SETTING_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::VERTOR2_INT, "CUHandleValueVector2IntDelete", Code::HANDLE_VALUE_VECTOR2_INT_DELETE);
  DeclareOn<SetScalar<Vec3>>(Target::VECTOR3, "CUHandleValueVector3SettingForMemory",
                             Code::HANDLE_VALUE_VECTOR3_SETTING_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::VECTOR3, "CUHandleValueVector3Delete", Code::HANDLE_VALUE_VECTOR3_DELETE);
  DeclareOn<SetScalar<Vec3i>>(Target::VECTOR3_INT, "CUHandleValueVector3IntSettingForMemory",
                              Code::HANDLE_VALUE_VECTOR3_INT_SETTING_FOR_MEMORY);
  DeclareOn<DeleteScalar>(Target::VECTOR3_INT, "CUHandleValueVector3IntDelete", Code::HANDLE_VALUE_VECTOR3_INT_DELETE);
}

}  // namespace
}  // namespace tarnwick
