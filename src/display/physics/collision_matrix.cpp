/*
 * While enabled, switches off the collisions between the pairs of layers that its rules name, and
 * switches them on again when disabled. The pairs are kept as numbers in m_Ignored, so disabling
 * undoes exactly what enabling did, even if the rules have changed since.
 */
#include "display/physics/physics.h"

namespace display {

/// Says which layers do not collide, for as long as it is running.
class CollisionMatrix final : public Component {
  REFLECTED(CollisionMatrix);

 public:
  struct Rule {
    RECORD(Rule);

    std::string layer;
    std::vector<std::string> ignores;
  };

 private:
  void OnEnabled() override {
    for (const Rule& rule : rules) {
      // All names are resolved before the first pair is switched off, so an unknown name throws
      // while the layers are still as they were.
      for (const std::string& other : rule.ignores) m_Ignored.emplace_back(LayerNamed(rule.layer), LayerNamed(other));
    }
    for (const auto& [a, b] : m_Ignored) Physics::SetLayersCollide(a, b, false);
  }

  void OnDisabled() override {
    for (const auto& [a, b] : std::exchange(m_Ignored, {})) Physics::SetLayersCollide(a, b, true);
  }

  /// A layer by its name, or by its number.
  int LayerNamed(const std::string& name) const {
    // The check for an empty name is needed because all_of holds for an empty string, which
    // std::stoi would refuse.
    if (!name.empty() && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) {
      // Three digits or more count as too large without being parsed, so std::stoi cannot
      // overflow. Such a text is then looked up as a name.
      const int number = name.size() <= 2 ? std::stoi(name) : Layers::kCount;
      if (number < Layers::kCount) return number;
    }
    const int layer = Layers::Find(name);
    if (layer < 0) throw Error(Format("{0}: rules: there is no layer \"{1}\"", *this, name));
    return layer;
  }

  std::vector<Rule> rules;
  std::vector<std::pair<int, int>> m_Ignored;
};

DESCRIBE(CollisionMatrix::Rule, "Engine.CollisionMatrix").Field(FIELD(layer)).Field(FIELD(ignores));
DESCRIBE(CollisionMatrix, "Engine").Field(FIELD(rules));

}  // namespace display
