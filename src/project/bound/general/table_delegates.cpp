#include "project/bound/general/table_delegates.h"

#include <mutex>
#include <string>

#include "base/container/ordered_map.h"
#include "rules/table/table_value.h"

namespace project {
namespace {

std::mutex s_DelegateLock;
/// Table class name -> its rows, or none for a name that resolves to no table.
OrderedMap<std::string, ConfigTable*> DelegateMap;

}  // namespace

ConfigTable* TableDelegate(std::string_view tableName) {
  const std::scoped_lock lock(s_DelegateLock);
  const std::string name(tableName);
  if (ConfigTable* const* cached = DelegateMap.Find(name)) return *cached;
  return DelegateMap.Add(name, FindGameTable(tableName));
}

}  // namespace project
