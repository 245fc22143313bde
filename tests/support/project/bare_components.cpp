/*
 * Sends each group of class names to the sweep for its kind, in the order given, with this fixture
 * as the test and the group's prefix and life passed on unchanged.
 */
#include "support/project/bare_components.h"
#include "project/common.h"

namespace project {

void BareComponentsTest::SweepBare(std::initializer_list<Group> groups) {
  for (const Group& group : groups) {
    switch (group.kind) {
      case Kind::Provider:
        binding::SweepBareProviders(*this, group.prefix, group.names, group.life);
        break;
      case Kind::Renderer:
        binding::SweepBareRenderers(*this, group.prefix, group.names, group.life);
        break;
      case Kind::Other:
        binding::SweepBareComponents(*this, group.prefix, group.names, group.life);
        break;
    }
  }
}

}  // namespace project
