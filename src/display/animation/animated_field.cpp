/*
 * Turns the written keys of a named field into animated fields of plain values, and finds those
 * fields again in a live scene. Read resolves the name into a component and a chain of steps, and
 * splits records until each entry holds only numbers or only discrete values. Find walks the same
 * steps from a root object and yields a FieldHandle, which reads and writes the field in place.
 * The setters report whether they changed the field.
 */
#include "display/animation/animated_field.h"

#include "base/text/text.h"
#include "display/ui/rect_transform.h"
#include "engine/assets/field_reader.h"

namespace display {
namespace {

const FieldInfo& RequireAnimatedField(const TypeInfo& type, std::string_view name) {
  const FieldInfo* field = type.FindField(name);
  if (!field) throw ContentError(Format("{0} has no field \"{1}\"", type.Name(), name));
  return *field;
}

/// Takes the written values of one field apart into plain ones.
class FieldKeysReader {
 public:
  FieldKeysReader(const AssetFile& file, const std::string& path, std::string_view name) : m_Reader(file.path) {
    m_Place.path = path;
    // The object's own switch has neither component nor steps. Type() then answers bool, and Find
    // hands out the object itself.
    if (name == "active") return;
    const auto [className, fieldNames] =
        Contains(name, ":") ? SplitOnce(name, ':') : std::pair(std::string_view(), name);
    const std::vector<std::string> names = Split(fieldNames, '.');
    if (!className.empty()) {
      m_Place.component = &FindClass(className, TypeOf<Component>());
    } else {
      // Transform takes precedence, and RectTransform is chosen only for a name that Transform
      // lacks. If neither has it, Transform is chosen and the loop below throws.
      const bool ofRect = !TypeOf<Transform>().FindField(names[0]) && TypeOf<RectTransform>().FindField(names[0]);
      m_Place.component = ofRect ? &TypeOf<RectTransform>() : &TypeOf<Transform>();
    }
    for (const std::string& each : names) {
      // The first step is looked up in the component, and each later one in the type of the step
      // before it.
      m_Place.steps.push_back(&RequireAnimatedField(m_Place.steps.empty() ? *m_Place.component : Type(), each));
    }
  }

  // Records come back here part by part through AddPart, so only plain values reach the key lists.
  void Add(KeyTime time, const Json& value) {
    if (Type().Kind() == TypeKind::Record) return AddRecord(time, value);
    if (Type().Kind() == TypeKind::Float || Type().Kind() == TypeKind::Double)
      return Entry().reals.Add(time, value.Number());
    Entry().discretes.Add(time, ReadDiscrete(value));
  }

  std::vector<AnimatedField> Take() { return std::move(m_Fields); }

 private:
  const TypeInfo& Type() const { return m_Place.steps.empty() ? TypeOf<bool>() : m_Place.steps.back()->Type(); }

  // One entry for each chain of steps: keys for color.r at times 0 and 1 land in the same one. The
  // reference holds only until another entry is added.
  AnimatedField& Entry() {
    const auto found = std::ranges::find(m_Fields, m_Place.steps, &AnimatedField::steps);
    return found == m_Fields.end() ? m_Fields.emplace_back(m_Place) : *found;
  }

  void AddRecord(KeyTime time, const Json& value) {
    const TypeInfo& type = Type();
    if (value.IsObject()) {
      for (const auto& [name, member] : value.Members()) AddPart(RequireAnimatedField(type, name), time, member);
    } else if (type == TypeOf<Rgba>() && value.IsString()) {
      Rgba color;
      m_Reader.Read(value, type, &color);
      // The order has to match Rgba's own fields, since the array form goes by position.
      AddRecord(time, Json::Array{double{color.r}, double{color.g}, double{color.b}, double{color.a}});
    } else if (value.IsArray() && value.Items().size() <= type.OwnFields().size()) {
      // A shorter array is accepted: two numbers for a record of three fields add keys to the
      // first two, and the third gets none at this time.
      for (size_t i = 0; i < value.Items().size(); ++i) AddPart(type.OwnFields()[i], time, value.Items()[i]);
    } else {
      value.Reject(Format("a {0}", type.Name()));
    }
  }

  void AddPart(const FieldInfo& part, KeyTime time, const Json& value) {
    // m_Place serves as a stack during the descent, so the step must come off again before the
    // next part is read.
    m_Place.steps.push_back(&part);
    Add(time, value);
    m_Place.steps.pop_back();
  }

  DiscreteValue ReadDiscrete(const Json& value) const {
    const TypeInfo& type = Type();
    if (type.Kind() == TypeKind::Bool) return int64_t{value.Bool()};
    if (type.Kind() == TypeKind::String) return value.String();
    if (type.Kind() == TypeKind::Integer || type.Kind() == TypeKind::Enum) {
      // Zeroed room for an integer or enum of any width. It is written and read back through the
      // same type, which settles size and sign.
      int64_t storage = 0;
      m_Reader.Read(value, type, &storage);
      return type.GetInteger(&storage);
    }
    // Of the pointers, only owning ones to assets can be animated.
    if (type.Kind() != TypeKind::Pointer || type.IsWeak() || !type.Element().IsA(TypeOf<Asset>())) {
      throw ContentError(Format("a {0} cannot be animated", type.FullName()));
    }
    Ref<RefCounted> asset;
    m_Reader.Read(value, type, &asset);
    return asset;
  }

  FieldReader m_Reader;
  /// Where the value that is being read belongs. It has no keys.
  AnimatedField m_Place;
  std::vector<AnimatedField> m_Fields;
};

template <class T>
bool ChangeField(void* address, const T& value) {
  T& field = *static_cast<T*>(address);
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// Meant for Float and Double only; whatever is not a Float is read as a double.
double FieldHandle::Real() const {
  return m_Type->Kind() == TypeKind::Float ? *static_cast<float*>(m_Address) : *static_cast<double*>(m_Address);
}

bool FieldHandle::SetReal(double value) const {
  // Narrowed before the comparison: a float set to 0.1 never equals the double 0.1, and would
  // otherwise count as changed every time.
  if (m_Type->Kind() == TypeKind::Float) return ChangeField(m_Address, static_cast<float>(value));
  return ChangeField(m_Address, value);
}

DiscreteValue FieldHandle::Discrete() const {
  switch (m_Type->Kind()) {
    case TypeKind::Bool:
      // The object's own setting, whatever its parents' may be.
      return int64_t{IsSwitch() ? m_Item->Owner()->ActiveSelf() : *static_cast<bool*>(m_Address)};
    case TypeKind::String:
      return *static_cast<std::string*>(m_Address);
    case TypeKind::Pointer:
      return Ref<RefCounted>(m_Type->GetPointer(m_Address));
    default:
      return m_Type->GetInteger(m_Address);
  }
}

// Goes by what the value holds, which must suit the field's type: text, an asset, or a number for
// all other kinds.
bool FieldHandle::SetDiscrete(const DiscreteValue& value) const {
  if (const auto* text = std::get_if<std::string>(&value)) return ChangeField(m_Address, *text);
  if (const auto* asset = std::get_if<Ref<RefCounted>>(&value)) {
    if (m_Type->GetPointer(m_Address) == asset->Get()) return false;
    m_Type->SetPointer(m_Address, asset->Get());
    return true;
  }
  const int64_t number = std::get<int64_t>(value);
  if (IsSwitch()) {
    m_Item->Owner()->SetActive(number != 0);
    // No field of a component was written, so no change is reported.
    return false;
  }
  if (m_Type->Kind() == TypeKind::Bool) return ChangeField(m_Address, number != 0);
  return m_Type->GetInteger(m_Address) != number && m_Type->SetInteger(m_Address, number);
}

std::vector<AnimatedField> AnimatedField::Read(const AssetFile& file, const std::string& path, std::string_view name,
                                               const Json& keys) {
  FieldKeysReader reader(file, path, name);
  ReadKeys(keys, [&](KeyTime time, const Json& value) { reader.Add(time, value); });
  return reader.Take();
}

// Gives nothing when the child or its component is absent, so one animation can be tried on
// objects that lack some parts.
std::optional<FieldHandle> AnimatedField::Find(const SceneObject& root) const {
  const Ptr<SceneObject> object = root.FindChild(path);
  if (!object) return std::nullopt;
  if (!component) return FieldHandle(object);
  const Ptr<Component> holder = object->FindComponent(*component);
  if (!holder) return std::nullopt;
  // The first step leads from the component to its field, and each further one from a record to a
  // part within it. The address points into the component, so it is valid only while that lives.
  void* address = steps.front()->In(*holder);
  for (const FieldInfo* part : std::span(steps).subspan(1)) address = part->InRecord(address);
  return FieldHandle(holder, steps.back()->Type(), address);
}

}  // namespace display
