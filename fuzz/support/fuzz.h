// A fuzz target. A base::Error is the proper answer to bad input; any other exception, and any crash, leak or hang, is
// a finding.
//
//     FUZZ(std::string_view input) { ParseThing(input); }
#pragma once

#include "base/system/log.h"
#include "support/base/sandbox.h"

#define FUZZ(parameter)                                                     \
  static void FuzzOne(std::string_view);                                    \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                      \
    ::base::EnterSandbox();                                                 \
    ::base::Log::SetEcho(false);                                            \
    return 0;                                                               \
  }                                                                         \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    try {                                                                   \
      FuzzOne({reinterpret_cast<const char*>(data), size});                 \
    } catch (const ::base::Error&) {                                        \
    }                                                                       \
    return 0;                                                               \
  }                                                                         \
  static void FuzzOne(parameter)
