// The conditions of flows. They change nothing and record no error. What is tested is a property or, in the "ByMemory"
// units, an input; what it is tested against is a static value or, in the "ForMemory" units, an input.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

// The tolerance is absolute and does not grow with the numbers: 0.000001 and 0.000002 count as
// equal, while 1000000 and 1000000.001 do not. A NaN equals nothing, not even itself.
struct NearlyEqual {
  bool operator()(double a, double b) const { return std::abs(a - b) < static_cast<double>(1e-5f); }
};

// Finds the value under test for the assertions on single values. A target of 0 stands for no
// property, and then the value comes from the input VALUE.
template <class T>
struct ScalarAssertion : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  /// A missing one is 0, false or empty.
  T Tested(const ComputeUnitParam& param) const {
    return m_Target != 0 ? ValueOf(param.GetDynamicProperty<Scalar<T>>(m_Target)) : Read<T>(param, role::VALUE);
  }
};

// Compares the tested value, on the left, with the operand, on the right: a property of 5 against
// an operand of 3 passes std::greater.
template <class T, class Compare>
struct AssertCompares : ScalarAssertion<T> {
  using ScalarAssertion<T>::ScalarAssertion;

  ComputeUnit::Status Run(ComputeUnitParam& param) override {
    // VALUE changes its part with the target. For a property it is the operand; without one it is
    // already the tested value, so the operand comes from TARGET. Find tells a missing operand
    // from a zero, and a missing one fails the condition instead of being compared as 0.
    const std::optional<T> operand = this->template Find<T>(param, this->m_Target != 0 ? role::VALUE : role::TARGET);
    return this->SucceedIf(operand && Compare()(this->Tested(param), *operand));
  }
};

template <bool wanted>
struct AssertFlag : ScalarAssertion<bool> {
  using ScalarAssertion::ScalarAssertion;
  // This needs no operand. Since a missing flag counts as false, the `false` variant succeeds for
  // a property that was never set.
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Tested(param) == wanted); }
};

template <class T>
struct AssertListContains : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    // This stays an optional through the comparisons below. An empty one equals no element, so a
    // missing VALUE is never found, not even in a list that holds 0 or an empty string.
    const std::optional<T> wanted = Find<T>(param, role::VALUE);
    if (m_Target == 0) return SucceedIf(std::ranges::count(Read<std::vector<T>>(param, role::LIST), wanted) > 0);
    // The lookup does not create the property, and a missing list fails the condition.
    const auto list = param.GetDynamicProperty<List<Scalar<T>>>(m_Target);
    return SucceedIf(list &&
                     list->GetItemIndexWhere([&](const auto& element) { return ValueOf(element) == wanted; }) >= 0);
  }
};

template <class T>
struct AssertMapContains : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    // Unlike the value in AssertMapContainsValue, a missing key is read as 0, so the map is then
    // asked for key 0.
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
    // For an input, VALUE is the map itself, so the value to look for has a role of its own,
    // MAPVALUE. For a property, VALUE is free to hold it.
    const std::optional<T> wanted = Find<T>(param, m_Target != 0 ? role::VALUE : role::MAPVALUE);
    if (m_Target == 0)
      return SucceedIf(std::ranges::count(Read<OrderedMap<int64_t, T>>(param, role::VALUE).Values(), wanted) > 0);
    // The map is indexed by key alone, so a search by value walks through the entries until one
    // matches. A missing map fails the condition.
    const auto map = param.GetDynamicProperty<Dictionary<int64_t, Scalar<T>>>(m_Target);
    return SucceedIf(
        map && std::ranges::any_of(map->Values(), [&](const auto& element) { return element->Value() == wanted; }));
  }
};

template <class T>
struct AssertListEmpty : FamilyUnit {
  // Works on an input alone and ignores the target. A missing list reads as an empty one, so the
  // condition holds for it.
  Status Run(ComputeUnitParam& param) override { return SucceedIf(Read<std::vector<T>>(param, role::LIST).empty()); }
};

template <class T>
struct AssertMapEmpty : FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    // A missing map reads as an empty one here too, and passes.
    return SucceedIf(Read<OrderedMap<int64_t, T>>(param, role::VALUE).Empty());
  }
};

/// The members of an assertion: of the property, or of an input ("ByMemory"); against a static value, or an input
/// ("ForMemory"). Each family has those that the schema has.
struct AssertionMember {
  // Joined to the end of the family's name; together they must spell a code of the schema.
  std::string_view nameEnd;
  // Whether the unit is declared with the property as its target. If not, m_Target stays 0 and the
  // Run methods turn to their inputs.
  bool onTarget;
};
constexpr AssertionMember kAssertionMembers[] = {
    {"", true}, {"ByMemory", false}, {"ByMemoryForMemory", false}, {"ForMemory", true}};

/// "CUAssertValueInt64Less" is ASSERT_VALUE_INT64_LESS, and works on `target`.
template <class Unit>
void DeclareAssertion(Tid target, std::string_view name) {
  const auto codes = ComputeUnitCode::Numbers();
  for (const auto& [nameEnd, onTarget] : kAssertionMembers) {
    const std::string member = Format("CUAssertValue{0}{1}", name, nameEnd);
    // A name without a code is passed over silently. That lets one table serve families with
    // different members, but it also means that a misspelt name declares nothing and reports
    // nothing.
    if (!CodeOfName(codes, member)) continue;
    if (onTarget) {
      DeclareOn<Unit>(codes, target, member, false);
    } else {
      // No target is given here, and this is what sends the unit down its input branch.
      DeclareNamed<Unit>(codes, member);
    }
  }
}

// Declares the four orderings of a number type. Equality is left to the caller, because doubles
// need a tolerance and integers do not.
template <class T>
void DeclareNumberComparisons(Tid target, std::string_view type) {
  DeclareAssertion<AssertCompares<T, std::greater<>>>(target, Format("{0}Greater", type));
  DeclareAssertion<AssertCompares<T, std::greater_equal<>>>(target, Format("{0}GreaterAndEqual", type));
  DeclareAssertion<AssertCompares<T, std::less<>>>(target, Format("{0}Less", type));
  DeclareAssertion<AssertCompares<T, std::less_equal<>>>(target, Format("{0}LessAndEqual", type));
}

/// A map from int64 keys, "Int64{type}Map". Whether one is empty is asked only of an input.
template <class T>
void DeclareMapAssertions(Tid target, std::string_view type, bool byValue) {
  DeclareAssertion<AssertMapContains<T>>(target, Format("Int64{0}MapContains", type));
  // Maps of bool and double are declared without this search by value.
  if (byValue) DeclareAssertion<AssertMapContainsValue<T>>(target, Format("Int64{0}MapContainsValue", type));
  DeclareNamed<AssertMapEmpty<T>>(ComputeUnitCode::Numbers(), Format("CUAssertValueInt64{0}MapEmpty", type));
}

/// Whether one is empty is asked only of an input.
template <class T>
void DeclareListAssertions(Tid target, std::string_view type) {
  DeclareAssertion<AssertListContains<T>>(target, Format("{0}ListContains", type));
  DeclareNamed<AssertListEmpty<T>>(ComputeUnitCode::Numbers(), Format("CUAssertValue{0}ListEmpty", type));
}

// The type word passed with each target becomes part of the unit's name, so it must be spelled as
// in the schema: "Int64" with "Less" gives CUAssertValueInt64Less and its memory variants.
ON_LOAD(AssertionUnits) {
  using Target = DynamicPropertyCode;

  DeclareAssertion<AssertCompares<bool, std::equal_to<>>>(Target::BOOLEAN, "Bool");
  DeclareAssertion<AssertFlag<false>>(Target::BOOLEAN, "BoolFalse");
  DeclareAssertion<AssertFlag<true>>(Target::BOOLEAN, "BoolTrue");
  // Only this equality has a tolerance; the orderings below are exact. Against 1, the value
  // 0.999999 passes DoubleEqual but fails DoubleGreaterAndEqual.
  DeclareAssertion<AssertCompares<double, NearlyEqual>>(Target::FLOAT, "DoubleEqual");
  DeclareNumberComparisons<double>(Target::FLOAT, "Double");
  DeclareAssertion<AssertCompares<int64_t, std::equal_to<>>>(Target::INTEGER, "Int64Equal");
  DeclareNumberComparisons<int64_t>(Target::INTEGER, "Int64");
  DeclareAssertion<AssertCompares<std::string, std::equal_to<>>>(Target::STRING, "StringEqual");

  DeclareMapAssertions<bool>(Target::INTEGER_BOOL_MAP, "Bool", false);
  DeclareMapAssertions<double>(Target::INTEGER_DOUBLE_MAP, "Double", false);
  DeclareMapAssertions<int64_t>(Target::INTEGER_INTEGER_MAP, "Int64", true);
  DeclareMapAssertions<std::string>(Target::INTEGER_STRING_MAP, "String", true);
  DeclareListAssertions<int64_t>(Target::INT64_ARRAY, "Int64");
  DeclareListAssertions<std::string>(Target::STRING_ARRAY, "String");
}

}  // namespace
}  // namespace tarnwick
