/*
 * Builds components from type and field names given as text, and implements the helpers that
 * binding tests watch them with. AddComponentByName finds the type and sets the fields through
 * SetField; AddListening goes through it twice, once for the renderer and once for its listener.
 * Hearer notes the rebuild calls it receives and passes them on to its base, while BindingDriver
 * forwards its start and its late update to DataBinding.
 */
#include "support/binding/binding_test.h"
#include "binding/common.h"

#include "binding/base/data_binding.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/transaction/transaction_manager.h"

namespace binding {
namespace {

// Recurses through arrays: a value that holds a std::vector<Any> resizes the field to that many
// elements and unboxes each in its place, so nested vectors fill arrays of arrays and an empty one
// leaves no elements. Any other value goes straight to the type's own Unbox.
void UnboxField(const TypeInfo& type, void* address, const Any& value) {
  const auto* elements = value.TryGet<std::vector<Any>>();
  if (!elements) return type.Unbox(address, value);
  type.Resize(address, elements->size());
  for (size_t i = 0; i < elements->size(); ++i) UnboxField(type.Element(), type.ElementAt(address, i), (*elements)[i]);
}

}  // namespace

void SetField(Reflected& object, std::string_view name, const Any& value) {
  const FieldInfo* field = object.GetTypeInfo().FindField(name);
  if (!field) throw Error(Format("{0} has no field {1}", object.GetTypeInfo(), name));
  UnboxField(field->Type(), field->In(object), value);
}

Ptr<Component> AddComponentByName(std::string_view type, FieldValues fields, Ptr<SceneObject> object) {
  const auto types = TypeRegistry::FindBySuffix(type);
  // The suffix must fit exactly one registered type. None or several throws, and the count in the
  // message tells which it was.
  if (types.size() != 1) throw Error(Format("{0} types are named {1}", types.size(), type));
  if (!object) object = SceneObject::Create(std::string(type));
  return object->AddComponent(*types.front(), [&](Component& component) {
    for (const auto& [name, value] : fields) SetField(component, name, value);
  });
}

// The listener is given no object, so AddComponentByName creates one for it, apart from the
// renderer's.
Ptr<DataRenderer> AddListening(std::string_view type, FieldValues fields, Ptr<SceneObject> object) {
  const Ptr<DataRenderer> renderer = AddBound<DataRenderer>(type, fields, object);
  AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(renderer)}});
  return renderer;
}

std::vector<int64_t> NumbersOf(Ptr<DataProvider> provider) {
  std::vector<int64_t> numbers;
  // A value that is not an ICollectionList gives an empty result. The elements of a list are
  // expected to be Int64.
  if (const Ptr<ICollectionList> list = As<ICollectionList>(provider->Value())) {
    for (const Ref<Object>& element : *list) numbers.push_back(Cast<Int64>(element)->Value());
  }
  return numbers;
}

DESCRIBE(NameNote, "Tests");
DESCRIBE(Hearer, "Tests").Relied(FIELD(input));

// Nothing clears `heard` here, so a rebuild call that arrives during Do is already in it when the
// caller looks.
Ptr<Hearer> Hearer::Of(Ptr<DataProvider> source) {
  Ptr<Hearer> hearer =
      SceneObject::Create("Hearer")->AddComponent<Hearer>([&](Hearer& added) { added.input = source; });
  hearer->OpenEventListen();
  hearer->Do();
  return hearer;
}

// Each of these four overrides adds its word before it calls the base, so `heard` keeps the order
// of arrival even if the base call leads to another of them.
void Hearer::ReInitializingStart(Ptr<DataProvider> source) {
  heard += "start ";
  ValueRenderer::ReInitializingStart(source);
}

void Hearer::ReInitializing(Ptr<DataProvider> source) {
  heard += "gone ";
  ValueRenderer::ReInitializing(source);
}

void Hearer::ReDoInitializeFrom(Ptr<DataProvider> source) {
  heard += "new ";
  ValueRenderer::ReDoInitializeFrom(source);
}

void Hearer::ReInitializingEnd(Ptr<DataProvider> source) {
  heard += "end ";
  ValueRenderer::ReInitializingEnd(source);
}

Ptr<GivenProvider> Given(Ref<Object> value) {
  return SceneObject::Create("Given")->AddComponent<GivenProvider>([&](GivenProvider& given) { given.Give(value); });
}

void BindingDriver::Initialize() { DataBinding::InitializeOnLoad(); }

void BindingDriver::LateUpdate(float, float) { DataBinding::LateUpdate(); }

void BindingTest::SetUp() { Start<TransactionManager, BindingDriver>(); }

}  // namespace binding
