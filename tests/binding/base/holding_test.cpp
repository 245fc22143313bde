// A provider holds its dependent providers back while it rebuilds, and lets them go when it is done, whether it got a
// value or not; while its scene is being unloaded it neither rebuilds nor tears down.
#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "support/binding/binding_test.h"

namespace binding {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The sum of its inputs, made afresh whenever one of them changes; it starts afresh too when the provider that it
/// follows gains or loses a value, which it never reads. It writes down each value that it makes and drops.
class Tracked : public ComputedProvider<Int64> {
  REFLECTED(Tracked);

  void Subscribe() override {
    Follow(followed);
    if (log) log->push_back(name + "+");
  }
  void Dispose() override {
    if (log) log->push_back(name + "-");
  }
  int64_t Compute() override {
    int64_t sum = 0;
    for (const Input<Int64>& input : inputs) sum += *input;
    return sum;
  }
  bool RebuildsOnChange() const override { return true; }

 public:
  std::vector<Input<Int64>> inputs;
  Input<Int64> followed;
  std::string name;
  std::vector<std::string>* log = nullptr;
};
DESCRIBE(Tracked, "Test").Relied(FIELD(inputs)).Field(FIELD(followed));

class Shows : public ValueRenderer {
  REFLECTED(Shows);

  void Execute() override { shown.push_back(*input); }

 public:
  Input<Int64> input;
  std::vector<int64_t> shown;
};
DESCRIBE(Shows, "Test").Relied(FIELD(input));

class Holding : public BindingTest {
 protected:
  Ptr<Tracked> Track(std::string name, std::vector<Input<Int64>> inputs, Ptr<DataProvider> followed = nullptr) {
    return SceneObject::Create(name)->AddComponent<Tracked>([&](Tracked& tracked) {
      tracked.inputs = std::move(inputs);
      tracked.followed = followed;
      tracked.name = name;
      tracked.log = &log;
    });
  }
  static Ptr<Shows> Show(Ptr<DataProvider> provider) {
    Ptr<Shows> shows = SceneObject::Create("shows")->AddComponent<Shows>([&](Shows& added) { added.input = provider; });
    shows->OpenEventListen();
    shows->Do();
    return shows;
  }

  std::vector<std::string> log;
  Ref<Int64> number = Int64::New(1);
};

// A source that fails to rebuild lets its dependents go as one that succeeds does: a provider that comes to follow it
// afterwards must not be held back, and rebuilds when its own input changes.
TEST_F(Holding, AProviderThatJoinsASourceAfterAFailedRebuildStillRebuildsOnChange) {
  Ptr<GivenProvider> source = Given(nullptr);
  Show(Track("first", {source}));
  source->Give(nullptr);
  Ptr<Tracked> later = Track("later", {Given(number)}, source);
  Ptr<Shows> shows = Show(later);
  number->SetValue(5);
  Step();
  EXPECT_THAT(shows->shown, ElementsAre(1, 5));
  log.clear();
  source->Give(number);
  EXPECT_THAT(log, ElementsAre("later-", "later+", "first+")) << "the follower starts afresh, and hears first";
}

// Taking a scene down must not cascade through its providers: a rebuild asked for meanwhile, by a source or by the
// provider itself, neither drops a value nor makes one.
TEST_F(Holding, WhileItsSceneIsUnloadingAProviderNeitherRebuildsNorTearsDown) {
  Ptr<GivenProvider> source = Given(number);
  Ptr<Tracked> sum = Track("sum", {source});
  Ptr<Shows> shows = Show(sum);
  const Ref<Object> value = sum->Value();
  log.clear();
  const Ptr<Scene> scene = sum->Owner()->GetScene();
  ASSERT_TRUE(scene);
  scene->SetUnloading(true);
  source->Give(Int64::New(5));
  sum->ReDoInitialize();
  Step();
  scene->SetUnloading(false);
  EXPECT_THAT(log, IsEmpty());
  EXPECT_TRUE(Same(source->Value(), number) && Same(sum->Value(), value));
  EXPECT_THAT(shows->shown, ElementsAre(1));
}

}  // namespace
}  // namespace binding
