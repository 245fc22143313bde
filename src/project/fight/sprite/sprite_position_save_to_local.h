// A sprite's last position, kept on the device.
#pragma once

#include "base/math/vec.h"
#include "base/system/files.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class SpriteAlive;

/// Keeps the x and y of its living sprite in a file of 8 bytes, two float32 in the device's byte order, so that the
/// sprite stands where it was left after a restart. It loads once, when the story has placed its sprites in the
/// scene, and writes on every move after that. All file work is on one background thread, which waits on its queue
/// and is joined at exit.
class SpritePositionSaveToLocal : public Component {
  REFLECTED(SpritePositionSaveToLocal);

 public:
  /// Load when enabled.
  bool autoLoad = true;

  /// The one load; later calls do nothing.
  void LoadLastPosition();
  /// Queues a write when the sprite has moved.
  void SaveLastPosition();

  /// The file of a sprite: the scene's path with its slashes made underscores, and the sprite's uid in the scene.
  static std::string FileName(const Path& folder, std::string_view scenePath, int32_t uidInScene);
  /// The stored x and y. None for a missing or short file, and, with one log line naming it, for a non-finite one.
  static std::optional<Vec2> ReadPosition(const Path& file);
  /// Runs `action` on the writer thread, after what was queued before.
  static void Enqueue(std::function<void()> action);
  /// Waits until the writer has run everything queued so far. For tests.
  static void Flush();

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnUpdate() override;
  bool InStoryPlacedScene() const;
  /// On the writer thread.
  static void WriteAction(const std::string& key, uint64_t packed);

  Weak<SpriteAlive> m_Sprite;
  bool m_LoadLastPosition = false;
  /// The position last queued for writing: where the file says it stands, once it was loaded from there.
  Vec3 m_LastSyncPosition{};
  std::string m_PositionPrefsKey;
  Subscription m_StoryLoadOver;
};

}  // namespace project
