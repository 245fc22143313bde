/*
 * Tests reaching fields, properties, methods, events and modules by name at run time. DESCRIBE
 * enters the members of two small types under the names that the tests pass to ReflectionUtility.
 * A lookup on an object begins at its own type and goes on to the bases. An unknown name or a
 * wrong result type throws, whereas an empty field name or a null object quietly gives a default
 * value.
 */
#include "orvanta/utility/reflection_utility.h"

#include "orvanta/base/singleton.h"
#include "support/common.h"

namespace orvanta {
namespace {

using Reflection = ReflectionUtility;

class Lantern : public Reflected {
  REFLECTED(Lantern);

 public:
  int64_t Level() const { return m_Level; }
  void SetLevel(int64_t level) { m_Level = level; }
  std::string Say() const { return "nothing"; }
  std::string SayText(const std::string& text) const { return text; }
  template <class T>
  static int32_t SizeOf() {
    return sizeof(T);
  }

  Event<int> LitEvent;
  static inline int32_t s_Count = 7;

 private:
  std::string colour = "red";
  int64_t m_Level = 1;
};

// Changes a copy. It lets SayText stand beside Say as an overload and gives a template instance
// the plain name that lookups use.
MethodInfo Renamed(MethodInfo method, std::string_view name) {
  method.name = name;
  return method;
}

DESCRIBE(Lantern, "Test")
    .Field(FIELD(colour))
    .Method(METHOD(Level))
    .Method(METHOD(SetLevel))
    .Method(Renamed(METHOD(SayText), "Say"))
    .Method(METHOD(Say))
    .With(Members{MEMBER(m_Level), MEMBER(s_Count), MEMBER(LitEvent),
                  MemberInfo::OfMethod<int64_t>(Renamed(METHOD(SizeOf<int64_t>), "SizeOf"))});

// Its colour hides the one in the base, which shows where a lookup looks first.
class PaperLantern : public Lantern {
  REFLECTED(PaperLantern);
  std::string colour = "white";
};
DESCRIBE(PaperLantern, "Test").Field(FIELD(colour));

TEST(ReflectionUtility, ReachesFieldsAndPropertiesThroughTheBases) {
  const auto lantern = Make<PaperLantern>();
  EXPECT_EQ(Reflection::GetField<std::string>(lantern, "colour"), "white");
  // Field and property reach the same member: 3 is written to m_Level and read through Level, then
  // 4 goes in through SetLevel.
  Reflection::SetField(lantern, "m_Level", int64_t{3});
  EXPECT_EQ(Reflection::GetProperty<int64_t>(lantern, "Level"), 3);
  Reflection::SetProperty(lantern, "Level", int64_t{4});
  EXPECT_EQ(lantern->Level(), 4);
  EXPECT_EQ(Reflection::GetProperty<std::string>(lantern, "Say"), "nothing") << "a property that has no setter";

  EXPECT_EQ(Reflection::GetField<int32_t>(TypeOf<PaperLantern>(), "s_Count"), 7);
  // Kinds and types do not mix: a static field is not found through an object, an int64_t is not
  // read as int32_t, and the method Level is no field.
  EXPECT_THROW(Reflection::GetField<int32_t>(lantern, "s_Count"), AbsentError);
  EXPECT_THROW(Reflection::GetField<int32_t>(lantern, "m_Level"), CastError);
  EXPECT_THROW(Reflection::GetField<int64_t>(lantern, "Level"), AbsentError);
  EXPECT_EQ(Reflection::GetField<int64_t>(lantern, ""), 0);
  EXPECT_EQ(Reflection::GetField<int64_t>(Ref<Lantern>(), "m_Level"), 0);
  // Setting through no name or on no object is as quiet as reading that way, and changes nothing.
  Reflection::SetField(lantern, "", int64_t{5});
  Reflection::SetProperty(lantern, "", int64_t{5});
  Reflection::SetField(Ref<Lantern>(), "m_Level", int64_t{5});
  EXPECT_EQ(lantern->Level(), 4);
}

TEST(ReflectionUtility, ChoosesMethodsByTheirExactTypes) {
  const auto lantern = Make<PaperLantern>();
  EXPECT_EQ(Reflection::Invoke<std::string>(lantern, "Say"), "nothing");
  // The parameter types pick the overload that takes a string; below, the type argument picks the
  // template instance, where sizeof(int64_t) is 8.
  EXPECT_EQ(Reflection::Invoke<std::string>(lantern, "Say", {&TypeOf<std::string>()}, {"hello"}), "hello");
  EXPECT_EQ(Reflection::Invoke<int32_t>(TypeOf<Lantern>(), "SizeOf", {}, {}, {&TypeOf<int64_t>()}), 8);
  EXPECT_TRUE(Is<PaperLantern>(Reflection::Invoke<Ref<Lantern>>(TypeOf<PaperLantern>(), "New")));

  // SetLevel takes an int64_t and no conversion is tried. This lookup returns null, while Invoke
  // throws for a missing name.
  EXPECT_EQ(Reflection::GetMethodEx(lantern, "SetLevel", {&TypeOf<int32_t>()}), nullptr);
  EXPECT_THROW(Reflection::Invoke(lantern, "Missing"), AbsentError);
  EXPECT_THROW(Reflection::Invoke<int64_t>(lantern, "Say"), CastError);
  EXPECT_EQ(Reflection::Invoke<int64_t>(Ref<Lantern>(), "Level"), 0);
}

TEST(ReflectionUtility, AddsAHandlerOnlyOnce) {
  const auto lantern = Make<Lantern>();
  int sum = 0;
  const Event<int>::Handler handler = [&](int value) { sum += value; };
  Reflection::AddEventHandler(lantern, "LitEvent", handler);
  // A second entry would make the sum 2, and a failed removal would add 10.
  Reflection::AddEventHandler(lantern, "LitEvent", handler);
  lantern->LitEvent.Raise(1);
  Reflection::RemoveEventHandler(lantern, "LitEvent", handler);
  lantern->LitEvent.Raise(10);
  EXPECT_EQ(sum, 1);
}

TEST(ReflectionUtility, ListsAModuleAndThoseAboveIt) {
  const auto& modules = Reflection::GetReferenceAssemblies(CodeModule::Of(TypeOf<Singleton>()));
  // An ASSERT, because modules[1] is read next. The order counts too: the module itself comes
  // first.
  ASSERT_THAT(modules, testing::ElementsAre(CodeModule{"orvanta"}, CodeModule{"tests"}));
  EXPECT_THAT(modules[1].Types(), testing::Contains(&TypeOf<Lantern>()));
  EXPECT_THAT(Reflection::GetReferenceAssemblies({"project"}), testing::IsEmpty());
}

}  // namespace
}  // namespace orvanta
