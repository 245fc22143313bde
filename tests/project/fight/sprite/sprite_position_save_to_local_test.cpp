/*
 * Checks that a sprite's position is stored on disk under its scene path and uid, and put back
 * when the sprite comes into a scene the story has placed. A move is noticed in a frame step and
 * its write goes through a queue, so the tests step, then flush, and only then look at the file. A
 * record is two raw floats, so z is not kept. The first tests call the static helpers directly;
 * the fixture's tests drive the component in a running scene.
 */
#include "project/fight/sprite/sprite_position_save_to_local.h"
#include "project/common.h"

#include <bit>

#include "engine/device/device.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/story_load_over.h"
#include "rules/table/fight.schema.h"
#include "support/base/log_capture.h"
#include "support/base/temp_folder.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Local = SpritePositionSaveToLocal;

// Builds a record as the component writes it: x in the first four bytes, y in the next four, in
// the machine's own byte order.
std::string Bytes(float x, float y) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &x, 4);
  std::memcpy(bytes.data() + 4, &y, 4);
  return bytes;
}

TEST(SpritePositionSaveToLocal, ScenesWhosePathsDifferOnlyInSlashesShareAFile) {
  EXPECT_EQ(Local::FileName("/data/SpritePositionSaveToLocal", "Maps/Island", 7),
            "/data/SpritePositionSaveToLocal/Maps_Island.7");
  // A backslash folds to an underscore as a slash does, and a negative id keeps its sign, hence
  // the ending ".-3".
  EXPECT_EQ(Local::FileName("/d", "Maps\\Island", -3), "/d/Maps_Island.-3");
  EXPECT_EQ(Local::FileName("/d", "Maps_Island", 7), Local::FileName("/d", "Maps/Island", 7));
}

TEST(SpritePositionSaveToLocal, OnlyAWholeFinitePositionIsRead) {
  TempFolder folder;
  LogCapture log;
  EXPECT_FALSE(Local::ReadPosition(folder / "missing.1"));
  // Twelve bytes: the first eight are decoded and the tail is ignored without a warning.
  const std::optional<Vec2> stored = Local::ReadPosition(folder.Write("a.1", Bytes(-2.5f, 1e-3f) + "more"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->x, -2.5f);
  EXPECT_EQ(stored->y, 1e-3f);
  EXPECT_THAT(log.Warnings(), testing::IsEmpty());

  // None is read, and none is changed; a position that is no number is named in one line.
  const Path shortFile = folder.Write("short.1", Bytes(1, 2).substr(0, 5));
  // One bad coordinate is enough to refuse the record: NaN sits in x here, infinity in y below.
  const Path notFinite = folder.Write("nan.1", Bytes(std::numeric_limits<float>::quiet_NaN(), 0));
  const Path infinite = folder.Write("inf.1", Bytes(0, std::numeric_limits<float>::infinity()));
  for (const Path& bad : {shortFile, notFinite, infinite}) EXPECT_FALSE(Local::ReadPosition(bad));
  // ElementsAre matches the whole list, so this also shows that the missing file logged nothing.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("nan.1"), HasSubstr("inf.1"))) << "a short file is no news";
  EXPECT_EQ(ReadFile(shortFile).size(), 5u);
}

TEST(SpritePositionSaveToLocal, TheWriterRunsItsQueueInOrderAndGoesOnAfterAFailure) {
  LogCapture log;
  std::vector<int> ran;
  // The tasks hold `ran` by reference, so Flush must return before it is read or goes out of
  // scope.
  Local::Enqueue([&] { ran.push_back(1); });
  Local::Enqueue([] { throw std::runtime_error("disk full"); });
  Local::Enqueue([&] { ran.push_back(2); });
  Local::Flush();
  EXPECT_THAT(ran, ElementsAre(1, 2));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("disk full")));
}

}  // namespace
}  // namespace project

namespace project {
namespace {

class SavedPositions : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  }

  /// A living sprite of uid 7 with the component, in a scene of that path; `placed`: the story has placed the scene.
  Ptr<SpriteAlive> AddSprite(std::string_view scenePath, Vec3 at, bool placed = true) {
    // Dormant until MoveToScene, so the position, uid and components are all set before the object
    // enters a scene.
    const Ref<SceneObject> object = SceneObject::CreateDormant("Walker");
    object->GetTransform()->SetPosition(at);
    const Ptr<SpriteAlive> sprite = Cast<SpriteAlive>(
        object->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                             [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 7; }));
    object->AddComponent<Local>();
    Ptr<Scene> scene = Scene::FindByPath(scenePath);
    if (!scene) scene = Scene::Create(std::string(scenePath));
    // Marked before the move, so a stored position is already back when this returns and callers
    // can check it without a step.
    if (placed) StoryLoadOver::End(scene->Handle());
    object->MoveToScene(scene);
    return sprite;
  }

  engine::TempContent content;
};

TEST_F(SavedPositions, ASpriteStandsWhereItWasLeftInItsScene) {
  const Ptr<SpriteAlive> first = AddSprite("Maps/Island", {1, 1, 0});
  Step();
  first->SetPosition({4, -2, 0});
  Step();
  Local::Flush();
  const Path file = Device::DataFolder() / "SpritePositionSaveToLocal" / "Maps_Island.7";
  EXPECT_EQ(Local::ReadPosition(file), (Vec2{4, -2}));
  // Flushing after the removal leaves no queued write to land while the next sprite reads the same
  // file.
  DestroyNow(first->Owner());
  Local::Flush();

  const Ptr<SpriteAlive> again = AddSprite("Maps/Island", {0, 0, 0});
  EXPECT_EQ(again->Position(), (Vec3{4, -2, 0}));
  // The uid is 7 here too; only the scene path differs, so no record is found and the sprite keeps
  // {3, 3, 0}.
  const Ptr<SpriteAlive> elsewhere = AddSprite("Maps/Cave", {3, 3, 0});
  EXPECT_EQ(elsewhere->Position(), (Vec3{3, 3, 0})) << "another scene has a file of its own";
}

TEST_F(SavedPositions, ASpriteThatStandsStillWritesNothingAndTheLeastMoveIsWritten) {
  const Path file = Device::DataFolder() / "SpritePositionSaveToLocal" / "Maps_Still.7";
  const Ptr<SpriteAlive> sprite = AddSprite("Maps/Still", {0, 0, 0});
  Step(3);
  Local::Flush();
  EXPECT_FALSE(std::filesystem::exists(file)) << "where it stands is where it would be put anyway";
  // A thousandth of a unit must count as a move, so the comparison can't have a tolerance that
  // wide.
  sprite->SetPosition({0.001f, 0, 0});
  Step();
  Local::Flush();
  EXPECT_EQ(Local::ReadPosition(file), (Vec2{0.001f, 0}));
  DestroyNow(sprite->Owner());
  Local::Flush();

  // Put back from the file, it writes that position once, to a file of its own: what a longer record left goes.
  WriteFile(file, Bytes(4, -2) + "left");
  const Ptr<SpriteAlive> again = AddSprite("Maps/Still", {1, 1, 0});
  ASSERT_EQ(again->Position(), (Vec3{4, -2, 0}));
  Step(3);
  Local::Flush();
  // Compares the whole content, since ReadPosition would accept a leftover tail: the twelve bytes
  // must have become eight.
  EXPECT_EQ(ReadFile(file), Bytes(4, -2));
}

TEST_F(SavedPositions, ASpriteWaitsForTheStoryToPlaceItsScene) {
  const Path folder = Device::DataFolder() / "SpritePositionSaveToLocal";
  std::filesystem::create_directories(folder);
  WriteFile(folder / "Maps_Island.7", Bytes(4, -2));
  const Ptr<SpriteAlive> sprite = AddSprite("Maps/Island", {1, 1, 0}, false);
  EXPECT_EQ(sprite->Position(), (Vec3{1, 1, 0})) << "no scene is placed yet";
  const Ptr<Scene> other = Scene::Create("Maps/Ship");
  // Placing another scene, even twice, must not release this sprite: the wait is for its own
  // scene's handle.
  StoryLoadOver::End(other->Handle());
  StoryLoadOver::End(other->Handle());
  EXPECT_EQ(sprite->Position(), (Vec3{1, 1, 0}));
  // No step follows, so the call itself puts the position back.
  StoryLoadOver::End(sprite->GetScene()->Handle());
  EXPECT_EQ(sprite->Position(), (Vec3{4, -2, 0}));
}

TEST_F(SavedPositions, AWriteThatFailsIsLoggedAndTheNextOneOpensTheFileAgain) {
  const Path file = Device::DataFolder() / "SpritePositionSaveToLocal" / "Maps_Blocked.7";
  const Ptr<SpriteAlive> sprite = AddSprite("Maps/Blocked", {0, 0, 0});
  // A directory standing at the file's path makes opening it for writing fail.
  std::filesystem::create_directories(file);
  sprite->SetPosition({2, 3, 0});
  Step();
  Local::Flush();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("Maps_Blocked.7")));

  std::filesystem::remove(file);
  // A sprite at rest queues nothing, so a new move is needed; {5, 6} can't be mistaken for the
  // failed {2, 3}.
  sprite->SetPosition({5, 6, 0});
  Step();
  Local::Flush();
  EXPECT_EQ(Local::ReadPosition(file), (Vec2{5, 6}));
}

}  // namespace
}  // namespace project
