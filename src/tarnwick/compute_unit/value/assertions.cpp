// The conditions of flows. They change nothing and record no error. What is tested is a property or, in the "ByMemory"
// units, an input; what it is tested against is a static value or, in the "ForMemory" units, an input.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

struct NearlyEqual {
  bool operator()(double a, double b) const { return std::abs(a - b) < static_cast<double>(1e-5f); }
};

template <class T>
struct ScalarAssertion : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  /// A missing one is 0, false or empty.
  T Tested(const ComputeUnitParam& param) const {
    return m_Target != 0 ? ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target)) : Read<T>(param, role::VALUE);
  }
};

template <class T, class Compare>
struct AssertCompares : ScalarAssertion<T> {
  using ScalarAssertion<T>::ScalarAssertion;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    const std::optional<T> operand = this->template Find<T>(param, this->m_Target != 0 ? role::VALUE : role::TARGET);
    return this->SucceedIf(operand && Compare()(this->Tested(param), *operand));
  }
};

template <bool wanted>
struct AssertFlag : ScalarAssertion<bool> {
  using ScalarAssertion::ScalarAssertion;
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Tested(param) == wanted); }
};

template <class T>
struct AssertListContains : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const std::optional<T> wanted = Find<T>(param, role::VALUE);
    if (m_Target == 0) return SucceedIf(std::ranges::count(Read<std::vector<T>>(param, role::LIST), wanted) > 0);
    const auto list = param.GetDynamicProperty<List<Scalar<T>>>(m_Target);
    return SucceedIf(list &&
                     list->GetItemIndexWhere([&](const auto& element) { return ValueOf(element) == wanted; }) >= 0);
  }
};

template <class T>
struct AssertMapContains : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const int64_t key = Read<int64_t>(param, role::KEY);
    if (m_Target == 0) return SucceedIf(Read<OrderedMap<int64_t, T>>(param, role::VALUE).Contains(key));
    const auto map = param.GetDynamicProperty<Dictionary<int64_t, Scalar<T>>>(m_Target);
    return SucceedIf(map && map->ContainsKey(key));
  }
};

template <class T>
struct AssertMapContainsValue : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const std::optional<T> wanted = Find<T>(param, m_Target != 0 ? role::VALUE : role::MAPVALUE);
    if (m_Target == 0)
      return SucceedIf(std::ranges::count(Read<OrderedMap<int64_t, T>>(param, role::VALUE).Values(), wanted) > 0);
    const auto map = param.GetDynamicProperty<Dictionary<int64_t, Scalar<T>>>(m_Target);
    return SucceedIf(
        map && std::ranges::any_of(map->Values(), [&](const auto& element) { return element->Value() == wanted; }));
  }
};

template <class T>
struct AssertListEmpty : FamilyUnit {
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Read<std::vector<T>>(param, role::LIST).empty()); }
};

template <class T>
struct AssertMapEmpty : FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    return SucceedIf(Read<OrderedMap<int64_t, T>>(param, role::VALUE).Empty());
  }
};

ON_LOAD(AssertionUnits) {
  using Code = ComputeUnitCode;
  using Target = DynamicPropertyCode;

  DeclareOn<AssertCompares<bool, std::equal_to<>>>(Target::BOOLEAN, "CUAssertValueBool", Code::ASSERT_VALUE_BOOL);
  DeclareUnit<AssertCompares<bool, std::equal_to<>>>("CUAssertValueBoolByMemory", Code::ASSERT_VALUE_BOOL_BY_MEMORY);
  DeclareUnit<AssertCompares<bool, std::equal_to<>>>("CUAssertValueBoolByMemoryForMemory",
                                                     Code::ASSERT_VALUE_BOOL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertFlag<false>>(Target::BOOLEAN, "CUAssertValueBoolFalse", Code::ASSERT_VALUE_BOOL_FALSE);
  DeclareUnit<AssertFlag<false>>("CUAssertValueBoolFalseByMemory", Code::ASSERT_VALUE_BOOL_FALSE_BY_MEMORY);
  DeclareOn<AssertCompares<bool, std::equal_to<>>>(Target::BOOLEAN, "CUAssertValueBoolForMemory",
                                                   Code::ASSERT_VALUE_BOOL_FOR_MEMORY);
  DeclareOn<AssertFlag<true>>(Target::BOOLEAN, "CUAssertValueBoolTrue", Code::ASSERT_VALUE_BOOL_TRUE);
  DeclareUnit<AssertFlag<true>>("CUAssertValueBoolTrueByMemory", Code::ASSERT_VALUE_BOOL_TRUE_BY_MEMORY);

  DeclareOn<AssertCompares<double, NearlyEqual>>(Target::FLOAT, "CUAssertValueDoubleEqual",
                                                 Code::ASSERT_VALUE_DOUBLE_EQUAL);
  DeclareUnit<AssertCompares<double, NearlyEqual>>("CUAssertValueDoubleEqualByMemory",
                                                   Code::ASSERT_VALUE_DOUBLE_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<double, NearlyEqual>>("CUAssertValueDoubleEqualByMemoryForMemory",
                                                   Code::ASSERT_VALUE_DOUBLE_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<double, NearlyEqual>>(Target::FLOAT, "CUAssertValueDoubleEqualForMemory",
                                                 Code::ASSERT_VALUE_DOUBLE_EQUAL_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::greater<>>>(Target::FLOAT, "CUAssertValueDoubleGreater",
                                                    Code::ASSERT_VALUE_DOUBLE_GREATER);
  DeclareOn<AssertCompares<double, std::greater_equal<>>>(Target::FLOAT, "CUAssertValueDoubleGreaterAndEqual",
                                                          Code::ASSERT_VALUE_DOUBLE_GREATER_AND_EQUAL);
  DeclareUnit<AssertCompares<double, std::greater_equal<>>>("CUAssertValueDoubleGreaterAndEqualByMemory",
                                                            Code::ASSERT_VALUE_DOUBLE_GREATER_AND_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<double, std::greater_equal<>>>(
      "CUAssertValueDoubleGreaterAndEqualByMemoryForMemory",
      Code::ASSERT_VALUE_DOUBLE_GREATER_AND_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::greater_equal<>>>(Target::FLOAT, "CUAssertValueDoubleGreaterAndEqualForMemory",
                                                          Code::ASSERT_VALUE_DOUBLE_GREATER_AND_EQUAL_FOR_MEMORY);
  DeclareUnit<AssertCompares<double, std::greater<>>>("CUAssertValueDoubleGreaterByMemory",
                                                      Code::ASSERT_VALUE_DOUBLE_GREATER_BY_MEMORY);
  DeclareUnit<AssertCompares<double, std::greater<>>>("CUAssertValueDoubleGreaterByMemoryForMemory",
                                                      Code::ASSERT_VALUE_DOUBLE_GREATER_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::greater<>>>(Target::FLOAT, "CUAssertValueDoubleGreaterForMemory",
                                                    Code::ASSERT_VALUE_DOUBLE_GREATER_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::less<>>>(Target::FLOAT, "CUAssertValueDoubleLess",
                                                 Code::ASSERT_VALUE_DOUBLE_LESS);
  DeclareOn<AssertCompares<double, std::less_equal<>>>(Target::FLOAT, "CUAssertValueDoubleLessAndEqual",
                                                       Code::ASSERT_VALUE_DOUBLE_LESS_AND_EQUAL);
  DeclareUnit<AssertCompares<double, std::less_equal<>>>("CUAssertValueDoubleLessAndEqualByMemory",
                                                         Code::ASSERT_VALUE_DOUBLE_LESS_AND_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<double, std::less_equal<>>>("CUAssertValueDoubleLessAndEqualByMemoryForMemory",
                                                         Code::ASSERT_VALUE_DOUBLE_LESS_AND_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::less_equal<>>>(Target::FLOAT, "CUAssertValueDoubleLessAndEqualForMemory",
                                                       Code::ASSERT_VALUE_DOUBLE_LESS_AND_EQUAL_FOR_MEMORY);
  DeclareUnit<AssertCompares<double, std::less<>>>("CUAssertValueDoubleLessByMemory",
                                                   Code::ASSERT_VALUE_DOUBLE_LESS_BY_MEMORY);
  DeclareUnit<AssertCompares<double, std::less<>>>("CUAssertValueDoubleLessByMemoryForMemory",
                                                   Code::ASSERT_VALUE_DOUBLE_LESS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<double, std::less<>>>(Target::FLOAT, "CUAssertValueDoubleLessForMemory",
                                                 Code::ASSERT_VALUE_DOUBLE_LESS_FOR_MEMORY);

  DeclareOn<AssertCompares<int64_t, std::equal_to<>>>(Target::INTEGER, "CUAssertValueInt64Equal",
                                                      Code::ASSERT_VALUE_INT64_EQUAL);
  DeclareUnit<AssertCompares<int64_t, std::equal_to<>>>("CUAssertValueInt64EqualByMemory",
                                                        Code::ASSERT_VALUE_INT64_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::equal_to<>>>("CUAssertValueInt64EqualByMemoryForMemory",
                                                        Code::ASSERT_VALUE_INT64_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::equal_to<>>>(Target::INTEGER, "CUAssertValueInt64EqualForMemory",
                                                      Code::ASSERT_VALUE_INT64_EQUAL_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::greater<>>>(Target::INTEGER, "CUAssertValueInt64Greater",
                                                     Code::ASSERT_VALUE_INT64_GREATER);
  DeclareOn<AssertCompares<int64_t, std::greater_equal<>>>(Target::INTEGER, "CUAssertValueInt64GreaterAndEqual",
                                                           Code::ASSERT_VALUE_INT64_GREATER_AND_EQUAL);
  DeclareUnit<AssertCompares<int64_t, std::greater_equal<>>>("CUAssertValueInt64GreaterAndEqualByMemory",
                                                             Code::ASSERT_VALUE_INT64_GREATER_AND_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::greater_equal<>>>(
      "CUAssertValueInt64GreaterAndEqualByMemoryForMemory",
      Code::ASSERT_VALUE_INT64_GREATER_AND_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::greater_equal<>>>(Target::INTEGER,
                                                           "CUAssertValueInt64GreaterAndEqualForMemory",
                                                           Code::ASSERT_VALUE_INT64_GREATER_AND_EQUAL_FOR_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::greater<>>>("CUAssertValueInt64GreaterByMemory",
                                                       Code::ASSERT_VALUE_INT64_GREATER_BY_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::greater<>>>("CUAssertValueInt64GreaterByMemoryForMemory",
                                                       Code::ASSERT_VALUE_INT64_GREATER_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::greater<>>>(Target::INTEGER, "CUAssertValueInt64GreaterForMemory",
                                                     Code::ASSERT_VALUE_INT64_GREATER_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::less<>>>(Target::INTEGER, "CUAssertValueInt64Less",
                                                  Code::ASSERT_VALUE_INT64_LESS);
  DeclareOn<AssertCompares<int64_t, std::less_equal<>>>(Target::INTEGER, "CUAssertValueInt64LessAndEqual",
                                                        Code::ASSERT_VALUE_INT64_LESS_AND_EQUAL);
  DeclareUnit<AssertCompares<int64_t, std::less_equal<>>>("CUAssertValueInt64LessAndEqualByMemory",
                                                          Code::ASSERT_VALUE_INT64_LESS_AND_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::less_equal<>>>("CUAssertValueInt64LessAndEqualByMemoryForMemory",
                                                          Code::ASSERT_VALUE_INT64_LESS_AND_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::less_equal<>>>(Target::INTEGER, "CUAssertValueInt64LessAndEqualForMemory",
                                                        Code::ASSERT_VALUE_INT64_LESS_AND_EQUAL_FOR_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::less<>>>("CUAssertValueInt64LessByMemory",
                                                    Code::ASSERT_VALUE_INT64_LESS_BY_MEMORY);
  DeclareUnit<AssertCompares<int64_t, std::less<>>>("CUAssertValueInt64LessByMemoryForMemory",
                                                    Code::ASSERT_VALUE_INT64_LESS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<int64_t, std::less<>>>(Target::INTEGER, "CUAssertValueInt64LessForMemory",
                                                  Code::ASSERT_VALUE_INT64_LESS_FOR_MEMORY);

  DeclareOn<AssertCompares<std::string, std::equal_to<>>>(Target::STRING, "CUAssertValueStringEqual",
                                                          Code::ASSERT_VALUE_STRING_EQUAL);
  DeclareUnit<AssertCompares<std::string, std::equal_to<>>>("CUAssertValueStringEqualByMemory",
                                                            Code::ASSERT_VALUE_STRING_EQUAL_BY_MEMORY);
  DeclareUnit<AssertCompares<std::string, std::equal_to<>>>("CUAssertValueStringEqualByMemoryForMemory",
                                                            Code::ASSERT_VALUE_STRING_EQUAL_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertCompares<std::string, std::equal_to<>>>(Target::STRING, "CUAssertValueStringEqualForMemory",
                                                          Code::ASSERT_VALUE_STRING_EQUAL_FOR_MEMORY);

  DeclareOn<AssertMapContains<bool>>(Target::INTEGER_BOOL_MAP, "CUAssertValueInt64BoolMapContains",
                                     Code::ASSERT_VALUE_INT64_BOOL_MAP_CONTAINS);
  DeclareUnit<AssertMapContains<bool>>("CUAssertValueInt64BoolMapContainsByMemory",
                                       Code::ASSERT_VALUE_INT64_BOOL_MAP_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertMapContains<bool>>("CUAssertValueInt64BoolMapContainsByMemoryForMemory",
                                       Code::ASSERT_VALUE_INT64_BOOL_MAP_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContains<bool>>(Target::INTEGER_BOOL_MAP, "CUAssertValueInt64BoolMapContainsForMemory",
                                     Code::ASSERT_VALUE_INT64_BOOL_MAP_CONTAINS_FOR_MEMORY);
  DeclareUnit<AssertMapEmpty<bool>>("CUAssertValueInt64BoolMapEmpty", Code::ASSERT_VALUE_INT64_BOOL_MAP_EMPTY);

  DeclareOn<AssertMapContains<double>>(Target::INTEGER_DOUBLE_MAP, "CUAssertValueInt64DoubleMapContains",
                                       Code::ASSERT_VALUE_INT64_DOUBLE_MAP_CONTAINS);
  DeclareUnit<AssertMapContains<double>>("CUAssertValueInt64DoubleMapContainsByMemory",
                                         Code::ASSERT_VALUE_INT64_DOUBLE_MAP_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertMapContains<double>>("CUAssertValueInt64DoubleMapContainsByMemoryForMemory",
                                         Code::ASSERT_VALUE_INT64_DOUBLE_MAP_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContains<double>>(Target::INTEGER_DOUBLE_MAP, "CUAssertValueInt64DoubleMapContainsForMemory",
                                       Code::ASSERT_VALUE_INT64_DOUBLE_MAP_CONTAINS_FOR_MEMORY);
  DeclareUnit<AssertMapEmpty<double>>("CUAssertValueInt64DoubleMapEmpty", Code::ASSERT_VALUE_INT64_DOUBLE_MAP_EMPTY);

  DeclareOn<AssertMapContains<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUAssertValueInt64Int64MapContains",
                                        Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS);
  DeclareUnit<AssertMapContains<int64_t>>("CUAssertValueInt64Int64MapContainsByMemory",
                                          Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertMapContains<int64_t>>("CUAssertValueInt64Int64MapContainsByMemoryForMemory",
                                          Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContains<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUAssertValueInt64Int64MapContainsForMemory",
                                        Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_FOR_MEMORY);
  DeclareOn<AssertMapContainsValue<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUAssertValueInt64Int64MapContainsValue",
                                             Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_VALUE);
  DeclareUnit<AssertMapContainsValue<int64_t>>("CUAssertValueInt64Int64MapContainsValueByMemory",
                                               Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_VALUE_BY_MEMORY);
  DeclareUnit<AssertMapContainsValue<int64_t>>("CUAssertValueInt64Int64MapContainsValueByMemoryForMemory",
                                               Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_VALUE_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContainsValue<int64_t>>(Target::INTEGER_INTEGER_MAP,
                                             "CUAssertValueInt64Int64MapContainsValueForMemory",
                                             Code::ASSERT_VALUE_INT64_INT64_MAP_CONTAINS_VALUE_FOR_MEMORY);
  DeclareUnit<AssertMapEmpty<int64_t>>("CUAssertValueInt64Int64MapEmpty", Code::ASSERT_VALUE_INT64_INT64_MAP_EMPTY);

  DeclareOn<AssertListContains<int64_t>>(Target::INT64_ARRAY, "CUAssertValueInt64ListContains",
                                         Code::ASSERT_VALUE_INT64_LIST_CONTAINS);
  DeclareUnit<AssertListContains<int64_t>>("CUAssertValueInt64ListContainsByMemory",
                                           Code::ASSERT_VALUE_INT64_LIST_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertListContains<int64_t>>("CUAssertValueInt64ListContainsByMemoryForMemory",
                                           Code::ASSERT_VALUE_INT64_LIST_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertListContains<int64_t>>(Target::INT64_ARRAY, "CUAssertValueInt64ListContainsForMemory",
                                         Code::ASSERT_VALUE_INT64_LIST_CONTAINS_FOR_MEMORY);
  DeclareUnit<AssertListEmpty<int64_t>>("CUAssertValueInt64ListEmpty", Code::ASSERT_VALUE_INT64_LIST_EMPTY);

  DeclareOn<AssertMapContains<std::string>>(Target::INTEGER_STRING_MAP, "CUAssertValueInt64StringMapContains",
                                            Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS);
  DeclareUnit<AssertMapContains<std::string>>("CUAssertValueInt64StringMapContainsByMemory",
                                              Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertMapContains<std::string>>("CUAssertValueInt64StringMapContainsByMemoryForMemory",
                                              Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContains<std::string>>(Target::INTEGER_STRING_MAP, "CUAssertValueInt64StringMapContainsForMemory",
                                            Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_FOR_MEMORY);
  DeclareOn<AssertMapContainsValue<std::string>>(Target::INTEGER_STRING_MAP, "CUAssertValueInt64StringMapContainsValue",
                                                 Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_VALUE);
  DeclareUnit<AssertMapContainsValue<std::string>>("CUAssertValueInt64StringMapContainsValueByMemory",
                                                   Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_VALUE_BY_MEMORY);
  DeclareUnit<AssertMapContainsValue<std::string>>(
      "CUAssertValueInt64StringMapContainsValueByMemoryForMemory",
      Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_VALUE_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertMapContainsValue<std::string>>(Target::INTEGER_STRING_MAP,
                                                 "CUAssertValueInt64StringMapContainsValueForMemory",
                                                 Code::ASSERT_VALUE_INT64_STRING_MAP_CONTAINS_VALUE_FOR_MEMORY);
  DeclareUnit<AssertMapEmpty<std::string>>("CUAssertValueInt64StringMapEmpty",
                                           Code::ASSERT_VALUE_INT64_STRING_MAP_EMPTY);

  DeclareOn<AssertListContains<std::string>>(Target::STRING_ARRAY, "CUAssertValueStringListContains",
                                             Code::ASSERT_VALUE_STRING_LIST_CONTAINS);
  DeclareUnit<AssertListContains<std::string>>("CUAssertValueStringListContainsByMemory",
                                               Code::ASSERT_VALUE_STRING_LIST_CONTAINS_BY_MEMORY);
  DeclareUnit<AssertListContains<std::string>>("CUAssertValueStringListContainsByMemoryForMemory",
                                               Code::ASSERT_VALUE_STRING_LIST_CONTAINS_BY_MEMORY_FOR_MEMORY);
  DeclareOn<AssertListContains<std::string>>(Target::STRING_ARRAY, "CUAssertValueStringListContainsForMemory",
                                             Code::ASSERT_VALUE_STRING_LIST_CONTAINS_FOR_MEMORY);
  DeclareUnit<AssertListEmpty<std::string>>("CUAssertValueStringListEmpty", Code::ASSERT_VALUE_STRING_LIST_EMPTY);
}

}  // namespace
}  // namespace tarnwick
