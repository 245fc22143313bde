/*
 * Checks type tests and conversions, bit masks, file listing and scene paths against small made-up
 * inputs. Fruit, Pear and the baskets give the type tests a hierarchy with type arguments, the
 * file test works in a temporary folder, and PathTest builds a small tree of scene objects.
 */
#include "base/system/files.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/bit_utility.h"
#include "orvanta/utility/path_utility.h"
#include "support/base/temp_folder.h"
#include "support/engine/engine_test.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

struct Fruit : Reflected {
  REFLECTED(Fruit);

 public:
  static Ref<Fruit> New(int weight) {
    auto fruit = Make<Fruit>();
    fruit->weights = {weight};
    return fruit;
  }
  // Needs at least one weight: the front of an empty vector is undefined.
  int Value() const { return weights.front(); }

  std::vector<int32_t> weights;
};
DESCRIBE(Fruit, "Test").Field(FIELD(weights));

struct Pear : Fruit {
  REFLECTED(Pear);
};
template <class T>
struct Basket : Reflected {
  REFLECTED(Basket);
};
struct PearBasket : Basket<Pear> {
  REFLECTED(PearBasket);
};

template <class Type, class Target>
bool Matches() {
  return BaseUtility::Is(&TypeOf<Type>(), &TypeOf<Target>());
}

TEST(BaseUtility, IsLooksIntoTypeArguments) {
  // The inner parentheses keep the macro from splitting its argument at the template's comma.
  EXPECT_TRUE((Matches<Pear, Fruit>()));
  EXPECT_TRUE((Matches<Basket<Basket<Pear>>, Basket<Basket<Fruit>>>()));
  EXPECT_TRUE((Matches<PearBasket, Basket<Pear>>()));
  EXPECT_TRUE(BaseUtility::Is<Basket>(&TypeOf<Basket<int64_t>>()));

  // A basket of pears passes for one of fruits, but not the other way round, and number types must
  // match exactly.
  EXPECT_FALSE((Matches<Basket<Fruit>, Basket<Pear>>()));
  EXPECT_FALSE((Matches<Basket<int64_t>, Basket<int32_t>>()));
  // The form that takes a template looks at the type itself, not at its bases.
  EXPECT_FALSE(BaseUtility::Is<Basket>(&TypeOf<PearBasket>()));
  EXPECT_FALSE(BaseUtility::Is(nullptr, &TypeOf<Fruit>()));
}

TEST(BaseUtility, ConvertsJoinsAndCopies) {
  const std::vector<int> weights = {3, 4};
  std::vector<Ref<Fruit>> fruits;
  for (Ref<Fruit> fruit : BaseUtility::Cast<Fruit>(weights)) fruits.push_back(fruit);
  EXPECT_EQ(BaseUtility::ToString(BaseUtility::Cast(fruits), "+"), "3+4");
  // Lists within lists are flattened; the empty one leaves an empty place between two commas.
  EXPECT_EQ(BaseUtility::ToString(std::vector<std::vector<std::string>>{{"a", "b"}, {}, {"c"}}, ","), "a,b,,c");

  const Ref<Fruit> copy = BaseUtility::Clone(fruits[0]);
  fruits[0]->weights.clear();
  EXPECT_EQ(copy->Value(), 3);
}

TEST(BitUtility, WorksOnWholeMasks) {
  int64_t flag = 0b0001;
  BitUtility::Set(flag, 0b0110, true);
  // 0001 with 0110 set is 0111; clearing 1010 leaves 0101, which holds only one of the two bits of
  // 0110.
  BitUtility::Set(flag, 0b1010, false);
  EXPECT_EQ(flag, 0b0101);
  EXPECT_FALSE(BitUtility::Is(flag, 0b0110));
  EXPECT_TRUE(BitUtility::Is(flag, 0));
}

TEST(PathUtility, FiltersByTheLastTwoExtensions) {
  const TempFolder folder;
  const Path root = folder.Root();
  for (const char* name : {"a.txt", "b.META", "sub/c.PDB.bytes", "sub/d", "sub/e.png.bytes"})
    WriteFile(root / name, "");
  using List = std::vector<std::string>;

  // The first list leaves out and the second picks. Case is ignored, so .meta drops b.META, and
  // .pdb finds c.PDB.bytes by its last extension but one.
  EXPECT_THAT(PathUtility::GetAllFiles(root, List{".meta"}),
              UnorderedElementsAre(root / "a.txt", root / "sub/c.PDB.bytes", root / "sub/d", root / "sub/e.png.bytes"));
  EXPECT_THAT(PathUtility::GetAllFiles(root, List{}, List{".pdb"}), ElementsAre(root / "sub/c.PDB.bytes"));

  EXPECT_THAT(PathUtility::GetAllFiles(root / "x"), testing::IsEmpty());
  // Makes the folders above the last name, but nothing for the name itself.
  PathUtility::EnsureDirectory(root / "x/y/file");
  EXPECT_TRUE(std::filesystem::is_empty(root / "x/y"));
}

/// A(B(C), D) in the scene "Main".
class PathTest : public EngineTest {
 protected:
  // Members are made in the order declared: the scene first, and each parent before its children.
  Ptr<Scene> scene = Scene::Create("scenes/Main.scene");
  Ref<SceneObject> a = SceneObject::Create("A");
  Ref<SceneObject> b = SceneObject::Create("B", a);
  Ref<SceneObject> c = SceneObject::Create("C", b);
  Ref<SceneObject> d = SceneObject::Create("D", a);
};

TEST_F(PathTest, NamesTheSceneAndThePlaces) {
  // The number is the place among siblings: B is 0 and D, made after it, is 1.
  EXPECT_EQ(BaseUtility::GetPath(d->GetTransform()), "Main/A[0]/D[1]");
  EXPECT_EQ(BaseUtility::GetPath(c, false), "Main/A/B/C");
  EXPECT_EQ(BaseUtility::GetPath(c, false, /*ignoreForm=*/true), "Main/A/B/C") << "no form to stop at";
  DestroyNow(c);
  EXPECT_EQ(BaseUtility::GetPath(c), "");
}

}  // namespace
}  // namespace orvanta
