#include "tarnwick/external_action/external_action.h"
#include "tarnwick/common.h"

namespace tarnwick {
namespace {

// Each test asks for interfaces of its own: a slot, once made, lives as long as the process.
struct IWeather : virtual IExternalAction {
  virtual int Rain() = 0;
};
struct ITide : virtual IExternalAction {
  virtual int Height() = 0;
};

template <int Tag>
struct Host : IWeather, ITide {
  explicit Host(int value) : value(value) {}
  int Rain() override { return value; }
  int Height() override { return -value; }
  int value;
};
template <int Tag>
struct Other : virtual IExternalAction {};

class ExternalActions : public testing::Test {
 protected:
  ExternalActions() { ForgetExternalActions(); }
  ~ExternalActions() override { ForgetExternalActions(); }
};

TEST_F(ExternalActions, ASlotFindsAHostRegisteredBeforeOrAfterItIsFirstAskedFor) {
  using Early = Host<1>;
  EXPECT_EQ(GetExternalAction<Early>(), nullptr);
  auto early = std::make_shared<Early>(3);
  RegisterExternalAction(early);
  EXPECT_EQ(GetExternalAction<Early>(), early.get());

  // One object serves every interface that it implements, and the one registered last answers.
  auto later = std::make_shared<Host<2>>(5);
  RegisterExternalAction(later);
  EXPECT_EQ(GetExternalAction<Host<2>>(), later.get());
  EXPECT_EQ(GetExternalAction<IWeather>()->Rain(), 5);
  EXPECT_EQ(GetExternalAction<ITide>()->Height(), -5);
  EXPECT_EQ(GetExternalAction<Early>(), early.get());
  EXPECT_EQ(GetExternalAction<Other<1>>(), nullptr);
}

TEST_F(ExternalActions, NullIsIgnored) {
  RegisterExternalAction(std::make_shared<Host<3>>(1));
  RegisterExternalAction(nullptr);
  EXPECT_EQ(GetExternalAction<Host<3>>()->value, 1);
}

TEST_F(ExternalActions, ForgettingLeavesEveryInterfaceWithoutAHostButKeepsTheHostsAlive) {
  struct ICurrent : virtual IExternalAction {};
  struct Forgotten : Host<4>, ICurrent {
    Forgotten() : Host<4>(7) {}
  };
  auto host = std::make_shared<Forgotten>();
  const std::weak_ptr<Forgotten> watched = host;
  RegisterExternalAction(std::move(host));
  EXPECT_NE(GetExternalAction<Host<4>>(), nullptr);
  ForgetExternalActions();
  EXPECT_EQ(GetExternalAction<Host<4>>(), nullptr);
  // Nor does a slot first asked for afterwards find it.
  EXPECT_EQ(GetExternalAction<ICurrent>(), nullptr);
  EXPECT_FALSE(watched.expired());
}

}  // namespace
}  // namespace tarnwick
