/*
 * Stands in for the code runtime: it keeps the metadata, modules and entry calls it receives for
 * tests to compare, and sets the key their files are scrambled with.
 */
#pragma once

#include "startup/code_runtime.h"

namespace startup {

/// Notes what it is given in place of running it.
class FakeRuntime : public CodeRuntime {
 public:
  static constexpr char kKey[] = "abcdefghij0123456789";

  explicit FakeRuntime(bool hasCode) : m_HasCode(hasCode) { setenv("ISLAND_CODE_KEY", kKey, /*overwrite=*/1); }

  bool HasModule(std::string_view) const override { return m_HasCode; }
  std::vector<std::string> MetadataModules() const override { return {"Lib.A.dll", "Lib.B.dll", "Absent.dll"}; }
  void LoadMetadata(const std::string& bytes) override { metadata.push_back(bytes); }
  void LoadModule(std::string_view name, const std::string& code, const std::string& symbols) override {
    // Thrown before the push, so a module that fails is missing from `modules`.
    if (code == "broken") throw Error("a broken module");
    modules.push_back(Format("{0}: {1}, {2}", name, code, symbols));
  }
  Action FindMethod(std::string_view, std::string_view, std::string_view) const override {
    ++lookups;
    // Captures `this`, so the runtime must outlive the action; a lookup alone leaves `entryCalls`
    // unchanged.
    return [this] { ++entryCalls; };
  }

  std::vector<std::string> metadata;
  std::vector<std::string> modules;
  mutable int entryCalls = 0;
  /// Of the entry point.
  mutable int lookups = 0;

 private:
  const bool m_HasCode;
};

}  // namespace startup
