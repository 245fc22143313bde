#pragma once

#include "engine/assets/json.h"

namespace engine {

/// Sets described fields from JSON, by the rules of docs/engine/scenes.md. Throws ContentError, naming the field.
class FieldReader {
 public:
  /// Gives the scene object or component of a type that a reference leads to, or throws.
  using ObjectFinder = std::function<Ref<RefCounted>(const TypeInfo& type, std::string_view reference)>;

  /// `file` is the path of the asset that the values stand in. Without `objects` only templates can be referred to.
  explicit FieldReader(std::string file, ObjectFinder objects = {})
      : m_File(std::move(file)), m_Objects(std::move(objects)) {}

  void Read(const Json& value, const TypeInfo& type, void* target) const;
  /// Fields that are not written keep their values.
  void ReadFields(const Json& members, Reflected& object) const;
  void ReadField(std::string_view name, const Json& value, Reflected& object) const;

 private:
  void ReadRecord(const Json& value, const TypeInfo& type, void* record) const;
  void ReadArray(const Json& value, const TypeInfo& type, void* array) const;
  void ReadPointer(const Json& value, const TypeInfo& type, void* pointer) const;
  Ref<RefCounted> Follow(const TypeInfo& type, std::string_view reference) const;

  std::string m_File;
  ObjectFinder m_Objects;
};

/// The class derived from `base` that has this dotted name, or the only one whose name ends so. Throws ContentError.
const TypeInfo& FindClass(std::string_view name, const TypeInfo& base);
/// A new object of the class that the member "$type" names, or of `base` without one.
Ref<Reflected> CreateAsWritten(const Json& members, const TypeInfo& base);

}  // namespace engine
