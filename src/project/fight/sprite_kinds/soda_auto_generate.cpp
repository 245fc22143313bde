/*
 * While the sprite is in view a repeating timer ticks, and each tick checks the cap, picks a
 * landing spot and starts the stone's animation. The end of that animation moves the flying soda
 * to the spot and plays it, and the end of the flight creates the pickup there. The spot is handed
 * from step to step in m_SodaPosition. Pickups become children of this object, which is how later
 * ticks count them.
 */
#include "base/system/random.h"
#include "binding/base/data_provider.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/resource/resource.h"
#include "orvanta/timer/timer_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/utility/drawer_attributes.h"
#include "project/utility/skeleton_animation_utility.h"

namespace project {

/// A stone that throws out a soda every `gapTime` while its sprite is in view: it bursts, a soda flies to a spot near
/// it, and a soda to pick up lies there, until `maxCount` sodas are stored or lying. Main thread.
class SodaAutoGenerate : public Component {
  REFLECTED(SodaAutoGenerate);

 public:
  Weak<SpriteBase> sprite;
  Weak<WorldSkeleton> stoneAnimation;
  std::string stoneIdleAnimationName, stoneAnimationName;
  Weak<WorldSkeleton> sodaAnimation;
  std::string sodaAnimationName;
  /// Milliseconds.
  uint32_t gapTime = 15000;
  int64_t resourceTid = 0;
  /// The stored sodas, a resource; they count toward `maxCount`.
  Weak<binding::DataProvider> dataProvider;
  int32_t maxCount = 5;

  void OnTimer(uint32_t) { GenerateSoda(); }

  // Every child of the owner counts as a lying soda, whatever it is. With maxCount 5, 3 stored and
  // 2 children give 5, so the tick ends without a throw; a missing provider or resource counts as
  // 0 stored.
  void GenerateSoda() {
    const Ptr<binding::DataProvider> provider = dataProvider;
    const Ptr<Resource> stored = provider ? As<Resource>(provider->Value()) : nullptr;
    const int64_t count = (stored ? stored->Count() : 0) + static_cast<int64_t>(Owner()->Children().size());
    if (count >= maxCount) return;
    Random draw = Random::SeededByLocalTicks();
    // Each axis gets its own size and sign. A draw of 2500000 becomes 0.25, and a sign draw of 0
    // makes it -0.25, so the spot lies 0.1 to 0.5 away on both axes and never on the stone itself.
    const int32_t a = draw.Int32(1000000, 5000000), sa = draw.Int32(0, 2);
    const int32_t b = draw.Int32(1000000, 5000000), sb = draw.Int32(0, 2);
    const float x = static_cast<float>(a) / 1e7f, y = static_cast<float>(b) / 1e7f;
    m_SodaPosition = GetTransform()->Position() + Vec3{sa == 0 ? -x : x, sb == 0 ? -y : y, 0};
    StartRoutine(PlayWhenReady(this, stoneAnimation, stoneAnimationName, &Self::StoneAnimationComplete));
  }

  // OnEnabled has already started a timer, so becoming visible starts one only when none is
  // running; otherwise two would tick and the first id would be lost.
  void OnSpriteVisibleChange(Ptr<SpriteBase>, bool visible) {
    if (!visible) {
      StopTimer();
    } else if (m_Timer == 0) {
      StartTimer("SodaAutoGenerate.OnSpriteVisibleChange");
    }
  }

  void StoneAnimationComplete() {
    const Ptr<WorldSkeleton> stone = stoneAnimation;
    if (stone) {
      // Dropped before the looping idle animation is set, so that completions of the idle do not
      // run this step again.
      m_StoneDone = {};
      SkeletonAnimationUtility::SetAnimation(stone, stone->InitialSkin(), stoneIdleAnimationName, true, 0);
    }
    const Ptr<WorldSkeleton> soda = sodaAnimation;
    if (!soda) return;
    // The parent is moved rather than the soda itself, so the soda keeps its local offset under
    // it.
    if (const Ptr<SceneObject> parent = soda->Owner()->Parent()) parent->GetTransform()->SetPosition(m_SodaPosition);
    soda->Owner()->SetActive(true);
    soda->Rebuild();
    StartRoutine(PlayWhenReady(this, sodaAnimation, sodaAnimationName, &Self::SodaAnimationComplete));
  }

  void SodaAnimationComplete() {
    m_SodaDone = {};
    if (const Ptr<WorldSkeleton> soda = sodaAnimation) soda->Owner()->SetActive(false);
    // Creation may yield nothing, and then no child is added and the count stays as it was.
    if (const Ptr<SceneObject> made = SpriteResource::CreateForNonOverlapping(GetScene(), resourceTid, m_SodaPosition))
      made->SetParent(Owner());
  }

 protected:
  void OnEnabled() override {
    if (const Ptr<WorldSkeleton> soda = sodaAnimation) soda->Owner()->SetActive(false);
    StartTimer("SodaAutoGenerate.OnEnable");
    if (const Ptr<SpriteBase> followed = sprite)
      m_Visibility = followed->OnVisibleChange.Subscribe(this, &Self::OnSpriteVisibleChange);
  }

  void OnDisabled() override {
    m_Visibility = {};
    StopTimer();
  }

 private:
  void StartTimer(ProfilerTag tag) { m_Timer = TimerManager::Add(this, 0, gapTime, 0, &Self::OnTimer, tag); }
  // Resetting the id to 0 makes a second stop harmless and lets OnSpriteVisibleChange start a
  // timer again.
  void StopTimer() {
    if (m_Timer != 0) TimerManager::Remove(m_Timer);
    m_Timer = 0;
  }

  /// Waits for the skeleton, plays the animation once, and hears of its end.
  static Routine PlayWhenReady(SodaAutoGenerate* self, Weak<WorldSkeleton> skeleton, std::string name,
                               void (SodaAutoGenerate::*done)()) {
    while (skeleton && !skeleton->GetSkeleton()) co_await Wait::NextFrame();
    // The weak reference is tested again on every pass, since the skeleton can be destroyed during
    // the wait.
    if (!skeleton) co_return;
    SkeletonAnimationUtility::SetAnimation(skeleton.Get(), skeleton->InitialSkin(), name, false, 0);
    // The callback decides which field owns the subscription. Assigning to that field replaces an
    // earlier subscription, so each step has at most one.
    Subscription& completion = done == &SodaAutoGenerate::StoneAnimationComplete ? self->m_StoneDone : self->m_SodaDone;
    completion = skeleton->OnComplete.Subscribe(self, done);
  }

  // 0 while no timer is running.
  uint32_t m_Timer = 0;
  Vec3 m_SodaPosition;
  Subscription m_Visibility, m_StoneDone, m_SodaDone;
};

DESCRIBE(SodaAutoGenerate, "Project.Scene")
    .Field(FIELD(sprite))
    .Field(FIELD(stoneAnimation))
    .Field(FIELD(stoneIdleAnimationName), Any(SkeletonAnimationNameAttribute("stoneAnimation")))
    .Field(FIELD(stoneAnimationName), Any(SkeletonAnimationNameAttribute("stoneAnimation")))
    .Field(FIELD(sodaAnimation))
    .Field(FIELD(sodaAnimationName), Any(SkeletonAnimationNameAttribute("sodaAnimation")))
    .Field(FIELD(gapTime))
    .Field(FIELD(resourceTid))
    .Field(FIELD(dataProvider))
    .Field(FIELD(maxCount));

}  // namespace project
