// How the ship's parts are joined, as the dock's rules read it on the worker.
#pragma once

#include "rules/common.h"

namespace rules {

/// One connector of a ship part.
struct ShipLink {
  Uid module = 0;
  /// The module of the connector that it meets, if that is a module's.
  std::optional<Uid> partner;
  /// It meets the main ship itself.
  bool toMainBase = false;
  /// Its module is joined to the main ship, be it through others.
  bool toMain = false;
};

/// The connectors on display, told by the scene that shows them. Any thread.
class ShipLinks {
 public:
  using Source = std::vector<ShipLink> (*)();

  /// Set once, as the program loads.
  static void SetSource(Source source) { s_Source = source; }
  /// Empty while nothing shows the ship.
  static std::vector<ShipLink> Snapshot() {
    const Source source = s_Source.load();
    return source ? source() : std::vector<ShipLink>();
  }

 private:
  static inline std::atomic<Source> s_Source = nullptr;
};

}  // namespace rules
