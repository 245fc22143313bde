/*
 * Pins down the text that Format and ToText produce. Format is tried on whole patterns, with their
 * padding, doubled braces and argument numbers, and on patterns it has to refuse with FormatError.
 * ToText is tried on one value and one format at a time, from a table that runs from shortest
 * round-trip text through letters to pictures.
 */
#include "base/text/text.h"

namespace base {
namespace {

enum class Plain : uint8_t { Seven = 7 };
enum class Described { Ripe = 3 };
DESCRIBE_ENUM(Described, "Test", Ripe);

struct Named : RefCounted {
  std::string ToString() const { return "named"; }
};

TEST(Format, FillsCompositePatterns) {
  EXPECT_EQ(Format("{1}{0}{1}", 'a', "b"), "bab");
  EXPECT_EQ(Format("{{{0}}}", 5), "{5}");
  // The width counts characters, not UTF-8 bytes: 岛 takes three bytes, yet {0,4} puts three spaces
  // before it and {0,-4} three after it.
  EXPECT_EQ(Format("[{0,4}|{0,-4}|{1,6:F1}]", "岛", 2), "[   岛|岛   |   2.0]");
  EXPECT_EQ(Format("{0} {1} {2} {3}", true, Plain::Seven, Described::Ripe, Vec2{1, 2}), "True 7 Ripe (1.00, 2.00)");
  EXPECT_EQ(Format("{0}|{1}|{2}|{3:D2}", Make<Named>(), Ref<Named>(), std::optional<int>(), std::optional(4)),
            "named|||04");
}

TEST(Format, RefusesBadPatterns) {
  // Only argument 0 is passed, so {1} is out of range, and {0:D} fails because 1.5 is no whole
  // number; D is accepted for -42 below. Widths end at 10000 on either side.
  for (const char* pattern : {"{", "}", "{}", "{0", "{1}", "{-0}", "{a}", "{0,}", "{0,x}", "{0:Q}", "{0:Z}", "{0:D}",
                              "{0:{1}", "{0,99999999}", "{0,10001}", "{0,-10001}"}) {
    EXPECT_THROW(Format(pattern, 1.5), FormatError) << pattern;
  }
  EXPECT_EQ(Format("{0,10000}", 1).size(), 10000u) << "the widest item";
  EXPECT_EQ(Format("{0,-10000}", 1).size(), 10000u);
}

TEST(Format, ShapesNumbers) {
  // Rounding comes before the choice of sign or section: -0.004 under F2 gives 0.00 without a
  // minus, and -0.01 under 0.0;(0.0);nil rounds to zero and takes the third section.
  const std::tuple<FormatArg, const char*, const char*> cases[] = {
      // The shortest text that reads back the same.
      {0.1, "", "0.1"},
      {0.1f, "", "0.1"},
      {0.1 + 0.2, "", "0.30000000000000004"},
      {100.0, "", "100"},
      {-0.0, "", "0"},
      {1e14, "", "100000000000000"},
      {1e15, "", "1E+15"},
      {0.0001, "", "0.0001"},
      {1.5e-5, "", "1.5E-05"},
      {-HUGE_VAL, "F2", "-Infinity"},
      {NAN, "", "NaN"},
      {UINT64_MAX, "", "18446744073709551615"},
      // Letters.
      {INT64_MIN, "N0", "-9,223,372,036,854,775,808"},
      {999.995, "N", "1,000.00"},
      {2.5, "F0", "3"},
      {0.05, "F1", "0.1"},
      {1.5, "F10", "1.5000000000"},
      {-0.004, "F2", "0.00"},
      {-42, "D5", "-00042"},
      {0, "D", "0"},
      {-1, "X", "FFFFFFFF"},
      {255, "x4", "00ff"},
      {0.1234, "P1", "12.3%"},
      {12345.678, "E2", "1.23E+004"},
      {12345.678, "G3", "1.23E+04"},
      {1200, "G", "1200"},
      {12345.678, "G0", "12345.678"},
      // Pictures.
      {5, "+#;-#;0", "+5"},
      {-5, "+#;-#;0", "-5"},
      {0, "+#;-#;0", "0"},
      {-0.01, "0.0;(0.0);nil", "nil"},
      {-5, "0;;zero", "-5"},
      {7, "00", "07"},
      {0.5, "#.##", ".5"},
      {3.0, "0.##", "3"},
      {3.1, "0.00#", "3.10"},
      {1234567.891, "#,##0.0", "1,234,567.9"},
      {1234, ",0", "1234"},
      {1234567, "0.0,,M", "1234567.0M"},
      {1234567, "0,,.0M", "1.2M"},
      {0.256, "0.#%", "25.6%"},
      {12345, "#-##", "123-45"},
      {12.5, ".00", "12.50"},
      {5, "'0;'0\\#", "0;5#"},
      {5, "0 'kg", "5 kg"},
  };
  for (const auto& [value, format, text] : cases) EXPECT_EQ(ToText(value, format), text) << format;
}

}  // namespace
}  // namespace base
