#pragma once

#include "engine/sdk/service.h"
#include "startup/common.h"

namespace startup {

/// What gives the start-up layer the game's code. The one that ships has it all built in, and refuses any from files.
/// One that accepts files must check who made them: the scrambling proves nothing.
class CodeRuntime : public Service<CodeRuntime> {
 public:
  /// In the order of loading.
  static constexpr std::array<std::string_view, 5> kModules = {"Orvanta", "Fight", "Tarnwick", "Assembly.Core",
                                                               "Assembly.Project"};

  static std::shared_ptr<CodeRuntime> MakeLocal();

  /// Whether the module is part of the application and has classes.
  virtual bool HasModule(std::string_view name) const = 0;
  /// The file names of the platform's modules whose metadata loaded code needs.
  virtual std::vector<std::string> MetadataModules() const = 0;

  // On the loader thread. They throw when they fail.
  virtual void LoadMetadata(const std::string& bytes) = 0;
  /// `symbols` may be empty.
  virtual void LoadModule(std::string_view name, const std::string& code, const std::string& symbols) = 0;
  /// A static method without parameters.
  virtual Action FindMethod(std::string_view module, std::string_view type, std::string_view method) const = 0;
};

}  // namespace startup
