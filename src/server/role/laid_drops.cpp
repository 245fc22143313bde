/*
 * Keeps one list behind a mutex: units append to it, a flow that fails cuts it back to the count
 * taken before it ran, and Take hands it over and leaves it empty.
 */
#include "server/role/laid_drops.h"

#include <mutex>

namespace server {
namespace {

std::mutex s_Mutex;
std::vector<GroundChange>& Laid() {
  static std::vector<GroundChange> laid;
  return laid;
}

}  // namespace

void LaidDrops::Add(pb::net_scene_resource_change drop) {
  std::lock_guard lock(s_Mutex);
  Laid().push_back({.drop = std::move(drop)});
}

void LaidDrops::Reset(Tid sceneTid) {
  std::lock_guard lock(s_Mutex);
  Laid().push_back({.resetScene = sceneTid});
}

size_t LaidDrops::Count() {
  std::lock_guard lock(s_Mutex);
  return Laid().size();
}

void LaidDrops::ForgetSince(size_t mark) {
  std::lock_guard lock(s_Mutex);
  // A mark past the end must not reach resize, which would append blank changes.
  if (mark < Laid().size()) Laid().resize(mark);
}

std::vector<GroundChange> LaidDrops::Take() {
  std::lock_guard lock(s_Mutex);
  return std::exchange(Laid(), {});
}

}  // namespace server
