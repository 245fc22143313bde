#pragma once

#include "display/render/loading/sprite_atlas.h"
#include "toolkit/common.h"
#include "toolkit/main/entry_component.h"

namespace toolkit {

/// The entry component of the running game, held by the start-up template. When it is created it loads the game's root
/// object and initialises the singletons; from then on it ticks them.
class Main : public EntryComponent {
  REFLECTED(Main);

 public:
  /// Time::NowMillisecond at the last change of focus.
  static int64_t FocusTime();

 private:
  /// Starts the thread that constructs the singletons. The start-up layer calls it by name.
  static void InitializeOnLoad();
  static void SingletonInitialize();
  /// Waits for that thread. False when it failed, which ends the application.
  static bool InitModule();

  void OnCreated() override;
  void OnFocusChanged(bool focus) override;
  void RequestAtlas(const std::string& atlasName, SpriteAtlas::Delivery callback) const;

  /// The asset folder of the sprite atlases.
  std::string atlasPath;
};

}  // namespace toolkit
