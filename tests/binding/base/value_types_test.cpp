/*
 * Registers two small provider families when the program loads, then checks how a family's member
 * names, value types and menu entries fit together. The tests look the members up in the type
 * registry by full name, so they depend on the two load-time blocks having run. Further calls with
 * one wrong name each must throw and leave nothing registered. The last test turns to how a
 * component reads its authored type name, and which type it takes when that text lacks a module or
 * names no known type.
 */
#include "binding/base/value_types.h"

#include "binding/common.h"
#include "support/binding/binding_test.h"

namespace binding {
namespace {

using testing::HasSubstr;

class PlantedBase : public DataProvider {
  REFLECTED(PlantedBase);

  // Null is enough here: the tests look only at a member's registration and declared value type,
  // never at a value.
  Ref<Object> Initialize() override { return nullptr; }
};
DESCRIBE(PlantedBase, "Tests");

// One parameter is left open so that the whole template can be handed to DescribeForValueTypes,
// which pairs it with each value type.
template <class T>
using Planted = DataProviderOf<T, PlantedBase>;

// The names must stand in the order of the value types, as a name is checked against the form at
// its own place. The first, for any Object, has no suffix; each other is the typed stem plus a
// suffix, such as "Tests.DPPlantedFor" + "Int64List".
ON_LOAD(PlantedFamily) {
  DescribeForValueTypes<Planted>(
      "Tests.DPPlantedFor",
      {"Tests.DPPlanted", "Tests.DPPlantedForBoolean", "Tests.DPPlantedForBooleanList", "Tests.DPPlantedForDouble",
       "Tests.DPPlantedForDoubleList", "Tests.DPPlantedForInt64", "Tests.DPPlantedForInt64BooleanMap",
       "Tests.DPPlantedForInt64DoubleMap", "Tests.DPPlantedForInt64Int64Map", "Tests.DPPlantedForInt64List",
       "Tests.DPPlantedForInt64ResourceMap", "Tests.DPPlantedForInt64StringMap", "Tests.DPPlantedForResource",
       "Tests.DPPlantedForResourceList", "Tests.DPPlantedForString", "Tests.DPPlantedForStringList"});
}

// A base of its own makes Shelved<Int64> a different class from Planted<Int64>, so each family
// registers its own types.
class ShelvedBase : public DataProvider {
  REFLECTED(ShelvedBase);

  Ref<Object> Initialize() override { return nullptr; }
};
DESCRIBE(ShelvedBase, "Tests");

template <class T>
using Shelved = DataProviderOf<T, ShelvedBase>;

ON_LOAD(ShelvedFamily) {
  // Names, forms and types run in parallel. A form holds the name's suffix and the menu's suffix:
  // the second gives "Tests.DPShelvedForInt64" and the menu "Tests/Shelved" + "[whole]".
  const FamilyForm forms[] = {{"", ""}, {"ForInt64", "[whole]"}};
  const TypeInfo* const types[] = {&TypeOf<Shelved<Object>>(), &TypeOf<Shelved<Int64>>()};
  DescribeFamily({"Tests.DPShelved", "Tests.DPShelvedForInt64"}, forms, types, "Tests/Shelved", "tests");
}

TEST(FamilyNames, AMenuEntryIsTheFamilysMenuAndTheFormsSuffixOrNothingWithoutOne) {
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"Tests.DPShelved", "Tests/Shelved"},
      {"Tests.DPShelvedForInt64", "Tests/Shelved[whole]"},
      {"Tests.DPPlantedForInt64", ""},
  };
  for (const auto& [name, menu] : entries) {
    const TypeInfo* type = TypeRegistry::Find(name);
    // Stops the test here, since the next line reads through the pointer.
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->Menu(), menu) << name;
  }
}

TEST(FamilyNames, EachNameIsItsMembersAndMakesAProviderOfItsClass) {
  const std::pair<std::string_view, const TypeInfo*> members[] = {
      {"Tests.DPPlanted", &TypeOf<Object>()},
      {"Tests.DPPlantedForBooleanList", &TypeOf<List<Boolean>>()},
      {"Tests.DPPlantedForInt64", &TypeOf<Int64>()},
      {"Tests.DPPlantedForInt64Int64Map", &TypeOf<Dictionary<int64_t, Int64>>()},
      {"Tests.DPPlantedForInt64List", &TypeOf<List<Int64>>()},
      {"Tests.DPPlantedForInt64StringMap", &TypeOf<Dictionary<int64_t, String>>()},
      {"Tests.DPPlantedForResource", &TypeOf<Resource>()},
      {"Tests.DPPlantedForStringList", &TypeOf<List<String>>()},
  };
  for (const auto& [name, value] : members) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Find(name);
    ASSERT_NE(type, nullptr);
    // Goes through a created instance, so a name registered for the wrong class shows up as a
    // wrong value type.
    EXPECT_EQ(Cast<DataProvider>(type->Create())->Type(), *value);
  }
}

TEST(FamilyNames, AWrongNameFailsTheWholeFamilyAndSaysTheName) {
  const FamilyForm twoForms[] = {{"ForFirst", ""}, {"ForSecond", ""}};
  const TypeInfo* const twoTypes[] = {&TypeOf<Planted<Int64>>(), &TypeOf<Planted<String>>()};
  // Pairs a faulty call with text that its error must contain. The case about the typed stem also
  // passes too few names, yet it is the stem that must be reported.
  struct Case {
    std::string_view planted;
    std::function<void()> describe;
  };
  const Case cases[] = {
      {"Tests.DPWrongForInt46",
       [] {
         // The digits are swapped in the sixth name only; the five before it are right, which lets
         // the check after the loop notice a family registered in part.
         DescribeForValueTypes<Planted>(
             "Tests.DPWrongFor",
             {"Tests.DPWrong", "Tests.DPWrongForBoolean", "Tests.DPWrongForBooleanList", "Tests.DPWrongForDouble",
              "Tests.DPWrongForDoubleList", "Tests.DPWrongForInt46", "Tests.DPWrongForInt64BooleanMap",
              "Tests.DPWrongForInt64DoubleMap", "Tests.DPWrongForInt64Int64Map", "Tests.DPWrongForInt64List",
              "Tests.DPWrongForInt64ResourceMap", "Tests.DPWrongForInt64StringMap", "Tests.DPWrongForResource",
              "Tests.DPWrongForResourceList", "Tests.DPWrongForString", "Tests.DPWrongForStringList"});
       }},
      // In the order of the forms, but of another family.
      {"Tests.DPOtherForBoolean",
       [] {
         DescribeForValueTypes<Planted>(
             "Tests.DPWrongFor",
             {"Tests.DPWrong", "Tests.DPOtherForBoolean", "Tests.DPWrongForBooleanList", "Tests.DPWrongForDouble",
              "Tests.DPWrongForDoubleList", "Tests.DPWrongForInt64", "Tests.DPWrongForInt64BooleanMap",
              "Tests.DPWrongForInt64DoubleMap", "Tests.DPWrongForInt64Int64Map", "Tests.DPWrongForInt64List",
              "Tests.DPWrongForInt64ResourceMap", "Tests.DPWrongForInt64StringMap", "Tests.DPWrongForResource",
              "Tests.DPWrongForResourceList", "Tests.DPWrongForString", "Tests.DPWrongForStringList"});
       }},
      // The typed stem is the name of the member for any Object and For.
      {"Tests.DPWrongs has the typed stem Tests.DPWrongFor",
       [] {
         // "Tests.DPWrongs" + "For" gives "Tests.DPWrongsFor", which differs from the stem passed,
         // although every typed name matches that stem.
         DescribeForValueTypes<Planted>(
             "Tests.DPWrongFor",
             {"Tests.DPWrongs", "Tests.DPWrongForBoolean", "Tests.DPWrongForBooleanList", "Tests.DPWrongForDouble",
              "Tests.DPWrongForDoubleList", "Tests.DPWrongForInt64", "Tests.DPWrongForInt64BooleanMap",
              "Tests.DPWrongForInt64DoubleMap", "Tests.DPWrongForInt64Int64Map", "Tests.DPWrongForInt64List",
              "Tests.DPWrongForInt64ResourceMap", "Tests.DPWrongForInt64StringMap", "Tests.DPWrongForResource",
              "Tests.DPWrongForResourceList", "Tests.DPWrongForString", "Tests.DPWrongForStringList"});
       }},
      {"the typed stem Tests.DPWrong, not Tests.DPWrongFor",
       [] { DescribeForValueTypes<Planted>("Tests.DPWrong", {"Tests.DPWrong", "Tests.DPWrongForBoolean"}); }},
      {"Tests.DPWrong names 2 members, not 16",
       [] { DescribeForValueTypes<Planted>("Tests.DPWrongFor", {"Tests.DPWrong", "Tests.DPWrongForBoolean"}); }},
      // Two forms swapped.
      {"Tests.DPWrongForSecond",
       [&] { DescribeFamily({"Tests.DPWrongForSecond", "Tests.DPWrongForFirst"}, twoForms, twoTypes, "", "tests"); }},
      {"Tests.DPWrongForSecondary",
       [&] {
         // The suffix must match to its end: "ForSecondary" merely begins with the expected
         // "ForSecond".
         DescribeFamily({"Tests.DPWrongForFirst", "Tests.DPWrongForSecondary"}, twoForms, twoTypes, "", "tests");
       }},
      {"DDCalcWrongForCustom", [] { FamilyMemberName("DDCalcWrongForCustom", "DDCalcRight", "ForCustom"); }},
      {"DDCalcRightForCustm", [] { FamilyMemberName("DDCalcRightForCustm", "DDCalcRight", "ForCustom"); }},
  };
  for (const Case& planted : cases) {
    SCOPED_TRACE(planted.planted);
    try {
      planted.describe();
      // Reached only if the call did not throw; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "registered";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr(planted.planted));
    }
  }
  // These names were correct in calls that failed for another name, so finding one would mean that
  // members are registered before the whole family has been checked.
  for (std::string_view name : {"Tests.DPWrong", "Tests.DPWrongForBoolean", "Tests.DPWrongForFirst"}) {
    EXPECT_EQ(TypeRegistry::Find(name), nullptr) << name;
  }
  EXPECT_EQ(FamilyMemberName("DDCalcRightForCustom", "DDCalcRight", "ForCustom"), "DDCalcRightForCustom");
}

using TypeNames = BindingTest;

// Authored as the module, a bar and the full name. Without the module, providers and renderers name nothing and take
// their default; a synchronizer reads the whole text as the full name.
TEST_F(TypeNames, AComponentTakesTheModuleABarAndTheFullName) {
  // A list of Int64 is neither of the two defaults, Object and List<Object>, so the resulting type
  // tells whether the name was read or the default taken.
  const TypeInfo& named = TypeOf<List<Int64>>();
  const TypeInfo *object = &TypeOf<Object>(), *list = &TypeOf<List<Object>>();
  struct Case {
    std::string_view component;
    const TypeInfo* withoutModule;
  };
  const Case cases[] = {
      {"DPReference", object},       {"DPReferenced", object},        {"DPDataByCondition", object},
      {"DDAnyToTargetType", object}, {"DPDefaultForList", list},      {"DPDefaultForListEmpty", list},
      {"DPStorageForList", list},    {"DRAnimatorParameter", object}, {"DCSynchronizer", &named},
  };
  // One inactive object carries every component made below: nine kinds with four texts each, 36 in
  // all.
  const Ptr<SceneObject> asleep = SceneObject::Create("Asleep");
  asleep->SetActive(false);
  for (const auto& [component, withoutModule] : cases) {
    // The synchronizer is the one row whose type without a module is the named type itself, so the
    // pointer serves as its mark.
    const bool isSynchronizer = withoutModule == &named;
    // In turn: module and name, name alone, an empty module before the bar, and a name that no
    // type has. For the last, the synchronizer falls back to Object, while the others keep their
    // own default, which is List<Object> for the list providers.
    const std::pair<std::string, const TypeInfo*> names[] = {
        {"orvanta|" + named.FullName(), &named},
        {named.FullName(), withoutModule},
        {"|" + named.FullName(), isSynchronizer ? &named : withoutModule},
        {"orvanta|No.Such", isSynchronizer ? object : withoutModule},
    };
    for (const auto& [typeName, expected] : names) {
      SCOPED_TRACE(Format("{0} {1}", component, typeName));
      const Ptr<Component> made = AddBound<Component>(component, {{"typeName", typeName}}, asleep);
      // A provider is asked for the type it gives; any other component must accept source types,
      // and must list exactly the expected one.
      if (const auto* provider = dynamic_cast<const DataProvider*>(made.Get())) {
        EXPECT_EQ(&provider->Type(), expected);
      } else {
        const auto* accepting = dynamic_cast<const ISourceDataType*>(made.Get());
        ASSERT_NE(accepting, nullptr);
        EXPECT_EQ(accepting->SourceType(), ISourceDataType::Types{expected});
      }
    }
  }
}

}  // namespace
}  // namespace binding
