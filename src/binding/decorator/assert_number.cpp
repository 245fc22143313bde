/*
 * Tests a number against one bound or two and yields a Boolean. Both decorators end in the static
 * Compare, which picks the test by CompareType. DDAssertNumber reads number and bounds from
 * providers and converts them to double, while DDAssertNumberByCustom holds its bounds as plain
 * fields of type T, so its int64_t form compares exactly.
 */
#include "binding/decorator/assert_number.h"

namespace binding {

DESCRIBE_ENUM(DDAssertNumber::CompareType, "Tarnwick.DataDecorator.DDAssertNumber", GreaterThan, GreaterThanOrEqual,
              Equal, LessThanOrEqual, LessThan, GreaterThanAndLessThan, GreaterThanOrEqualAndLessThan,
              GreaterThanOrEqualAndLessThanOrEqual, GreaterThanAndLessThanOrEqual, GreaterThanOrLessThan,
              GreaterThanOrEqualOrLessThan, GreaterThanOrEqualOrLessThanOrEqual, GreaterThanOrLessThanOrEqual,
              NotEqual);

DESCRIBE(DDAssertNumber, "Tarnwick.DataDecorator")
    .Field(FIELD(sourceDataProvider))
    .Field(FIELD(targetLeftDataProvider))
    .Field(FIELD(targetRightDataProvider))
    .Field(FIELD(compareType));

// A compareType that matches no case leaves the switch and throws, rather than counting as false.
template <class T>
bool DDAssertNumber::Compare(CompareType compareType, T value, T left, T right) {
  constexpr double kTolerance = 1e-5f;
  constexpr bool kExact = std::is_integral_v<T>;
  using enum CompareType;
  // clang-format off
  switch (compareType) {
    case GreaterThan:                          return value > right;
    case GreaterThanOrEqual:                   return value >= right;
    // The tolerance applies to Equal and NotEqual alone: as doubles, 1.000001 and 1 are Equal, yet
    // GreaterThan holds for them too.
    case Equal:                                return kExact ? value == right : std::abs(value - right) < kTolerance;
    case NotEqual:                             return kExact ? value != right : std::abs(value - right) >= kTolerance;
    case LessThanOrEqual:                      return value <= right;
    case LessThan:                             return value < right;
    case GreaterThanAndLessThan:               return value > left && value < right;
    case GreaterThanOrEqualAndLessThan:        return value >= left && value < right;
    case GreaterThanOrEqualAndLessThanOrEqual: return value >= left && value <= right;
    case GreaterThanAndLessThanOrEqual:        return value > left && value <= right;
    // With left 10 and right 3, the values 12 and 2 pass and 5 fails.
    case GreaterThanOrLessThan:                return value > left || value < right;
    case GreaterThanOrEqualOrLessThan:         return value >= left || value < right;
    case GreaterThanOrEqualOrLessThanOrEqual:  return value >= left || value <= right;
    case GreaterThanOrLessThanOrEqual:         return value > left || value <= right;
  }
  // clang-format on
  throw Error(Format("compareType {0} is out of range", compareType));
}
// The header only declares the template, so other source files can link to just these two
// instantiations; a further T needs a line here.
template bool DDAssertNumber::Compare(CompareType, int64_t, int64_t, int64_t);
template bool DDAssertNumber::Compare(CompareType, double, double, double);

bool DDAssertNumber::UsesLeftBound() const {
  // Depends on the enum's order: the two-bound types run from 5 to 12, and NotEqual, at 13, ends
  // the run. A new two-bound type has to go inside it.
  return compareType >= CompareType::GreaterThanAndLessThan && compareType < CompareType::NotEqual;
}

void DDAssertNumber::GetDataProviderRelied(ProviderList& list) {
  list.push_back(sourceDataProvider);
  if (UsesLeftBound()) list.push_back(targetLeftDataProvider);
  list.push_back(targetRightDataProvider);
}

bool DDAssertNumber::Compute() {
  // This 0 is never compared, since the one-bound cases read only right. A source that holds no
  // number counts as 0 as well, so it passes GreaterThan with a bound of -1.
  const double left = UsesLeftBound() ? NumberIn(targetLeftDataProvider.Value()) : 0;
  return Compare(compareType, NumberIn(sourceDataProvider.Value()), left, NumberIn(targetRightDataProvider.Value()));
}

/// The same with authored bounds.
template <class T>
class DDAssertNumberByCustom : public ComputedDecorator<Boolean, Scalar<T>> {
  REFLECTED(DDAssertNumberByCustom);

  Input<Scalar<T>> dataProvider;
  T targetLeftValue = 0;
  T targetRightValue = 0;
  DDAssertNumber::CompareType compareType{};

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(dataProvider))
        .Field(FIELD(targetLeftValue))
        .Field(FIELD(targetRightValue))
        .Field(FIELD(compareType));
  }
  bool Compute() override {
    return DDAssertNumber::Compare(compareType, *dataProvider, targetLeftValue, targetRightValue);
  }
};

ON_LOAD(NumberAssertions) {
  DescribeDecorator<DDAssertNumberByCustom<double>>("DDAssertNumberByCustomDouble");
  DescribeDecorator<DDAssertNumberByCustom<int64_t>>("DDAssertNumberByCustomInt64");
}

}  // namespace binding
