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

// A picture's size comes from its width and height, or else its viewBox: of either, a side of 0 draws nothing.
TEST(PictureCheck, APictureHasAWidthAndAHeightAbove0) {
  const auto svg = [](std::string_view size) {
    return Format(R"(<svg xmlns="http://www.w3.org/2000/svg" {0}><path d="M0 0L1 1Z"/></svg>)", size);
  };
  for (const char* size :
       {R"(viewBox="0 0 0 9")", R"(viewBox="0,0,9,0")", R"(viewBox="0 0 9")", R"(width="0" height="4")",
        R"(width="4" height="0")", R"(width="4" height="-1")", R"(width="4")", ""}) {
    EXPECT_THAT([&] { CheckSvgPicture("a.svg", svg(size)); },
                testing::ThrowsMessage<engine::ContentError>(testing::HasSubstr("<svg>")))
        << size;
  }
  for (const char* size : {R"(viewBox="-4 -4 0.5 9")", R"(width=" 4 " height="0.5")"}) {
    EXPECT_NO_THROW(CheckSvgPicture("a.svg", svg(size))) << size;
  }
}

// A file cut off within a tag, or within a quote of one, is told of as such, and read no further than it goes.
TEST(PictureCheck, ATagThatTheFileCutsOffIsRefused) {
  for (const char* cut : {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"><path d="M0 0L1 1Z")",
                          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 9"><path d="M0 0)"}) {
    EXPECT_THAT([&] { CheckSvgPicture("a.svg", cut); },
                testing::ThrowsMessage<engine::ContentError>(testing::HasSubstr("a tag is not closed by >")))
        << cut;
  }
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
