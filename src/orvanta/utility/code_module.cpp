/*
 * Derives the program's modules from the type registry, one for each distinct library name, in the
 * order in which the registry first shows them. Loaded builds that list once, and Of searches it,
 * whereas Types reads the registry anew at each call.
 */
#include "orvanta/utility/code_module.h"

namespace orvanta {
namespace {

/// A library sees all those before it, except that the fight package knows nothing of the logic package.
bool SeesEarlierModule(std::string_view module, std::string_view earlier) {
  return module != "fight" || earlier != "tarnwick";
}

std::vector<CodeModule> ListLoadedModules() {
  std::vector<CodeModule> modules;
  for (const TypeInfo* type : TypeRegistry::All()) {
    if (std::ranges::find(modules, type->Library(), &CodeModule::name) != modules.end()) continue;
    CodeModule module{type->Library()};
    // Only modules already listed can be referenced: if types come from A, B, A, C, then B refers
    // to A, and C to A and B.
    for (const CodeModule& earlier : modules) {
      if (SeesEarlierModule(module.name, earlier.name)) module.references.push_back(earlier.name);
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace

std::span<const CodeModule> CodeModule::Loaded() {
  // Built at the first call and never deleted, so the returned spans stay valid until the program
  // ends.
  static const auto& modules = *new std::vector(ListLoadedModules());
  return modules;
}

CodeModule CodeModule::Of(const TypeInfo& type) {
  const auto found = std::ranges::find(Loaded(), type.Library(), &CodeModule::name);
  return found == Loaded().end() ? CodeModule() : *found;
}

std::vector<const TypeInfo*> CodeModule::Types() const {
  std::vector<const TypeInfo*> types = TypeRegistry::All();
  std::erase_if(types, [this](const TypeInfo* type) { return type->Library() != name; });
  return types;
}

}  // namespace orvanta
