/*
 * Checks how a Reference is tagged, read and compared. Reference::New picks the tag from the
 * static type of its argument, and a typed read throws when the tag or the class of the carried
 * object does not fit. IsWrongTag tells those two failures apart for the cases below. Equality
 * comes in three forms that disagree on purpose: ==, Equals and the stricter IsSameKey.
 */
#include "orvanta/data_structure/observables.h"
#include "support/common.h"

namespace orvanta {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

enum class Tide { Low, High };

// The wrong tag is a plain Error; only an object of the wrong class is a CastError.
template <class F>
bool IsWrongTag(F read) {
  // CastError has to be caught ahead of Error: in the other order the general handler would take
  // both. A read that does not throw ends in false as well.
  try {
    read();
  } catch (const CastError&) {
    return false;
  } catch (const Error& error) {
    return std::string_view(error.what()).find("不是类型") != std::string_view::npos;
  }
  return false;
}

TEST(Reference, TheStaticTypePicksTheTag) {
  EXPECT_EQ(Reference::New(int64_t{5}).int64Value(), 5);
  EXPECT_EQ(Reference::New(Rgba{1, 0, 0, 1}).colorValue(), (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(Reference::New("text").stringValue(), "text");
  // A bare 5 is an int, so it gets the 32-bit tag and is no int64_t.
  EXPECT_FALSE(Reference::New(5).Is<int64_t>());
  EXPECT_TRUE(Reference::New(Tide::High).Is<Tide>());
  EXPECT_THAT([] { Reference::New(Tide::High).int32Value(); }, ThrowsMessage<Error>(HasSubstr("objectValue不是类型")));

  // Is looks through the Any to the int64_t inside, but the tag stays that of a boxed value, so
  // the direct read is refused.
  const Reference boxed = Reference::New(Any(int64_t{7}));
  EXPECT_TRUE(boxed.Is<int64_t>());
  EXPECT_TRUE(IsWrongTag([&] { boxed.int64Value(); }));
}

TEST(Reference, CarriesObjectsOrNone) {
  const Ref<String> text = String::New("a");
  const Reference carried = Reference::New(text);
  EXPECT_TRUE(Same(carried.StringValue(), text));
  EXPECT_TRUE(carried.Is<Object>());
  EXPECT_THROW(carried.Int64Value(), CastError);
  EXPECT_THROW(carried.stringValue(), CastError);
  EXPECT_THROW(Reference::New("a").ObjectValue(), CastError);
  EXPECT_TRUE(IsWrongTag([] { Reference::New(int64_t{7}).ObjectValue(); }));
  EXPECT_TRUE(IsWrongTag([] { Reference().boolValue(); }));

  // A null object is still a value: the reference is not default and ObjectValue returns null,
  // where a default Reference throws.
  const Reference none = Reference::New(Ref<Object>());
  EXPECT_FALSE(none.IsDefault());
  EXPECT_FALSE(none.ObjectValue());
  EXPECT_THAT([] { Reference().ObjectValue(); },
              ThrowsMessage<Error>("defaultValue不是类型Orvanta.DataStructure.Object"));
}

TEST(Reference, Equality) {
  const auto of = [](auto value) { return Reference::New(value); };
  const Reference none = of(Ref<Object>());
  // Vectors compare with a tolerance: 0.000009 apart is equal, 0.00001 apart is not. Plain floats
  // compare exactly, so 1.0f and 1.0000001f differ, 0.0 equals -0.0 and NaN differs from itself.
  // Two default references are unequal, while two null objects are equal.
  const struct {
    Reference a, b;
    bool equal;
  } cases[] = {
      {{}, {}, false},
      {of(5), of(int64_t{5}), false},
      {of(Vec2{0, 0}), of(Vec2{0.000009f, 0}), true},
      {of(Vec2{0, 0}), of(Vec2{0.00001f, 0}), false},
      {of(1.0f), of(1.0000001f), false},
      {of(0.0), of(-0.0), true},
      {of(std::nan("")), of(std::nan("")), false},
      {of(Int64::New(3)), of(Int64::New(3)), true},
      {of("a"), of("a"), true},
      {none, none, true},
      {none, of(Int64::New(0)), false},
      {of(Int64::New(0)), none, false},
  };
  for (const auto& [a, b, equal] : cases) {
    EXPECT_EQ(a == b, equal) << a.ToString() << " and " << b.ToString();
    EXPECT_EQ(a.Equals(b), equal);
  }
  // A default reference equals nullptr here, though it does not equal another default one.
  EXPECT_TRUE(Reference().Equals(nullptr));
  EXPECT_TRUE(of(int64_t{5}).Equals(Int64::New(5)));
  // The 5 is an int, and a 64-bit reference does not equal a 32-bit number.
  EXPECT_FALSE(of(int64_t{5}).Equals(5));
}

// As keys, references are one only with one type and the same value: a 32-bit 5 is not the key of a 64-bit 5.
TEST(Reference, AKeyIsTheSameOnlyOfOneTypeAndValue) {
  const auto of = [](auto value) { return Reference::New(value); };
  EXPECT_TRUE(of(5).IsSameKey(of(5)));
  EXPECT_FALSE(of(5).IsSameKey(of(int64_t{5})));
  EXPECT_FALSE(of(5).IsSameKey(of(6)));
  EXPECT_FALSE(of(1.0f).IsSameKey(of(std::bit_cast<int32_t>(1.0f)))) << "the same bits, of another type";
}

}  // namespace
}  // namespace orvanta
