// Bit sets kept in logic properties, and numbers shown as text.
#include "binding/decorator/decorator.h"
#include "project/bound/general/number_changed.h"
#include "project/bound/general/pulse.h"
#include "project/common.h"
#include "toolkit/text/number_format.h"

namespace project {
namespace {

/// Folds every source into the operation's identity, in order.
template <int64_t kIdentity, class Operation>
class BitFold : public ComputedDecorator<Int64, Int64> {
  REFLECTED(BitFold);

  std::vector<Input<Int64>> dataProviders;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProviders)); }
  int64_t Compute() override {
    int64_t result = kIdentity;
    for (const auto& input : dataProviders) result = Operation()(result, ValueOf(input.Value()));
    return result;
  }
};

}  // namespace

ON_LOAD(BitDecorators) {
  DescribeAs<BitFold<-1, std::bit_and<>>>("Project.Tarnwick.DataDecorator.DDBitAnd");
  DescribeAs<BitFold<0, std::bit_or<>>>("Project.Tarnwick.DataDecorator.DDBitOr");
  DescribeAs<BitFold<0, std::bit_xor<>>>("Project.Tarnwick.DataDecorator.DDBitXor");
}

DESCRIBE_ENUM(DDNumberChanged::ChangeType, "Project.Tarnwick.DataDecorator.DDNumberChanged", All, Add, Sub);
DESCRIBE(DDNumberChanged, "Project.Tarnwick.DataDecorator").Relied(FIELD(dpNumber)).Field(FIELD(changeType));

/// A number in one of the client's standard forms.
class DDNumberFormat : public ComputedDecorator<String, Int64> {
  REFLECTED(DDNumberFormat);

  Input<Int64> dataProvider;
  NumberFormatType numberFormatType = NumberFormatType::None;

  std::string Compute() override { return NumberFormat::Format(ValueOf(dataProvider.Value()), numberFormatType); }
};

DESCRIBE(DDNumberFormat, "Project.Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Field(FIELD(numberFormatType));

/// A number by a format string of the scene; without one, as the value reads itself.
class DDNumberFormatBySpecifiedFormat : public ComputedDecorator<String, Int64, Double> {
  REFLECTED(DDNumberFormatBySpecifiedFormat);

  Input<> dataProvider;
  std::string numberFormat;

  std::string Compute() override {
    const Ptr<Object> value = dataProvider.Value();
    if (!value || (!Is<Int64>(value) && !Is<Double>(value))) return {};
    if (numberFormat.empty()) return ToText(value);
    if (Ptr<Int64> integer = As<Int64>(value)) return ToText(integer->Value(), numberFormat);
    return ToText(Cast<Double>(value)->Value(), numberFormat);
  }
};

DESCRIBE(DDNumberFormatBySpecifiedFormat, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(numberFormat));

}  // namespace project
