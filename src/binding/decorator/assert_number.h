#pragma once

#include "binding/common.h"
#include "binding/decorator/decorator.h"

namespace binding {

/// Compares a number with one bound, or two.
class DDAssertNumber : public ComputedDecorator<Boolean, Int64, Double> {
  REFLECTED(DDAssertNumber);

 public:
  /// With one bound it is the right one; with two, "greater" is said of the left.
  enum class CompareType : int32_t {
    GreaterThan,
    GreaterThanOrEqual,
    Equal,
    LessThanOrEqual,
    LessThan,
    GreaterThanAndLessThan,
    GreaterThanOrEqualAndLessThan,
    GreaterThanOrEqualAndLessThanOrEqual,
    GreaterThanAndLessThanOrEqual,
    GreaterThanOrLessThan,
    GreaterThanOrEqualOrLessThan,
    GreaterThanOrEqualOrLessThanOrEqual,
    GreaterThanOrLessThanOrEqual,
    NotEqual,
  };

  /// For int64_t, exactly; for double, which is equal within 0.00001.
  template <class T>
  static bool Compare(CompareType compareType, T value, T left, T right);

 private:
  bool UsesLeftBound() const;
  void GetDataProviderRelied(ProviderList& list) override;
  bool Compute() override;

  Input<> sourceDataProvider;
  Input<> targetLeftDataProvider;
  Input<> targetRightDataProvider;
  CompareType compareType = CompareType::GreaterThan;
};

}  // namespace binding
