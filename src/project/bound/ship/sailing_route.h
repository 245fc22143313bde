// The sea map's committed route and its targets, for the renderers that draw and play it.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class SailingLineAcceptor;

struct SailingRoute {
  /// A JSON array of texts, each a point `{"x": 12.5000, "y": -3.2500}` with four decimals.
  static std::string Write(const std::vector<Vec2>& points);
  /// Empty for a text that does not parse, whole.
  static std::vector<Vec2> Read(std::string_view text);
  /// The committed route in the device's preferences, relative to the island it starts from.
  static std::vector<Vec2> Load();
  static void Save(const std::vector<Vec2>& points);
  /// The first registered acceptor of the line whose rectangle holds the world origin, skipping the island at `own`.
  static Ptr<SailingLineAcceptor> TargetOf(Ptr<Component> line, std::optional<Vec2i> own);
  /// Whether the acceptor's rectangle holds the world origin, the middle of the view.
  static bool Covers(const SailingLineAcceptor& acceptor);
};

}  // namespace project
