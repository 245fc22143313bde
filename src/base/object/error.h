#pragma once

#include <stdexcept>
#include <string_view>

namespace base {

/// What all our code throws. An error is an ordinary outcome: hooks, flows and worker items log it and carry on.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Something absent was used: an empty pointer, a missing row, a singleton that does not exist.
class AbsentError : public Error {
 public:
  using Error::Error;
};

class CastError : public Error {
 public:
  using Error::Error;
};

/// A bad index, or a missing or duplicate key.
class KeyError : public Error {
 public:
  using Error::Error;
};

// Out of line, so that the checks in inline code stay small.
[[noreturn]] void ThrowAbsent(std::string_view what);
[[noreturn]] void ThrowAbsent(const std::type_info& type);
[[noreturn]] void ThrowBadCast(const std::type_info& from, const std::type_info& to);
[[noreturn]] void ThrowBadIndex(long long index, size_t size);
[[noreturn]] void ThrowMissingKey();
[[noreturn]] void ThrowDuplicateKey();

/// Hands the exception being handled to whoever reports them: the log, which sets itself here at load.
void ReportThrown();
/// What ReportThrown calls; returns the former one.
using ThrownReporter = void (*)();
ThrownReporter SetThrownReporter(ThrownReporter reporter);

/// The C++ name of a type, for messages.
std::string ReadableName(const std::type_info& type);

/// `items[index]`, or a KeyError. Use it for every index that comes from content or from the wire.
template <class Items>
decltype(auto) At(Items&& items, long long index) {
  if (index < 0 || static_cast<size_t>(index) >= std::size(items)) ThrowBadIndex(index, std::size(items));
  return items[index];
}

}  // namespace base
