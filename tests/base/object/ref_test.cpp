/*
 * Checks Ref, Weak and Ptr through an object's two endings: it may be marked destroyed while
 * references still hold it, or released with its last Ref. Either way a Weak tests false but keeps
 * its identity, so it still serves as a key. Casts, a race for the last reference and the typed
 * box Any follow.
 */
#include <thread>

namespace base {
namespace {

struct INamed {
  virtual ~INamed() = default;
  virtual std::string Name() const = 0;
};

// The using declaration makes MarkDestroyed public, so a test can end an animal that is still
// referenced.
struct Animal : RefCounted {
  using RefCounted::MarkDestroyed;
  int legs = 4;
};

struct Goat : Animal, INamed {
  std::string Name() const override { return "goat"; }
};

TEST(Pointers, AbsentThrows) {
  EXPECT_THROW((void)Ref<Animal>()->legs, AbsentError);
  EXPECT_THROW((void)Weak<Animal>()->legs, AbsentError);
  EXPECT_THROW((void)Ptr<Animal>()->legs, AbsentError);
}

TEST(Pointers, DestroyedTestsFalseAndStaysAKey) {
  Ref<Animal> animal = Make<Animal>();
  Weak<Animal> weak = animal;
  std::unordered_map<Weak<Animal>, int> ages{{weak, 3}};

  animal->MarkDestroyed();
  EXPECT_FALSE(animal || weak || Ptr<Animal>(animal) || weak.Lock());
  // Destroyed is not freed: the Ref still holds the memory, so members can be read.
  EXPECT_EQ(animal->legs, 4);
  EXPECT_TRUE(Same(weak, animal));
  EXPECT_EQ(ages.at(animal), 3);

  animal = nullptr;
  EXPECT_EQ(ages.at(weak), 3);
  EXPECT_FALSE(ages.contains(Make<Animal>()));
}

TEST(Pointers, AWeakIsAliveOnlyWhileItsObjectIs) {
  const Ref<Animal> live = Make<Animal>(), destroyed = Make<Animal>();
  // The only Ref is a temporary that ends with this statement, which leaves a Weak that is set but
  // not alive.
  Weak<Animal> released = Make<Animal>();
  destroyed->MarkDestroyed();
  const std::tuple<const char*, Weak<Animal>, bool, bool> cases[] = {{"empty", Weak<Animal>(), false, false},
                                                                     {"of none", Ref<Animal>(), false, false},
                                                                     {"live", live, true, true},
                                                                     {"destroyed", destroyed, false, true},
                                                                     {"released", released, false, true}};
  for (const auto& [name, weak, alive, set] : cases) {
    EXPECT_EQ(weak.IsAlive(), alive) << name;
    EXPECT_EQ(weak.IsSet(), set) << name;
  }
}

TEST(Pointers, CastsAndInterfaces) {
  Ref<Animal> goat = Make<Goat>();
  Ref<INamed> named = Cast<INamed>(goat);
  Weak<INamed> weak = named;
  // Animal and INamed are separate bases of Goat, so their addresses may differ; Same must compare
  // the whole object.
  EXPECT_TRUE(Same(named, goat));
  goat = nullptr;
  EXPECT_EQ(weak->Name(), "goat");

  // As answers a wrong type with an empty Ref and Cast throws, though Cast lets an empty Ref
  // through.
  EXPECT_FALSE(As<Goat>(Make<Animal>()));
  EXPECT_FALSE(Cast<Goat>(Ref<Animal>()));
  EXPECT_THROW(Cast<Goat>(Make<Animal>()), CastError);
}

TEST(Pointers, LockRacesSafelyWithTheLastRelease) {
  for (int round = 0; round < 300; ++round) {
    Ref<Animal> animal = Make<Animal>();
    std::jthread reader([weak = Weak<Animal>(animal)] {
      while (Ref<Animal> locked = weak.Lock()) ASSERT_EQ(locked->legs, 4);
    });
    // The reader may hold a locked Ref at this moment; then its release is the last, and the next
    // Lock fails and ends its loop.
    animal = nullptr;
  }
}

TEST(AnyValue, KeepsItsExactType) {
  Any number = int32_t{7};
  EXPECT_EQ(number.Get<int32_t>(), 7);
  EXPECT_THROW(number.Get<int64_t>(), CastError);
  EXPECT_THROW(Any().Get<int32_t>(), AbsentError);
  EXPECT_TRUE(number.Equals(7));
  EXPECT_FALSE(number.Equals(int64_t{7}));
  EXPECT_EQ(Any("text").Get<std::string>(), "text");
  EXPECT_EQ(Any(1.5).ToString(), "1.5");

  Any object = Make<Goat>();
  // Objects are looser than values: a Goat comes out as any base or interface it has.
  EXPECT_EQ(object.Get<Ref<INamed>>()->Name(), "goat");
  EXPECT_FALSE(number.Is<Ref<RefCounted>>());
  // An empty Any gives an empty Ref, while asking it for a plain value throws.
  EXPECT_FALSE(Any().Get<Ref<Goat>>());
  EXPECT_FALSE(Any(std::vector<Ref<Goat>>()).Equals(std::vector<Ref<Goat>>()));
}

}  // namespace
}  // namespace base
