#pragma once

#include <type_traits>

#include "binding/base/data_consumer.h"
#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace binding {

/// Provides whatever object a test gives it.
class GivenProvider : public DataProvider {
  REFLECTED(GivenProvider);

 public:
  /// Rebuilds with another object, or none.
  void Give(Ref<Object> value) {
    m_Given = std::move(value);
    ReDoInitialize();
  }
  const TypeInfo& Type() const override { return m_Given ? m_Given->GetTypeInfo() : TypeOf<Object>(); }

 private:
  Ref<Object> Initialize() override { return m_Given; }

  Ref<Object> m_Given;
};

/// Sets an authored field by name, as a scene file would. The value is of exactly the field's type, or an object; for
/// an array, a std::vector<Any> of those.
void SetField(Reflected& object, std::string_view name, const Any& value);

using FieldValues = std::initializer_list<std::pair<std::string_view, Any>>;

/// Adds a component with these fields set; to a new object unless one is given. It need not have a header:
///
///     auto both = AddBound<DataProvider>("DDAnd", {{"dataProviders", std::vector<Any>{Given(a), Given(b)}}});
Ptr<Component> AddComponentByName(std::string_view type, FieldValues fields, Ptr<SceneObject> object);
template <class T = DataProvider>
Ptr<T> AddBound(std::string_view type, FieldValues fields = {}, Ptr<SceneObject> object = nullptr) {
  return Cast<T>(AddComponentByName(type, fields, object));
}

/// A renderer added as AddBound adds it, with an event listener of its own that keeps it listening while enabled.
Ptr<DataRenderer> AddListening(std::string_view type, FieldValues fields = {}, Ptr<SceneObject> object = nullptr);

/// A runtime fixture with the two steps that most renderer tests repeat: a renderer added listening, and a value set
/// as the game would set it, each settled before the test looks.
template <class Base>
class Listens : public Base {
  static_assert(std::is_base_of_v<orvanta::RuntimeTest, Base>);

 protected:
  Ptr<DataRenderer> Listening(std::string_view type, FieldValues fields, Ptr<SceneObject> object = nullptr) {
    const auto renderer = AddListening(type, fields, object);
    this->Settle();
    return renderer;
  }
  /// Sets the value on the worker, where the game changes values.
  template <class T, class V>
  void Set(const Ref<T>& value, V given) {
    this->OnWorker([&] { value->SetValue(std::move(given)); });
    this->Settle();
  }
};

/// Notes the name of its object each time it runs, for a test of what runs and in what order:
/// `"Dialog": {"components": {"NameNote": {}}}`.
class NameNote : public ValueRenderer {
  REFLECTED(NameNote);

 public:
  /// The names noted since the last call, one after the other.
  static std::string Taken() { return std::exchange(s_Noted, ""); }

 private:
  void Execute() override { s_Noted += Owner()->Name(); }

  static inline std::string s_Noted;
};

/// Writes down what its source tells it of each rebuild: "start gone new end ".
class Hearer : public ValueRenderer {
  REFLECTED(Hearer);

 public:
  /// On an object of its own, having read the source's first value.
  static Ptr<Hearer> Of(Ptr<DataProvider> source);

  Input<> input;
  std::string heard;

 private:
  void Execute() override {}
  void ReInitializingStart(Ptr<DataProvider> source) override;
  void ReInitializing(Ptr<DataProvider> source) override;
  void ReDoInitializeFrom(Ptr<DataProvider> source) override;
  void ReInitializingEnd(Ptr<DataProvider> source) override;
};

/// A provider of that object, on an object of its own.
Ptr<GivenProvider> Given(Ref<Object> value);

/// The numbers of a list provider's value, in order; none while it has no list.
std::vector<int64_t> NumbersOf(Ptr<DataProvider> provider);

/// The provider's plain value: `Shown<Int64>(provider)`.
template <class T>
auto Shown(Ptr<DataProvider> provider) {
  return Cast<T>(provider->Value())->Value();
}

/// Does for the binding layer what the logic runtime would.
class BindingDriver : public SingletonOf<BindingDriver>, public Singleton::ILateUpdate {
  REFLECTED(BindingDriver);

  void Initialize() override;
  void LateUpdate(float, float) override;
};

/// The binding layer over transactions, without the logic runtime.
class BindingTest : public RuntimeTest {
 protected:
  void SetUp() override;
};

}  // namespace binding
