#include "support/base/sandbox.h"
#include "support/common.h"

int main(int argc, char** argv) {
  base::EnterSandbox();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
