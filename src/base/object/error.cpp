/*
 * Builds the messages for failed checks and throws the matching Error class, and passes a caught
 * exception on through a replaceable hook.
 */
#include "base/object/error.h"

#include <cxxabi.h>

#include <atomic>

namespace base {

std::string ReadableName(const std::type_info& type) {
  // The demangler allocates with malloc, so free must release the result; it gives null on
  // failure, and then the raw name is used.
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                   std::free);
  return name ? name.get() : type.name();
}

namespace {

constinit std::atomic<ThrownReporter> s_ThrownReporter = nullptr;

}  // namespace

// The reporter gets no argument, so call this inside a catch block, where std::current_exception
// can still reach the exception.
void ReportThrown() {
  if (const ThrownReporter reporter = s_ThrownReporter.load()) reporter();
}

ThrownReporter SetThrownReporter(ThrownReporter reporter) { return s_ThrownReporter.exchange(reporter); }

void ThrowAbsent(std::string_view what) { throw AbsentError("An absent " + std::string(what) + " was used"); }

void ThrowAbsent(const std::type_info& type) { ThrowAbsent(ReadableName(type)); }

void ThrowBadCast(const std::type_info& from, const std::type_info& to) {
  throw CastError("Cannot cast " + ReadableName(from) + " to " + ReadableName(to));
}

void ThrowBadIndex(long long index, size_t size) {
  throw KeyError("Index " + std::to_string(index) + " is out of range for " + std::to_string(size) + " items");
}

void ThrowMissingKey() { throw KeyError("The key is not present"); }

void ThrowDuplicateKey() { throw KeyError("The key is already present"); }

}  // namespace base
