// What the decorators of this folder share.
#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// Names an instance of a decorator template.
template <class T>
void DescribeDecorator(std::string_view name) {
  DescribeAs<T>("Tarnwick.DataDecorator." + std::string(name));
}

/// An Int64's or a Double's number; 0 for anything else.
inline double NumberIn(Ptr<Object> value) {
  if (Ptr<Int64> integer = As<Int64>(value)) return static_cast<double>(integer->Value());
  return ValueOf(As<Double>(value));
}

/// A list with an element of its own for each element of the source list, made once.
template <class From, class To>
class MappedListDecorator : public DataDecoratorOf<List<To>, List<From>> {
  REFLECTED(MappedListDecorator);

 protected:
  virtual PlainOf<To> Convert(Ptr<From> element) const = 0;

 private:
  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }

  Ref<Object> Initialize() override {
    this->Watch(dataProvider);
    Ref<List<To>> result = List<To>::New();
    Update(*result);
    return result;
  }
  void OnValueChange() override { Update(*this->Result()); }
  void Dispose() override { RecycleAll(std::exchange(m_Made, {})); }

  void Update(List<To>& result) {
    Made former = std::exchange(m_Made, {});
    std::vector<Ref<Object>> elements;
    for (const Ref<Object>& source : dataProvider.Value()) {
      Ref<To>& made = m_Made[source];
      if (!made) made = former.GetOr(source);
      if (!made) made = To::New(Convert(Cast<From>(source)));
      former.Remove(source);
      elements.push_back(made);
    }
    ShareElements(result, elements);
    RecycleAll(former);
  }

  using Made = OrderedMap<Ref<Object>, Ref<To>>;
  static void RecycleAll(const Made& made) {
    for (const auto& [source, element] : made) DataProvider::Recycle(element);
  }

  Input<ICollectionList> dataProvider;
  Made m_Made;
};

}  // namespace binding
