/*
 * Describes a small family of types to the reflection system and then works on them through
 * TypeInfo alone. Plant is an abstract base, Bearing a template between, and Bean the concrete
 * class whose fields cover an enum, a vector of records, a float, an integer and a weak pointer.
 * The tests look types up by name and kinship, check their kinds and field lists, and then read,
 * write, call and copy through untyped addresses. Climber, Tendril and Vine serve only the search
 * for subclasses.
 */
namespace base {
namespace {

using testing::ElementsAre;

// An annotation: it is attached to a type or a field by its description and found again by its C++
// type.
struct Unit {
  std::string name;
};
struct IEdible {
  virtual ~IEdible() = default;
};

// The gap before 200 shows that an enumerator's value, not its position, is what gets written.
enum class Season : uint8_t { Spring, Autumn = 200 };
DESCRIBE_ENUM(Season, "Test", Spring, Autumn);

struct Stage {
  RECORD(Stage);
  Vec2 size;
};
DESCRIBE(Stage, "Test").Field(FIELD(size));

// Grow is pure virtual, so the registry knows this type by name but cannot create it.
class Plant : public Reflected {
  REFLECTED(Plant);

 public:
  virtual int Grow(int days, const std::string& care) = 0;
  int64_t height = 0;
  Weak<Plant> support;
};
// With annotates the type itself. For a field, the text is its label and what follows is its
// annotations.
DESCRIBE(Plant, "Test")
    .With(Unit{"cm"})
    .Field(FIELD(height), "高度", Unit{"mm"})
    .Relied(FIELD(support))
    .Method(METHOD(Grow));

template <class Fruit>
class Bearing : public Plant {
  REFLECTED(Bearing);
  // A template has no single type to describe from outside, so it does so from within, for each
  // Fruit it is used with.
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(fruit)); }
  Fruit fruit{};
};

class Bean : public Bearing<float>, public IEdible {
  REFLECTED(Bean);
  Bean() = default;
  // The growth is days times the length of care, so 2 and "sun" add 6.
  int Grow(int days, const std::string& care) override { return height += days * care.size(); }
  // The underscore only keeps the name clear of the keyword; the field is listed as "template".
  Season template_ = Season::Spring;
  std::vector<Stage> stages;
};
DESCRIBE(Bean, "Test.Farm").Implements<IEdible>().Field(FIELD(template_)).Field(FIELD(stages));

// A climber's kind is named only when it is first asked for, as a record that names itself is, and the first walk up
// from a vine asks for it.
class Climber : public Reflected {
  REFLECTED(Climber);
};
DESCRIBE(Climber, "Test");

class Tendril : public Climber {
  REFLECTED(Tendril);

 public:
  // Unlike its neighbours it is named by its own Describe, which runs when the type is first asked
  // for.
  static void Describe(DescriptionOf<Tendril> type) { type.Named("Test.Tendril", ISLAND_LIBRARY); }
};

class Vine : public Tendril {
  REFLECTED(Vine);
};
DESCRIBE(Vine, "Test");

TEST(Types, AreFoundByNameAndKinship) {
  const TypeInfo& bean = TypeOf<Bean>();
  EXPECT_EQ(TypeRegistry::Find("Game|Test.Farm.Bean"), &bean);
  EXPECT_THAT(TypeRegistry::FindBySuffix("Farm.Bean"), ElementsAre(&bean));
  // A suffix must begin at a whole part of the dotted name.
  EXPECT_THAT(TypeRegistry::FindBySuffix("arm.Bean"), ElementsAre());
  // Bearing<float> lies between the two but is not listed.
  EXPECT_THAT(TypeRegistry::SubclassesOf(TypeOf<Plant>()), ElementsAre(&bean));
  EXPECT_EQ(&TypeRegistry::Create("Test.Farm.Bean")->GetTypeInfo(), &bean);
  EXPECT_THROW(TypeRegistry::Create("Test.Plant"), Error);
  EXPECT_THROW(TypeRegistry::Create("Test.Weed"), Error);

  EXPECT_TRUE(bean.IsA(TypeOf<IEdible>()) && bean.IsA(TypeOf<Reflected>()));
  EXPECT_FALSE(TypeOf<Plant>().IsA(bean));
  EXPECT_EQ(&bean.FindGeneric<Bearing>()->Argument(0), &TypeOf<float>());
  EXPECT_EQ(TypeOf<Plant>().FindGeneric<Bearing>(), nullptr);
  // Bean carries no annotation of its own; the one found is Plant's.
  EXPECT_EQ(bean.Annotation<Unit>()->name, "cm");
}

// A type named while the subclasses were being sought is among them the next time they are asked for.
TEST(Types, ATypeNamedDuringASearchForSubclassesIsFoundByTheNext) {
  // The result is dropped on purpose: this walk up from Vine is what names Tendril, and the second
  // search must list both.
  TypeRegistry::SubclassesOf(TypeOf<Climber>());
  EXPECT_THAT(TypeRegistry::SubclassesOf(TypeOf<Climber>()),
              testing::UnorderedElementsAre(&TypeOf<Tendril>(), &TypeOf<Vine>()));
}

// Described fields make a plain struct a record, which is read and written field by field; a class stays a class.
TEST(Types, AreOfTheKindThatTheirDescriptionsMakeThem) {
  EXPECT_EQ(TypeOf<Stage>().Kind(), TypeKind::Record);
  EXPECT_EQ(TypeOf<Plant>().Kind(), TypeKind::Class);
  EXPECT_EQ(TypeOf<Bean>().Kind(), TypeKind::Class);
  EXPECT_EQ(TypeOf<IEdible>().Kind(), TypeKind::Opaque);
  EXPECT_EQ(TypeOf<Season>().Kind(), TypeKind::Enum);
}

TEST(Types, ListOwnFieldsBeforeTheirBases) {
  std::vector<std::string_view> names;
  for (const FieldInfo* field : TypeOf<Bean>().Fields()) names.push_back(field->name);
  // The order runs from Bean through Bearing<float> to Plant, and within each type as described.
  EXPECT_THAT(names, ElementsAre("template", "stages", "fruit", "height", "support"));

  const FieldInfo& height = *TypeOf<Bean>().FindField("height");
  EXPECT_EQ(height.label, "高度");
  EXPECT_EQ(height.annotations.Find<Unit>()->name, "mm");
  EXPECT_TRUE(TypeOf<Bean>().FindField("support")->relied && !height.relied);
}

TEST(Types, ReadAndWriteFieldsWithChecks) {
  const TypeInfo& type = TypeOf<Bean>();
  Ref<Plant> bean = Cast<Plant>(type.Create());

  const FieldInfo& season = *type.FindField("template");
  EXPECT_TRUE(season.Type().SetInteger(season.In(*bean), season.Type().FindEnumerator("Autumn")->value));
  // 256 does not fit the enum's uint8_t, so the write is refused and Autumn stays.
  EXPECT_FALSE(season.Type().SetInteger(season.In(*bean), 256));
  EXPECT_EQ(EnumName(season.Type().Box(season.In(*bean)).Get<Season>()), "Autumn");

  const FieldInfo& stages = *type.FindField("stages");
  // Resize, ElementAt and InRecord pass on bare addresses: the vector in the bean, its second
  // element, then the size within that element. Only the TypeInfo at each step knows what lies
  // there.
  stages.Type().Resize(stages.In(*bean), 2);
  const FieldInfo& size = *stages.Type().Element().FindField("size");
  size.Type().Unbox(size.InRecord(stages.Type().ElementAt(stages.In(*bean), 1)), Vec2{1, 2});
  EXPECT_EQ(static_cast<std::vector<Stage>*>(stages.In(*bean))->at(1).size.y, 2);
  EXPECT_THROW(stages.Type().ElementAt(stages.In(*bean), 2), KeyError);

  const FieldInfo& support = *type.FindField("support");
  support.Type().SetPointer(support.In(*bean), bean.Get());
  EXPECT_TRUE(Same(bean->support, bean));
  // A pointer is checked against the field's type, and a bare Reflected is no Plant.
  EXPECT_THROW(support.Type().SetPointer(support.In(*bean), Make<Reflected>().Get()), CastError);

  const MethodInfo& grow = *type.FindMethod("Grow");
  // Arguments must have the exact type: 2 is an int and "sun" is held as a std::string, but the
  // 2.0 below is a double and is not converted. The refused calls leave height at 6.
  EXPECT_EQ(grow.Call(bean, std::vector<Any>{2, "sun"}).Get<int>(), 6);
  EXPECT_THROW(grow.Call(bean, std::vector<Any>{2.0, "sun"}), CastError);
  EXPECT_THROW(grow.Call(bean), Error);

  // A copy field by field, as a scene's copy makes it: values and the objects pointed at alike.
  const Ref<Plant> copy = Cast<Plant>(type.Create());
  for (const FieldInfo* field : type.Fields()) field->Type().Assign(field->In(*copy), field->In(*bean));
  EXPECT_EQ(copy->height, 6);
  EXPECT_EQ(season.Type().Box(season.In(*copy)).Get<Season>(), Season::Autumn);
  const auto& copiedStages = *static_cast<std::vector<Stage>*>(stages.In(*copy));
  ASSERT_EQ(copiedStages.size(), 2u);
  EXPECT_EQ(copiedStages[1].size, (Vec2{1, 2}));
  EXPECT_TRUE(Same(copy->support, bean)) << "the same plant, not a copy of it";
}

}  // namespace
}  // namespace base
