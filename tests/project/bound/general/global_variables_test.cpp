/*
 * Checks the renderers that write global variables and storage. A test declares a variable under
 * an id, keeps a reference to the same object, fires a renderer through Add and reads the outcome
 * from that reference. Lists take their greatest length from a table row derived from their id, so
 * the choice of id decides whether a list is limited. Later changes of an input are followed just
 * by renderers that were opened for listening.
 */
#include "binding/provider/storage/storage.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using testing::ElementsAre;

// Ids of limited lists are counted up from the smallest int64: row 2 belongs to the id kRow + 2.
// The small positive ids below are far from that range.
constexpr int64_t kRow = std::numeric_limits<int64_t>::min();
/// List variables of rows 2, 3 and 4 of GlobalVariableTable; 5 has no row.
constexpr int64_t kTwo = kRow + 2, kThree = kRow + 3, kFour = kRow + 4, kUnlimited = kRow + 5;
constexpr int64_t kScalar = 1, kOther = 2, kMap = 3;

class GlobalVariableRenderers : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    Install(R"(
      table GlobalVariableTable
        2  length=2
        3  length=3
        4  length=4
    )");
    // The component must exist before a renderer writes; the test that destroys it shows that the
    // variable then keeps its value.
    SceneObject::Create("variables")->AddComponent<GlobalVariable>();
  }

  // Returns the declared list itself, not a copy, so a caller sees through it what the renderers
  // write.
  static Ref<List<Int64>> DeclareList(int64_t id, std::vector<int64_t> items) {
    const Ref<List<Int64>> list = List<Int64>::New();
    for (const int64_t item : items) list->AddItem(Int64::New(item));
    GlobalVariable::Declare(id, list);
    return list;
  }
  // Copies the numbers out, so that lists are compared by value and not by the identity of their
  // items.
  static std::vector<int64_t> Items(const Ref<List<Int64>>& list) {
    std::vector<int64_t> items;
    for (const Ref<Int64>& item : list->Value()) items.push_back(item->Value());
    return items;
  }

  /// Fired by Do unless `listening`.
  Ptr<DataRenderer> Add(std::string_view name, FieldValues fields, bool listening = false) {
    const Ptr<DataRenderer> renderer =
        AddBound<DataRenderer>(Format("Project.Tarnwick.DataRenderer.{0}", name), fields);
    // Listening is opened before the first Settle. Do is called once in either case; listening
    // adds the answers to later changes of the inputs.
    if (listening) renderer->OpenEventListen();
    Settle();
    renderer->Do();
    Settle();
    return renderer;
  }
};

TEST_F(GlobalVariableRenderers, AddingKeepsTheListUniqueAndAFullListGivesUpItsLastItem) {
  const Ref<List<Int64>> three = DeclareList(kThree, {1, 2, 3});
  const Ref<Int64> value = Int64::New(4);
  const Ptr<DataRenderer> adder =
      Add("DRGlobalVariableAddItemForList", {{"dataProvider", Given(value)}, {"variableId", kThree}});
  // The list is full at its length of 3, so 4 takes the place of the last item, 3.
  EXPECT_THAT(Items(three), ElementsAre(1, 2, 4));
  // 2 is already in the list. It stays where it is, and the full list does not give up its last
  // item for it.
  value->SetValue(2);
  adder->Do();
  EXPECT_THAT(Items(three), ElementsAre(1, 2, 4));

  // The stored item is a copy: the provider's next value is a new item, not a rewrite of the last.
  const Ref<List<Int64>> four = DeclareList(kFour, {1, 2});
  value->SetValue(3);
  Add("DRGlobalVariableAddItemForList", {{"dataProvider", Given(value)}, {"variableId", kFour}}, true);
  value->SetValue(5);
  Settle();
  EXPECT_THAT(Items(four), ElementsAre(1, 2, 3, 5));

  // Deleting a value that is not in the list leaves the list as it was and raises no demand on the
  // caller.
  const Ref<Int64> missing = Int64::New(9);
  Add("DRGlobalVariableDeleteItemForList", {{"dataProvider", Given(missing)}, {"variableId", kFour}});
  EXPECT_THAT(Items(four), ElementsAre(1, 2, 3, 5));
  // The 3 to delete is a new object, so the item is found by its value and not by its identity.
  Add("DRGlobalVariableDeleteItemForList", {{"dataProvider", Given(Int64::New(3))}, {"variableId", kFour}});
  EXPECT_THAT(Items(four), ElementsAre(1, 2, 5));
  Add("DRGlobalVariableClearForList", {{"variableId", kFour}});
  EXPECT_THAT(Items(four), ElementsAre());
}

// The first item is in the list as much as any other: adding it again changes nothing.
TEST_F(GlobalVariableRenderers, AddingTheFirstItemAgainChangesNothing) {
  // The list has room for a third item, so a first item mistaken for absent would show up as 1, 2,
  // 1.
  const Ref<List<Int64>> three = DeclareList(kThree, {1, 2});
  Add("DRGlobalVariableAddItemForList", {{"dataProvider", Given(Int64::New(1))}, {"variableId", kThree}});
  EXPECT_THAT(Items(three), ElementsAre(1, 2));
}

TEST_F(GlobalVariableRenderers, AMirroredListStaysWithinItsLength) {
  // The old content is already longer than the row's 2. Mirroring replaces it instead of
  // appending, and stops after 10 and 20 although the source has a third item.
  const Ref<List<Int64>> mirror = DeclareList(kTwo, {7, 7, 7});
  const Ref<List<Int64>> source = List<Int64>::New();
  for (const int64_t item : {10, 20, 30}) source->AddItem(Int64::New(item));
  Add("DRGlobalVariableSyncForList", {{"dpSourceList", Given(source)}, {"variableId", kTwo}}, true);
  EXPECT_THAT(Items(mirror), ElementsAre(10, 20));
  source->AddItem(Int64::New(40));  // at index 3: past the length
  Settle();
  EXPECT_THAT(Items(mirror), ElementsAre(10, 20));
  source->DelItem(0);  // the list's own change then copies it again, up to the length
  Settle();
  // The source is now 20, 30, 40, of which the first two fit.
  EXPECT_THAT(Items(mirror), ElementsAre(20, 30));
}

TEST_F(GlobalVariableRenderers, ScalarsAreCopiedIntoTheVariablesOwnObject) {
  const Ref<Int64> scalar = Int64::New(0), other = Int64::New(0);
  GlobalVariable::Declare(kScalar, scalar);
  GlobalVariable::Declare(kOther, other);
  const Ref<Int64> value = Int64::New(5);
  const Ref<Boolean> state = Boolean::New(false);

  // The state is a gate and not a trigger: 6 arrives while it is false and is lost, opening it
  // does not make up for that, and the next value, 7, is written.
  Add("DRGlobalVariableSyncByState",
      {{"dataProvider", Given(value)}, {"stateDataProvider", Given(state)}, {"variableId", kScalar}}, true);
  value->SetValue(6);
  Settle();
  EXPECT_EQ(scalar->Value(), 0);
  state->SetValue(true);  // the state alone writes nothing
  Settle();
  EXPECT_EQ(scalar->Value(), 0);
  value->SetValue(7);
  Settle();
  EXPECT_EQ(scalar->Value(), 7);
  // The write went into the declared object, so whoever holds a reference to the variable sees it.
  EXPECT_TRUE(Same(GlobalVariable::GetVariable(kScalar), scalar));

  const Ref<Int64> id = Int64::New(kScalar);
  Add("DRGlobalVariableSyncForDynamicId", {{"dataProvider", Given(value)}, {"dpVariableId", Given(id)}}, true);
  // The value stays 7 here; the change of the id alone is enough to write it to the newly named
  // variable.
  id->SetValue(kOther);
  Settle();
  EXPECT_EQ(other->Value(), 7);
}

TEST_F(GlobalVariableRenderers, DictionaryEntriesAreSetAndDeletedByKey) {
  const Ref<Dictionary<int64_t, Int64>> map = Dictionary<int64_t, Int64>::New();
  GlobalVariable::Declare(kMap, map);
  const Ref<Int64> key = Int64::New(8), value = Int64::New(80);
  Add("DRGlobalVariableSyncForMap",
      {{"keyDataProvider", Given(key)}, {"valueDataProvider", Given(value)}, {"variableId", kMap}});
  // This renderer was not opened for listening, and its entry is a copy, so the 80 written by Do
  // stays.
  value->SetValue(81);  // the entry holds its own object
  // Stops the test when the entry is missing, because the next line reads through it.
  ASSERT_EQ(map->Count(), 1);
  EXPECT_EQ(map->GetItem(8)->Value(), 80);
  Add("DRGlobalVariableDeleteForMap", {{"keyDataProvider", Given(key)}, {"variableId", kMap}});
  EXPECT_EQ(map->Count(), 0);
  map->SetItem(1, Int64::New(1));
  Add("DRGlobalVariableClearForMap", {{"variableId", kMap}});
  EXPECT_EQ(map->Count(), 0);
}

TEST_F(GlobalVariableRenderers, AVariableOfAnotherKindFailsThatRendererByName) {
  const Ref<Int64> scalar = Int64::New(3);
  GlobalVariable::Declare(kScalar, scalar);
  const Ref<List<Int64>> unlimited = DeclareList(kUnlimited, {1});
  // The cases are a scalar where a list or map is needed, an id under which this test declares
  // nothing, and a list without a table row to give its length.
  const struct {
    const char* renderer;
    int64_t id;
  } cases[] = {
      {"DRGlobalVariableClearForList", kScalar},
      {"DRGlobalVariableClearForMap", kScalar},
      {"DRGlobalVariableClearForMap", 404},
      {"DRGlobalVariableAddItemForList", kUnlimited},
  };
  for (const auto& [renderer, id] : cases) {
    // Adding needs a value to add, so this case gets a provider; the clearing renderers are given
    // just the id.
    if (std::string_view(renderer).ends_with("List") && id == kUnlimited) {
      Add(renderer, {{"dataProvider", Given(Int64::New(2))}, {"variableId", id}});
    } else {
      Add(renderer, {{"variableId", id}});
    }
    // Exactly one error per case is expected, and taking it leaves none for the next case.
    EXPECT_THAT(TakeErrors(), ElementsAre(testing::HasSubstr(renderer))) << id;
  }
  // A refused write leaves its target untouched: the scalar is still 3 and the list has not gained
  // the 2.
  EXPECT_EQ(scalar->Value(), 3);
  EXPECT_THAT(Items(unlimited), ElementsAre(1));
}

TEST_F(GlobalVariableRenderers, NothingIsWrittenWithoutTheVariablesComponent) {
  const Ref<Int64> scalar = Int64::New(0);
  GlobalVariable::Declare(kScalar, scalar);
  // The scalar was declared first and is still held by the test, so it can be read after the
  // component is gone.
  DestroyNow(GlobalVariable::Instance()->Owner());
  Settle();
  Add("DRGlobalVariableSync", {{"dataProvider", Given(Int64::New(4))}, {"variableId", kScalar}});
  EXPECT_EQ(scalar->Value(), 0);
}

class StorageRenderers : public GameLogicTest {};

TEST_F(StorageRenderers, AFlagIsPulsedAndAValueCopied) {
  const Ptr<DPStorageForBool> flag = AddBound<DPStorageForBool>("DPStorageForBool");
  const Ptr<DPStorageForInt64> target = AddBound<DPStorageForInt64>("DPStorageForInt64");
  Settle();
  // The flag starts as true and is watched from then on. A pulse sets it to false and back to
  // true, so both steps are changes that get announced and the flag ends as it began.
  flag->SetValue(true);
  std::vector<bool> seen;
  const Subscription watching =
      Cast<Boolean>(flag->Value())->OnValueChanged.Subscribe([&](Ptr<Object>, const bool&, const bool& value) {
        seen.push_back(value);
      });
  const Ptr<DataRenderer> pulse =
      AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRStoreState", {{"targetDataProvider", flag}});
  const Ptr<DataRenderer> copy =
      AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRStoreValue",
                             {{"sourceDataProvider", Given(Int64::New(12))}, {"targetDataProvider", target}});
  Settle();
  pulse->Do();
  copy->Do();
  Settle();
  EXPECT_THAT(seen, ElementsAre(false, true));
  EXPECT_EQ(Shown<Int64>(target), 12);
}

/// The flag may be any storage that holds a Boolean, such as one that stores the very object it is given.
TEST_F(StorageRenderers, AFlagHeldByAnyStorageIsPulsed) {
  const Ptr<DPStorageForAny> storage = AddBound<DPStorageForAny>("DPStorageForAny");
  Settle();
  const Ref<Boolean> flag = Boolean::New(true);
  storage->SetValue(flag);
  std::vector<bool> seen;
  const Subscription watching =
      flag->OnValueChanged.Subscribe([&](Ptr<Object>, const bool&, const bool& value) { seen.push_back(value); });
  const Ptr<DataRenderer> pulse =
      AddBound<DataRenderer>("Project.Tarnwick.DataRenderer.DRStoreState", {{"targetDataProvider", storage}});
  Settle();
  pulse->Do();
  // There is no Settle after Do, so both changes of the pulse must happen within the call itself.
  EXPECT_THAT(seen, ElementsAre(false, true));
}

}  // namespace
}  // namespace project
