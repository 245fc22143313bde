// The logic runtime's small questions that only the game can answer. None of these holds state; all are for any thread.
#pragma once

#include "rules/common.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace rules {

/// A client parameter travels as an `any_value` of its own class.
class TarnwickCodecImplement final : public ICodec {
 public:
  std::string EncodeServer(Ptr<Object> value) override;
  Ref<Object> DecodeServer(std::string_view data) override;
};

/// TwBuffTable. A buff without a row reads as one whose columns are all 0.
class TarnwickBuffImplement final : public IBuff {
 public:
  int64_t GetBuffLife(Tid buffTid) override;
  int64_t GetBuffGroup(Tid buffTid) override;
  int64_t GetBuffType(Tid buffTid) override;
  int64_t GetBuffCondition(Tid buffTid) override;
  BuffStyle GetBuffStyle(Tid buffTid) override;
  BuffDecimal GetBuffDecimal(Tid buffTid) override;
  double GetBuffValue(Tid buffTid) override;
};

/// TwErrorTable in the current language, and the error dialog.
class TarnwickErrorHandlerImplement final : public IErrorHandler {
 public:
  /// Of two rows for one flow and error, the later holds.
  std::string GetText(Tid flowId, int64_t errorId) override;
  void ShowText(const std::string& text) override;
};

class TarnwickTableImplement final : public ITable {
 public:
  std::optional<Any> GetTableValue(Tid tid, std::string_view tableName, std::string_view fieldName) override;
};

/// The resources of type LINKED_DYNAMIC_PROPERTY, and ResourceDynamicPropertyTable.
class TarnwickResourceImplement final : public IResource {
 public:
  bool IsLinkedDynamicProperty(Tid resourceTid) override;
  Tid GetLinkedDynamicProperty(Tid resourceTid) override;
  std::vector<Tid> GetLinkedDynamicProperties() override;
};

}  // namespace rules
