/*
 * Steps a small physics world by hand and checks where bodies end up and which contacts are
 * reported. The fixture has one ball with a body and a ContactRecorder, and tests place other
 * colliders around it. Contacts are found in a step, so a change shows in the notes only after
 * Step or Push. Reading the notes with Take also empties them, so each check covers what happened
 * since the last one.
 */
#include "display/physics/physics.h"
#include "display/common.h"

#include "display/events/raycaster.h"
#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_raycaster.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/template.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Notes enters and exits as "+other" and "-other", with a "!" for collisions.
class ContactRecorder : public Component, public ContactListener {
  REFLECTED(ContactRecorder);

 public:
  // Hands over the notes and leaves the list empty, so that the next check starts afresh.
  std::vector<std::string> Take() { return std::exchange(m_Notes, {}); }

  // Counts the steps in which a trigger contact goes on; lasting collisions are not counted.
  int stays = 0;
  std::function<void(const Contact&)> onEnter;

 private:
  void OnTriggerEntered(const Contact& contact) override { Note("+", contact); }
  void OnTriggerStayed(const Contact&) override { ++stays; }
  void OnTriggerExited(const Contact& contact) override { Note("-", contact); }
  void OnCollisionEntered(const Contact& contact) override { Note("+!", contact); }
  void OnCollisionExited(const Contact& contact) override { Note("-!", contact); }

  // Writes down the contact first and calls `onEnter` last, because that handler may destroy the
  // objects that the note is made from.
  void Note(const std::string& sign, const Contact& contact) {
    m_Notes.push_back(sign + contact.other->Owner()->Name());
    // A pair that turns from trigger to solid is touching again by the time of its exit.
    const bool sameKind = (contact.own->IsTrigger() || contact.other->IsTrigger()) != sign.ends_with('!');
    // Touching is checked only while the pair is still of the kind that the sign names. An exit
    // "-" from a zone that has just turned solid has neither a trigger nor a "!", so the check is
    // skipped.
    if (sameKind) EXPECT_EQ(contact.own->IsTouching(contact.other), sign[0] == '+');
    if (onEnter && sign[0] == '+') onEnter(contact);
  }

  std::vector<std::string> m_Notes;
};

// The corners run anticlockwise, which gives the contour a positive signed area.
Contour Box(float left, float bottom, float right, float top) {
  return {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
}

class PhysicsTest : public EngineTest {
 protected:
  // A test that provokes an error has to clear the log before it ends.
  ~PhysicsTest() override { EXPECT_THAT(log.Errors(), IsEmpty()); }

  // The position is relative to the parent, if there is one. Without a body on its object or above
  // it, the collider stands still as a static one.
  template <class T>
  static Ptr<T> Add(std::string name, Vec2 position, bool trigger = false, Ptr<SceneObject> parent = nullptr) {
    const auto collider = SceneObject::Create(std::move(name), parent)->AddComponent<T>();
    collider->GetTransform()->SetLocalPosition(ToVec3(position));
    collider->SetTrigger(trigger);
    return collider;
  }

  // A step is 0.02 seconds, so 50 of them make one second.
  static void Step(int count = 1) {
    for (; count > 0; --count) Physics::Step(0.02f);
  }

  // Sets the velocity anew before each step, since contacts and drag change it. Freely moving, the
  // ball covers velocity times 0.02 per step.
  void Push(Vec2 velocity, int steps) const {
    for (; steps > 0; --steps) {
      body->SetVelocity(velocity);
      Step();
    }
  }

  void Place(Vec2 position) const { ball->GetTransform()->SetPosition(ToVec3(position)); }

  /// Of radius 0.5, at the origin.
  Ptr<CircleCollider> ball = Add<CircleCollider>("ball", {});
  // The body and the recorder are added to the ball's object, so `ball` has to be declared before
  // them.
  Ptr<PhysicsBody> body = ball->Owner()->AddComponent<PhysicsBody>();
  Ptr<ContactRecorder> heard = ball->Owner()->AddComponent<ContactRecorder>();
};

TEST_F(PhysicsTest, BodiesMoveByVelocityDragAndDestination) {
  Place({1, 1});
  body->SetVelocity({2, 0});
  Step(50);
  EXPECT_NEAR(Distance(body->Position(), {3, 1}), 0, 0.001);

  // A destination is only taken up by a step that has time to move in, so the step of 0 leaves the
  // ball where it was.
  body->MoveTo({-7, 5});
  Physics::Step(0);
  const std::vector<Ptr<Collider>> here = Physics::CollidersAt({3, 1});
  EXPECT_TRUE(here.size() == 1 && Same(here[0], ball)) << "a step of no time only looks for contacts";
  Step();
  EXPECT_NEAR(Distance(body->Position(), {-7, 5}), 0, 0.001);
  // The jump to the destination does not become the body's velocity; it goes on with the one it
  // had.
  EXPECT_EQ(body->Velocity(), (Vec2{2, 0}));

  body->SetDrag(4);
  Step(200);
  // Under drag, a body coasts for its velocity divided by the drag: 2 / 4 = 0.5, from -7 to -6.5.
  EXPECT_NEAR(body->Position().x, -6.5, 0.01);

  Add<BoxCollider>("wall", {-5, 5});
  body->MoveTo({-4.6f, 5});
  Step();
  // The wall's near face is at -5.5 and the ball's radius is 0.5, so it stops at -6.
  EXPECT_NEAR(body->Position().x, -6, 0.03) << "a destination is not reached through a wall";
}

TEST_F(PhysicsTest, ABodySlidesAlongAConcaveWallWithOneContactAndOneNormal) {
  const auto wall = Add<PolygonCollider>("wall", {});
  // The left face is one straight line at x = 1, while the notch on the right makes the shape
  // concave. The ball slides 3 units up this face, and no inner seam of the shape may show as a
  // second contact or a tilted normal.
  wall->SetPath(0, {{1, -9}, {5, -9}, {3, 0.5f}, {5, 1}, {3, 1.5f}, {5, 9}, {1, 9}});
  Push({3, 0}, 15);
  for (int i = 0; i < 50; ++i) {
    Push({1, 3}, 1);
    const std::vector<ContactPoint> points = ball->ContactPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].normal, (Vec2{-1, 0}));
    EXPECT_NEAR(points[0].point.x, 1, 0.02);
    EXPECT_TRUE(Same(points[0].other, wall));
  }
  EXPECT_EQ(wall->ContactPoints().at(0).normal, (Vec2{1, 0}));
  Push({-3, 0}, 3);
  // One enter and one exit for the whole slide: moving along the face never breaks the contact.
  EXPECT_THAT(heard->Take(), ElementsAre("+!wall", "-!wall"));
}

TEST_F(PhysicsTest, AThinRingKeepsBodiesInAndOut) {
  const auto ring = Add<PolygonCollider>("ring", {});
  constexpr float kInner = 2 - 0.007f;
  // One path runs round the outer and then the inner square, joined at a corner, and leaves a wall
  // only 0.007 thick.
  ring->SetPath(0, {{-2, -2},
                    {2, -2},
                    {2, 2},
                    {-2, 2},
                    {-2, -2},
                    {-kInner, -kInner},
                    {kInner, -kInner},
                    {kInner, kInner},
                    {-kInner, kInner},
                    {-kInner, -kInner}});
  // Each step would carry the ball 0.6 along both axes, many times the wall's thickness, so it
  // must be stopped on the way and not just where a step ends.
  Push({-30, -30}, 20);
  EXPECT_NEAR(Distance(body->Position(), {-1.5, -1.5}), 0, 0.05);
  Place({5, 0});
  Push({-30, 0}, 20);
  EXPECT_NEAR(body->Position().x, 2.5, 0.05);
}

// A solid shape that stands still is solid by its outline: its pieces within are there for triggers and queries only,
// and a body inside it meets nothing until it reaches an edge.
TEST_F(PhysicsTest, ABodyWithinASolidShapeThatStandsStillMeetsOnlyItsOutline) {
  const auto corner = Add<PolygonCollider>("corner", {});
  corner->SetPath(0, {{-5, -5}, {5, -5}, {5, -1}, {-1, -1}, {-1, 5}, {-5, 5}});
  Place({-3, -3});
  Step(3);
  EXPECT_THAT(heard->Take(), IsEmpty());
  Push({-30, 0}, 10);
  EXPECT_THAT(heard->Take(), testing::Contains("+!corner"));

  // One that moved, and is then made to stand still, is made over by its outline as well.
  const auto moved = Add<PolygonCollider>("moved", {20, 0});
  moved->SetPath(0, {{-5, -5}, {5, -5}, {5, -1}, {-1, -1}, {-1, 5}, {-5, 5}});
  const Ptr<PhysicsBody> mover = moved->Owner()->AddComponent<PhysicsBody>();
  // The ball waits far off while the shape still has a moving body, so the two don't meet before
  // it is made static.
  Place({40, 0});
  Step();
  mover->SetType(BodyType::Static);
  Place({17, -3});
  Step(3);
  EXPECT_THAT(heard->Take(), IsEmpty());
}

TEST_F(PhysicsTest, AStaticColliderMovedOntoABodyLongAtRestMeetsIt) {
  const auto wall = Add<BoxCollider>("wall", {10, 0});
  Step(100);
  // The ball has not moved for two seconds, so the contact has to come from the wall's move alone.
  wall->GetTransform()->SetPosition({0.5f, 0, 0});
  Step(3);
  EXPECT_THAT(heard->Take(), ElementsAre("+!wall"));
}

TEST_F(PhysicsTest, TriggersMeetTriggersOncePerPairWhateverTheBodyType) {
  const auto area = Add<PolygonCollider>("area", {}, true);
  // Both strips overlap the ball, yet contacts count per pair of colliders, so the ball has just
  // one.
  area->SetPaths({Box(-0.4f, -1, -0.1f, 1), Box(0.1f, -1, 0.4f, 1)});
  ball->SetTrigger(true);
  for (BodyType type : {BodyType::Dynamic, BodyType::Kinematic}) {
    body->SetType(type);
    heard->stays = 0;
    Place({});
    Step(2);
    // Shifting the area while it touches must not end the contact: the first step enters, and the
    // second and this one are the two stays counted below.
    area->SetOffset({0, area->Offset().y + 0.1f});
    Step();
    EXPECT_EQ(ball->Contacts().size(), 1u);
    Place({9, 0});
    Step();
    EXPECT_THAT(heard->Take(), ElementsAre("+area", "-area"));
    EXPECT_EQ(heard->stays, 2);
  }
}

TEST_F(PhysicsTest, KinematicBodiesPushAndAreNeverStopped) {
  body->SetType(BodyType::Kinematic);
  // The wall stands from 0.7 to 1.7, right in the way, but a kinematic body neither stops at a
  // static collider nor reports it.
  Add<BoxCollider>("wall", {1.2f, 0});
  const auto crate = Add<BoxCollider>("crate", {3, 0})->Owner()->AddComponent<PhysicsBody>();
  body->SetVelocity({4, 0});
  Step(50);
  EXPECT_NEAR(body->Position().x, 4, 0.001);
  // The ball ends at 4 with its front at 4.5, so the crate, half a unit wide to each side, is
  // pushed to about 5.
  EXPECT_GT(crate->Position().x, 4.9);
  EXPECT_THAT(heard->Take(), testing::Not(testing::Contains("+!wall")));
}

TEST_F(PhysicsTest, CollidersFollowScaleMirroringAndTheirBody) {
  const auto hand = Add<CapsuleCollider>("hand", {2, 0}, true, ball->Owner());
  hand->SetSize({2, 0.5f});
  Add<BoxCollider>("left", {-6.2f, 0});
  Step();
  // A scale of -2 puts the hand's centre from 2 to -4 and makes it 4 wide, so it covers -6 to -2
  // and overlaps the box at the left.
  ball->GetTransform()->SetLocalScale({-2, 1, 0});
  Step();
  EXPECT_EQ(hand->WorldExtent(), (Rect{-6, -0.25f, 4, 0.5f}));
  EXPECT_THAT(heard->Take(), ElementsAre("+left")) << "the body's object hears of its children";

  // Without a parent the hand has no body, so it turns static; it stays where it was in the world.
  hand->Owner()->SetParent(nullptr);
  Step();
  EXPECT_THAT(hand->Contacts(), IsEmpty()) << "two static colliders never touch";
  hand->Owner()->AddComponent<PhysicsBody>();
  Step();
  EXPECT_EQ(hand->Contacts().size(), 1u);
  DestroyNow(hand->FindComponent<PhysicsBody>());
  EXPECT_TRUE(Same(Physics::CollidersAt({-3, 0}).at(0), hand));
}

TEST_F(PhysicsTest, ALayerMayStopMeetingItself) {
  ball->Owner()->SetLayer(5);
  Physics::SetLayersCollide(5, 5, false);
  const auto zone = Add<BoxCollider>("zone", {0.8f, 0}, true);
  zone->Owner()->SetLayer(5);
  Step(2);
  EXPECT_THAT(heard->Take(), IsEmpty());
  // The two already overlap, so allowing the pair is enough for an enter, with no movement needed.
  Physics::SetLayersCollide(5, 5, true);
  Step(2);
  EXPECT_THAT(heard->Take(), ElementsAre("+zone"));
}

TEST_F(PhysicsTest, LayersTriggerFlagAndSimulationChangeAtRunTime) {
  const auto zone = Add<BoxCollider>("zone", {0.8f, 0}, true);
  Physics::SetLayersCollide(0, 9, false);
  // The handler moves the zone to a layer that the ball doesn't meet, in the middle of reporting
  // the enter. The exit still has to follow.
  heard->onEnter = [&](const Contact&) { zone->Owner()->SetLayer(9); };
  Step(3);
  EXPECT_THAT(heard->Take(), ElementsAre("+zone", "-zone"));

  Physics::SetLayersCollide(9, 0, true);
  Step();
  // Taking the body out of the simulation ends its contacts and stops it, whatever velocity it is
  // given.
  body->SetSimulated(false);
  Push({5, 0}, 2);
  EXPECT_THAT(heard->Take(), ElementsAre("+zone", "-zone"));
  EXPECT_EQ(body->Position(), Vec2());

  body->SetSimulated(true);
  // A velocity of zero replaces the one from the push above, so the ball stays in the zone.
  Push({}, 1);
  // Turning solid ends the trigger contact and starts a collision, which gives an exit and then an
  // enter of the other kind.
  zone->SetTrigger(false);
  Step();
  EXPECT_THAT(heard->Take(), ElementsAre("+zone", "-zone", "+!zone"));
}

TEST_F(PhysicsTest, HandlersMayDestroyAnythingAndExitsStillPairUp) {
  const std::vector coins = {Add<BoxCollider>("coin", {}, true), Add<BoxCollider>("coin", {}, true)};
  heard->onEnter = [&](const Contact&) {
    // Both coins go while the first is being reported. The second gets no enter, and therefore no
    // exit either.
    for (Ptr<BoxCollider> coin : coins) DestroyNow(coin->Owner());
  };
  Step(2);
  EXPECT_THAT(heard->Take(), ElementsAre("+coin", "-coin")) << "the second was gone before its turn";

  const auto trap = Add<BoxCollider>("trap", {}, true)->Owner()->AddComponent<ContactRecorder>();
  // The old handler would reach for coins that are already destroyed.
  heard->onEnter = nullptr;
  // The trap destroys the ball in its own handler and must still hear the exit, with the name
  // readable. After this the fixture's ball, body and recorder are gone.
  trap->onEnter = [&](const Contact& contact) { DestroyNow(contact.other->Owner()); };
  Step(2);
  EXPECT_THAT(trap->Take(), ElementsAre("+ball", "-ball"));
}

TEST_F(PhysicsTest, ACompositeMergesItsCollidersIntoWallsWithHoles) {
  const auto own = Add<PolygonCollider>("island", {});
  own->SetUsedByComposite(true);
  Contour mirrored = Box(0, -3, 6, 3);
  std::ranges::reverse(mirrored);
  Contour pond = Box(2, -1, 4, 1);
  // The first two boxes overlap and run in opposite directions, yet both count as solid; the pond
  // inside the second becomes a hole. The union is 9 by 6, an area of 54, and the hole of 2 by 2
  // has the opposite sign, -4.
  own->SetPaths({Box(-3, -3, 1, 3), mirrored, pond});
  own->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  const auto composite = own->Owner()->AddComponent<CompositeCollider>();
  ASSERT_EQ(composite->GetPaths().size(), 2u);
  EXPECT_NEAR(SignedArea(composite->GetPaths()[0]), 54, 0.01);
  EXPECT_NEAR(SignedArea(composite->GetPaths()[1]), -4, 0.01);

  own->SetPaths(composite->GetPaths());
  Push({-10, 0}, 30);
  EXPECT_NEAR(body->Position().x, -2.5, 0.05) << "it walks about inside";
  EXPECT_THAT(heard->Take(), ElementsAre("+!island"));

  // The pier reaches from -6 to -2, through the island's left wall at -3. Once merged, that
  // stretch of wall is gone and the ball walks on until -6 + 0.5 = -5.5.
  const auto pier = Add<BoxCollider>("pier", {-4, 0}, false, own->Owner());
  pier->SetSize({4, 2});
  pier->SetUsedByComposite(true);
  Push({-10, 0}, 30);
  EXPECT_NEAR(body->Position().x, -5.5, 0.05);

  // Without automatic updates the paths stay as they were, with the pier's 8 corners, until
  // Generate is called. That works on an inactive object too and leaves the plain rectangle of 4.
  composite->SetAutomatic(false);
  own->Owner()->SetActive(false);
  pier->SetEnabled(false);
  EXPECT_EQ(composite->GetPaths()[0].size(), 8u);
  composite->Generate();
  EXPECT_EQ(composite->GetPaths()[0].size(), 4u);
  EXPECT_EQ(composite->GetPaths().size(), 2u);
}

TEST_F(PhysicsTest, PointersHitTheCollidersThatACameraSees) {
  const auto frame = Add<PolygonCollider>("frame", {});
  frame->SetPaths({Box(-3, -3, 3, 3), Box(1, -1, 2, 1)});
  // The higher sorting order puts the frame in front of the ball, so it comes first among the
  // hits.
  frame->Owner()->AddComponent<SpriteRenderer>()->sortingOrder = 1;
  const auto camera = SceneObject::Create("Camera")->AddComponent<PhysicsRaycaster>()->FindComponent<Camera>();
  const auto namesAt = [&](Vec2 point) {
    std::vector<std::string> names;
    for (const RaycastHit& hit : Raycaster::CastAll(camera->WorldToScreen(ToVec3(point)).XY())) {
      names.push_back(hit.object->Name());
    }
    return names;
  };
  EXPECT_THAT(namesAt({}), ElementsAre("frame", "ball"));
  EXPECT_THAT(namesAt({1.5f, 0}), IsEmpty());
  frame->Owner()->SetLayer(4);
  // A mask of 1 has only bit 0 set, so the camera sees layer 0 and no longer the frame on layer 4.
  camera->cullingMask = 1;
  EXPECT_THAT(namesAt({}), ElementsAre("ball"));
}

TEST_F(PhysicsTest, AMovingBodyStruckOffCentreTurnsOnlyWhenItsRotationIsFree) {
  // The arm sticks out above the ball, so the post strikes it well away from the body's centre,
  // after about 0.5 of the 1.2 units of the push.
  Add<PolygonCollider>("arm", {}, false, ball->Owner())->SetPaths({Box(-0.2f, 0.5f, 0.2f, 3)});
  Add<CircleCollider>("post", {1.2f, 2.5f})->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  for (const bool frozen : {true, false}) {
    body->SetFrozenRotation(frozen);
    Place({});
    // The second round has to start upright, or an angle left from the first would decide the
    // check.
    ball->GetTransform()->SetAngles({});
    Push({3, 0}, 20);
    EXPECT_EQ(ball->GetTransform()->Angles().z != 0, !frozen) << frozen;
  }
  heard->Take();
}

// A body keeps the mass that it is given when one of its colliders goes: pushed the same way side by side, a crate in
// its way goes as far as one in the way of a body that never had the collider.
TEST_F(PhysicsTest, ABodyKeepsItsMassWhenAColliderGoes) {
  const Ptr<CircleCollider> armed = Add<CircleCollider>("armed", {0, 10});
  const Ptr<PhysicsBody> armedBody = armed->Owner()->AddComponent<PhysicsBody>();
  const Ptr<PolygonCollider> arm = Add<PolygonCollider>("arm", {}, false, armed->Owner());
  arm->SetPaths({Box(-0.2f, -0.2f, 0.2f, 0.2f)});
  const Ptr<BoxCollider> crates[] = {Add<BoxCollider>("crate", {2, 0}), Add<BoxCollider>("crate", {2, 10})};
  for (const Ptr<BoxCollider>& crate : crates) crate->Owner()->AddComponent<PhysicsBody>();
  // This step lets the arm take part in the body before it is switched off.
  Step();
  arm->SetEnabled(false);
  for (int step = 0; step < 30; ++step) {
    body->SetVelocity({3, 0});
    armedBody->SetVelocity({3, 0});
    Step();
  }
  heard->Take();
  EXPECT_GT(crates[0]->GetTransform()->Position().x, 2.5f);
  EXPECT_NEAR(crates[1]->GetTransform()->Position().x, crates[0]->GetTransform()->Position().x, 0.001f);
}

TEST_F(PhysicsTest, NonsenseIsRefusedAndDegenerateShapesAreHarmless) {
  EXPECT_THROW(body->SetVelocity({NAN, 0}), Error);
  EXPECT_THROW(body->MoveTo({0, INFINITY}), Error);
  EXPECT_THROW(Physics::Step(NAN), Error);
  const auto sliver = Add<PolygonCollider>("sliver", {}, false, ball->Owner());
  EXPECT_THROW(sliver->SetPath(0, {{0, 0}, {1, NAN}, {1, 1}}), Error);

  // An empty path, a single point, three points on one line and a triangle of almost no height:
  // none encloses an area to speak of, and all must be taken without an error.
  sliver->SetPaths({{}, {{0, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {1, 1e-6f}}});
  body->SetFrozenRotation(false);
  Step();
  ball->GetTransform()->SetLocalScale({});
  Step();
  EXPECT_THAT(log.Errors(), IsEmpty());

  ball->GetTransform()->SetLocalScale(Vec3::One());
  // The transform accepts the bad position, so it is the step that notices, logs the object's name
  // and goes back to the origin. Three steps at a velocity of 1 then give 0.06.
  Place({NAN, 0});
  Push({1, 0}, 3);
  EXPECT_THAT(log.Errors(), testing::Contains(testing::HasSubstr("ball")));
  EXPECT_NEAR(body->Position().x, 0.06, 0.001) << "it goes on from its last good place";
  log.Clear();
}

TEST_F(PhysicsTest, BodiesCollidersAndTheMatrixAreAuthoredInFiles) {
  // The name has to exist before the template is read, which uses it for the object's layer; the
  // rule gives the same layer by its number.
  Layers::SetName(12, "Ghost");
  const TempContent content;
  content.Write("ghost.template", R"({"layer": "Ghost", "components": {
      "CollisionMatrix": {"rules": [{"layer": "12", "ignores": ["Default"]}]},
      "PolygonCollider": {"trigger": true, "paths": [[[0, 0], [1, 0], [0, 1]]]},
      "PhysicsBody": {"bodyType": "Kinematic"}}})");
  const auto ghost = Assets::Require<Template>("ghost")->Instantiate();
  Step();
  EXPECT_THAT(heard->Take(), IsEmpty());
  // Destroying the component that holds the rule lifts it, so the overlap that was there all along
  // is now entered.
  DestroyNow(ghost->ComponentsView()[1]);
  Step();
  EXPECT_THAT(heard->Take(), ElementsAre("+ghost"));
}

}  // namespace
}  // namespace display
