#include "engine/assets/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Json, ANumberTooLargeSaysWhereItStands) {
  EXPECT_THAT([] { Json::Parse("{\"objects\": {\n  \"Sea\": {\"sortingOrder\": 1e400}}}"); },
              testing::ThrowsMessage<ContentError>(
                  testing::StartsWith("parse error at line 2, column 31: number overflow parsing '1e400'")));
}

// The end of the text is far from a brace left out; an end indented otherwise than its opening points back at it.
TEST(Json, ABraceLeftOutIsBlamedOnTheOpeningThatLacksIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"objects\": {\n  \"Palm\": {\"components\": {\n    \"Sprite\": {\"sprite\": 1}}},\n"
       "  \"Sea\": {\"components\": {\n    \"Sprite\": {\"sprite\": 2}},\n"
       "  \"Rock\": {\"components\": {}}\n}}\n",
       "the object that opens on line 4 is not closed"},
      // Each opening ends its line, as a pretty printer writes it.
      {"{\n  \"a\": {\n    \"b\": 1\n  },\n  \"c\": {\n    \"d\": 2\n\n}\n",
       "the object that opens on line 5 is not closed"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_THAT([&] { Json::Parse(text); }, testing::ThrowsMessage<ContentError>(testing::HasSubstr(message)));
  }
}

// A few keys are compared one by one and more go into a set: a key repeated either way, or across the change, is found.
TEST(Json, AKeyWrittenTwiceIsRefusedInObjectsOfAnySize) {
  const auto object = [](int keys, int repeated) {
    std::string text = "{";
    for (int key = 0; key < keys; ++key) text += Format(R"({0}"k{1}": {1})", key == 0 ? "" : ", ", key);
    return text + Format(R"(, "k{0}": 0}})", repeated);
  };
  for (const auto& [keys, repeated] : {std::pair(3, 1), std::pair(8, 7), std::pair(9, 0), std::pair(40, 39)}) {
    EXPECT_THAT([&] { Json::Parse(object(keys, repeated)); },
                testing::ThrowsMessage<ContentError>(testing::HasSubstr(Format(R"("k{0}" appears twice)", repeated))))
        << keys << " keys";
  }
  EXPECT_EQ(Json::Parse(object(40, 40)).Members().size(), 41u);
}

TEST(Json, ShedsALargeDocumentAPartAtATime) {
  std::string text = R"({"objects": {)";
  for (int index = 0; index < 50; ++index) {
    text +=
        Format(R"({0}"Post{1}": {{"position": [{1}, 0], "children": {{"Top": {{}}}}}})", index == 0 ? "" : ",", index);
  }
  text += "}}";
  Json document = Json::Parse(text);

  size_t none = 0;
  EXPECT_FALSE(document.Shed(none)) << "nothing freed, nothing gone";
  EXPECT_EQ(document["objects"].Members().size(), 50u);

  // Each post is six values: itself, its position and two numbers, its children and Top; with "objects", 301.
  int calls = 0;
  for (bool empty = false; !empty && calls < 1000; ++calls) {
    size_t pieces = 7;
    empty = document.Shed(pieces);
    if (!empty) EXPECT_EQ(pieces, 0u) << "a call that leaves something has used up its part";
  }
  EXPECT_EQ(calls, (301 + 6) / 7);
  EXPECT_TRUE(document.Members().empty());

  for (Json scalar : {Json(true), Json(int64_t{4}), Json(std::string("four")), Json()}) {
    size_t pieces = 1;
    EXPECT_TRUE(scalar.Shed(pieces));
    EXPECT_EQ(pieces, 1u);
  }
}

// Nested values go one level deeper each, two spaces a level; what it prints reads back as it was.
TEST(Json, PrintsIndentedTextThatReadsBackTheSame) {
  const std::string text = R"({
  "list": [
    1,
    [
      true,
      "say \"hi\""
    ],
    {},
    []
  ],
  "object": {
    "none": null,
    "huge": 18446744073709551615,
    "half": -0.5
  }
})";
  EXPECT_EQ(Json::Parse(text).ToString(), text);
}

TEST(Json, AMessageNamesItsFileOnce) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"main.scene", "main.scene:3: Root: layer", "main.scene:3: Root: layer"},
      {"main.scene", "main.scenery: gone", "main.scene: main.scenery: gone"},
      {"a.scene", "field x: y", "a.scene: field x: y"},
  };
  for (const auto& [file, message, expected] : cases) EXPECT_EQ(InFile(file, message), expected) << message;
}

}  // namespace
}  // namespace engine
