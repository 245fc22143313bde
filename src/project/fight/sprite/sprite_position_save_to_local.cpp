/*
 * Keeps a sprite's x and y in a small binary file of its own, so that it can be put back where it
 * was left. Once the story has placed the sprite's scene, the stored position is loaded a single
 * time; from then on each update compares the position with the last one sent and queues a write
 * if it moved. One background thread runs the queued actions in order and owns the open streams,
 * which keeps disk work off the caller. Loading has to come first: until then nothing is saved, so
 * the starting position can't overwrite the stored one.
 */
#include "project/fight/sprite/sprite_position_save_to_local.h"

#include <bit>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "base/system/this_thread.h"
#include "base/text/text.h"
#include "engine/device/device.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/story_load_over.h"

namespace project {
namespace {

constexpr char kFolderName[] = "SpritePositionSaveToLocal";
// Two 4-byte floats, x then y.
constexpr size_t kFileBytes = 8;

/// The one writer of the files, and the only owner of their open streams.
class PositionWriter {
 public:
  static PositionWriter& Instance() {
    static PositionWriter writer;
    return writer;
  }

  // The thread starts with the first action, under the lock, so that two callers can't both start
  // it.
  void Enqueue(std::function<void()> action) {
    {
      std::lock_guard lock(m_Mutex);
      m_Queue.push_back(std::move(action));
      if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run(); });
    }
    m_Wake.notify_one();
  }

  // Returns at once when nothing was ever queued. It must not be called from a queued action,
  // which would wait for itself to finish.
  void Flush() {
    std::unique_lock lock(m_Mutex);
    m_Idle.wait(lock, [this] { return m_Queue.empty() && !m_Busy; });
  }

  // The streams have no lock of their own: this, `Open` and `Close` belong in queued actions, on
  // the writer's thread.
  std::fstream* Stream(const std::string& path) {
    const auto found = m_Streams.find(path);
    return found == m_Streams.end() ? nullptr : &found->second;
  }
  std::fstream& Open(const std::string& path) { return m_Streams[path]; }
  void Close(const std::string& path) { m_Streams.erase(path); }

  // Actions still queued are run before the join returns, because `Run` leaves only on an empty
  // queue.
  ~PositionWriter() {
    {
      std::lock_guard lock(m_Mutex);
      m_Stopping = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable()) m_Thread.join();
  }

 private:
  void Run() {
    ThisThread::Name("SpriteBase");
    ThisThread::Lowest();
    std::unique_lock lock(m_Mutex);
    while (true) {
      m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
      if (m_Queue.empty()) return;  // stopping, with all done
      std::function<void()> action = std::move(m_Queue.front());
      m_Queue.pop_front();
      // Marks an action that has left the queue but not finished, so that `Flush` doesn't return
      // too early. The lock is released meanwhile, so callers can queue during a slow write.
      m_Busy = true;
      lock.unlock();
      try {
        action();
      } catch (const std::exception& exception) {
        Log::Exception(exception);
      }
      lock.lock();
      m_Busy = false;
      if (m_Queue.empty()) m_Idle.notify_all();
    }
  }

  std::mutex m_Mutex;
  std::condition_variable m_Wake, m_Idle;
  std::deque<std::function<void()>> m_Queue;
  bool m_Busy = false;
  bool m_Stopping = false;
  std::thread m_Thread;
  std::map<std::string, std::fstream> m_Streams;
};

// x goes in the low half and y in the high half, as raw float bits: {1, 2} becomes
// 0x400000003F800000. `WriteAction` takes them apart the same way.
uint64_t Packed(Vec3 position) {
  return uint64_t{std::bit_cast<uint32_t>(position.x)} | uint64_t{std::bit_cast<uint32_t>(position.y)} << 32;
}

}  // namespace

// Separators in the scene path become underscores, so the files lie side by side in one folder:
// scene `A/B` with uid 7 gives `A_B.7`.
std::string SpritePositionSaveToLocal::FileName(const Path& folder, std::string_view scenePath, int32_t uidInScene) {
  std::string flat(scenePath);
  std::ranges::replace(flat, '\\', '_');
  std::ranges::replace(flat, '/', '_');
  return Format("{0}/{1}.{2}", folder.string(), flat, uidInScene);
}

std::optional<Vec2> SpritePositionSaveToLocal::ReadPosition(const Path& file) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadFileIfExists(file);
  } catch (const std::exception& exception) {
    Log::Exception(exception);
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  // A write cut short leaves too few bytes: nothing to load, and the next save writes the file whole.
  if (bytes->size() < kFileBytes) return std::nullopt;
  float x = 0, y = 0;
  std::memcpy(&x, bytes->data(), 4);
  std::memcpy(&y, bytes->data() + 4, 4);
  if (!std::isfinite(x) || !std::isfinite(y)) {
    Log::Warning("{0} holds no finite position, and is left for the next save", file);
    return std::nullopt;
  }
  return Vec2{x, y};
}

void SpritePositionSaveToLocal::Enqueue(std::function<void()> action) {
  PositionWriter::Instance().Enqueue(std::move(action));
}

void SpritePositionSaveToLocal::Flush() { PositionWriter::Instance().Flush(); }

void SpritePositionSaveToLocal::OnCreated() {
  m_Sprite = FindComponent<SpriteAlive>();
  if (!m_Sprite) return;
  const Ptr<Scene> scene = GetScene();
  m_PositionPrefsKey =
      FileName(Device::DataFolder() / kFolderName, scene ? scene->Path() : std::string(), m_Sprite->uidInScene);
}

void SpritePositionSaveToLocal::OnEnabled() {
  if (!autoLoad) return;
  if (InStoryPlacedScene()) return LoadLastPosition();
  // The event can fire for another scene, so the handler stays subscribed until this sprite's own
  // scene is the placed one.
  m_StoryLoadOver = StoryLoadOver::OnLoadOver.Subscribe(this, [this] {
    if (!InStoryPlacedScene()) return;
    m_StoryLoadOver = {};
    LoadLastPosition();
  });
}

bool SpritePositionSaveToLocal::InStoryPlacedScene() const {
  const Ptr<Scene> scene = GetScene();
  return scene && scene->Handle() == StoryLoadOver::Scene();
}

void SpritePositionSaveToLocal::LoadLastPosition() {
  if (m_LoadLastPosition) return;
  // Set even when there is no file to load, since it is also what allows saving.
  m_LoadLastPosition = true;
  if (m_PositionPrefsKey.empty()) return;
  // The last synced position stays unset: the next save writes the loaded position back, as a whole new file.
  if (const std::optional<Vec2> stored = ReadPosition(m_PositionPrefsKey)) {
    if (const Ptr<SpriteAlive> sprite = m_Sprite) sprite->SetPosition({stored->x, stored->y, 0});
  }
}

void SpritePositionSaveToLocal::OnUpdate() { SaveLastPosition(); }

void SpritePositionSaveToLocal::SaveLastPosition() {
  const Ptr<SpriteAlive> sprite = m_Sprite;
  if (!m_LoadLastPosition || m_PositionPrefsKey.empty() || !sprite) return;
  const Vec3 position = sprite->Position();
  // A squared distance, so moves shorter than 0.00001 units are not written. A move of 0.001 gives
  // 0.000001, well above the limit, and is.
  if ((position - m_LastSyncPosition).LengthSquared() < 1e-10f) return;
  m_LastSyncPosition = position;
  // The writer gets values, not the component, which may be gone by the time it writes.
  Enqueue([key = m_PositionPrefsKey, packed = Packed(position)] { WriteAction(key, packed); });
}

void SpritePositionSaveToLocal::WriteAction(const std::string& key, uint64_t packed) {
  PositionWriter& writer = PositionWriter::Instance();
  std::fstream* stream = writer.Stream(key);
  if (!stream) {
    std::filesystem::create_directories(Path(key).parent_path());
    stream = &writer.Open(key);
    // Truncates only on opening. Later writes go back to the start and replace the same 8 bytes
    // through the open stream.
    stream->open(key, std::ios::out | std::ios::binary | std::ios::trunc);
  }
  const uint32_t x = static_cast<uint32_t>(packed), y = static_cast<uint32_t>(packed >> 32);
  stream->seekp(0);
  stream->write(reinterpret_cast<const char*>(&x), 4);
  stream->write(reinterpret_cast<const char*>(&y), 4);
  stream->flush();
  // A stream that failed is dropped, so that the next write opens the file afresh.
  if (!*stream) {
    writer.Close(key);
    // Caught and logged by the writer's loop, which then carries on with the next action.
    throw FileError(Format("Cannot write {0}", key));
  }
}

void SpritePositionSaveToLocal::OnDisabled() {
  m_StoryLoadOver = {};
  if (m_PositionPrefsKey.empty()) return;
  // Queued rather than done here, so that the writes already waiting for this file come first and
  // the stream is touched only by the writer's thread.
  Enqueue([key = m_PositionPrefsKey] { PositionWriter::Instance().Close(key); });
}

DESCRIBE(SpritePositionSaveToLocal, "Project.Fight").Field(FIELD(autoLoad));

}  // namespace project
