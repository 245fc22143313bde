/*
 * Serves the start-up layer from the types registered in the program itself: modules and methods
 * are looked up in TypeRegistry, and loading from files throws.
 */
#include "startup/code_runtime.h"

#include "base/text/text.h"

namespace startup {
namespace {

class BuiltInCode : public CodeRuntime {
  bool HasModule(std::string_view name) const override {
    // The part after the last dot, in lower case: "Assembly.Core" gives "core". Without a dot,
    // npos + 1 wraps to 0 and the whole name is kept.
    const std::string library = ToLower(name.substr(name.rfind('.') + 1));
    return std::ranges::count(TypeRegistry::All(), library, &TypeInfo::Library) > 0;
  }

  std::vector<std::string> MetadataModules() const override { return {}; }
  void LoadMetadata(const std::string&) override { throw Error("This build loads no metadata from files"); }
  void LoadModule(std::string_view name, const std::string&, const std::string&) override {
    throw Error(Format("This build runs no code from files, and so not {0}", name));
  }

  Action FindMethod(std::string_view module, std::string_view type, std::string_view method) const override {
    const TypeInfo* owner = TypeRegistry::Find(type);
    const MethodInfo* found = owner ? owner->FindMethod(method) : nullptr;
    // `module` serves only this message: the type is sought by its name alone.
    if (!found || !found->isStatic) throw Error(Format("{0} has no static method {1}.{2}", module, type, method));
    // Holds a bare pointer, so the registry's entry must outlive the action.
    return [found] { found->Call(nullptr); };
  }
};

}  // namespace

std::shared_ptr<CodeRuntime> CodeRuntime::MakeLocal() { return std::make_shared<BuiltInCode>(); }

}  // namespace startup
