#pragma once

#include "startup/startup.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace startup {

/// A new device with a boot scene that instantiates the template "Start", and an archive with the one table "a.txt".
/// The process can boot once.
class StartupTest : public EngineTest {
 protected:
  StartupTest();
  ~StartupTest() override;

  /// Runs the five hooks and loads the boot scene; no frame yet.
  void Boot();
  /// Whether the start-up template has been instantiated.
  bool Started() const;
  /// Steps frames until the table is answered.
  std::string AwaitTable(const std::string& name);

  TempContent content;
};

}  // namespace startup
