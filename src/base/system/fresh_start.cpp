/*
 * Collects drops in a list that is built on first use, so that static initialisers can register in
 * any order, and runs a copy of it backwards, with a flag against nesting.
 */
#include "base/system/fresh_start.h"

#include <string>
#include <vector>

#include "base/object/error.h"
#include "base/system/log.h"

namespace base {
namespace {

struct Drop {
  std::string name;
  std::function<void()> action;
};

std::vector<Drop>& Drops() {
  static std::vector<Drop> drops;
  return drops;
}

bool s_Raising = false;

}  // namespace

void FreshStart::Register(std::string_view name, std::function<void()> drop) {
  Drops().push_back({std::string(name), std::move(drop)});
}

void FreshStart::Raise() {
  if (s_Raising) throw Error("a fresh start was asked for inside one");
  s_Raising = true;
  // A copy, so that a drop that registers another does not invalidate the iterators; the new one
  // runs from the next Raise on.
  const std::vector<Drop> drops = Drops();
  for (auto drop = drops.rbegin(); drop != drops.rend(); ++drop) {
    if (!Guarded(drop->action)) Log::Error("{0} could not drop what it keeps", drop->name);
  }
  s_Raising = false;
}

}  // namespace base
