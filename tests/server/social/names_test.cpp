// Which names a role may take: what every other player's board and card will show.
#include "server/social/names.h"

namespace server {
namespace {

TEST(Names, ANameHoldsOneToTheMostUnitsOfTextThatShowsAndBreaksNothing) {
  const std::string most(kMaxNameLength, 'a');
  const struct {
    std::string name;
    bool fit;
  } cases[] = {
      {"", false},
      {"A", true},
      {most, true},
      {most + "a", false},
      {std::string(kMaxNameLength / 2, 'a') + "\xF0\x9F\x90\x9A", true},  // a shell takes two units
      {std::string(kMaxNameLength - 1, 'a') + "\xF0\x9F\x90\x9A", false},
      {"Ann\nBob", false},
      {"Ann\xE2\x80\xAE", false},  // turns what follows the other way
      {"   ", false},
      {"\xC3", false},
  };
  for (const auto& [name, fit] : cases) EXPECT_EQ(IsFitName(name), fit) << name;
}

}  // namespace
}  // namespace server
