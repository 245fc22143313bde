// Every component of one subject's folder, each made by name with nothing configured, in a game started with no
// content of its own; how each kind is lived and destroyed is in support/binding/bare_sweep.h.
//
//     using WorldRenderers = BareComponentsTest;
//     TEST_F(WorldRenderers, EveryOneSurvivesBeingMadeBare) {
//       SweepBare({{Kind::Renderer, "", kRenderers, {.framesOn = 1, .framesAfter = 3}},
//                  {Kind::Other, "", kTriggers, {.framesOn = 2, .backOn = true}}});
//     }
#pragma once

#include <initializer_list>

#include "project/common.h"
#include "support/binding/bare_sweep.h"
#include "support/rules/feature_test.h"

namespace project {

class BareComponentsTest : public logic::FeatureTest {
 public:
  enum class Kind { Provider, Renderer, Other };
  /// Classes of one kind, by their names after `prefix`, and how long each lives.
  struct Group {
    Kind kind;
    std::string_view prefix;
    std::span<const std::string_view> names;
    binding::BareLife life;
  };

 protected:
  void SetUp() override { StartFeature("", ""); }
  /// The groups in order. The errors the classes log are taken and asked nothing of: made bare, many rightly complain.
  void SweepBare(std::initializer_list<Group> groups);
};

}  // namespace project
