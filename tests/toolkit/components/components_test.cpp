/*
 * Tests several separate components on one fixture: sprite animations, audio groups, scene
 * references and customised images. Each is built from template text put under the forms' root,
 * because that is how its fields and references get filled in. Some only take effect after a step
 * or once assets have settled, so the tests wait before they look.
 */
#include "base/text/text.h"
#include "display/ui/graphics/shadow.h"
#include "support/display/steady_wave.h"
#include "support/forms/form_fixture.h"
#include "toolkit/audio/audio_manager.h"
#include "toolkit/frame_animation/frame_animation.h"
#include "toolkit/scene/reference.h"

namespace toolkit {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CoreComponents : public FormTest {
 protected:
  void SetUp() override { StartForms(); }

  template <class T>
  Ptr<T> Add(std::string_view components) {
    // The counter gives each template its own name, thing1, thing2 and so on, so that one does not
    // overwrite another.
    const std::string name = Format("thing{0}.template", ++m_Things);
    content.Write(name, "{\"components\": {" + std::string(components) + "}}");
    return AssetManager::InstantiateAsset(name, root)->FindComponent<T>();
  }
  void WriteAtlas(const std::string& name, const std::vector<std::string>& sprites) {
    for (const std::string& sprite : sprites) {
      content.Write(sprite + ".svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    }
    // The separator closes one file name and opens the next: walk3 and run7 become "walk3.svg",
    // "run7.svg".
    content.Write(name + ".spriteatlasv2", "{\"sprites\": [\"" + Join(sprites, ".svg\", \"") + ".svg\"]}");
  }

 private:
  int m_Things = 0;
};

TEST_F(CoreComponents, AFlipBookPlaysItsNumberedSpritesInOrder) {
  // An animation is the sprites that share a name before their number, gathered from all the
  // atlases and sorted by number: walk is 1, 2, 3, 10. The names star and 007 lack one of the two
  // parts and belong to none.
  WriteAtlas("first", {"walk_10", "walk_01", "star", "007"});
  WriteAtlas("second", {"walk-2", "walk3", "run7"});
  // Disabled, so that only the calls to UpdateAnimation move time on. The empty and the missing
  // atlas must not keep the others from loading.
  const auto book = Add<FrameAnimationRenderer>(R"("SpriteRenderer": {}, "FrameAnimationRenderer": {"enabled": false,
      "spriteAtlas": ["first", "", "missing", "second"], "defaultAnimName": "run", "frameRate": 2})");
  const auto shown = [&] { return book->GetSpriteRenderer()->sprite ? book->GetSpriteRenderer()->sprite->Name() : ""; };
  std::vector<float> overTimes;
  book->OnCompleted.Add([&](float overTime) { overTimes.push_back(overTime); });
  book->SetAnimationName("walk");
  Settle();

  std::vector<std::string> frames{shown()};
  for (int i = 0; i < 5; ++i) {
    book->UpdateAnimation(0.5f);
    frames.push_back(shown());
  }
  // At 2 frames a second each call moves on one frame. The four frames last 2 seconds, so the
  // fourth call ends exactly on time, 0 over, and the fifth is 0.5 over; the last sprite stays.
  EXPECT_THAT(frames, ElementsAre("walk_01", "walk-2", "walk3", "walk_10", "walk_10", "walk_10"));
  EXPECT_THAT(overTimes, ElementsAre(0, 0.5f));

  book->isLoop = true;
  // The 5 is a starting time: 5 + 1.5 = 6.5 seconds, which in a loop of 2 seconds is 0.5, the
  // second frame.
  book->SetAnimation("walk", 5);
  book->UpdateAnimation(1.5f);
  EXPECT_EQ(shown(), "walk-2");
  book->UpdateAnimation(-1.5f);
  EXPECT_EQ(shown(), "walk-2") << "time does not run back";
  book->JumpToTime(-1);
  EXPECT_EQ(shown(), "walk_01");
  book->TimeScale = 2;
  // Four frames at 2 a second take 2 seconds, halved by the doubled time scale.
  EXPECT_EQ(book->Duration(), 1);
  book->SetAnimationName("star");
  EXPECT_EQ(shown(), "");
  book->UpdateAnimation(0.5f);
  EXPECT_EQ(shown(), "") << "nor does an animation that is not there";

  const auto image = Add<Image>(R"("Image": {}, "FrameAnimationImageRenderer": {"spriteAtlas": ["first"],
      "defaultAnimName": "walk", "randomStartFrame": true})");
  StepUntil([&] { return image->GetSprite() && image->GetSprite()->Name() == "walk_10"; });
}

TEST_F(CoreComponents, EachAudioGroupPlaysOneClip) {
  const auto sea = Make<AudioClip>(SteadyWave(1)), wind = Make<AudioClip>(SteadyWave(1));
  const std::string fields = R"("AudioSource": {}, "AudioManager": {"audioMixer": {"$type": "AudioMixer"},
      "audioGroups": [{"groupName": "Music", "audioSource": "."}]})";
  const auto audio = Add<AudioManager>(fields);
  Add<AudioManager>(fields);
  Step();
  EXPECT_TRUE(Same(AudioManager::Instance(), audio));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("声音管理器[")));

  audio->Play("Other", sea, false);
  audio->PlayScheduled("Music", 0);
  audio->SetClip("Music", sea, false);
  EXPECT_FALSE(audio->IsPlaying("Other") || audio->IsPlaying("Music"));
  // Playing on schedule needs a clip, which SetClip has stored by now; the same call before it
  // started nothing.
  audio->PlayScheduled("Music", 0, true);
  StepSeconds(1.5);
  EXPECT_TRUE(audio->IsPlaying("Music", sea));
  audio->SetClip("Music", wind, false);
  EXPECT_TRUE(audio->IsPlaying("Music", wind) && !audio->IsPlaying("Music", sea));
  audio->Play("Music", nullptr, false);
  EXPECT_FALSE(audio->IsPlaying("Music"));
}

TEST_F(CoreComponents, AReferenceKeepsItsAddressAgainstADuplicate) {
  const std::string fields = R"("Core.Scene.Reference": {"guid": "farm", "uid": 3})";
  const auto first = Add<scene::Reference>(fields), second = Add<scene::Reference>(fields);
  // A reference is not found until a step has let it register.
  EXPECT_FALSE(scene::Reference::GetReference({"farm", 3}));
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("belongs to")));
  // Removing the duplicate must not clear the address, which is still held by the first.
  DestroyNow(second);
  EXPECT_TRUE(Same(scene::Reference::GetReference({"farm", 3}), first));
  EXPECT_FALSE(scene::Reference::GetReference({"farm", 4}));

  DestroyNow(first);
  // Once its holder is destroyed, the address is free to be taken again.
  const auto third = Add<scene::Reference>(fields);
  Step();
  EXPECT_TRUE(Same(scene::Reference::GetReference({"farm", 3}), third));
}

TEST_F(CoreComponents, ACustomImageGetsItsOwnEffectsAndMaterial) {
  // The shadow that it finds is its own to set up.
  const auto image = Add<Image>(R"("RectTransform": {"sizeDelta": [30, 20]}, "Image": {}, "Outline": {},
      "Shadow": {"useGraphicAlpha": false}, "ImageCustom": {"shadowDistance": [2, -2], "shadowColor": [0, 0, 1, 0.5]})");
  Step();
  const std::vector<Ptr<Shadow>> effects = image->FindComponents<Shadow>();
  // Outline counts as a Shadow too and comes first, so effects[1] is the plain Shadow. Still two
  // means that the existing one was set up and no third was added.
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[1]->Distance(), (Vec2{2, -2}));
  EXPECT_EQ(effects[1]->Color(), (Rgba{0, 0, 1, 0.5f}));
  EXPECT_TRUE(effects[1]->UseGraphicAlpha()) << "the shadow fades with the image";
  EXPECT_EQ(image->GetMaterial()->GetVector("_SizeDelta"), (Vec4{30, 20, 0, 0}));
  // The size is written to a material of the image's own; in the shared default it would reach
  // every image that uses it.
  EXPECT_FALSE(Material::Default()->Has("_SizeDelta"));
}

}  // namespace
}  // namespace toolkit
