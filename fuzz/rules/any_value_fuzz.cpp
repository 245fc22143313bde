/*
 * Takes a parsed any_value through a write, a second read into the same record, an unwrap and an
 * encode. Parsing stays outside Guarded, so a base::Error there merely ends the run, while a false
 * from Guarded aborts.
 */
#include "rules/logic/tables.schema.h"
#include "rules/protobuf/value.pb.h"
#include "rules/structure/any_value.h"
#include "rules/structure/protobuf_utility.h"
#include "support/fuzz.h"
#include "support/rules/tables.h"

using namespace rules;

static void InstallFuzzTables() {
  InstallGameContent("");
  InstallTable<logic::ResourcePropertyTable>(R"({"1": {"tid": 1, "structure": 2}, "2": {"tid": 2, "structure": 117}})");
}

// Whatever can be read can be written, read again over itself, and encoded by its class.
FUZZ(std::string_view bytes) {
  [[maybe_unused]] static const bool installed = (InstallFuzzTables(), true);
  const Ref<DSAnyValue> record = DSAnyValue::New(ParseMessage<pb::any_value>(bytes));
  const bool survived = Guarded([&] {
    const Ref<Object> value = record->FromProtobuf(record->ToProtobuf())->Unwrap();
    // Unwrap may give null, which leaves nothing to encode.
    if (value) ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
  });
  if (!survived) std::abort();
}
