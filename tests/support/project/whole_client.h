#pragma once

#include "project/common.h"
#include "support/rules/whole_client.h"

namespace project {

/// The game's managers under the game's own composition root, which also hooks them into the screens.
class WholeClientTest : public rules::WholeClientTest {
 private:
  void Compose(std::vector<const TypeInfo*>& managers) override;
};

}  // namespace project
