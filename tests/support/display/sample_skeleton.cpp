/*
 * Writes one skeleton file and the five pictures that its skins refer to, as a figure with known
 * sizes, colours and timings.
 */
#include "support/display/sample_skeleton.h"
#include "display/common.h"

namespace display {

void WriteSampleSkeleton(const TempContent& content) {
  const auto writePicture = [&](std::string_view name, int width, int height, std::string_view fill) {
    // Width and height are used twice, so the rectangle covers the whole picture. Its corners are
    // rounded, so the pixels right in the corners do not have the fill colour.
    constexpr std::string_view kPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}">
      <rect width="{0}" height="{1}" rx="6" fill="{2}"/></svg>)";
    content.Write(Format("{0}.svg", name), Format(kPicture, width, height, fill));
  };
  // The sizes fit the positions in the skins. The body's 80 pixels are 0.8 units around y 0.4, so
  // it reaches from 0 to 0.8; the cap's 20 pixels around 0.9 sit on top of it, from 0.8 to 1.
  writePicture("body", 40, 80, "#0000ff");
  writePicture("arm", 60, 14, "#ffc080");
  writePicture("axe", 12, 50, "#c0c0c0");
  writePicture("cap", 50, 20, "#ff0000");
  writePicture("party_hat", 24, 40, "#00ff00");

  // The arm's mesh is three pairs of points along its 0.6 units. The middle pair weighs arm and
  // hand equally and the last follows the hand alone, so the mesh bends at 0.3, where the hand
  // bone sits. No skin puts anything in the slot "spare".
  content.Write("figure.skeleton", R"({
    "bones": {"root": {}, "arm": {"parent": "root", "position": [0.2, 0.7]}, "hand": {"parent": "arm", "position": [0.3, 0]}},
    "slots": {"body": ["root", "body"], "arm": ["arm", "arm"], "tool": ["hand", "tool"], "hat": ["root", "hat"], "spare": ["root"]},
    "skins": {
      "default": {
        "body": {"body": ["body", [0, 0.4]]},
        "hat": {"hat": ["cap", [0, 0.9]]},
        "arm": {"arm": {"sprite": "arm", "position": [0.3, 0], "triangles": [0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5], "points": [
          [[0, 0]], [[0, 1]], [[0.5, 0], {"arm": 1, "hand": 1}], [[0.5, 1], {"arm": 1, "hand": 1}],
          [[1, 0], {"hand": 1}], [[1, 1], {"hand": 1}]]}}},
      "party": {"hat": {"hat": ["party_hat", [0, 1]]}},
      "axe": {"tool": {"tool": ["axe", [0.25, 0.1]]}}},
    "animations": {
      "wave": {"bones": {"arm": {"angle": [[0, 0], [2, 90]]}, "hand": {"angle": [[1, 0], [2, 90]]}}},
      "bow": {"duration": 0.5, "events": [[0.25, "doff"]], "slots": {"hat": {"attachment": [[0, "hat"], [0.25, ""]]}}}}})");
}

}  // namespace display
