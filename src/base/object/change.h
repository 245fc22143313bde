#pragma once

#include <type_traits>
#include <utility>

namespace base {

/// Sets the field, and says whether that changed it, by its ==: `if (Change(m_Color, color)) SetMeshDirty();`
template <class T>
bool Change(T& field, std::type_identity_t<T> value) {
  const bool changed = !(field == value);
  field = std::move(value);
  return changed;
}

}  // namespace base
