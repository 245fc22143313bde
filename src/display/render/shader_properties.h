#pragma once

#include "display/common.h"
#include "display/render/texture.h"

namespace display {

struct Vec4 {
  RECORD(Vec4);

  float x = 0, y = 0, z = 0, w = 0;

  friend constexpr bool operator==(const Vec4&, const Vec4&) = default;
};

/// The name of a shader property, such as "_Color". A text will do wherever one is asked for; keep the id where the
/// look-up would be repeated often.
class PropertyId {
 public:
  PropertyId(std::string_view name);
  PropertyId(const char* name) : PropertyId(std::string_view(name)) {}

  static PropertyId MainColor();    ///< "_Color"
  static PropertyId MainTexture();  ///< "_MainTex"

  bool operator==(const PropertyId&) const = default;

 private:
  int m_Index;
};

/// Values for a shader, by name: those of a material, or those that one renderer puts in their place.
/// A value that is not there reads as zero, or as no texture.
class ShaderProperties {
 public:
  bool Has(PropertyId id) const { return Find(id) != nullptr; }
  bool IsEmpty() const { return m_Values.empty(); }

  float GetFloat(PropertyId id) const { return GetVector(id).x; }
  Vec4 GetVector(PropertyId id) const;
  Rgba GetColor(PropertyId id) const;
  Texture* GetTexture(PropertyId id) const;

  void SetFloat(PropertyId id, float value) { SetVector(id, {value, 0, 0, 0}); }
  void SetVector(PropertyId id, Vec4 value);
  void SetColor(PropertyId id, Rgba value) { SetVector(id, {value.r, value.g, value.b, value.a}); }
  void SetTexture(PropertyId id, Ref<Texture> value);

  /// Whether both hold the same values, set in the same order.
  bool SameValues(const ShaderProperties& other) const;

 private:
  struct Value {
    PropertyId id;
    Vec4 numbers;
    Ref<Texture> texture;
  };

  const Value* Find(PropertyId id) const;
  Value& FindOrAdd(PropertyId id);

  std::vector<Value> m_Values;
};

}  // namespace display
