// No calculation here fails: integers wrap, and dividing one by 0 gives 0.
#include "base/text/text.h"
#include "binding/base/value_types.h"
#include "binding/decorator/decorator.h"

namespace binding {
namespace {

struct Quotient {
  double operator()(double a, double b) const { return a / b; }
  int64_t operator()(int64_t a, int64_t b) const { return b == 0 ? 0 : b == -1 ? -a : a / b; }
};

struct Modulo {
  int64_t operator()(int64_t a, int64_t b) const { return b == 0 || b == -1 ? 0 : a % b; }
};

/// Double arithmetic takes integers too.
template <class T>
using ArithmeticDecorator = std::conditional_t<std::is_same_v<T, double>, ComputedDecorator<Double, Double, Int64>,
                                               ComputedDecorator<Int64, Int64>>;

template <class T>
T OperandOf(const Input<>& input) {
  if constexpr (std::is_same_v<T, double>) {
    return NumberIn(input.Value());
  } else {
    return ValueOf(Cast<Int64>(input.Value()));
  }
}

template <class T, class Operation>
class DDCalc : public ArithmeticDecorator<T> {
  REFLECTED(DDCalc);

  Input<> sourceDataProvider;
  Input<> targetDataProvider;

  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(sourceDataProvider)).Relied(FIELD(targetDataProvider));
  }
  T Compute() override { return Operation()(OperandOf<T>(sourceDataProvider), OperandOf<T>(targetDataProvider)); }
};

template <class T, class Operation>
class DDCalcForCustom : public ArithmeticDecorator<T> {
  REFLECTED(DDCalcForCustom);

  Input<> sourceDataProvider;
  T targetValue = 0;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(sourceDataProvider)).Field(FIELD(targetValue)); }
  T Compute() override { return Operation()(OperandOf<T>(sourceDataProvider), targetValue); }
};

/// Registers the calculation by its `name`, and its form with a constant target by `forCustom`, the name and
/// "ForCustom".
template <class T, class Operation>
void DescribeCalculation(std::string_view name, std::string_view forCustom) {
  DescribeDecorator<DDCalc<T, Operation>>(name);
  DescribeDecorator<DDCalcForCustom<T, Operation>>(FamilyMemberName(forCustom, name, "ForCustom"));
}

/// A function of one value.
template <class From, class To, auto Function>
class DDConvert : public ComputedDecorator<To, From> {
  REFLECTED(DDConvert);

  Input<From> dataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }
  PlainOf<To> Compute() override { return Function(ValueOf(dataProvider.Value())); }
};

template <class To, auto Parse>
class DDParseForArray : public MappedListDecorator<String, To> {
  REFLECTED(DDParseForArray);

  PlainOf<To> Convert(Ptr<String> text) const override { return Parse(ValueOf(text)); }
};

/// Registers the parser by its `name`, and its form for a list of texts by `forArray`, the name and "ForArray".
template <class To, auto Parse>
void DescribeParser(std::string_view name, std::string_view forArray) {
  DescribeDecorator<DDConvert<String, To, Parse>>(name);
  DescribeDecorator<DDParseForArray<To, Parse>>(FamilyMemberName(forArray, name, "ForArray"));
}

double AbsDouble(double value) { return std::abs(value); }
int64_t AbsInt64(int64_t value) { return value < 0 ? -value : value; }
int64_t FlagToInteger(bool flag) { return flag; }
bool IntegerToFlag(int64_t value) { return value != 0; }

/// Either infinity, the mark of a division by 0, gives the least integer.
int64_t WholeToInt64(double whole) { return std::isinf(whole) ? std::numeric_limits<int64_t>::min() : ToInt64(whole); }
int64_t CeilingOf(double value) { return WholeToInt64(std::ceil(value)); }
int64_t FloorOf(double value) { return WholeToInt64(std::floor(value)); }
int64_t RoundOf(double value) { return WholeToInt64(RoundHalfEven(value)); }

bool TextToFlag(const std::string& text) { return text == "1" || ParseBool(Trim(text)).value_or(false); }
int64_t TextToInteger(const std::string& text) { return ParseInt64(text).value_or(0); }
double TextToDouble(std::string text) {
  // Digit groups, which only the whole part has.
  const auto wholeEnd = text.begin() + static_cast<ptrdiff_t>(std::min(text.find_first_of(".eE"), text.size()));
  text.erase(std::remove(text.begin(), wholeEnd, ','), wholeEnd);
  return ParseDouble(text).value_or(0);
}

/// The largest or the smallest of its sources. A NaN among them wins.
template <class T, class Beats>
class DDExtreme : public ComputedDecorator<Scalar<T>, Scalar<T>> {
  REFLECTED(DDExtreme);

  std::vector<Input<Scalar<T>>> dataProviders;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProviders)); }
  T Compute() override {
    T best = std::max(std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), Beats());
    for (const auto& input : dataProviders) {
      const T value = input.Or(0);
      if (!Beats()(best, value) && !std::isnan(best)) best = value;
    }
    return best;
  }
};

ON_LOAD(Arithmetic) {
  DescribeCalculation<double, std::plus<>>("DDCalcDoubleAddition", "DDCalcDoubleAdditionForCustom");
  DescribeCalculation<double, std::minus<>>("DDCalcDoubleSubtraction", "DDCalcDoubleSubtractionForCustom");
  DescribeCalculation<double, std::multiplies<>>("DDCalcDoubleMultiplication", "DDCalcDoubleMultiplicationForCustom");
  DescribeCalculation<double, Quotient>("DDCalcDoubleDivision", "DDCalcDoubleDivisionForCustom");
  DescribeCalculation<int64_t, std::plus<>>("DDCalcInt64Addition", "DDCalcInt64AdditionForCustom");
  DescribeCalculation<int64_t, std::minus<>>("DDCalcInt64Subtraction", "DDCalcInt64SubtractionForCustom");
  DescribeCalculation<int64_t, std::multiplies<>>("DDCalcInt64Multiplication", "DDCalcInt64MultiplicationForCustom");
  DescribeCalculation<int64_t, Quotient>("DDCalcInt64Division", "DDCalcInt64DivisionForCustom");
  DescribeCalculation<int64_t, Modulo>("DDCalcInt64Mod", "DDCalcInt64ModForCustom");

  DescribeDecorator<DDConvert<Double, Double, AbsDouble>>("DDAbsDouble");
  DescribeDecorator<DDConvert<Int64, Int64, AbsInt64>>("DDAbsInt64");
  DescribeDecorator<DDConvert<Boolean, Int64, FlagToInteger>>("DDBooleanToInt64");
  DescribeDecorator<DDConvert<Int64, Boolean, IntegerToFlag>>("DDInt64ToBoolean");
  DescribeDecorator<DDConvert<Double, Int64, CeilingOf>>("DDCeiling");
  DescribeDecorator<DDConvert<Double, Int64, FloorOf>>("DDFloor");
  DescribeDecorator<DDConvert<Double, Int64, RoundOf>>("DDRound");

  DescribeParser<Boolean, TextToFlag>("DDParseStringToBoolean", "DDParseStringToBooleanForArray");
  DescribeParser<Double, TextToDouble>("DDParseStringToDouble", "DDParseStringToDoubleForArray");
  DescribeParser<Int64, TextToInteger>("DDParseStringToInt64", "DDParseStringToInt64ForArray");

  DescribeDecorator<DDExtreme<double, std::greater<>>>("DDMaxForDouble");
  DescribeDecorator<DDExtreme<int64_t, std::greater<>>>("DDMaxForInt64");
  DescribeDecorator<DDExtreme<double, std::less<>>>("DDMinForDouble");
  DescribeDecorator<DDExtreme<int64_t, std::less<>>>("DDMinForInt64");
}

}  // namespace

/// A fraction from 0 to 1. Despite the names, it divides the "divisor" by the "dividend".
class DDCalcProgress : public ComputedDecorator<Double, Int64, Double> {
  REFLECTED(DDCalcProgress);

  Input<> divisorDataProvider;
  Input<> dividendDataProvider;

  void Subscribe() override {
    Follow(divisorDataProvider);
    Follow(dividendDataProvider);
  }
  void OnFollowedChange() override { Refresh(); }
  double Compute() override {
    const double part = NumberIn(Track(divisorDataProvider.Value()));
    const double whole = NumberIn(Track(dividendDataProvider.Value()));
    if (part < 0 && whole < 0) return 1;
    return part > 0 && whole > 0 ? std::min(1.0, part / whole) : 0;
  }
};
DESCRIBE(DDCalcProgress, "Tarnwick.DataDecorator").Field(FIELD(divisorDataProvider)).Field(FIELD(dividendDataProvider));

}  // namespace binding
