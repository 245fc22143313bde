// The system clipboard, apart: its header names a class that the binding layer's inputs share a name with.
#include "binding/base/data_consumer.h"
#include "binding/renderer/renderer.h"
#include "display/input/input.h"
#include "project/common.h"

namespace project {

/// The clipboard takes a text, or a number in decimal.
class DRSystemCopyBuffer : public SourceRenderer<String, Int64> {
  REFLECTED(DRSystemCopyBuffer);

  binding::Input<> dataProvider;

  void Execute() override {
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Int64> number = As<Int64>(value)) {
      display::Input::SetClipboard(std::to_string(number->Value()));
    } else {
      display::Input::SetClipboard(ValueOf(Cast<String>(value)));
    }
  }
};
DESCRIBE(DRSystemCopyBuffer, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

}  // namespace project
