#pragma once

#include <memory>

#include "rules/common.h"
#include "rules/interface_implement/tarnwick_asset_implement.h"
#include "support/orvanta/runtime_fixture.h"

namespace rules {

/// A runtime whose external table loader is ours, shut down after each test.
class TableLoaderTest : public RuntimeTest {
 protected:
  void SetUp() override { RegisterExternalAction(loader); }
  void TearDown() override {
    // A load ends on the main thread: left queued, its table would count as loading in the next test.
    if (ThreadManager::Instance()) Settle();
    loader->Shutdown();
    RuntimeTest::TearDown();
  }

  std::shared_ptr<TarnwickAssetImplement> loader = std::make_shared<TarnwickAssetImplement>();
};

}  // namespace rules
