#pragma once

#include "orvanta/sqlite/sqlite_manager.h"
#include "rules/common.h"

namespace rules {

/// Stores an observable, or a plain value that a scalar can hold, as a text that names its type:
///
///     {"assembly":"base","type":"long","value":"5"}
///
/// A scalar is written as its plain value. The `value` of a list is "[...]", of a dictionary and of a record "{...}";
/// what they hold stands in there as such texts again, each quoted, except that numbers and flags in a list stand bare.
class SqliteObjectCodecImplement final : public IDataCodec {
 public:
  /// Nothing gives the empty text. Throws for a value of another type, and for collections that hold themselves.
  std::string Encode(const Any& value) override;
  /// `type` stands in for a type that the text names and that does not exist. If it is an observable class, a plain
  /// value comes back in its scalar. Throws for a text that does not fit.
  Any Decode(const std::string& text, const TypeInfo& type) override;
};

}  // namespace rules
