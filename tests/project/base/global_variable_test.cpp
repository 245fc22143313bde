/*
 * Tests variables that an asset declares and that are kept nowhere, on the device or on the
 * server, as each row's `persistent` says. The fixture gives the subject a settings map and flows
 * that write to it, and StartVariables builds the component that ties the variables to both
 * stores. Tests then change a variable, step frames and compare the device's preferences and the
 * server's map with it. The variables are reached through static functions and outlive their
 * component, which several tests depend on.
 */
#include "project/base/global_variable.h"
#include "base/system/fresh_start.h"
#include "base/text/text.h"
#include "engine/device/preferences.h"
#include "rules/logic/base/game_unit.h"
#include "rules/protobuf/message.h"
#include "rules/protobuf/value.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/records/orders.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
using namespace ::project;
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Settings = Dictionary<int64_t, Object>;

// These are the ids of the rows in variables.asset. The row of kUnknown names a type that does not
// exist, so it gets no variable.
constexpr int64_t kScratch = 1, kMuted = 2, kCoins = 3, kLines = 4, kUnknown = 5;
/// Row 6 of GlobalVariableTable.
constexpr int64_t kFavourites = std::numeric_limits<int64_t>::min() + 6;

class GlobalVariableTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    // There is one flow for each kind of value. Only SetInteger has a Script, so `accepting` can
    // refuse changes of kCoins but not those of the two lists.
    Install(R"(
      properties Own = 1
        F_GLOBAL_SETTING_MAP
      table GlobalVariableTable
        6  length=3
      extend Subject
        flow SetInteger = 72833
          Script
          id = CLIENT_PARAM_INT64
          F_GLOBAL_SETTING_FOR_INT64 VARIABLE_ID=id
        flow SetIntegers = 531585
          id = CLIENT_PARAM_INT64
          F_GLOBAL_SETTING_FOR_INT64_ARRAY VARIABLE_ID=id
        flow SetLines = 859265
          id = CLIENT_PARAM_INT64
          F_GLOBAL_SETTING_FOR_SELL_LINE_LIST VARIABLE_ID=id
    )");
    script = [this](ComputeUnitParam&) { return ComputeUnit::SucceedIf(accepting); };
    // Id 1 is declared twice on purpose, with different types. The last id is kFavourites written
    // out: -9223372036854775808 + 6 = -9223372036854775802.
    content.Write("variables.asset", R"({"$type": "Project.Asset.GlobalVariableAsset", "variables": [
      {"id": 1, "typeName": "orvanta|Orvanta.DataStructure.Int64"},
      {"id": 1, "typeName": "orvanta|Orvanta.DataStructure.String", "persistent": "Local"},
      {"id": 2, "typeName": "orvanta|Orvanta.DataStructure.Boolean", "persistent": "Local"},
      {"id": 3, "typeName": "orvanta|Orvanta.DataStructure.Int64", "persistent": "Server"},
      {"id": 4, "typeName": "project|Project.Structure.DSExtensionSellTasklines", "persistent": "Server"},
      {"id": 5, "typeName": "orvanta|Nothing"},
      {"id": -9223372036854775802, "typeName": "project|Project.Structure.DSExtensionIntArray", "persistent": "Server"}]})");
    // Starts as an empty map, so that OnServer() has something to return and a test can put items
    // in before the component starts.
    Set(DynamicPropertyCode::F_GLOBAL_SETTING_MAP, Settings::New());
  }

  /// As in a scene file, the component wakes before its providers.
  Ptr<GlobalVariable> StartVariables() {
    const Ptr<SceneObject> object = SceneObject::Create("variables");
    // While the object is inactive nothing wakes, so the fields below are all set by the time
    // SetActive(true) wakes the component.
    object->SetActive(false);
    const Ptr<GlobalVariable> variables = object->AddComponent<GlobalVariable>();
    const Ptr<GivenProvider> server = object->AddComponent<GivenProvider>();
    // The first asset does not exist. That must not keep the second from loading, nor log an
    // error: AnUnusablePreferenceIsLoggedAndCountsAsAbsent lists every error it expects, and this
    // is not among them.
    variables->assets = {"missing.asset", "variables.asset"};
    variables->valueDataProvider = server;
    variables->dataProvider = AddBound<DPEntityBase>("DPEntity", {{"entityTid", Id("Subject")}});
    server->Give(OnServer());
    object->SetActive(true);
    Settle();
    return variables;
  }

  template <class T>
  static Ref<T> Variable(int64_t id) {
    return Cast<T>(GlobalVariable::GetVariable(id));
  }
  Ref<Settings> OnServer() { return Cast<Settings>(Property(DynamicPropertyCode::F_GLOBAL_SETTING_MAP)); }
  // Gives the text under which a preference keeps a value: encoded with its type code, serialized,
  // then in base64. Tests use it both to plant a preference and to check one.
  static std::string Stored(Ptr<Object> value) {
    return ToBase64(SerializeMessage(ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value)));
  }

  TempContent content;
  std::atomic<bool> accepting = true;
};

TEST_F(GlobalVariableTest, TheDeviceWinsOverTheServerAndTellsIt) {
  Preferences::SetString("GlobalVariable.2", Stored(Boolean::New(true)));
  Preferences::SetString("GlobalVariable.3", Stored(Int64::New(5)));
  // The device holds 5 and the server 3 for the same variable. The variable becomes 5, and the
  // server's 3 is overwritten with it.
  OnServer()->SetItem(kCoins, Int64::New(3));
  OnServer()->SetItem(kFavourites, List<Int64>::New(std::vector<int64_t>{1, 2}));
  StartVariables();

  // Of the two rows with id 1 the first counts, so this is an Int64 and not a String.
  EXPECT_TRUE(Is<Int64>(GlobalVariable::GetVariable(kScratch)));
  EXPECT_FALSE(GlobalVariable::GetVariable(kUnknown));
  EXPECT_TRUE(Variable<Boolean>(kMuted)->Value());
  EXPECT_EQ(Variable<Int64>(kCoins)->Value(), 5);
  EXPECT_EQ(Dump(OnServer()->GetItem(kCoins)), "5");
  EXPECT_EQ(Dump(Variable<Object>(kFavourites)), "[1, 2]");
  // The values are equal but the objects are not: the variable has a copy, so changing it does not
  // reach into the server's map directly.
  EXPECT_FALSE(Same(Variable<List<Int64>>(kFavourites)->GetItem(0),
                    Cast<List<Int64>>(OnServer()->GetItem(kFavourites))->GetItem(0)));
  // These are the two items put in above. kMuted has a value too, but it is kept on the device
  // alone.
  EXPECT_EQ(OnServer()->Count(), 2);
}

TEST_F(GlobalVariableTest, AnUnusablePreferenceIsLoggedAndCountsAsAbsent) {
  // Three ways to be unusable: text that is not base64, a sound value of the wrong type (a Double
  // for an Int64), and base64 whose bytes are no message.
  Preferences::SetString("GlobalVariable.2", "not base64!");
  Preferences::SetString("GlobalVariable.3", Stored(Double::New(1.5)));
  Preferences::SetString("GlobalVariable.4", ToBase64("\xff\xff"));
  OnServer()->SetItem(kCoins, Int64::New(3));
  StartVariables();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("GlobalVariable.2"), "全局变量服务器存储的数据异常: 3, 1.5, 0",
                                        HasSubstr("GlobalVariable.4")));
  // With the device's value set aside, the server's 3 is used as if the preference had never been
  // there.
  EXPECT_EQ(Variable<Int64>(kCoins)->Value(), 3);
}

TEST_F(GlobalVariableTest, ChangesAreKeptAsEachVariableAsks) {
  StartVariables();
  Variable<Int64>(kScratch)->SetValue(1);
  Variable<Boolean>(kMuted)->SetValue(true);
  Variable<List<Int64>>(kFavourites)->SetValue(std::vector<int64_t>{1, 2, 3});
  Variable<List<Int64>>(kFavourites)->SetValue(std::vector<int64_t>{4});
  const Ref<DSSellTaskline> line = DSSellTaskline::New();
  line->Members().Tasks->SetItem(7, Int64::New(1));
  Variable<List<DSSellTaskline>>(kLines)->AddItem(line);
  // The line is changed after it went into the list, and the list itself is not touched. A change
  // deep inside an element still has to be noticed, so the server ends with 2 and not 1.
  line->Members().Tasks->GetItem(7)->SetValue(2);
  Settle();

  EXPECT_FALSE(Preferences::Has("GlobalVariable.1"));
  EXPECT_EQ(Preferences::GetString("GlobalVariable.2"), Stored(Boolean::New(true)));
  // kMuted is missing because it belongs to the device, and kCoins because it never changed: a
  // variable is not sent just for being declared.
  EXPECT_THAT(OnServer()->Keys(), ElementsAre(kFavourites, kLines));
  EXPECT_EQ(Dump(OnServer()->GetItem(kFavourites)), "[4]");
  EXPECT_EQ(Dump(Cast<List<DSSellTaskline>>(OnServer()->GetItem(kLines))->GetItem(0)->Members().Tasks), "{7: 2}");
}

TEST_F(GlobalVariableTest, ARefusedValueIsSentAgainAsItIsByThen) {
  StartVariables();
  accepting = false;
  Variable<Int64>(kCoins)->SetValue(5);
  Step(100);
  accepting = true;
  // A refused value is not tried again on every frame. Five steps after the server starts to
  // accept nothing has come yet, while thirty more are enough.
  Step(5);
  EXPECT_EQ(OnServer()->Count(), 0);
  Step(30);
  EXPECT_EQ(Dump(OnServer()->GetItem(kCoins)), "5");

  accepting = false;
  Variable<Int64>(kCoins)->SetValue(6);
  Step(5);
  accepting = true;
  // The 6 was refused and is waiting for its next try. That try reads the variable afresh, so the
  // server gets 7.
  Variable<Int64>(kCoins)->SetValue(7);
  Step(70);
  EXPECT_EQ(Dump(OnServer()->GetItem(kCoins)), "7");
}

// The login's entity may not be there yet: the change waits for it instead of being lost.
TEST_F(GlobalVariableTest, AChangeBeforeTheEntityIsThereIsSentOnceItIs) {
  const Ptr<GlobalVariable> variables = StartVariables();
  const Weak<DPEntityBase> subject = variables->dataProvider;
  // Points the component at a second Subject, which does not exist, while `subject` keeps the
  // working provider for later.
  variables->dataProvider =
      AddBound<DPEntityBase>("DPEntity", {{"entityTid", Id("Subject")}, {"entityIndex", int64_t{2}}});
  Variable<Int64>(kCoins)->SetValue(5);
  Step(70);
  EXPECT_EQ(OnServer()->Count(), 0);
  variables->dataProvider = subject;
  Step(70);
  EXPECT_EQ(Dump(OnServer()->GetItem(kCoins)), "5");
}

TEST_F(GlobalVariableTest, ThereIsOneComponentAndItsSuccessorKeepsTheObjects) {
  const Ptr<GlobalVariable> first = StartVariables();
  const Ref<Int64> scratch = Variable<Int64>(kScratch);
  StartVariables();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("只允许存在一个")));
  EXPECT_TRUE(Same(GlobalVariable::Instance(), first));

  Destroy(first->Owner());
  Step();
  // The variable still exists without its component, but nobody watches it now, so the change is
  // not written to the device.
  Variable<Boolean>(kMuted)->SetValue(true);
  EXPECT_FALSE(Preferences::Has("GlobalVariable.2"));
  StartVariables();
  // The successor takes over the existing object instead of making a new one, so whoever holds
  // `scratch` still holds the live variable.
  EXPECT_TRUE(Same(Variable<Int64>(kScratch), scratch));
}

// The game goes back to the login screen with its component alive: the variables are dropped, and declared again, with
// what the device keeps, in time for the next login. A component that is gone by then declares nothing.
TEST_F(GlobalVariableTest, AReturnToTheLoginScreenDeclaresTheVariablesAgain) {
  const Ptr<GlobalVariable> variables = StartVariables();
  Variable<Boolean>(kMuted)->SetValue(true);
  Variable<Int64>(kScratch)->SetValue(4);
  FreshStart::Raise();
  // Dropped at once by Raise, and declared again only during the next step. Code that runs in
  // between has to cope with a null variable.
  EXPECT_FALSE(GlobalVariable::GetVariable(kScratch));
  Step();
  ASSERT_TRUE(GlobalVariable::GetVariable(kScratch));
  // kScratch is kept nowhere, so its 4 is lost and it starts from 0, while kMuted comes back from
  // its preference.
  EXPECT_EQ(Variable<Int64>(kScratch)->Value(), 0);
  EXPECT_TRUE(Variable<Boolean>(kMuted)->Value());
  // Still kept at each change.
  Variable<Boolean>(kMuted)->SetValue(false);
  EXPECT_EQ(Preferences::GetString("GlobalVariable.2"), Stored(Boolean::New(false)));

  FreshStart::Raise();
  // Destroyed after Raise but before the step that would declare the variables again.
  DestroyNow(variables->Owner());
  Step(2);
  EXPECT_FALSE(GlobalVariable::GetVariable(kScratch));
}

// Build mode aboard outlives the login screen, and its provider and its button hold the variable that they bound to:
// that stays the variable, declared afresh, and a value written after the next login is the one that they show.
TEST_F(GlobalVariableTest, AReturnToTheLoginScreenKeepsTheObjectsThatTheScreensHold) {
  StartVariables();
  const Ptr<DataProvider> shown =
      AddBound("Project.Tarnwick.DataProvider.DPGlobalVariableByCustomForInt64", {{"variableId", kScratch}});
  // The button's source: each Do() puts its present value into the variable.
  const Ref<Int64> written = Int64::New(3);
  const Ptr<DataRenderer> button = AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRGlobalVariableSync",
                                                          {{"dataProvider", Given(written)}, {"variableId", kScratch}});
  Settle();
  button->Do();
  Settle();
  EXPECT_EQ(Shown<Int64>(shown), 3);

  FreshStart::Raise();
  Step();
  EXPECT_EQ(Shown<Int64>(shown), 0);
  written->SetValue(8);
  button->Do();
  Settle();
  EXPECT_EQ(Shown<Int64>(shown), 8);
  // Equal values would not prove enough here. The provider has to show the very object that
  // GetVariable returns, or later writes would pass it by.
  EXPECT_TRUE(Same(shown->Value(), GlobalVariable::GetVariable(kScratch)));
}

// An element may be a provider's own: while a list variable holds it, the provider's recycling waits.
TEST_F(GlobalVariableTest, AnElementOfAListVariableIsRecycledOnlyOnceTheListLetsItGo) {
  StartVariables();
  const Ref<List<Int64>> list = Variable<List<Int64>>(-9223372036854775802);
  ASSERT_TRUE(list);
  const Ref<Int64> element = Int64::New(5);
  list->AddItem(element);
  // Asks for recycling while the list still holds the element. The request has to be kept, as it
  // is not made again after DelItem.
  DataProvider::Recycle(element);
  Step();
  EXPECT_EQ(element->Value(), 5) << "held by the variable";
  list->DelItem(static_cast<int>(list->Count() - 1));
  Step();
  // The value going back to 0 is the sign that the element was recycled.
  EXPECT_EQ(element->Value(), 0);
}

TEST_F(GlobalVariableTest, WithoutTheComponentSettingsStillCheckClassIdAndLength) {
  // Declared by hand, as no component is started here. The flow checks against this declaration
  // and the table, where row 6 allows a length of 3: three numbers pass, while four numbers, a
  // single number or an undeclared id are refused.
  GlobalVariable::Declare(kFavourites, List<Int64>::New());
  const auto stores = [&](int64_t id, Any value) {
    return Run(Subject(), "Subject.SetIntegers",
               {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, id},
                {ComputeUnitCode::F_GLOBAL_SETTING_FOR_INT64_ARRAY, value}});
  };
  EXPECT_TRUE(stores(kFavourites, std::vector<int64_t>{1, 2, 3}));
  EXPECT_FALSE(stores(kFavourites, std::vector<int64_t>{1, 2, 3, 4}));
  EXPECT_FALSE(stores(kFavourites, int64_t{1}));
  EXPECT_FALSE(stores(kUnknown, std::vector<int64_t>{1}));
}

}  // namespace
}  // namespace rules::logic
