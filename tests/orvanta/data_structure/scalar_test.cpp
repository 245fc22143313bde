/*
 * Checks the observable scalars: who hears of a change and in what order, how transactions and
 * threads affect it, and how objects are compared, converted, pooled and destroyed. Most cases
 * attach handlers that append to the fixture's list, make a change and compare the text from
 * Heard, which also empties the list. Numbers such as EventVersion and Life are compared with a
 * reading taken earlier in the same case where the starting value is not fixed. Objects come from
 * a pool, so several cases depend on when the last Ref is let go.
 */
#include "orvanta/utility/base_utility.h"
#include "support/orvanta/transaction_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

enum class Weather { Clear, Storm };
DESCRIBE_ENUM(Weather, "Test", Clear, Storm);

using ScalarTest = TransactionTest;

TEST_F(ScalarTest, AChangeIsToldAtOnceThenTypedUntypedAndGlobally) {
  const Ref<Int64> value = Int64::New(1);
  const int32_t version = value->EventVersion();
  value->OnValueChangedRealTime.Add([&] { heard.push_back("now"); });
  value->OnValueChanged.Add([&](Ptr<Object>, int64_t a, int64_t b) { heard.push_back(Format("typed{0}{1}", a, b)); });
  Listen(value);
  const Subscription global =
      Object::OnGlobalValueChanged.Subscribe([&](Ptr<Object>, int32_t number, const Reference&, const Reference&) {
        // The difference comes out as 0, so the global handler is given the number from before the
        // change, although EventVersion stands one higher afterwards.
        heard.push_back(ToText(number - version));
      });
  const Subscription set = Int64::OnSetEvent.Subscribe([&] { heard.push_back("set"); });

  value->SetValue(2);
  EXPECT_EQ(Heard(), "set now typed12 1>2 0");
  // Assigning the held value again still raises the set event, but no change handler runs and
  // neither number moves.
  value->SetValue(2);
  EXPECT_EQ(Heard(), "set");
  EXPECT_EQ(value->EventVersion(), version + 1);
  EXPECT_EQ(value->Version(), 1);
}

// The changes to 2 and 3 are made while the one to 1 is still being told, so each is told after
// it: 0>1 is heard first. The handler then throws on 2, which is logged and keeps 1>2 from the
// later listener, and 2>3 follows as usual.
TEST_F(ScalarTest, AHandlersOwnChangeWaitsItsTurnAndItsErrorIsLogged) {
  Ref<Int64> value = Int64::New();
  Listen(value);
  value->OnValueChangedRealTime.Add([&](Ptr<Object>, int64_t, int64_t now) {
    if (now == 1) {
      value->SetValue(2);
      value->SetValue(3);
      // Drops the case's own reference while changes are still waiting, so telling them must not
      // depend on the caller holding the object.
      value = nullptr;
    }
    if (now == 2) throw Error("handler");
  });
  value->SetValue(1);
  EXPECT_EQ(Heard(), "0>1 2>3");
  EXPECT_EQ(log.Errors().size(), 1u);
}

// The outer layer found 10 and the inner one 11. The first Break goes from 13 straight to 11, the
// second from 15 straight to 10. Each rollback is told as one change, without a stop at the values
// in between.
TEST_F(ScalarTest, ARollbackGoesBackToTheValueItsLayerFound) {
  const Ref<Int64> coins = Registered(Int64::New(10));
  coins->OnValueChangedRealTime.Add(
      [&](Ptr<Object>, int64_t a, int64_t b) { heard.push_back(Format("{0}>{1}", a, b)); });
  manager->Start();
  coins->SetValue(11);
  manager->Start();
  coins->SetValue(12);
  coins->SetValue(13);
  manager->Break();
  EXPECT_EQ(coins->Value(), 11);
  coins->SetValue(14);
  coins->SetValue(15);
  manager->Break();
  EXPECT_EQ(coins->Value(), 10);
  EXPECT_EQ(Heard(), "10>11 11>12 12>13 13>11 11>14 14>15 15>10");
}

TEST_F(ScalarTest, AnotherThreadSeesTheChangeNumbersOnlyOnceTheTransactionEnds) {
  const Ref<Int64> coins = Registered(Int64::New(10));
  const int32_t before = coins->EventVersion();
  // Reads the number on another thread, which is outside the transaction opened here.
  const auto seenElsewhere = [&] { return Elsewhere([&] { return coins->UnseenEventVersion(); }); };
  manager->Start();
  coins->SetValue(11);
  coins->SetValue(12);
  EXPECT_EQ(coins->EventVersion(), before + 2);
  EXPECT_EQ(coins->UnseenEventVersion(), before + 2);
  // Two changes were made, yet the other thread still reads the number from before the Start. It
  // sees both at once after the commit.
  EXPECT_EQ(seenElsewhere(), before);
  manager->Commit(true);
  EXPECT_EQ(seenElsewhere(), before + 2);

  // The same rule for a list, where adding an item is the change. How far the number moves is left
  // open, so the check is just that it differs.
  const auto bag = Registered(List<Int64>::New(std::vector{1}));
  const int32_t bagBefore = bag->EventVersion();
  manager->Start();
  bag->AddItem(Int64::New(2));
  EXPECT_NE(bag->UnseenEventVersion(), bagBefore);
  EXPECT_EQ(Elsewhere([&] { return bag->UnseenEventVersion(); }), bagBefore);
  manager->Commit(true);
}

TEST_F(ScalarTest, AnAssignmentFromAnotherThreadIsToldWithTheHeldValueThenRefused) {
  const Ref<Int64> coins = Registered(Int64::New(10));
  std::vector<std::string> sets;
  const Subscription set = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>>, int64_t a, int64_t b) { sets.push_back(Format("{0}>{1}", a, b)); });
  manager->Start();
  coins->SetValue(11);
  // The other thread's assignment is announced against 11, the value held inside the open
  // transaction, and then throws. The value stays 11.
  EXPECT_THROW(Elsewhere([&] { coins->SetValue(12); }), Error);
  manager->Commit(true);
  // The refused one is told at once, as this thread is in no transaction; the other at the commit.
  EXPECT_THAT(sets, ElementsAre("11>12", "10>11"));
  EXPECT_EQ(coins->Value(), 11);
}

TEST_F(ScalarTest, WhatCountsAsAChange) {
  // Tells whether an assignment moved the event number, which is how a change is recognised here.
  const auto changes = [](const auto& scalar, auto value) {
    const int32_t before = scalar->EventVersion();
    scalar->SetValue(value);
    return scalar->EventVersion() != before;
  };
  // Vectors must differ by more than a small tolerance: 0.000005 is no change, 0.00001 is one. NaN
  // is unequal to itself, so assigning it again counts as a change, while -0.0 equals 0.0 and does
  // not.
  EXPECT_FALSE(changes(Vector2::New(), Vec2{0.000005f, 0}));
  EXPECT_TRUE(changes(Vector2::New(), Vec2{0.00001f, 0}));
  EXPECT_TRUE(changes(Double::New(NAN), NAN));
  EXPECT_FALSE(changes(Double::New(), -0.0));
}

TEST_F(ScalarTest, EqualityAndText) {
  EXPECT_TRUE(Int64::New(5)->Equals(Int64::New(5)));
  EXPECT_TRUE(Int64::New(5)->Equals(int64_t{5}));
  // The bare 5 is a 32-bit int, so it does not equal a 64-bit scalar of the same number.
  EXPECT_FALSE(Int64::New(5)->Equals(5));
  EXPECT_TRUE(AreEqual(Enum<Weather>::New(Weather::Storm), Enum<Weather>::New(Weather::Storm)));
  EXPECT_FALSE(Enum<Weather>::New()->Equals(Weather::Clear));
  EXPECT_TRUE(AreEqual(nullptr, nullptr));
  EXPECT_FALSE(AreEqual(nullptr, Int64::New()) || AreEqual(Int64::New(), nullptr));

  EXPECT_EQ(Format("{0} {1} {2} {3} {4}", Color::New({1, 0.5f, 0, 1}), Vector2::New({1.5f, -2}), Boolean::New(true),
                   Byte::New(200), Enum<Weather>::New(Weather::Storm)),
            "RGBA(1.000, 0.500, 0.000, 1.000) (1.50, -2.00) True 200 Storm");
  // An absent String reads as empty text, but an absent enum has no value to fall back on and
  // throws.
  EXPECT_EQ(ValueOf(Ref<String>()), "");
  EXPECT_THROW(ValueOf(Ref<Enum<Weather>>()), AbsentError);
}

TEST_F(ScalarTest, UntypedCopiesKeepToTheClass) {
  const Ref<Object> target = Int64::New(7);
  BaseUtility::SetValue(target, Int64::New(5));
  // Int64 takes neither a Double nor a 32-bit 1, and after both refusals it still holds the 5
  // copied before.
  EXPECT_THROW(BaseUtility::SetValue(target, Double::New(1)), CastError);
  EXPECT_THROW(target->SetValue(1), CastError);
  EXPECT_EQ(target->GetValue().Get<int64_t>(), 5);
  // A null source resets the target to its default, and a null target is ignored without an error.
  BaseUtility::SetValue(target, nullptr);
  EXPECT_EQ(target->ToString(), "0");
  BaseUtility::SetValue(nullptr, target);
}

// Numbers are widened to the scalar classes at hand: an int becomes Int64, and a vector of floats
// a list of Double. A uint64_t or an enum has no counterpart and gives null. An object that is
// already a Ref comes back as itself.
TEST_F(ScalarTest, FromObject) {
  const auto described = [](const Any& value) {
    const Ref<Object> object = Object::FromObject(value);
    if (!object) return std::string("none");
    const auto list = As<ICollection>(object);
    return object->GetTypeInfo().Name() + ' ' + (list ? Contents(list) : object->ToString());
  };
  EXPECT_EQ(described(7), "Int64 7");
  EXPECT_EQ(described(uint8_t{7}), "Byte 7");
  EXPECT_EQ(described("a"), "String a");
  EXPECT_EQ(described(std::vector{1.5f, 2.f}), "List<Orvanta.DataStructure.Double> 0=1.5 1=2");
  EXPECT_EQ(described(std::vector{true}), "List<Orvanta.DataStructure.Boolean> 0=True");
  EXPECT_EQ(described(uint64_t{7}), "none");
  EXPECT_EQ(described(Weather::Storm), "none");
  const Ref<Int64> own = Int64::New();
  EXPECT_TRUE(Same(Object::FromObject(own), own));
}

// Recycle resets the object at once, but it can be handed out again only after the last Ref is
// gone. Until then New returns another object, as the differing hash codes show.
TEST_F(ScalarTest, ARecycledObjectIsReusedOnlyOnceNobodyHoldsItAndComesBackClean) {
  Ref<Int64> first = Int64::New(7);
  const int32_t life = first->Life();
  const uint64_t identity = first->GetHashCode();
  Listen(first);
  // The handler still reads 7, so OnRecycle runs before the value is reset. The listener hears
  // nothing of the return to 0.
  first->OnRecycle.Add([&] { heard.push_back(first->ToString()); });
  first->Recycle();
  EXPECT_EQ(Heard(), "7");
  EXPECT_EQ(first->Value(), 0);
  EXPECT_EQ(first->EventVersion(), 2);  // counted anew from 1, then the return to 0
  EXPECT_EQ(first->Version(), 1);
  EXPECT_NE(Int64::New()->GetHashCode(), identity);

  first->SetValue(9);
  Listen(first);
  // Letting go of the last Ref puts the object back in the pool, and the next New returns it with
  // the same hash code. The value 9 and the second listener are gone.
  first = nullptr;
  const Ref<Int64> second = Int64::New();
  EXPECT_EQ(second->GetHashCode(), identity);
  EXPECT_EQ(second->Life(), life + 2);
  EXPECT_EQ(second->Value(), 0);
  second->SetValue(1);
  EXPECT_EQ(Heard(), "");
}

// All 1002 are held at once, so they are distinct objects. The pool keeps 1000 of them and the
// other 2 are destroyed when the vector lets go. Recycling alone destroys nothing, which is why
// counting may start after it.
TEST_F(ScalarTest, AFullPoolLetsTheRestBeDestroyed) {
  int destroyed = 0;
  std::vector<Ref<Byte>> bytes(1002);
  for (Ref<Byte>& byte : bytes) byte = Byte::New();
  for (Ref<Byte>& byte : bytes) byte->Recycle();
  const Subscription count = Object::OnGlobalDestroy.Subscribe([&] { ++destroyed; });
  bytes.clear();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(ScalarTest, AnObjectTellsItsOwnWatchersAsItGoes) {
  Ref<Int64> kept = Int64::New(1), dropped = Int64::New(2);
  // Taken beforehand, as dropped is null by the time the address is compared.
  const void* address = dropped.Get();
  std::vector<const void*> told;
  const auto note = [&](Ptr<Object> object) { told.push_back(object.Get()); };
  const Subscription onKept = kept->OnDestroy.Subscribe(note), onDropped = dropped->OnDestroy.Subscribe(note);
  dropped = nullptr;
  EXPECT_EQ(told, std::vector{address});
}

// Objects go to the innermost open scope of their own thread. 2 belongs to the inner scope, 3 to
// the outer one again, and 9 to neither because another thread made it. The scope keeps its
// objects alive: nothing else holds them, yet their text can be read at the end.
TEST_F(ScalarTest, StatisticsScopesNestAndKeepToTheirThread) {
  const auto stop = [] {
    std::vector<std::string> texts;
    // The list is held by the loop's own variable, so it outlives the walk over its items.
    for (const auto list = Object::StopStatistics(); const Ref<Object>& each : *list) texts.push_back(each->ToString());
    return texts;
  };
  Object::StartStatistics();
  Int64::New(1);
  Object::StartStatistics();
  Int64::New(2);
  Elsewhere([] { Int64::New(9); });
  EXPECT_THAT(stop(), ElementsAre("2"));
  Int64::New(3);
  EXPECT_THAT(stop(), ElementsAre("1", "3"));
  // With both scopes closed there is none left to stop, and the result is null.
  EXPECT_FALSE(Object::StopStatistics());
}

TEST(ObservableTypes, AreKnownToTheRegistry) {
  // The registered name spells a 64-bit key as long.
  const TypeInfo* counts = TypeRegistry::Find("Orvanta.DataStructure.Dictionary<long,Orvanta.DataStructure.Int64>");
  ASSERT_TRUE(counts);
  EXPECT_TRUE((Is<Dictionary<int64_t, Int64>>(counts->Create())));
  EXPECT_TRUE(counts->IsA(TypeOf<ICollectionDictionary>()));
  // The bare template matches whatever its arguments are. With arguments, Any stands for every key
  // and Object covers Int64, but an int32_t key does not match a 64-bit one.
  EXPECT_TRUE(BaseUtility::Is<Dictionary>(counts));
  EXPECT_TRUE(BaseUtility::Is(counts, &TypeOf<Dictionary<Any, Object>>()));
  EXPECT_FALSE(BaseUtility::Is(counts, &TypeOf<Dictionary<int32_t, Object>>()));
  EXPECT_TRUE(Is<Int64>(TypeRegistry::Create("Orvanta.DataStructure.Int64")));
}

}  // namespace
}  // namespace orvanta
