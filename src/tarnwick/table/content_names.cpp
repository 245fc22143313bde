/*
 * Resolves a name against both the current package's names file and the code constants, accepting
 * several matches only when they agree on the number. It is handed to RegisterConstants at load.
 */
#include "tarnwick/table/content_names.h"

#include "engine/assets/asset_kinds.h"
#include "engine/assets/json.h"
#include "engine/assets/package_index.h"
#include "tarnwick/table/code_constants.h"

namespace tarnwick {
namespace {

/// Read again when an update has changed the package.
const std::map<std::string, int64_t, std::less<>>& PackagedNames() {
  // Holding the index keeps its address from being reused, so comparing pointers reliably detects
  // a new one.
  static std::shared_ptr<const PackageIndex> source;
  static std::map<std::string, int64_t, std::less<>> names;
  if (std::shared_ptr<const PackageIndex> index = PackageIndex::Current(); index != source) {
    const Manifest::File* file = index->FindPath(kContentNamesFile);
    const Json json = Json::Parse(file ? ReadFile(index->Locate(*file)) : "{}");
    names.clear();
    for (const auto& [name, number] : json.Members()) names[name] = number.Int64();
    // Set last, so that a read or parse that throws is tried again on the next call.
    source = index;
  }
  return names;
}

ON_LOAD(ContentNames) { RegisterConstants(&FindNamedNumber); }

}  // namespace

std::optional<int64_t> FindNamedNumber(std::string_view name) {
  std::optional<int64_t> number;
  const auto& names = PackagedNames();
  if (auto own = names.find(name); own != names.end()) number = own->second;
  for (const CodeConstant& found : FindCodeConstants(name)) {
    // A name with 5 in the package and 5 in code gives 5; with 5 and 6 it throws.
    if (number && number != found.constant->value) {
      throw ContentError(
          Format("{0} could be several things, such as {1}.{2}", name, found.owner->name, found.constant->name));
    }
    number = found.constant->value;
  }
  return number;
}

}  // namespace tarnwick
