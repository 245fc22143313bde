/*
 * Writes a small skeleton with its pictures into a test's content, and reads back from a figure
 * which picture each slot shows. A skin's attachment points at a picture of its own, so the
 * picture's name tells which skin dressed the slot.
 */
#include "support/project/player_look.h"

#include "display/skeleton/skeleton.h"
#include "project/common.h"

namespace project {

void WriteLook(const engine::TempContent& content) {
  for (const char* name : {"head", "body", "bag", "cap", "shirt", "pack", "suit", "axe", "sword"})
    content.Write(Format("{0}.svg", name), R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  // The slots are listed in the order of the slot constants, head 0 to tool 3. The default skin
  // has nothing for the tool slot; only "axe" and "sword" fill it.
  content.Write("look.skeleton", R"({
    "bones": {"root": {}},
    "slots": {"head": ["root", "head"], "body": ["root", "body"], "bag": ["root", "bag"], "tool": ["root", "tool"]},
    "skins": {
      "default": {"head": {"head": ["head", [0, 0]]}, "body": {"body": ["body", [0, 0]]}, "bag": {"bag": ["bag", [0, 0]]}},
      "head1": {"head": {"head": ["head", [0, 0]]}},
      "body1": {"body": {"body": ["body", [0, 0]]}},
      "bag1": {"bag": {"bag": ["bag", [0, 0]]}},
      "cap": {"head": {"head": ["cap", [0, 0]]}},
      "shirt": {"body": {"body": ["shirt", [0, 0]]}},
      "pack": {"bag": {"bag": ["pack", [0, 0]]}},
      "suit": {"head": {"head": ["suit", [0, 0]]}, "body": {"body": ["suit", [0, 0]]}, "bag": {"bag": ["suit", [0, 0]]}},
      "axe": {"tool": {"tool": ["axe", [0, 0]]}},
      "sword": {"tool": {"tool": ["sword", [0, 0]]}}}})");
}

std::string ShownIn(const display::SkeletonPlayer& figure, int slot) {
  const auto attachment = figure.GetSkeleton()->AttachmentOf(slot);
  return attachment ? attachment->sprite->Name() : "";
}

std::string LookOf(const display::SkeletonPlayer& figure) {
  // An empty slot keeps its place: with no bag the text is "head body " with a space at the end.
  return Format("{0} {1} {2}", ShownIn(figure, kHeadSlot), ShownIn(figure, kBodySlot), ShownIn(figure, kBagSlot));
}

}  // namespace project
