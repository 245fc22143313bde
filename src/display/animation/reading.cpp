/*
 * Walks JSON objects and lists, and puts the key or index being read in front of the message of an
 * Error thrown there. Nested calls each add theirs, so the outermost place comes first.
 */
#include "display/animation/reading.h"

namespace display {

void ReadWithin(std::string_view place, const std::function<void()>& read) {
  try {
    read();
  } catch (const Error& error) {
    throw ContentError(Format("{0}: {1}", place, error.what()));
  }
}

void ReadMembers(const Json& object, const std::function<void(const std::string&, const Json&)>& read) {
  if (object.IsNull()) return;
  for (const auto& [key, value] : object.Members()) ReadWithin(key, [&] { read(key, value); });
}

void ReadItems(const Json& list, const std::function<void(const Json&)>& read) {
  if (list.IsNull()) return;
  for (size_t index = 0; const Json& item : list.Items()) ReadWithin(Format("[{0}]", index++), [&] { read(item); });
}

void RequireAmount(std::string_view name, double value) {
  // NaN is not below 0, so isfinite has to catch it.
  if (!std::isfinite(value) || value < 0) throw ContentError(Format("{0} must be a number of at least 0", name));
}

}  // namespace display
