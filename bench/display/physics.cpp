/*
 * Times a step of the scene's physics components against a bare Box2D step over a matching world.
 * The figure builds a thousand cells twice, from scene objects and from raw bodies, and both sides
 * take positions and speeds from the same helpers. The two must stay alike in shapes, sensors and
 * motion, or the ratio compares different work.
 */
#include "display/physics/physics.h"
#include "display/common.h"

#include <box2d/box2d.h>

#include "display/physics/colliders.h"
#include "support/figure.h"

namespace display {
namespace {

constexpr int kPhysicsCells = 1000;
constexpr float kPhysicsStep = 1.f / 60;
constexpr float kWalkerRadius = 0.4f;

// Each cell has a box, every other one a trigger, and a ball that keeps running at it and backing off.

Vec2 BoxPosition(int cell) { return ToVec2(Vec2i{cell % 40, cell / 40} * 4); }
Vec2 WalkerPosition(int cell) { return BoxPosition(cell) - Vec2{1.2f, 0}; }
// In the bare world the centres start 1.2 apart, less 0.5 of box and 0.4 of ball: a gap of 0.3,
// which a speed of 1.5 closes in 12 of the 30 steps before the turn. Adding the cell staggers the
// turns: cell 0 starts by advancing, cell 30 by backing off.
Vec2 WalkerVelocity(int cell, int step) { return {(step + cell) / 30 % 2 == 0 ? 1.5f : -1.5f, 0}; }

class ContactCounter : public Component, public ContactListener {
  REFLECTED(ContactCounter);

  void OnTriggerEntered(const Contact&) override { ++m_Count; }
  void OnTriggerStayed(const Contact&) override { ++m_Count; }
  void OnCollisionEntered(const Contact&) override { ++m_Count; }
  void OnCollisionStayed(const Contact&) override { ++m_Count; }

  int m_Count = 0;
};

Ptr<PhysicsBody> AddPhysicsCell(int cell) {
  const auto box = SceneObject::Create("Box");
  box->GetTransform()->SetPosition(ToVec3(BoxPosition(cell)));
  box->AddComponent<BoxCollider>()->SetTrigger(cell % 2 == 0);

  const auto walker = SceneObject::Create("Walker");
  walker->GetTransform()->SetPosition(ToVec3(WalkerPosition(cell)));
  walker->AddComponent<CircleCollider>()->SetRadius(kWalkerRadius);
  walker->AddComponent<ContactCounter>();
  return walker->AddComponent<PhysicsBody>();
}

b2Body* AddBareCell(b2World& world, int cell) {
  // The definition serves twice: its default type is static, which suits the box, and CreateBody
  // has copied it before the ball makes it dynamic.
  b2BodyDef body;
  body.position.Set(BoxPosition(cell).x, BoxPosition(cell).y);
  b2PolygonShape box;
  box.SetAsBox(0.5f, 0.5f);
  world.CreateBody(&body)->CreateFixture(&box, 1)->SetSensor(cell % 2 == 0);

  body.type = b2_dynamicBody;
  body.fixedRotation = true;
  body.position.Set(WalkerPosition(cell).x, WalkerPosition(cell).y);
  b2CircleShape ball;
  ball.m_radius = kWalkerRadius;
  return world.CreateBody(&body)->CreateFixture(&ball, 1)->GetBody();
}

FIGURE("physics.step", 2) {
  b2World bare(b2Vec2_zero);
  std::vector<Ptr<PhysicsBody>> bodies;
  std::vector<b2Body*> bareBodies;
  for (int cell = 0; cell < kPhysicsCells; ++cell) {
    bodies.push_back(AddPhysicsCell(cell));
    bareBodies.push_back(AddBareCell(bare, cell));
  }

  return Ratio(
      [&, step = 0]() mutable {
        // A solid box stops its ball, so the velocity is set again before each step.
        for (int cell = 0; cell < kPhysicsCells; ++cell) bodies[cell]->SetVelocity(WalkerVelocity(cell, step));
        Physics::Step(kPhysicsStep);
        ++step;
      },
      [&, step = 0]() mutable {
        for (int cell = 0; cell < kPhysicsCells; ++cell)
          bareBodies[cell]->SetLinearVelocity({WalkerVelocity(cell, step).x, 0});
        bare.Step(kPhysicsStep, 8, 3);
        ++step;
      });
}

}  // namespace
}  // namespace display
