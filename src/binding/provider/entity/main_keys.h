// For providers that read the variant of an entity or a flow which would hold if some main keys had other values, such
// as the yield of the next level.
#pragma once

#include "binding/base/value_types.h"
#include "binding/common.h"
#include "binding/provider/entity/entity_provider.h"

namespace binding {

/// The entity's dynamic properties that take part in choosing variants. One that is no Int64 is a CastError.
OrderedMap<Tid, Ref<Int64>> MainKeysOf(const Entity& entity);

// The four ways to say what a main key should be: set or shifted, by a provider or by a constant.

struct MainKeyAny {
  RECORD(MainKeyAny);

  int64_t Apply(int64_t) const { return *value; }
  const Input<Int64>& Source() const { return value; }

  int64_t dynamicPropertyId = 0;
  Input<Int64> value;
};

struct MainKeyCustomAny {
  RECORD(MainKeyCustomAny);

  int64_t Apply(int64_t) const { return value; }

  int64_t dynamicPropertyId = 0;
  int64_t value = 0;
};

struct MainKeyOffset {
  RECORD(MainKeyOffset);

  int64_t Apply(int64_t real) const { return real + *offset; }
  const Input<Int64>& Source() const { return offset; }

  int64_t dynamicPropertyId = 0;
  Input<Int64> offset;
};

struct MainKeyCustomOffset {
  RECORD(MainKeyCustomOffset);

  int64_t Apply(int64_t real) const { return real + offset; }

  int64_t dynamicPropertyId = 0;
  int64_t offset = 0;
};

/// An EntityReader that chooses a variant.
class VariantReader : public EntityReader {
  REFLECTED(VariantReader);

 protected:
  /// The properties to choose by.
  virtual Ref<PropertyMap> ChoosingProperties(const Entity& target) const { return target.DynamicPropertyMap(); }
};

/// Makes a VariantReader choose by substitute main keys, none of which goes below 0. The first entry for a key applies.
template <class Base, class TOffset>
class WithMainKeys final : public Base {
  REFLECTED(WithMainKeys);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(offsets), "动态属性偏移"); }

 public:
  using Offset = TOffset;

  std::vector<Offset> offsets = std::vector<Offset>(1);

 private:
  void GetDataProviderRelied(DataProvider::ProviderList& list) override {
    Base::GetDataProviderRelied(list);
    if constexpr (requires { &Offset::Source; }) {
      for (const Offset& offset : offsets) list.push_back(offset.Source());
    }
  }

  Ref<PropertyMap> ChoosingProperties(const Entity& target) const override {
    auto properties = PropertyMap::New();
    for (const auto& [id, real] : MainKeysOf(target)) {
      const auto offset = std::ranges::find(offsets, id, &Offset::dynamicPropertyId);
      const int64_t value = offset == offsets.end() ? real->Value() : offset->Apply(real->Value());
      properties->SetItem(id, std::max<int64_t>(value, 0));
    }
    return properties;
  }
};

/// The four substituting forms of a VariantReader, in the order of their classes in DescribeMainKeyForms.
inline constexpr FamilyForm kMainKeyForms[] = {
    {"ForAny", "（绝对动态属性）"},
    {"ForCustomAny", "（自定义绝对动态属性）"},
    {"ForOffset", "（相对动态属性）"},
    {"ForCustomOffset", "（自定义相对动态属性）"},
};

/// Registers the four substituting forms of a VariantReader, each by its whole name in the order of kMainKeyForms
/// ("...ForAny" first). Call it from ON_LOAD.
template <class Base>
void DescribeMainKeyForms(FamilyNames names, std::string_view menu = {}, std::string_view library = ISLAND_LIBRARY) {
  static const TypeInfo* const types[] = {
      &TypeOf<WithMainKeys<Base, MainKeyAny>>(),
      &TypeOf<WithMainKeys<Base, MainKeyCustomAny>>(),
      &TypeOf<WithMainKeys<Base, MainKeyOffset>>(),
      &TypeOf<WithMainKeys<Base, MainKeyCustomOffset>>(),
  };
  DescribeFamily(names, kMainKeyForms, types, menu, library);
}

}  // namespace binding
