#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

namespace pb {
class any_value;
}

struct DSAnyValueData {
  /// A DataStructureCode.
  Ref<Int64> Id;
  /// A scalar, a Resource, a record, a collection, or nothing.
  Ref<Object> Value;
  RECORD_FIELDS(Id, Value)
};

/// One value of any kind, read from an `any_value` by the DataStructureTable row of its id. An id without a usable row
/// leaves what is held as it is. Bytes that do not parse, and values nested more than 64 deep, are an
/// InvalidMessageError.
///
/// It owns what it holds, and an assignment shares that: all but one of the holders must ClearValue before Recycle.
class DSAnyValue final : public MessageRecord<DSAnyValue, DSAnyValueData, pb::any_value> {
  STRUCTURE(DSAnyValue)
  using MessageRecord::New;
  static constexpr std::string_view kMessageName = "any_value";

  int64_t Id() const { return Members().Id->Value(); }
  Ref<Object> Held() const { return Get(&DSAnyValueData::Value); }
  /// Lets go of the held value without recycling it.
  void ClearValue() { Set(&DSAnyValueData::Value, nullptr); }
  /// Recycles this record and gives the value that it held.
  Ref<Object> Unwrap();

 private:
  void Read(const Message& message) override;
  void Write(Message& message) const override;
  void CopyFrom(const DSAnyValueData& source) override;
  void ResetForRecycle() override;
  void Scrub() override;

  Ref<Object> ExtensionObject() const;
  Ref<Object> ExchangeExtensionObject(Ref<Object> wrapper);

  /// Under m_Lock: the wrapper that the held collection was read through.
  Ref<Object> m_ExtensionObject;
};
STRUCTURE_ACCESSOR(DSAnyValue);

/// Moves the values out of `properties`, which ends up empty, in order. Calls `onUnsupported(key, id)` for each that
/// holds nothing.
std::vector<std::pair<int64_t, Ref<Object>>> UnwrapAll(Dictionary<int64_t, DSAnyValue>& properties,
                                                       const std::function<void(int64_t, int64_t)>& onUnsupported = {});

}  // namespace rules
