#include "support/project/bare_components.h"

namespace project {

void BareComponentsTest::SweepBare(std::initializer_list<Group> groups) {
  for (const Group& group : groups) {
    switch (group.kind) {
      case Kind::Provider:
        tarnwick::SweepBareProviders(*this, group.prefix, group.names, group.life);
        break;
      case Kind::Renderer:
        tarnwick::SweepBareRenderers(*this, group.prefix, group.names, group.life);
        break;
      case Kind::Other:
        tarnwick::SweepBareComponents(*this, group.prefix, group.names, group.life);
        break;
    }
  }
}

}  // namespace project
