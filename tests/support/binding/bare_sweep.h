#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/common.h"
#include "support/orvanta/runtime_fixture.h"

namespace binding {

/// How long each class of a sweep lives, in frames.
struct BareLife {
  int framesOn = 1;     // run before it is switched off
  bool backOn = false;  // switched on again, and read or fired again, before it is destroyed
  int framesAfter = 1;  // run after it is destroyed, for whatever it left behind
};

/// Judges the errors that one class of a sweep logged. Without one they are taken and asked nothing of.
using BareErrors = std::function<void(std::string_view name, const std::vector<std::string>& errors)>;

// Each sweep makes every class by name (`prefix` + name; with a prefix, the class must be registered under exactly that
// name) on an object of its own, with nothing configured, lives it as `life` says, destroys it while the scene runs on,
// and hands its errors to `errors`. A class that throws (also where the engine's guard takes the exception and logs
// it), crashes or is missing fails the test under its name.

/// Providers: read, run, switched off (and on for a frame, and read again), destroyed.
void SweepBareProviders(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors = {});
/// Renderers, each beside an event listener that would fire it: run, fired, switched off, destroyed. `life.backOn` is
/// not used.
void SweepBareRenderers(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors = {});
/// Any other component: run, switched off (and on for a frame), destroyed.
void SweepBareComponents(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                         BareLife life, const BareErrors& errors = {});

}  // namespace binding
