#pragma once

#include "display/animation/keys.h"
#include "display/common.h"
#include "engine/scene/scene_object.h"

namespace display {

/// The value of a field that can only jump: an integer, enum or switch; a text; an asset.
using DiscreteValue = std::variant<int64_t, std::string, Ref<RefCounted>>;

/// One plain value in a live object: a described field, a part of one, or an object's own switch.
class FieldHandle {
 public:
  explicit FieldHandle(Ptr<SceneObject> object) : m_Item(object), m_Type(&TypeOf<bool>()) {}
  FieldHandle(Ptr<Component> component, const TypeInfo& type, void* address)
      : m_Item(component), m_Type(&type), m_Address(address) {}

  /// The component, or the object whose switch this is. Once that is gone, nothing else may be called.
  Ptr<SceneItem> Item() const { return m_Item; }
  bool IsSwitch() const { return !m_Address; }
  friend bool operator==(const FieldHandle&, const FieldHandle&) = default;

  double Real() const;
  DiscreteValue Discrete() const;
  // These return whether the component must be told of a change.
  bool SetReal(double value) const;
  bool SetDiscrete(const DiscreteValue& value) const;

 private:
  Weak<SceneItem> m_Item;
  const TypeInfo* m_Type;
  void* m_Address = nullptr;
};

/// The keys of one plain value of a clip, and the way to it from the animated object.
struct AnimatedField {
  /// Reads the keys of one written field, such as "SpriteRenderer:color". A record gives one entry for each of its
  /// parts that the keys mention.
  static std::vector<AnimatedField> Read(const AssetFile& file, const std::string& path, std::string_view name,
                                         const Json& keys);

  bool IsReal() const { return !reals.IsEmpty(); }
  float End() const { return std::max(reals.End(), discretes.End()); }
  /// Nothing when the object or its component is not there.
  std::optional<FieldHandle> Find(const SceneObject& root) const;

  std::string path;
  /// Null for the object's own switch.
  const TypeInfo* component = nullptr;
  /// A field of the component, and then a field of each record in turn.
  std::vector<const FieldInfo*> steps;
  /// Only one of the two has keys.
  Keys<double> reals;
  Keys<DiscreteValue> discretes;
};

}  // namespace display
