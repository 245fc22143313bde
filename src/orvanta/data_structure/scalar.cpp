/*
 * Builds the full names under which observable classes are registered, and instantiates the ten
 * plain scalar classes once for the whole program.
 */
#include "orvanta/data_structure/scalar.h"

namespace orvanta {
namespace {

/// As content spells a generic argument.
std::string ArgumentName(const TypeInfo& type) {
  if (type == TypeOf<int64_t>()) return "long";
  if (type == TypeOf<int32_t>()) return "int";
  if (type == TypeOf<std::string>()) return "string";
  if (type == TypeOf<Any>()) return "object";
  return type.Kind() == TypeKind::Pointer ? type.Element().FullName() : type.FullName();
}

}  // namespace

void detail::NameObservable(Description type, std::string_view name, std::initializer_list<const TypeInfo*> arguments) {
  std::string fullName = Format("Orvanta.DataStructure.{0}", name);
  char separator = '<';
  // The exchange yields '<' before the first argument and ',' before later ones; with no arguments
  // the name gets no brackets.
  for (const TypeInfo* argument : arguments) fullName += std::exchange(separator, ',') + ArgumentName(*argument);
  if (arguments.size() > 0) fullName += '>';
  type.Named(std::move(fullName), ISLAND_LIBRARY);
}

// The header declares these instantiations extern, so users of the ten classes link against the
// ones made here.
#define ORVANTA_DEFINE_SCALAR(T, Name) \
  template class ObjectOf<T>;          \
  template class Scalar<T>;            \
  ON_LOAD(Name) { TypeOf<Name>(); }
ORVANTA_FOR_EACH_SCALAR(ORVANTA_DEFINE_SCALAR)

}  // namespace orvanta
