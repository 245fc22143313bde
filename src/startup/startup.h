#pragma once

#include "engine/scene/component.h"
#include "startup/common.h"
#include "startup/table_archive.h"
#include "startup/timing.h"

namespace startup {

/// The first code of the game. Its hooks wipe what an older version left and start the loading; the component, which
/// the boot scene holds, waits for that and then instantiates the start-up template. docs/engine/runtime.md has the
/// order.
class Startup : public Component {
  REFLECTED(Startup);

 public:
  /// Registers the five hooks with the Application. Once, before its Start.
  static void Install();

  /// Whether the game's code is missing from this build, and must come from files.
  static bool SupperHotUpdate();
  static int64_t StartTime() { return Timing::MarkTime(); }
  static int64_t SubsystemRegistrationTime() { return Timing::BeginTime(); }

  /// Gives the text of an entry of the table archive, or the empty text when there is none. Any thread.
  static void LoadTable(const std::string& name, TableArchive::TextCallback callback) {
    Tables().Load(name, std::move(callback));
  }
  /// Frees the texts once the archive has been read.
  static void ClearTable() { Tables().Clear(); }
  /// A program that has no start-up of its own, such as a test, fills it and calls Finish.
  static TableArchive& Tables();

 private:
  static void InitializeOnLoadSubsystemRegistration();
  static void InitializeOnLoadAfterAssembliesLoaded();
  static void InitializeOnLoadBeforeSplashScreen();
  static void InitializeOnLoadBeforeSceneLoad();
  static void InitializeOnLoadAfterSceneLoad();
  static void OnVersionsInitialize();

  void OnCreated() override;
  Routine PreLoadComponent();

  /// The asset name of the start-up template, which holds the toolkit's entry component.
  std::string template_;
};

}  // namespace startup
