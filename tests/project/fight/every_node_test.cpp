#include "fight/container/ability.h"
#include "fight/container/buff.h"
#include "fight/fight.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using fight::Node;
using fight::container::Ability;
using fight::container::Buff;
using fight::effect::FightEffect;

class EveryNodeTest : public orvanta::RuntimeTest {
 protected:
  void SetUp() override { Start(); }
};

/// Every node class of the game and of the package, configured with nothing: cloned, initialised, fired, ended and
/// disposed inside a fight, with nothing logged.
TEST_F(EveryNodeTest, EveryNodeClassRunsItsLifeWithNothingConfigured) {
  int classes = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<Node>())) {
    if (!type->CanCreate() || type->IsAbstract()) continue;
    SCOPED_TRACE(type->FullName());
    ++classes;
    auto fight = Make<fight::Fight>();
    auto node = Cast<Node>(type->Create())->Clone();
    node->id = 100;
    const int64_t now = orvanta::Time::NowMillisecond();
    if (auto ability = As<Ability>(node)) {
      ability->AddToTarget(fight);
      ability->DoInitialize();
      ability->Fire(now);
      ability->Over();
    } else if (auto buff = As<Buff>(node)) {
      buff->AddToTarget(fight);
      buff->RemoveFromTarget();
    } else {
      auto holder = Make<Ability>();
      holder->id = 1;
      if (Is<FightEffect>(node)) {
        holder->AddChild(node);
      } else {
        auto effect = Cast<FightEffect>(TypeRegistry::Create("Fight.Effect.FightEffectForever"));
        effect->id = 2;
        effect->AddChild(node);
        holder->AddChild(effect);
      }
      holder->AddToTarget(fight);
      holder->DoInitialize();
      holder->Fire(now);
      Step();
      holder->Over();
    }
    Step();
    fight->Dispose();
    Step();
    EXPECT_TRUE(TakeErrors().empty());
  }
  EXPECT_GT(classes, 40);
}

}  // namespace
}  // namespace project
