#pragma once

#include "tarnwick/authoring/syntax.h"
#include "tarnwick/common.h"

namespace tarnwick::authoring {

/// The numbers that content may write as names: those that it defines itself, and the constants of the code classes.
class Names {
 public:
  struct Definition {
    int64_t value;
    Place place;
  };

  /// If the item is `Name = number`, defines `scope.Name`.
  void DefineIfNamed(const Item& item, std::string_view scope = {});
  void Define(const std::string& name, int64_t value, const Place& place);
  const std::map<std::string, Definition>& Defined() const { return m_Defined; }

  /// The number, or what the name stands for. Where the name may mean several things, `scope.Name` comes first, then a
  /// constant of `likelyClass`; any other doubt is an error.
  int64_t Number(const Value& value, std::string_view scope = {}, std::string_view likelyClass = {}) const;
  /// The tid that heads a row, an entity or a flow: `Name = number`, a name or a number.
  int64_t Tid(const Item& head, std::string_view likelyClass) const;

 private:
  std::map<std::string, Definition> m_Defined;
};

}  // namespace tarnwick::authoring
