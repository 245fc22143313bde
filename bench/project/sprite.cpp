#include "display/render/bitmap.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/texture.h"
#include "engine/frame/frame.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/scene/scene_manager.h"
#include "support/figure.h"

namespace project {
namespace {

/// The worker for the view checks, and a driver and a main camera, which sees about 20 by 11 units around the origin,
/// in the scene that is never unloaded; the scene manager in a root scene of its own, as in the game, which names the
/// scene that the player is in. It loads nothing: the figures make their scenes themselves.
class SpriteWorld {
 public:
  SpriteWorld() {
    m_Threads = SingletonManager::CreateModule<ThreadManager>();
    SingletonManager::Initialize();
    const Ptr<SceneObject> host = SceneObject::Create("FightUpdater");
    host->MoveToScene(Scene::Persistent());
    host->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->MoveToScene(Scene::Persistent());
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>()->orthographicSize = 5.5f;
    const Ref<SceneObject> root = SceneObject::CreateDormant("SceneManager");
    root->MoveToScene(Scene::Create("root"));
    root->AddComponent<SceneManager>([](SceneManager& manager) { manager.SetEnabled(false); });
  }
  ~SpriteWorld() {
    Scene::UnloadAll();
    SingletonManager::ReleaseAll();
  }

  static Ptr<Scene> AddScene(const std::string& name) {
    const Ptr<Scene> scene = Scene::Create(name);
    Enter(scene);
    return scene;
  }

  /// The player is in that scene now: new objects go there, and its sprites are the ones checked against the view.
  static void Enter(const Ptr<Scene>& scene) {
    Scene::SetActive(scene);
    SceneManager::SetCurrentScene(scene->Handle());
  }

  /// A unit square at the position, sorted as asked.
  static void AddSprite(const Ref<Sprite>& image, Vec3 position, SpriteBase::SortType sort) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->GetTransform()->SetPosition(position);
    const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
    drawn->sprite = image;
    object->AddComponent<SpriteBase>([&](SpriteBase& sprite) {
      sprite.renderer = drawn;
      sprite.layerSort = sort;
    });
  }

  /// One engine frame, and the completions that come back from the worker.
  void Frame() {
    engine::Frame::Step();
    m_Threads->Update(0, 0);
  }

  /// The seconds of one frame, by the clock, each of its two halves meeting the worker done with what it was given: so
  /// that every frame hands a check out and takes its changes back, in either scene. Timed back to back, a frame would
  /// find the check still out, and skip both, as often as the worker happened to be slower than the frame: more often
  /// in the larger scene, and more often where the worker waits longer for a processor.
  double TimedFrame() {
    AwaitWorker();
    const double stepping = Seconds([] { engine::Frame::Step(); });
    AwaitWorker();
    return stepping + Seconds([&] { m_Threads->Update(0, 0); });
  }

  /// Frames until the view checks and the sorts have settled: each frame's checks are done on the worker before the
  /// next frame takes them back, however long a busy machine keeps the worker from a processor.
  void Settle() {
    for (int frame = 0; frame < 20; ++frame) {
      Frame();
      AwaitWorker();
    }
    while (SpriteBase::LayerSortBusy()) Frame();
    Frame();
  }

 private:
  void AwaitWorker() {
    if (!m_Threads->WaitForWorker(std::chrono::seconds(10))) throw Error("The worker never finished");
  }

  Ptr<ThreadManager> m_Threads;
};

Ref<Sprite> Square() {
  return Make<Sprite>(Make<Texture>(Bitmap::Filled(4, 4, Rgba32{200, 200, 200, 255})),
                      Sprite::Shape{.pixelsPerUnit = 4});
}

/// `total` sprites, of which 100 lie in a 10 by 10 block in view and the rest in a row far outside it.
void FillScene(const Ref<Sprite>& image, int total) {
  for (int index = 0; index < total; ++index) {
    const Vec3 position = index < 100 ? Vec3{static_cast<float>(index % 10) - 5, static_cast<float>(index / 10) - 5, 0}
                                      : Vec3{1000.f + static_cast<float>(index) * 2, 0, 0};
    SpriteWorld::AddSprite(image, position, SpriteBase::SortType::None);
  }
}

constexpr int kSpriteWorlds = 6;

// A frame of a scene of 5,000 sprites over one of 500, both with 100 in view: the hidden ones should cost little. A
// frame is some 3 us, most of it handing the check to the worker, whose wake-up costs more or less as the two threads
// happen to lie on the processors; so each sample is the shortest of 20 frames, and each side's best is taken over
// several worlds, made one after the other, the larger scene first in every other one.
FIGURE("sprite.frame", 2) {
  const Ref<Sprite> image = Square();
  Bests bests;
  for (int made = 0; made < kSpriteWorlds; ++made) {
    SpriteWorld world;
    Ptr<Scene> large, small;
    for (const bool largeNow : {made % 2 == 0, made % 2 != 0}) {
      (largeNow ? large : small) = SpriteWorld::AddScene(Format("{0}{1}", largeNow ? "large" : "small", made));
      FillScene(image, largeNow ? 5000 : 500);
    }
    for (const Ptr<Scene>& each : {large, small}) {
      SpriteWorld::Enter(each);
      world.Settle();
      if (SpriteBase::SpriteVisibleList().size() != 100)
        throw Error(Format("The view holds {0} sprites, not 100", SpriteBase::SpriteVisibleList().size()));
    }
    const auto frameIn = [&](const Ptr<Scene>& scene) {
      SpriteWorld::Enter(scene);
      double best = std::numeric_limits<double>::infinity();
      for (int frame = 0; frame < 20; ++frame) best = std::min(best, world.TimedFrame());
      return best;
    };
    bests.Include(BestsOfTimes([&] { return frameIn(large); }, [&] { return frameIn(small); }, 1.0 / kSpriteWorlds));
  }
  return bests.Ratio();
}

// The main thread's frames while a full sort of 2,000 overlapping Auto sprites runs, over idle frames of the same
// scene. Their running time: the sort's frames last as long as the worker takes, and on a busy machine the main thread
// spends part of that waiting for a processor, which the idle frames, ten times shorter, seldom do.
FIGURE("sprite.sort", 1.5) {
  SpriteWorld world;
  const Ref<Sprite> image = Square();
  SpriteWorld::AddScene("crowd");
  for (int index = 0; index < 2000; ++index) {
    const float x = static_cast<float>(index % 50) * 0.4f - 10;
    const float y = static_cast<float>(index / 50) * 0.25f - 5;
    SpriteWorld::AddSprite(image, {x, y, 0}, SpriteBase::SortType::Auto);
  }
  world.Settle();
  const auto sorting = [&] {
    SpriteBase::LayerSortDirtyState = true;
    int frames = 0;
    const double seconds = RunningSeconds([&] {
      do {
        world.Frame();
        ++frames;
      } while (SpriteBase::LayerSortBusy());
      // The frame that applies the orders belongs to the sort too.
      world.Frame();
      ++frames;
    });
    return seconds / frames;
  };
  const auto idle = [&] {
    constexpr int kFrames = 10;
    return RunningSeconds([&] {
             for (int frame = 0; frame < kFrames; ++frame) world.Frame();
           }) /
           kFrames;
  };
  return RatioOfTimes(sorting, idle);
}

}  // namespace
}  // namespace project
