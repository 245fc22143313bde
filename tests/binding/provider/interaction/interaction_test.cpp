/*
 * Exercises providers that carry what a player does: toggle groups, drag parameters, sliders and
 * toggles. A toggle group turns a list's elements or a dictionary's keys into toggles and writes
 * the key of the one that is on into a storage. The group tests alter the keys or switch toggles
 * and compare the line of text that State makes after a Step, so changes made before that Step are
 * judged together.
 */
#include "binding/common.h"
#include "binding/provider/interaction/toggle_group.h"
#include "binding/provider/provider_test.h"
#include "display/ui/widgets/slider.h"
#include "display/ui/widgets/toggle.h"
#include "forms/ui_extension/drag.h"

namespace binding {
namespace {

class ToggleGroupTest : public BindingTest {
 protected:
  void Build(Ref<Object> keys, bool notAllowEmpty) {
    storage = AddBound<DPStorage>("DPStorageForInt64");
    // A key left over from before: 7 must give way when the group starts, even where 7 is among
    // the keys.
    storage->SetValue(7);
    group = AddBound<DPToggleGroup>(
        "DPToggleGroup", {{"dataProvider", Given(keys)}, {"storage", storage}, {"notAllowEmpty", notAllowEmpty}});
    group->Value();
  }
  /// "3 [5] 7 = 5": the toggles, the one that is on, and the stored key.
  std::string State() {
    Step();
    std::string state;
    for (const auto& [key, on] : Cast<Dictionary<Any, Boolean>>(group->Value()))
      state += Format(on->Value() ? "[{0}] " : "{0} ", key);
    return state + Format("= {0}", storage->Value());
  }

  Ptr<DPStorage> storage;
  Ptr<DPToggleGroup> group;
};

TEST_F(ToggleGroupTest, StartsWithTheEmptyKeyOrTheFirstOrNone) {
  // Where an empty selection is allowed, the group starts with key 0: {3, 5, 7} has no such
  // toggle, so none is on, while {5, 0, 7} has one in the middle. The dictionary gives its keys 4
  // and 2 in the order they were put in, not the values 40 and 20.
  const std::tuple<Ref<Object>, bool, std::string> cases[] = {
      {NumberList({3, 5, 7}), false, "3 5 7 = 0"},
      {NumberList({3, 5, 7}), true, "[3] 5 7 = 3"},
      {NumberList({5, 0, 7}), false, "5 [0] 7 = 0"},
      {Dictionary<int64_t, Int64>::New(OrderedMap<int64_t, int64_t>{{4, 40}, {2, 20}}), true, "[4] 2 = 4"},
  };
  for (const auto& [keys, notAllowEmpty, expected] : cases) {
    Build(keys, notAllowEmpty);
    EXPECT_EQ(State(), expected);
  }
}

TEST_F(ToggleGroupTest, KeepsOneOnAsKeysComeAndGo) {
  auto keys = NumberList({});
  Build(keys, true);
  keys->SetValue(Numbers{3, 5});
  EXPECT_EQ(State(), "[3] 5 = 3");
  // 9 is not in the list and gets a toggle of its own. SwitchOff then changes nothing, since this
  // group may not be empty.
  group->SwitchOn(int64_t{9});
  group->SwitchOff();
  EXPECT_EQ(State(), "3 5 [9] = 9");
  group->SwitchOn(int64_t{3});
  // The key that is on leaves the list, so the first toggle that remains takes over and 5 is
  // stored.
  keys->DelItem(0);
  EXPECT_EQ(State(), "[5] 9 = 5");
  keys->SetItem(0, 6);
  EXPECT_EQ(State(), "[5] 9 6 = 0");

  auto last = NumberList({4});
  Build(last, true);
  last->DelItem(0);
  EXPECT_EQ(State(), "= 0") << "the last key leaves none to switch on";
}

TEST_F(ToggleGroupTest, SwitchingThereAndBackWithinAFrameKeepsTheKey) {
  Build(NumberList({3, 5}), false);
  for (int64_t key : {3, 5, 3}) group->SwitchOn(key);
  EXPECT_EQ(State(), "[3] 5 = 3");
  group->SwitchOff();
  EXPECT_EQ(State(), "3 5 = 0");
}

TEST_F(ToggleGroupTest, AKeyThatIsRecycledBeforeTheGroupHearsStillTakesItsOwnToggle) {
  auto keys = NumberList({0, 3, 5});
  Build(keys, false);
  group->SwitchOn(int64_t{3});
  // The list {0, 3, 5} loses 3, gains 9 and loses that 9 again at position 2, before the group
  // hears of it. A recycled object can no longer be relied on for its key, so the group must know
  // which toggle it had; those of 0 and 5 must stay.
  keys->DelItem(1)->Recycle();
  keys->AddItem(Int64::New(9));
  keys->DelItem(2)->Recycle();
  EXPECT_EQ(State(), "0 5 = 0");
}

// An element that comes back and leaves again within a frame is never heard to come: its leaving takes no toggle, not
// even that of the key it stood for when it left before.
TEST_F(ToggleGroupTest, AnElementThatLeftTakesNoOtherToggleWhenItLeavesAgain) {
  auto keys = NumberList({3, 5});
  Build(keys, false);
  const Ref<Int64> five = Cast<Int64>(keys->DelItem(1));
  keys->AddItem(Int64::New(5));
  EXPECT_EQ(State(), "3 5 = 0");
  // The list now holds 3, the new 5 and the old one, so position 2 is the old object again.
  keys->AddItem(five);
  keys->DelItem(2);
  EXPECT_EQ(State(), "3 5 = 0");
}

using InteractionTest = BindingTest;

TEST_F(InteractionTest, ADragParamTravelsAsTheObjectItself) {
  auto value = Int64::New(4);
  auto source = AddBound<Drag::IDragParamProvider>("DPDragParamProviderForInt64", {{"dataProvider", Given(value)}});
  auto target = AddBound("DPDragParamAcceptorForInt64");
  auto acceptor = Cast<Drag::IDragParamAcceptor>(target);
  acceptor->SetDragParam(source->GetDragParam());
  EXPECT_THROW(acceptor->SetDragParam(String::New()), CastError);
  EXPECT_TRUE(Same(target->Value(), value));
  // The string was refused and left the value as it was. A list of objects is taken, though this
  // is the acceptor for Int64.
  acceptor->SetDragParam(List<Object>::New());
  EXPECT_TRUE(Is<List<Object>>(target->Value()));
}

TEST_F(InteractionTest, ASliderAndAToggleGiveWhatThePlayerSetsAndAFlagTurnsTheToggle) {
  auto slider = SceneObject::Create("Slider")->AddComponent<display::Slider>();
  auto level = AddBound("DPSliderValue", {{"targetSlider", slider}});
  EXPECT_EQ(Shown<Double>(level), 0);
  slider->SetValue(0.3f);
  EXPECT_EQ(Shown<Double>(level), 0.3);  // as it reads, not the float widened
  slider->SetValue(7);
  EXPECT_EQ(Shown<Double>(level), 1);

  auto toggle = SceneObject::Create("Toggle")->AddComponent<display::Toggle>();
  auto on = AddBound("DPToggleIsOn", {{"targetToggle", toggle}});
  EXPECT_FALSE(Shown<Boolean>(on));
  toggle->SetOn(true);
  EXPECT_TRUE(Shown<Boolean>(on));

  auto flag = AddBound<DPStorage>("DPStorageForBool");
  flag->SetValue(false);
  auto shown = AddBound<DataRenderer>("DRToggle", {{"dataProvider", flag}, {"targetToggle", toggle}});
  shown->OpenEventListen();  // as a listening trigger does
  shown->Do();
  Step();
  // The toggle was switched on by hand above, so Do has written the flag's false to it, and
  // DPToggleIsOn has heard a change that came from a renderer.
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(Shown<Boolean>(on));
  flag->SetValue(true);
  Step();
  EXPECT_TRUE(toggle->IsOn());
  flag->SetValue(false);
  Step();
  EXPECT_FALSE(toggle->IsOn());

  for (const char* type : {"DPSliderValue", "DPToggleIsOn"}) EXPECT_FALSE(AddBound(type)->Value()) << type;
}

}  // namespace
}  // namespace binding
