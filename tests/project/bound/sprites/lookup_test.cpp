#include "project/common.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "sprite_fixture.h"

namespace project {
namespace {

using SpriteLookup = SpriteProviderTest;

TEST_F(SpriteLookup, TableIdsOfTheConfiguredSpriteItsObjectAndItsUid) {
  const Ptr<SpriteAlive> tree = AddSprite(3, 4001);
  AddSprite(9, 4002);
  Step();
  EXPECT_EQ(Shown<Int64>(Of("DPSpriteId", {{"spriteAlive", tree}})), 4001);
  EXPECT_EQ(Shown<Int64>(Of("DPSpriteId")), 0);
  EXPECT_EQ(Shown<Int64>(Of("DPSpriteIdBySceneObject", {{"spriteObject", tree->Owner()}})), 4001);
  EXPECT_EQ(Shown<Int64>(Of("DPSpriteIdBySceneObject", {{"spriteObject", SceneObject::Create("Rock")}})), 0);

  const auto uid = Given(Int64::New(3));
  const auto byUid = Of("DPSpriteIdBySceneUid", {{"dataProvider", uid}});
  EXPECT_EQ(Shown<Int64>(byUid), 4001);
  SetUid(uid, 9 + (int64_t{1} << 32));  // only the low 32 bits name a sprite
  Step();
  EXPECT_EQ(Shown<Int64>(byUid), 4002);
  SetUid(uid, 77);
  Step();
  EXPECT_EQ(Shown<Int64>(byUid), 0);
}

TEST_F(SpriteLookup, EntityUidsFollowTheSpriteThatTheUidNamesAndOnlyThatOne) {
  const auto first = Given(Int64::New(-2147483647));
  const auto second = Given(Int64::New(12));
  const auto waitingFirst = Of("DPSpriteEntityUidBySpriteUid", {{"dataProvider", first}});
  const auto waitingSecond = Of("DPSpriteEntityUidBySpriteUid", {{"dataProvider", second}});
  EXPECT_EQ(Shown<Int64>(waitingFirst), 0);
  EXPECT_EQ(Shown<Int64>(waitingSecond), 0);

  // A sprite made at run time, with a negative uid, is taken up as it joins; the other waiting one is untouched.
  const Ptr<SpriteBuilding> building = AddSprite<SpriteBuilding>(-2147483647);
  building->EntityUid()->SetValue(501);
  Step();
  EXPECT_EQ(Shown<Int64>(waitingFirst), 501);
  EXPECT_EQ(Shown<Int64>(waitingSecond), 0);

  // Dropping one waiting provider leaves the others waiting.
  Destroy(waitingFirst->Owner());
  Step();
  const Ptr<SpriteBuilding> later = AddSprite<SpriteBuilding>(12);
  later->EntityUid()->SetValue(612);
  Step();
  EXPECT_EQ(Shown<Int64>(waitingSecond), 612);

  const auto direct = Of("DPSpriteEntityUid", {{"sprite", later}});
  EXPECT_EQ(Shown<Int64>(direct), 612);
  later->EntityUid()->SetValue(613);
  Step();
  EXPECT_EQ(Shown<Int64>(direct), 613);
  EXPECT_EQ(Shown<Int64>(waitingSecond), 613);

  // Once the uid names another sprite, the old one's entity uid no longer counts.
  SetUid(second, -2147483647);
  Step();
  EXPECT_EQ(Shown<Int64>(waitingSecond), 501);
  later->EntityUid()->SetValue(614);
  Step();
  EXPECT_EQ(Shown<Int64>(waitingSecond), 501);
}

TEST_F(SpriteLookup, OnlyAProviderWhoseUidNamedNoSpriteTakesUpASpriteThatJoinsLater) {
  const Ptr<SpriteBuilding> first = AddSprite<SpriteBuilding>(7);
  first->EntityUid()->SetValue(701);
  Step();
  const auto found = Of("DPSpriteEntityUidBySpriteUid", {{"dataProvider", Given(Int64::New(7))}});
  const auto waiting = Of("DPSpriteEntityUidBySpriteUid", {{"dataProvider", Given(Int64::New(8))}});
  const auto movedTo = Given(Int64::New(9));
  const auto moved = Of("DPSpriteEntityUidBySpriteUid", {{"dataProvider", movedTo}});
  EXPECT_EQ(Shown<Int64>(found), 701);
  EXPECT_EQ(Shown<Int64>(waiting), 0);
  SetUid(movedTo, 7);
  Step();
  EXPECT_EQ(Shown<Int64>(moved), 701);

  // A later sprite of the same uid: the providers that found theirs keep to the one they found.
  Destroy(first->Owner());
  Step();
  const Ptr<SpriteBuilding> successor = AddSprite<SpriteBuilding>(7);
  successor->EntityUid()->SetValue(702);
  Step();
  EXPECT_EQ(Shown<Int64>(found), 701);
  EXPECT_EQ(Shown<Int64>(moved), 701);

  // One that waited takes up every sprite of its uid that joins, not only the first.
  for (const int64_t entityUid : {801, 802}) {
    const Ptr<SpriteBuilding> joined = AddSprite<SpriteBuilding>(8);
    joined->EntityUid()->SetValue(entityUid);
    Step();
    EXPECT_EQ(Shown<Int64>(waiting), entityUid);
    Destroy(joined->Owner());
    Step();
  }
}

TEST_F(SpriteLookup, AnEntityUidOfASpriteBoundToNoEntityIsACastError) {
  const Ptr<SpriteAlive> plain = AddSprite(5);
  Step();
  const auto provider = Of("DPSpriteEntityUid", {{"sprite", plain}});
  EXPECT_THROW(provider->Value(), CastError);
}

}  // namespace
}  // namespace project
