/*
 * Turns property names into small numbers and keeps shader values in a list searched by those
 * numbers. The getters go through Find and read a missing entry as empty, while the setters go
 * through FindOrAdd and so create it.
 */
#include "display/render/shader_properties.h"

namespace display {

DESCRIBE(Vec4, "Engine").Field(FIELD(x)).Field(FIELD(y)).Field(FIELD(z)).Field(FIELD(w));

PropertyId::PropertyId(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, int, std::less<>> indices;
  // Ids may be made on several threads, and all of them share this table.
  const std::lock_guard lock(mutex);
  auto found = indices.find(name);
  // The first name gets 0, the next 1, and so on. Numbers depend on the order of first use, so
  // they mean nothing outside this run.
  if (found == indices.end()) found = indices.emplace(name, static_cast<int>(indices.size())).first;
  m_Index = found->second;
}

PropertyId PropertyId::MainColor() {
  static const PropertyId id("_Color");
  return id;
}

PropertyId PropertyId::MainTexture() {
  static const PropertyId id("_MainTex");
  return id;
}

Vec4 ShaderProperties::GetVector(PropertyId id) const {
  const Value* value = Find(id);
  return value ? value->numbers : Vec4{};
}

Rgba ShaderProperties::GetColor(PropertyId id) const {
  const Vec4 numbers = GetVector(id);
  return {numbers.x, numbers.y, numbers.z, numbers.w};
}

Texture* ShaderProperties::GetTexture(PropertyId id) const {
  const Value* value = Find(id);
  return value ? value->texture.Get() : nullptr;
}

// An entry has room for both numbers and a texture, and setting one leaves the other as it was.
void ShaderProperties::SetVector(PropertyId id, Vec4 value) { FindOrAdd(id).numbers = value; }
void ShaderProperties::SetTexture(PropertyId id, Ref<Texture> value) { FindOrAdd(id).texture = std::move(value); }

bool ShaderProperties::SameValues(const ShaderProperties& other) const {
  // Entries are compared pair by pair, so the same values added in another order count as
  // different. Textures must be the same object, not merely look alike.
  return std::ranges::equal(m_Values, other.m_Values, [](const Value& a, const Value& b) {
    return a.id == b.id && a.numbers == b.numbers && a.texture.Get() == b.texture.Get();
  });
}

const ShaderProperties::Value* ShaderProperties::Find(PropertyId id) const {
  for (const Value& value : m_Values) {
    if (value.id == id) return &value;
  }
  return nullptr;
}

ShaderProperties::Value& ShaderProperties::FindOrAdd(PropertyId id) {
  if (const Value* value = Find(id)) return const_cast<Value&>(*value);
  // The reference holds only until the next entry is added, so callers write through it at once.
  return m_Values.emplace_back(Value{id});
}

}  // namespace display
