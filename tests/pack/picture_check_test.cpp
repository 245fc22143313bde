#include "pack/picture_check.h"
#include "pack/common.h"

#include "support/common.h"

namespace pack {
namespace {

TEST(PictureCheck, ReadsNumbersWithAnExponentOfEitherCase) {
  EXPECT_NO_THROW(CheckSvgPicture("a.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9">
    <path d="M0 0L1e1 2E-1 3.5e+2 4Z"/></svg>)"));
  EXPECT_NO_THROW(CheckSvgPicture("b.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">
    <path d="M0 0L1. 2 .5 3Z"/></svg>)"))
      << "a point may end a number or begin one";
}

TEST(PictureCheck, APathBeginsWithAMove) {
  const auto picture = [](std::string_view data) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"><path d=")" + std::string(data) +
           R"("/></svg>)";
  };
  for (const char* data : {"M0 0L1 1", "m0 0l1 1", " ,M1 1Z"}) {
    EXPECT_NO_THROW(CheckSvgPicture("a.svg", picture(data))) << data;
  }
  for (const char* data : {"L1 1", "z", "1 1"}) {
    EXPECT_THAT([&] { CheckSvgPicture("a.svg", picture(data)); },
                testing::ThrowsMessage<engine::ContentError>(testing::HasSubstr("where a move (M) belongs")))
        << data;
  }
}

}  // namespace
}  // namespace pack
