#include "pack/picture_check.h"

#include "support/common.h"

namespace server {
namespace {

TEST(PictureCheck, ReadsNumbersWithAnExponentOfEitherCase) {
  EXPECT_NO_THROW(CheckSvgPicture("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9">
    <path d="M0 0L1e1 2E-1 3.5e+2 4Z"/></svg>)"));
  EXPECT_NO_THROW(CheckSvgPicture("b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">
    <path d="M0 0L1. 2 .5 3Z"/></svg>)"))
      << "a point may end a number or begin one";
}

}  // namespace
}  // namespace server
