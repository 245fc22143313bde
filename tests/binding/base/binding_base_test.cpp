/*
 * Runs chains of providers and consumers through a scene whose frames the test steps, and checks
 * what reaches the end of them, how often and in which frame. A typical test builds a source with
 * Given, puts sums over it with SumOf and hangs a label on the end with Show, then reads the
 * values the label recorded. Give replaces a source's value object and its dependents follow at
 * once; SetValue writes into the object, and its news arrives when the test runs a Step. Errors
 * met during dispatch are collected, and a test that provokes them takes them with TakeErrors.
 */
#include <latch>
#include <random>

#include "binding/base/data_binding.h"
#include "binding/base/delayed_binding.h"
#include "binding/base/tid_list.h"
#include "binding/common.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/binding/binding_test.h"

namespace binding {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Event<int64_t> s_OnBonus;

/// The sum of its inputs, an optional one, and the last bonus announced.
class Sum : public ComputedProvider<Int64> {
  REFLECTED(Sum);

  // Runs once for each build of the value, not for each computing of it, which is why builds stays
  // at 1 when a changed input only makes the sum compute again. The event listener and the timer
  // set up here last as long as the value and end when it goes.
  void Subscribe() override {
    ++builds;
    Follow(extra);
    Watch(extra);
    Listen(s_OnBonus, &Self::OnBonus);
    StartTimer(100, 100, 0, [this] { ++ticks; }, "Sum.Tick");
  }
  int64_t Compute() override {
    if (broken) throw Error("broken sum");
    // An extra without a value counts as 0, so the sum can be built without it, while the inputs
    // are read with no fallback.
    int64_t sum = m_Bonus + extra.Or(0);
    for (const Input<Int64>& input : inputs) sum += *input;
    return sum;
  }
  void OnBonus(int64_t bonus) {
    m_Bonus = bonus;
    Refresh();
  }
  bool RebuildsOnChange() const override { return rebuilds; }
  int64_t m_Bonus = 0;

 public:
  std::vector<Input<Int64>> inputs;
  Input<Int64> extra;
  int builds = 0, ticks = 0;
  bool broken = false;
  bool rebuilds = false;
};
// Relied inputs must all have a value before the sum is built; extra is declared as a plain field,
// and its absence stops nothing.
DESCRIBE(Sum, "Test").Relied(FIELD(inputs)).Field(FIELD(extra));

class Label : public ValueRenderer {
  REFLECTED(Label);

  void Execute() override {
    shown.push_back(*input);
    // Called after the value is recorded and still inside the dispatch, so an action can change,
    // repoint or destroy components while a source is rebuilding.
    afterExecute();
  }

 public:
  Input<Int64> input;
  std::vector<int64_t> shown;
  Action afterExecute;
};
DESCRIBE(Label, "Test").Relied(FIELD(input));

/// Shows how long its list is, again whenever an element arrives.
class Rows : public ValueRenderer {
  REFLECTED(Rows);

  void Initialize() override { WatchItems(input); }
  void OnItemAdd() override { Execute(); }
  void Execute() override { shown.push_back(input->Count()); }

 public:
  Input<List<Int64>> input;
  std::vector<int64_t> shown;
};
DESCRIBE(Rows, "Test").Relied(FIELD(input));

/// Reads one number or the other, as it is told.
class Pick : public ComputedProvider<Int64> {
  REFLECTED(Pick);

  int64_t Compute() override {
    ++computes;
    // Only the number read in this round is tracked. Flipping second changes nothing by itself,
    // since it is a plain bool; the next change of the tracked number brings the new choice into
    // force.
    return Track(second ? b : a)->Value();
  }

 public:
  Ref<Int64> a = Int64::New(1), b = Int64::New(10);
  bool second = false;
  int computes = 0;
};
DESCRIBE(Pick, "Test");

/// A pick that also watches its first number of its own accord.
class KeenPick : public Pick {
  REFLECTED(KeenPick);

  // This watch does not depend on what a round reads, so a stays heard even when Compute turns to
  // b.
  void Subscribe() override { RegisterChangeEvent(a); }
};
DESCRIBE(KeenPick, "Test");

/// Writes down every handler call.
class Stenographer : public DataControl {
  REFLECTED(Stenographer);

  void OnValueChange() override { calls += "all "; }
  void OnValueChangeOf(Ptr<Object>, const Reference& param) override { calls += Format("of{0} ", param); }
  // The dot marks the last change of an object in a round: a number set from 1 to 2 and then to 3
  // is written as 1>2 without a dot and 2>3 with one.
  void OnEachValueChange(const ValueChange& change) override {
    calls += Format("{0}>{1}{2} ", change.oldValue, change.value, change.isLast ? "." : "");
  }
  void OnEachItemAdd(const ItemEvent& item) override { calls += Format("+{0} ", item.Element()); }
  void OnEachItemDeleted(const ItemEvent& item) override { calls += Format("-{0} ", item.Element()); }

 public:
  std::string calls;
};

/// Counts the value changes that reach it, by object.
class Tally : public DataControl {
  REFLECTED(Tally);

  void OnEachValueChange(const ValueChange& change) override { ++heard[change.obj.Get()]; }

 public:
  std::map<const Object*, int> heard;
};

/// Marks as relied a field that holds a value, not a provider: a mistake its family's check must name. It belongs
/// to none of the families checked at load, so only the test's own check sees it.
class Misfit : public DataRendering {
  REFLECTED(Misfit);

  BindingFamily& GetFamily() const override { return DataRenderer::Family(); }

 public:
  Ref<Int64> number;
  std::vector<Ref<Int64>> numbers;
};
DESCRIBE(Misfit, "Test").Relied(FIELD(number)).Relied(FIELD(numbers));

/// A renderer that starts by itself, as one that does not wait to be told to listen does.
class Eager : public DataRenderer {
  REFLECTED(Eager);

  void Execute() override {}
};
DESCRIBE(Eager, "Test");

class Bell : public RendererTrigger {
  REFLECTED(Bell);
};
DESCRIBE(Bell, "Test");

/// Runs an action once a condition holds.
class Waiter : public DataControl {
  REFLECTED(Waiter);

 public:
  // The action holds runs by reference, so the counter must live until the wait has run or its
  // component is gone.
  void Await(std::function<bool()> condition, int& runs) {
    When(std::move(condition), [&runs] { ++runs; }, "Test.Await");
  }
};
DESCRIBE(Waiter, "Test");

class Binding : public BindingTest {
 protected:
  static Ptr<Sum> SumOf(std::vector<Input<Int64>> inputs) {
    return SceneObject::Create("sum")->AddComponent<Sum>([&](Sum& sum) { sum.inputs = inputs; });
  }
  // Listening is opened before the first Do, so the label goes on hearing its provider. If the
  // provider has no value yet, nothing is recorded, and the first value to come is the first one
  // shown.
  static Ptr<Label> Show(Ptr<DataProvider> provider) {
    Ptr<Label> label = SceneObject::Create("label")->AddComponent<Label>([&](Label& added) { added.input = provider; });
    label->OpenEventListen();
    label->Do();
    return label;
  }

  // GoogleTest makes a new fixture for each test, so each starts with a number of its own that
  // holds 1.
  Ref<Int64> number = Int64::New(1);
};

TEST_F(Binding, AChainSettlesInOneFrameAndKeepsItsValueObjects) {
  Ptr<Sum> last = SumOf({SumOf({Given(number)}), Given(Int64::New(10))});
  Ptr<Label> label = Show(last);
  number->SetValue(2);
  number->SetValue(3);
  // Both writes are heard in this one frame: the chain goes from 1 + 10 to 3 + 10, and 2 + 10 is
  // never shown.
  Step();
  EXPECT_THAT(label->shown, ElementsAre(11, 13));
  EXPECT_EQ(last->builds, 1);
}

TEST_F(Binding, AProviderThatRebuildsOnChangeHandsItsDependentsANewValueObject) {
  Ptr<Sum> sum = SumOf({Given(number)});
  sum->rebuilds = true;
  Ptr<Label> label = Show(sum);
  const Ref<Object> old = sum->Value();
  // Recycling raises Life on the object itself, so it must be read before the change to have
  // something to compare with.
  const int32_t life = old->Life();
  number->SetValue(2);
  Step();
  EXPECT_THAT(label->shown, ElementsAre(1, 2));
  EXPECT_EQ(sum->builds, 2);
  EXPECT_FALSE(Same(sum->Value(), old));
  EXPECT_NE(old->Life(), life) << "the old one is recycled";
}

/// The numbers from its input's value down to 1; brought up to date in place, or refilled, as it is told.
class Upto : public ComputedProvider<List<Int64>> {
  REFLECTED(Upto);

  std::vector<int64_t> Compute() override {
    std::vector<int64_t> numbers;
    // A count of 3 gives 3, 2, 1, and a count below 1 gives an empty list. A larger count thus
    // shifts the number at each place, which shows whether elements are rewritten or replaced.
    for (int64_t each = *count; each >= 1; --each) numbers.push_back(each);
    return numbers;
  }
  bool RefillsOnChange() const override { return refills; }
  bool OwnsElements() const override { return owns; }

 public:
  Input<Int64> count;
  bool refills = false;
  bool owns = false;
};
DESCRIBE(Upto, "Test").Relied(FIELD(count));

// A refill keeps the list, and its dependents hear it emptied and each new element added; an element held from
// before is left whole, where an update in place writes the new number into it.
TEST_F(Binding, AListThatRefillsOnChangeKeepsItsObjectAndLeavesOldElementsWhole) {
  for (const bool refills : {false, true}) {
    SCOPED_TRACE(refills ? "refills" : "in place");
    Ref<Int64> count = Int64::New(2);
    const Ptr<Upto> upto = SceneObject::Create("upto")->AddComponent<Upto>([&](Upto& added) {
      added.count = Given(count);
      added.refills = refills;
    });
    const Ptr<Object> list = upto->Value();
    ASSERT_TRUE(list);
    const Ref<Int64> second = Cast<List<Int64>>(list)->GetItem(1);
    Ptr<Stenographer> writer = SceneObject::Create("writer")->AddComponent<Stenographer>();
    // The writer joins after the first fill, so it hears only the update from 2, 1 to 3, 2, 1. In
    // place that adds one element, since the first two are overwritten; a refill takes the old
    // ones out from the back and then adds three.
    writer->RegisterCollectionEvent(list);
    count->SetValue(3);
    Step();
    EXPECT_TRUE(Same(upto->Value(), list));
    EXPECT_THAT(NumbersOf(upto), ElementsAre(3, 2, 1));
    EXPECT_EQ(second->Value(), refills ? 1 : 2);
    EXPECT_EQ(writer->calls, refills ? "-1 -2 +3 +2 +1 " : "+1 ");
  }
}

// A list that owns its elements recycles those that an update sheds, and all of them when it goes; one that does not
// own them leaves them whole. A refill leaves its old elements whole either way.
TEST_F(Binding, AListRecyclesTheElementsItOwnsWhenItShedsThemAndWhenItGoes) {
  struct Case {
    bool owns, refills;
  };
  for (const auto [owns, refills] : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "owns " << owns << " refills " << refills);
    Ref<Int64> count = Int64::New(3);
    const Ptr<Upto> upto = SceneObject::Create("upto")->AddComponent<Upto>([&](Upto& added) {
      added.count = Given(count);
      added.owns = owns;
      added.refills = refills;
    });
    const Ptr<List<Int64>> list = Cast<List<Int64>>(upto->Value());
    ASSERT_TRUE(list);
    std::vector<std::pair<Ref<Int64>, int32_t>> before;
    for (const Ref<Int64>& each : *list) before.emplace_back(each, each->Life());
    // Going from 3, 2, 1 to 1 leaves one element and sheds the two behind it. In place the first
    // element is written from 3 to 1; a refill puts a new element there.
    count->SetValue(1);
    Step(2);
    EXPECT_THAT(NumbersOf(upto), ElementsAre(1));
    EXPECT_EQ(before[0].first->Life(), before[0].second) << "the first element stays or is left whole";
    for (size_t i = 1; i < before.size(); ++i) {
      EXPECT_EQ(before[i].first->Life() != before[i].second, owns && !refills) << "shed " << i;
    }
    const Ref<Int64> last = list->GetItem(0);
    const int32_t lastLife = last->Life();
    Destroy(upto->Owner());
    Step(2);
    EXPECT_EQ(last->Life() != lastLife, owns) << "the elements go with the list";
  }
}

// Releasing the dependents of a rebuild must not hold back a provider that comes to rely on it afterwards.
TEST_F(Binding, AProviderThatJoinsASourceAfterItsRebuildStillRebuildsOnChange) {
  Ptr<GivenProvider> source = Given(Int64::New(1));
  Show(SumOf({source}));
  source->Give(Int64::New(2));
  Step();
  // This sum first meets the source after the rebuild, reading 2 + 1. Were it left held, the
  // change of number to 5 would not come through as 2 + 5.
  Ptr<Sum> later = SumOf({source, Given(number)});
  later->rebuilds = true;
  Ptr<Label> label = Show(later);
  number->SetValue(5);
  Step();
  EXPECT_THAT(label->shown, ElementsAre(3, 7));
}

TEST_F(Binding, WhatARoundNoLongerReadsIsNoLongerHeard) {
  const Ptr<Pick> pick = SceneObject::Create("pick")->AddComponent<Pick>();
  Ptr<Label> label = Show(pick);
  // Setting the flag raises no event. The change of a to 2 starts the second computing, which
  // reads b and gives 10; from then on a is untracked, so setting it to 3 costs nothing, and it
  // takes a change of b to bring the third.
  pick->second = true;
  pick->a->SetValue(2);  // read for the last time
  Step();
  pick->a->SetValue(3);
  Step();
  EXPECT_EQ(pick->computes, 2);
  pick->b->SetValue(20);
  Step();
  EXPECT_THAT(label->shown, ElementsAre(1, 10, 20));
  EXPECT_EQ(pick->computes, 3);
}

TEST_F(Binding, WhatAProviderWatchesOfItsOwnStaysHeardWhenItsRoundsNoLongerReadIt) {
  const Ptr<KeenPick> pick = SceneObject::Create("pick")->AddComponent<KeenPick>();
  Ptr<Label> label = Show(pick);
  pick->second = true;
  pick->a->SetValue(2);
  Step();
  pick->a->SetValue(3);
  Step();
  // The third computing comes from the watch on a, though it reads b. It gives 10 again, and a
  // result that has not changed is not shown a second time.
  EXPECT_EQ(pick->computes, 3);
  EXPECT_THAT(label->shown, ElementsAre(1, 10));
}

TEST_F(Binding, ADelayedBindingWaitsOnceAndBindsOnceItsTargetIsThere) {
  const Ptr<Label> owner = SceneObject::Create("owner")->AddComponent<Label>();
  DelayedBinding delayed;
  bool there = false;
  int binds = 0, others = 0;
  EXPECT_TRUE(delayed.Start(*owner, [&] { return there; }, [&] { ++binds; }, "Test.Wait"));
  // Start answers true here because something is waiting, even though it is not the binding just
  // passed; that one is dropped, so others stays 0.
  EXPECT_TRUE(delayed.Start(*owner, [] { return true; }, [&] { ++others; }, "Test.Wait")) << "the one waiting goes on";
  Step(2);
  EXPECT_TRUE(delayed.Waiting());
  there = true;
  Step(2);
  EXPECT_FALSE(delayed.Waiting());
  EXPECT_EQ(binds, 1);
  EXPECT_EQ(others, 0);
}

TEST_F(Binding, ADelayedBindingOnADisabledComponentWaitsOnlyOnceItIsEnabled) {
  const Ptr<Label> owner = SceneObject::Create("owner")->AddComponent<Label>();
  owner->SetEnabled(false);
  DelayedBinding delayed;
  int binds = 0;
  // The false tells the caller that nothing was queued, so enabling the component later binds
  // nothing by itself: Start has to be called again.
  EXPECT_FALSE(delayed.Start(*owner, [] { return true; }, [&] { ++binds; }, "Test.Wait")) << "nothing waits";
  Step(2);
  EXPECT_EQ(binds, 0);
  owner->SetEnabled(true);
  EXPECT_TRUE(delayed.Start(*owner, [] { return true; }, [&] { ++binds; }, "Test.Wait"));
  Step(2);
  EXPECT_EQ(binds, 1);
}

TEST_F(Binding, AWaitRunsOnceInTheFirstFrameThatItsConditionHoldsAndNotAfterItsComponent) {
  Ptr<Waiter> waiter = SceneObject::Create("waiter")->AddComponent<Waiter>();
  Ptr<Waiter> gone = SceneObject::Create("gone")->AddComponent<Waiter>();
  bool ready = false;
  int runs = 0, goneRuns = 0;
  waiter->Await([&] { return ready; }, runs);
  gone->Await([] { return true; }, goneRuns);
  // Destroyed before the first Step, while its condition already holds, so only the destruction
  // keeps the action from running.
  DestroyNow(gone->Owner());
  Step(2);
  EXPECT_EQ(runs, 0);
  ready = true;
  Step(2);
  EXPECT_EQ(runs, 1);
  Step(2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(goneRuns, 0);
}

TEST_F(Binding, ADiamondRebuildsOnce) {
  Ptr<GivenProvider> top = Given(number);
  Ptr<Sum> left = SumOf({top}), right = SumOf({top}), bottom = SumOf({left, right});
  Ptr<Label> label = Show(bottom);
  const Ref<Object> old = bottom->Value();
  const int32_t life = old->Life();

  top->Give(Int64::New(5));
  // Give has rebuilt the whole diamond by now, with no Step between. The bottom goes from 1 + 1 to
  // 5 + 5; were it to follow one side first, it would show 6 and count an extra build.
  EXPECT_THAT((std::array{left->builds, right->builds, bottom->builds}), ElementsAre(2, 2, 2));
  EXPECT_THAT(label->shown, ElementsAre(2, 10));
  EXPECT_EQ(old->Life(), life);
  Step();
  EXPECT_NE(old->Life(), life) << "its own value is recycled at the end of the frame";
  EXPECT_EQ(number->Value(), 1) << "a borrowed one is not";
}

// The bottom hears of the change from the top itself and along two longer paths: it must wait for both of them,
// whichever order its inputs are in, and never show a sum of old and new.
TEST_F(Binding, AProviderReachedAlongPathsOfDifferentLengthsWaitsForThemAll) {
  for (const std::array<int, 3> order : {std::array{0, 1, 2}, {1, 0, 2}, {1, 2, 0}}) {
    Ptr<GivenProvider> top = Given(Int64::New(1));
    // The middle path is the top itself, the outer ones have a sum between. The total goes from 1
    // + 1 + 1 to 5 + 5 + 5, and 7 or 11 would betray a mix of old and new.
    const std::array<Input<Int64>, 3> paths{SumOf({top}), top, SumOf({top})};
    Ptr<Sum> bottom = SumOf({paths[order[0]], paths[order[1]], paths[order[2]]});
    Ptr<Label> label = Show(bottom);
    top->Give(Int64::New(5));
    EXPECT_EQ(bottom->builds, 2) << order[0] << order[1] << order[2];
    EXPECT_THAT(label->shown, ElementsAre(3, 15)) << order[0] << order[1] << order[2];
  }
}

// A provider pointed elsewhere by a dependent of its old source, in the midst of that source's rebuild, leaves a
// source that holds it and will no longer release it: it must be let go, and follow the new source from then on.
TEST_F(Binding, AProviderThatLeavesARebuildingSourceIsLetGo) {
  Ptr<GivenProvider> old = Given(number), other = Given(Int64::New(7));
  Ptr<Sum> sum = SumOf({old});
  Ptr<Label> total = Show(sum);
  Ptr<Label> chooser = Show(old);
  // Set after Show, so the action first runs during the rebuild that Give starts. The sum must
  // then show 7, never the old source's 2.
  chooser->afterExecute = [&] {
    sum->inputs = {other};
    sum->ResetReferencedDataProviders();
    sum->ReDoInitialize();
  };
  old->Give(Int64::New(2));
  Step();
  other->Give(Int64::New(8));
  EXPECT_THAT(total->shown, ElementsAre(1, 7, 8));
}

TEST_F(Binding, ADependentHearsEachRebuildOfItsSourceFromStartToEnd) {
  Ptr<GivenProvider> source = Given(number);
  Ptr<Hearer> hearer = Hearer::Of(source);
  EXPECT_EQ(hearer->heard, "") << "a first value is no rebuild";
  source->Give(Int64::New(2));
  EXPECT_EQ(std::exchange(hearer->heard, ""), "start gone new end ");
  source->Give(nullptr);
  EXPECT_EQ(std::exchange(hearer->heard, ""), "start gone end ") << "a rebuild that gives no value ends all the same";
  // There is no old value to go, so this counts as no rebuild and only new is heard. The next Give
  // replaces 3 and runs through all four steps.
  source->Give(Int64::New(3));
  source->Give(Int64::New(4));
  EXPECT_EQ(hearer->heard, "new start gone new end ");
}

// One that has gone over to another source is not held back by the old one's rebuilds: asked to rebuild meanwhile, it
// does so at once.
TEST_F(Binding, AProviderThatLeftASourceIsNotHeldByItsLaterRebuilds) {
  Ptr<GivenProvider> old = Given(number);
  Ref<Int64> other = Int64::New(7);
  Ptr<Sum> sum = SumOf({old});
  Ptr<Label> total = Show(sum);
  Ptr<Label> watcher = Show(old);
  sum->inputs = {Given(other)};
  sum->ResetReferencedDataProviders();
  sum->ReDoInitialize();
  int64_t seen = 0;
  watcher->afterExecute = [&] {
    // No Step follows this write, so seen can only be 8 if ReDoInitialize rebuilds at once; a sum
    // held by the rebuild of old would not have read the new number yet.
    other->SetValue(8);
    sum->ReDoInitialize();
    seen = Shown<Int64>(sum);
  };
  old->Give(Int64::New(2));
  EXPECT_EQ(seen, 8);
  Step();
  EXPECT_THAT(total->shown, ElementsAre(1, 7, 8));
}

// What a provider's own build throws reaches the dependent that asked for it, which is counted among the dependents
// all the same: the next build reaches it.
// Asked to rebuild while its source holds it, a provider waits; asked again meanwhile, it still rebuilds only once on
// its release, and that rebuild stands for the steps that the source's own rebuild asked of it.
TEST_F(Binding, ARebuildAskedForTwiceWhileHeldIsDoneOnceOnTheRelease) {
  Ptr<GivenProvider> top = Given(number);
  Ptr<Sum> sum = SumOf({top});
  Ptr<Label> total = Show(sum);
  Ptr<Label> watcher = Show(top);
  int builds = 0;
  watcher->afterExecute = [&] {
    builds = sum->builds;
    sum->ReDoInitialize();
    sum->ReDoInitialize();
    EXPECT_EQ(sum->builds, builds) << "held";
  };
  top->Give(Int64::New(5));
  EXPECT_EQ(sum->builds, builds + 1);
  EXPECT_THAT(total->shown, ElementsAre(1, 5));
}

TEST_F(Binding, AFailedBuildReachesTheDependentThatAskedWhichStillHearsTheNext) {
  Ptr<GivenProvider> source = Given(number);
  Ptr<Sum> sum = SumOf({source});
  sum->broken = true;
  Ptr<Label> label = SceneObject::Create("label")->AddComponent<Label>([&](Label& added) { added.input = sum; });
  // Spelled out instead of using Show, because the first Do has to be inside EXPECT_THROW.
  label->OpenEventListen();
  EXPECT_THROW(label->Do(), Error);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty()) << "it is the caller's to report";
  sum->broken = false;
  source->Give(Int64::New(4));
  EXPECT_THAT(label->shown, ElementsAre(4));
}

TEST_F(Binding, AMissingValueStopsTheChainUntilItComes) {
  Ptr<GivenProvider> source = Given(nullptr);
  Ptr<Sum> sum = SumOf({source});
  Ptr<Label> label = Show(sum);
  EXPECT_FALSE(label->Initialized());
  source->Give(number);
  // Taking the value away shows nothing and leaves the sum without a value and the label
  // uninitialized; only values that exist are recorded, 1 and then 4.
  source->Give(nullptr);
  EXPECT_FALSE(sum->Value() || label->Initialized());
  source->Give(Int64::New(4));
  EXPECT_THAT(label->shown, ElementsAre(1, 4));
  EXPECT_THAT(SumOf({nullptr})->UnsetReliedFields(), ElementsAre("inputs"));
  // A field is named once, however many of its slots are empty.
  EXPECT_THAT(SumOf({nullptr, Given(number), nullptr})->UnsetReliedFields(), ElementsAre("inputs"));
}

TEST_F(Binding, AnOptionalInputMayComeAndGo) {
  Ptr<GivenProvider> extra = Given(nullptr);
  Ptr<Sum> sum = SumOf({Given(number)});
  sum->extra = extra;
  Ptr<Label> label = Show(sum);
  // The missing extra counted as 0, so the label began at 1. Then come 1 + 10, 1 + 20 after the
  // Step, 1 + 30, and 1 again when the extra goes.
  Ref<Int64> bonus = Int64::New(10);
  extra->Give(bonus);
  bonus->SetValue(20);
  Step();
  // The sum hears of a replaced input as the old value goes and again as the new one comes; held meanwhile, it
  // computes once, and never shows itself without its input.
  extra->Give(Int64::New(30));
  extra->Give(nullptr);
  EXPECT_THAT(label->shown, ElementsAre(1, 11, 21, 31, 1));
}

// An optional input that has no value, or whose provider goes, holds the provider's rebuilds back in no way.
TEST_F(Binding, AnOptionalInputThatIsMissingOrGoneHoldsNothingBack) {
  for (const bool goes : {false, true}) {
    Ptr<GivenProvider> extra = Given(goes ? Ref<Object>(Int64::New(10)) : nullptr);
    Ref<Int64> own = Int64::New(1);
    Ptr<Sum> sum = SumOf({Given(own)});
    sum->rebuilds = true;
    sum->extra = extra;
    Ptr<Label> label = Show(sum);
    if (goes) DestroyNow(extra->Owner());
    own->SetValue(2);
    Step();
    EXPECT_EQ(sum->builds, 2) << goes;
    EXPECT_EQ(label->shown.back(), 2) << goes;
  }
}

TEST_F(Binding, ListenersAndTimersEndWithTheValue) {
  Ptr<Sum> sum = SumOf({});
  Ptr<Label> label = Show(sum);
  OnWorker([] { s_OnBonus.Raise(7); });
  EXPECT_EQ(Shown<Int64>(sum), 0) << "it hears on the main thread";
  StepSeconds(0.3);
  EXPECT_THAT(label->shown, ElementsAre(0, 7));

  // The label is the sum's only dependent. Disabling it takes the value away and with it the timer
  // and the listener, so ticks stands still and the event has no listeners left.
  label->SetEnabled(false);
  const int ticks = sum->ticks;
  StepSeconds(0.3);
  EXPECT_TRUE(ticks > 0 && sum->ticks == ticks && s_OnBonus.Empty());
  label->Do();
  EXPECT_THAT(label->shown, ElementsAre(0, 7)) << "a disabled renderer shows nothing when asked";
}

TEST_F(Binding, ARolledBackChangeNeverShows) {
  struct : ITransaction {
  } participant;
  TransactionManager::Instance()->Register(&participant, number);
  Ptr<Label> label = Show(Given(number));
  OnWorker([&] {
    TransactionScope outer;
    number->SetValue(2);
    {
      // The braces end the inner scope before the outer commit, so 99 is undone to 2 and 2 is what
      // gets committed. The scope named abandoned ends with the lambda and takes 98 back.
      TransactionScope inner;
      number->SetValue(99);
    }
    outer.Commit(false);
    TransactionScope abandoned;
    number->SetValue(98);
  });
  Settle();
  EXPECT_THAT(label->shown, ElementsAre(1, 2));
}

TEST_F(Binding, AChangeThatWasStillUncommittedAtSubscriptionArrives) {
  Ref<List<Int64>> list = List<Int64>::New();
  // The latch changed holds the main thread until both writes are made but not committed;
  // subscribed holds the worker's commit until both subscriptions stand. Without them the
  // subscriptions could fall before the writes or after the commit, and the case would not be met.
  std::latch changed(1), subscribed(1);
  const auto change = [&] {
    TransactionScope transaction;
    number->OpenHistory();
    list->OpenHistory();
    number->SetValue(2);
    list->AddItem(Int64::New(7));
    changed.count_down();
    subscribed.wait();
    transaction.Commit(false);
  };
  ThreadManager::Instance()->Do(nullptr, change, "Test");
  changed.wait();
  Ptr<Label> label = Show(Given(number));
  Ptr<Stenographer> writer = SceneObject::Create("writer")->AddComponent<Stenographer>();
  writer->RegisterCollectionEvent(list);
  subscribed.count_down();
  Settle();
  EXPECT_THAT(label->shown, ElementsAre(1, 2));
  EXPECT_EQ(writer->calls, "+7 ");

  writer->UnRegisterEvent();
  OnWorker([&] { list->AddItem(Int64::New(8)); });
  writer->RegisterCollectionEvent(list);
  Settle();
  EXPECT_EQ(writer->calls, "+7 ") << "one that could already be read does not";
  const DataRendering::EventDetail heard = DataRendering::GetEventDetail(writer, list);
  EXPECT_TRUE(heard.onCollection && !heard.onValueChange);
  EXPECT_TRUE(Same(heard.obj, list));
}

TEST_F(Binding, HandlersAreCalledPerEventPerObjectAndOnce) {
  Ptr<Stenographer> writer = SceneObject::Create("writer")->AddComponent<Stenographer>();
  Ref<Int64> other = Int64::New(7), recycled = Int64::New(0);
  writer->RegisterChangeEvent(number, Reference::New(1));
  // A second watch on the same object is not added: the log has of1 and never of9.
  writer->RegisterChangeEvent(number, Reference::New(9));
  writer->RegisterChangeEvent(other, Reference::New(2));
  writer->RegisterChangeEvent(recycled);
  // The change is still pending when the object is recycled, so it belongs to a life that has
  // ended and is dropped; the log has no 0>5.
  recycled->SetValue(5);
  OnWorker([&] { recycled->Recycle(); });
  other->SetValue(8);
  number->SetValue(2);
  number->SetValue(3);
  Step();
  EXPECT_EQ(writer->calls, "all of1 7>8. 1>2 of2 2>3. ");
  EXPECT_FALSE(DataRendering::GetEventDetail(writer, recycled).onValueChange);
  const DataRendering::EventDetail heard = DataRendering::GetEventDetail(writer, number);
  EXPECT_TRUE(heard.onValueChange && !heard.onCollection);
  EXPECT_TRUE(Same(heard.obj, number));

  // Watched again in its new life, and twice, it is heard once: the old life's watch makes way for the new one.
  writer->calls.clear();
  writer->RegisterChangeEvent(recycled, Reference::New(3));
  writer->RegisterChangeEvent(recycled, Reference::New(3));
  recycled->SetValue(6);
  Step();
  EXPECT_EQ(writer->calls, "0>6. all of3 ");

  writer->RegisterCollectionEvent(number);
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("非容器对象")));
}

TEST_F(Binding, EachOfManyWatchesHearsOnlyItsOwnObjects) {
  // Enough objects that their routes outgrow the first table and lose half their number, and one component with
  // more watches than it keeps unindexed.
  constexpr int kCount = 600;
  std::vector<Ref<Int64>> values;
  std::vector<Ref<Tally>> single;
  Ptr<Tally> many = SceneObject::Create("many")->AddComponent<Tally>();
  for (int i = 0; i < kCount; ++i) {
    values.push_back(Int64::New(i));
    single.push_back(SceneObject::Create("single")->AddComponent<Tally>());
    single.back()->RegisterChangeEvent(values[i]);
    // This gives many 60 watches, one for each tenth object. The loop below drops those at
    // multiples of 20, which leaves 30 of them, at 10, 30 and so on up to 590.
    if (i % 10 == 0) many->RegisterChangeEvent(values[i]);
  }
  for (int i = 0; i < kCount; i += 20) many->UnRegisterChangeEvent(values[i]);
  for (int i = 0; i < kCount; i += 2) DestroyNow(single[i]->Owner());
  for (const Ref<Int64>& value : values) value->SetValue(value->Value() + kCount);
  Step();

  std::map<const Object*, int> expected;
  for (int i = 10; i < kCount; i += 20) expected[values[i].Get()] = 1;
  EXPECT_EQ(many->heard, expected);
  for (int i = 1; i < kCount; i += 2) {
    EXPECT_EQ(single[i]->heard, (std::map<const Object*, int>{{values[i].Get(), 1}})) << i;
  }

  // Without an argument it drops all the watches at once. values[0] had been dropped before its
  // first change and reaches 1 only now, while values[10] stays at the 1 it had from the first
  // round.
  many->UnRegisterChangeEvent();
  many->RegisterChangeEvent(values[0]);
  values[0]->SetValue(-1);
  values[10]->SetValue(-1);
  Step();
  EXPECT_EQ(many->heard[values[0].Get()], 1);
  EXPECT_EQ(many->heard[values[10].Get()], 1) << "the cleared watch stays silent";
}

TEST_F(Binding, DroppingAWatchLeavesTheRoutesOfItsNeighboursFound) {
  // Objects drawn in no order of their addresses crowd the routes' table towards half full, so that many routes sit
  // beside others that were pushed along; each dropped route must move those back, or they are no longer found.
  constexpr int kPool = 4000, kWatched = 480;
  std::vector<Ref<Int64>> pool;
  for (int i = 0; i < kPool; ++i) pool.push_back(Int64::New(i));
  // The pool holds all 4000 objects to the end, so the 480 watched ones lie scattered among them;
  // the fixed seed keeps the choice from changing between runs.
  std::shuffle(pool.begin(), pool.end(), std::mt19937(78));
  Ptr<Tally> tally = SceneObject::Create("tally")->AddComponent<Tally>();
  for (int i = 0; i < kWatched; ++i) tally->RegisterChangeEvent(pool[i]);
  for (int i = 0; i < kWatched; i += 2) tally->UnRegisterChangeEvent(pool[i]);
  for (int i = 0; i < kWatched; ++i) pool[i]->SetValue(-1);
  Step();

  std::map<const Object*, int> expected;
  for (int i = 1; i < kWatched; i += 2) expected[pool[i].Get()] = 1;
  EXPECT_EQ(tally->heard, expected);
}

TEST_F(Binding, DispatchSurvivesDestructionAndErrors) {
  Ptr<GivenProvider> source = Given(number);
  Ptr<Sum> broken = SumOf({source});
  Show(broken);
  // Held in Refs because what the destroyed labels showed is read at the end.
  Ref<Label> victim = Show(source), killer = Show(source), witness = Show(source);
  killer->afterExecute = [&] {
    DestroyNow(victim->Owner());
    DestroyNow(killer->Owner());
  };
  // From here on the next computing throws. The error must be reported once and must not keep the
  // witness from showing 2, nor may the killer's destruction of its own object in the midst of its
  // action.
  broken->broken = true;
  number->SetValue(2);
  Step(3);
  EXPECT_THAT(victim->shown, ElementsAre(1));
  EXPECT_THAT(witness->shown, ElementsAre(1, 2));
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("broken sum")));
}

TEST_F(Binding, AFeedbackLoopIsReportedAndTheFrameEnds) {
  Ptr<Label> label = Show(Given(number));
  // Each showing writes a new number, which calls for another showing: without a limit on the
  // rounds the Step below would not return.
  label->afterExecute = [&] { number->SetValue(number->Value() + 1); };
  number->SetValue(2);
  Step();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("never settle")));
}

TEST_F(Binding, ConsumersInitialiseLaterUnlessForbidden) {
  Ptr<Stenographer> deferred = SceneObject::Create("a")->AddComponent<Stenographer>();
  Ptr<Stenographer> abandoned = SceneObject::Create("b")->AddComponent<Stenographer>();
  Ptr<Stenographer> prompt = SceneObject::Create("c")->AddComponent<Stenographer>();
  // Added later than the control it affects, yet in time for the late update, and it still counts.
  AddBound<Component>("ForbidAsyncInitialize", {}, prompt->Owner());
  ComponentPasses::RunLateUpdate();
  EXPECT_TRUE(prompt->Initialized() && !deferred->Initialized());
  EXPECT_EQ(DataControl::Family().WaitInitialized(), 2u);
  EXPECT_TRUE(DataConsumer::AnyWaitsToInitialize());

  // It goes while still waiting. The count must come down to 0 all the same, so a destroyed
  // consumer may not stay among those that wait.
  DestroyNow(abandoned);
  Settle();
  EXPECT_TRUE(deferred->Initialized());
  EXPECT_EQ(DataControl::Family().WaitInitialized(), 0u);
  EXPECT_FALSE(DataConsumer::AnyWaitsToInitialize());
}

TEST_F(Binding, ConsumersInitialiseLaterAgainOnceTheirObjectNoLongerForbidsIt) {
  const Ref<SceneObject> owner = SceneObject::Create("owner");
  Ptr<Eager> renderer = owner->AddComponent<Eager>();
  Ptr<Bell> trigger = owner->AddComponent<Bell>();
  Ptr<Stenographer> control = owner->AddComponent<Stenographer>();
  Ptr<Component> forbid = AddBound<Component>("ForbidAsyncInitialize", {}, owner);
  ComponentPasses::RunLateUpdate();
  const std::initializer_list<Ptr<DataConsumer>> consumers{renderer, trigger, control};
  for (Ptr<DataConsumer> consumer : consumers)
    ASSERT_TRUE(consumer->Initialized()) << consumer->GetTypeInfo().FullName();
  // A disabled one is as good as none here. The consumers are switched off and on afterwards
  // because they have already started, and only a new start can show that they wait again.
  forbid->SetEnabled(false);
  for (Ptr<DataConsumer> consumer : consumers) {
    consumer->SetEnabled(false);
    consumer->SetEnabled(true);
  }
  ComponentPasses::RunLateUpdate();
  for (Ptr<DataConsumer> consumer : consumers)
    EXPECT_FALSE(consumer->Initialized()) << consumer->GetTypeInfo().FullName();
  for (BindingFamily* family : {&DataRenderer::Family(), &RendererTrigger::Family(), &DataControl::Family()}) {
    EXPECT_EQ(family->WaitInitialized(), 1u);
  }
  Settle();
  for (Ptr<DataConsumer> consumer : consumers)
    EXPECT_TRUE(consumer->Initialized()) << consumer->GetTypeInfo().FullName();
}

TEST_F(Binding, AConsumerInitialisesAgainWhenItIsEnabledAgain) {
  Ptr<Stenographer> control = SceneObject::Create("a")->AddComponent<Stenographer>();
  Settle();
  ASSERT_TRUE(control->Initialized());
  control->SetEnabled(false);
  // Disabling ends the initialized state at once, while enabling only lets a new start come later,
  // so Settle is needed before the last check.
  EXPECT_FALSE(control->Initialized());
  control->SetEnabled(true);
  Settle();
  EXPECT_TRUE(control->Initialized());
}

TEST_F(Binding, AConsumerAnnouncesThatItHasStartedAndThatItHasLetGo) {
  std::vector<DataRendering*> started, ended;
  const Subscription starting =
      DataRendering::OnInitialize.Subscribe([&](Ptr<DataRendering> each) { started.push_back(each.Get()); });
  const Subscription ending =
      DataRendering::OnDispose.Subscribe([&](Ptr<DataRendering> each) { ended.push_back(each.Get()); });
  Ptr<Stenographer> control = SceneObject::Create("a")->AddComponent<Stenographer>();
  Settle();
  ASSERT_THAT(started, ElementsAre(control.Get()));
  EXPECT_THAT(ended, ElementsAre());
  DestroyNow(control);
  EXPECT_THAT(ended, ElementsAre(started.front()));
}

TEST_F(Binding, ARendererThatDoesNotListenShowsEachTimeItIsToldAndOnlyThen) {
  Ptr<Label> label =
      SceneObject::Create("label")->AddComponent<Label>([&](Label& added) { added.input = Given(number); });
  label->Do();
  number->SetValue(2);
  Step();
  EXPECT_THAT(label->shown, ElementsAre(1));
  label->Do();
  label->Do();
  EXPECT_THAT(label->shown, ElementsAre(1, 2, 2));

  const Ref<List<Int64>> list = List<Int64>::New();
  Ptr<Rows> rows = SceneObject::Create("rows")->AddComponent<Rows>([&](Rows& added) { added.input = Given(list); });
  rows->Do();
  list->AddItem(Int64::New(1));
  Step();
  EXPECT_THAT(rows->shown, ElementsAre(0)) << "nor does it hear its list's elements";
  rows->Do();
  EXPECT_THAT(rows->shown, ElementsAre(0, 1));
}

// What keeps a provider's value is on the provider's object or above it; one below it keeps nothing.
TEST_F(Binding, AProviderKeepsItsValueOnlyWhileWantedOrToldTo) {
  Ptr<Sum> plain = SumOf({}), kept = SumOf({}), below = SumOf({}), above = SumOf({});
  AddBound<Component>("ForbidDataProviderAutoDispose", {}, kept->Owner());
  below->Owner()->SetParent(kept->Owner());
  AddBound<Component>("ForbidDataProviderAutoDispose", {}, SceneObject::Create("child", above->Owner()));
  for (Ptr<Sum> sum : {plain, kept, below, above}) {
    // The label has the value built and is then destroyed, so the value loses its only dependent.
    // Where nothing keeps it, the call to Value has to build it again, which makes builds 2.
    DestroyNow(Show(sum));
    sum->Value();
  }
  EXPECT_EQ(plain->builds, 2);
  EXPECT_EQ(kept->builds, 1);
  EXPECT_EQ(below->builds, 1);
  EXPECT_EQ(above->builds, 2);
}

TEST_F(Binding, ADestroyedProviderBuildsNoValueAgain) {
  // Held in a Ref so that Value can still be asked of it after its object is destroyed; the answer
  // is null, and Subscribe does not run again.
  const Ref<Sum> sum = SumOf({Given(number)});
  Show(sum);
  DestroyNow(sum->Owner());
  EXPECT_FALSE(sum->Value());
  EXPECT_EQ(sum->builds, 1);
}

TEST_F(Binding, AReferenceHoldsRecyclingBack) {
  DataProvider::AddRecycleReference(number);
  DataProvider::AddRecycleReference(number);
  // Recycling asked for while references stand is put off, not forgotten: one reference is left
  // after the first removal and the value stays 1, and the second removal lets it through, which
  // resets the value to 0.
  DataProvider::Recycle(number);
  DataProvider::RemoveRecycleReference(number);
  Step();
  EXPECT_EQ(number->Value(), 1) << "until the last reference goes";
  DataProvider::RemoveRecycleReference(number);
  Step();
  EXPECT_EQ(number->Value(), 0);

  const Ref<Int64> released = Int64::New(3);
  DataProvider::AddRecycleReference(released);
  DataProvider::RemoveRecycleReference(released);
  DataProvider::Recycle(released);
  Step();
  EXPECT_EQ(released->Value(), 0) << "a value whose references are all gone is recycled as any other";
}

TEST_F(Binding, AQueuedValueIsRecycledOnceWhateverElseRecyclesIt) {
  // A second recycle would put it in its pool twice, to be handed to two holders.
  const Ref<Int64> value = Int64::New(4);
  const int32_t life = value->Life();
  DataProvider::Recycle(value);
  // The direct recycle starts a new life, and the queued request belonged to the old one, so the
  // end of the frame passes it over: Life rises by 1, not 2.
  value->Recycle();
  Step();
  EXPECT_EQ(value->Life(), life + 1) << "its owner recycled it first";
  DataProvider::Recycle(value);
  DataProvider::Recycle(value);
  Step();
  EXPECT_EQ(value->Life(), life + 2) << "queued twice";
}

TEST_F(Binding, RecyclingAListsElementsRecyclesEachAndNoListIsNothingToDo) {
  const auto list = List<Int64>::New(std::vector<int64_t>{4, 5});
  DataProvider::RecycleElements(nullptr);
  DataProvider::RecycleElements(list);
  Step();
  EXPECT_EQ(list->GetItem(0)->Value(), 0);
  EXPECT_EQ(list->GetItem(1)->Value(), 0);
}

TEST_F(Binding, SharedElementsAreMovedAndNeverWritten) {
  Ref<Object> a = Int64::New(1), b = Int64::New(2), c = Int64::New(3), d = Int64::New(4);
  Ref<List<Object>> list = List<Object>::New(std::vector{a, b, c});
  Ptr<Stenographer> writer = SceneObject::Create("writer")->AddComponent<Stenographer>();
  writer->RegisterCollectionEvent(list);
  // Elements are matched by identity: a and c stay and c only moves up, so neither is heard; b
  // leaves as 2 and d comes as 4.
  UpdateInPlace(*list, {a, c, d});
  Step();
  EXPECT_EQ(writer->calls, "-2 +4 ");

  auto map = Dictionary<int64_t, Object>::New();
  UpdateInPlace(*map, {{1, a}, {2, b}});
  // Key 1 is taken out and key 2 gets d itself. That b still equals 2 shows that the new number
  // was not written into an object that others may share.
  UpdateInPlace(*map, {{2, d}});
  EXPECT_TRUE(map->Count() == 1 && Same(map->GetItem(2), d) && b->Equals(int64_t{2}));
}

TEST_F(Binding, EveryComponentCanBeMadeByItsName) {
  size_t made = 0;
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<DataRendering>())) {
    if (type->IsAbstract() || type->Library() != "tarnwick") continue;
    const TypeInfo* named = TypeRegistry::Find(type->FullName());
    ASSERT_EQ(named, type) << type->FullName();
    const Ref<SceneObject> shelf = SceneObject::CreateDormant("shelf");  // nothing in it runs
    EXPECT_TRUE(shelf->AddComponent(*named)->GetTypeInfo() == *type) << type->FullName();
    ++made;
  }
  // Without a lower bound the test would pass on an empty registry, as the loop would have nothing
  // to check.
  EXPECT_GT(made, 500u) << "the families are registered";
}

TEST_F(Binding, TidsAreWrittenIntoTheListThatHoldsThem) {
  Ref<List<Int64>> list = List<Int64>::New(std::vector{1, 2, 3});
  const Ref<Int64> first = list->GetItem(0), last = list->GetItem(2);
  // Three elements meet two numbers: the first two are written to, and the third leaves the list
  // with its 3 untouched because of Surplus::Kept.
  WriteTids(*list, std::vector<int64_t>{7, 8}, Surplus::Kept);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_TRUE(Same(list->GetItem(0), first)) << "an element that stays is written to";
  EXPECT_EQ(first->Value(), 7);
  EXPECT_EQ(list->GetItem(1)->Value(), 8);
  EXPECT_EQ(last->Value(), 3) << "the surplus is only taken out";
  // A number beyond the end of the list gets an element of its own, so the list grows from 2 to 3.
  WriteTids(*list, std::vector<int64_t>{7, 8, 9});
  EXPECT_EQ(list->GetItem(2)->Value(), 9);
}

TEST_F(Binding, ARelyOnAFieldThatHoldsNoProviderIsNamed) {
  // Empties the collected errors first, so that the list below holds only what this check reports.
  TakeErrors();
  DataRendering::InitializeRelyHandler(TypeOf<DataRendering>());
  EXPECT_THAT(TakeErrors(),
              ElementsAre(HasSubstr("[Test.Misfit]的字段[number]"), HasSubstr("[Test.Misfit]的字段[numbers]")));
}

}  // namespace
}  // namespace binding
