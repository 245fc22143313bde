/*
 * Answers the logic runtime's questions mostly by looking up a table column at each call, so
 * nothing is cached here and no order of calls is needed. Codes from the tables are turned into
 * the runtime's own enums, with a default for those that no case names. Values for the server are
 * packed and unpacked through protobuf, and error texts are found by flow and error, then shown on
 * the main thread.
 */
#include "rules/interface_implement/logic/logic_services.h"

#include "orvanta/localization/localization_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/base/pending_texts.h"
#include "rules/logic/buffs.schema.h"
#include "rules/protobuf/message.h"
#include "rules/protobuf/value.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/column_of.h"
#include "rules/table/resource.schema.h"
#include "rules/table/table_value.h"
#include "rules/table/text.schema.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"

namespace rules {

// Null becomes the empty string, which DecodeServer turns back into null, so an absent value
// survives the round trip.
std::string TarnwickCodecImplement::EncodeServer(Ptr<Object> value) {
  return value ? SerializeMessage(ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value)) : "";
}

Ref<Object> TarnwickCodecImplement::DecodeServer(std::string_view data) {
  return data.empty() ? nullptr : ProtobufUtility::Decode(ParseMessage<pb::any_value>(data));
}

int64_t TarnwickBuffImplement::GetBuffLife(Tid buffTid) {
  // A life too long for milliseconds is unlimited, not negative.
  constexpr int64_t kLongest = std::numeric_limits<int64_t>::max();
  const int64_t seconds = ColumnOf(&TwBuffTable::life, buffTid);
  // The test divides instead of multiplying, so it cannot overflow itself. 9223372036854775
  // seconds still fit and give 9223372036854775000 ms; one second more gives kLongest.
  return seconds > kLongest / 1000 ? kLongest : seconds * 1000;
}

int64_t TarnwickBuffImplement::GetBuffGroup(Tid buffTid) { return ColumnOf(&TwBuffTable::group, buffTid); }
int64_t TarnwickBuffImplement::GetBuffType(Tid buffTid) { return ColumnOf(&TwBuffTable::type, buffTid); }
int64_t TarnwickBuffImplement::GetBuffCondition(Tid buffTid) { return ColumnOf(&TwBuffTable::condition, buffTid); }
double TarnwickBuffImplement::GetBuffValue(Tid buffTid) { return ColumnOf(&TwBuffTable::value, buffTid); }

// A code that no case names, such as one newly added to the table, counts as FixedInt until it
// gets a case here.
IBuff::BuffStyle TarnwickBuffImplement::GetBuffStyle(Tid buffTid) {
  switch (ColumnOf(&TwBuffTable::style, buffTid)) {
    case BuffStyleCode::PER_MILLION:
      return BuffStyle::PerMillion;
    case BuffStyleCode::PER_TEN_THOUSAND:
      return BuffStyle::PerTenThousand;
    case BuffStyleCode::PER_HUNDRED:
      return BuffStyle::PerHundred;
    case BuffStyleCode::FIXED_VALUE_FLOAT:
      return BuffStyle::FixedFloat;
    default:
      return BuffStyle::FixedInt;
  }
}

// Codes other than FLOOR and CEIL round.
IBuff::BuffDecimal TarnwickBuffImplement::GetBuffDecimal(Tid buffTid) {
  switch (ColumnOf(&TwBuffTable::decimals, buffTid)) {
    case BuffDecimalCode::FLOOR:
      return BuffDecimal::Floor;
    case BuffDecimalCode::CEIL:
      return BuffDecimal::Ceil;
    default:
      return BuffDecimal::Round;
  }
}

/// Ordinary buffs, which are settled as the runtime does by itself.
class TarnwickBuffSettlementForNormal final : public TarnwickBuffSettlement {
  REFLECTED(TarnwickBuffSettlementForNormal);

  int64_t Group() const override { return logic::BuffGroupCode::NORMAL; }
};

DESCRIBE(TarnwickBuffSettlementForNormal, "Project.InterfaceImplement");

// Goes through the whole table without stopping at a match, which is what lets the later row win.
// The result is empty both when no row matches and when its text has no string in the current
// language; ShowFlowError then shows nothing.
std::string TarnwickErrorHandlerImplement::GetText(Tid flowId, int64_t errorId) {
  RowPtr<TwErrorTable> found;
  for (const TwErrorTable& row : TwErrorTable::Get()) {
    if (row.flow == flowId && row.error == errorId) found = &row;
  }
  return found ? LocalizationManager::Instance()->GetString(found->text).value_or("") : "";
}

void TarnwickErrorHandlerImplement::ShowText(const std::string& text) {
  // The text is captured by value, since the caller's string may be gone by the time the main
  // thread runs this.
  ThreadManager::Instance()->DoInMainThread(
      nullptr, [text] { PendingTexts::ShowError(text); }, "TarnwickErrorHandlerImplement.ShowText");
}

std::optional<Any> TarnwickTableImplement::GetTableValue(Tid tid, std::string_view tableName,
                                                         std::string_view fieldName) {
  return FindTableValue(tableName, tid, fieldName);
}

// A resource can have several types, so this tests for membership, not equality. The link itself
// comes from another table, which GetLinkedDynamicProperty reads without checking the type.
bool TarnwickResourceImplement::IsLinkedDynamicProperty(Tid resourceTid) {
  return ColumnOf(&ResourceTable::type, resourceTid).Contains(ResourceTypeCode::LINKED_DYNAMIC_PROPERTY);
}

Tid TarnwickResourceImplement::GetLinkedDynamicProperty(Tid resourceTid) {
  return ColumnOf(&ResourceDynamicPropertyTable::dynamic_property, resourceTid);
}

// Follows the order of the rows; a property that two resources link to is listed twice.
std::vector<Tid> TarnwickResourceImplement::GetLinkedDynamicProperties() {
  std::vector<Tid> properties;
  for (const auto& row : ResourceDynamicPropertyTable::Get()) properties.push_back(row.dynamic_property);
  return properties;
}

}  // namespace rules
