// The system clipboard, apart: its header names a class that the binding layer's inputs share a name with.
#include "binding/base/data_consumer.h"
#include "display/input/input.h"
#include "project/common.h"

namespace project {

/// The clipboard takes a text, or a number in decimal.
class DRSystemCopyBuffer : public DataRenderer, public ISourceDataType {
  REFLECTED(DRSystemCopyBuffer);

  tarnwick::Input<> dataProvider;

  Types SourceType() const override { return TypesOf<String, Int64>(); }
  void Execute() override {
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Int64> number = As<Int64>(value)) {
      engine::Input::SetClipboard(std::to_string(number->Value()));
    } else {
      engine::Input::SetClipboard(ValueOf(Cast<String>(value)));
    }
  }
};
DESCRIBE(DRSystemCopyBuffer, "Project.Tarnwick.DataProvider")
    .Implements<ISourceDataType>()
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

}  // namespace project
