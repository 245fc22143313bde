/*
 * Keeps one lasting copy of each run-time tag text, under a lock, so tags can hold bare pointers.
 */
#include "orvanta/base/deferred_call.h"

namespace orvanta {

ProfilerTag ProfilerTag::Of(std::string_view text) {
  static std::mutex mutex;
  static auto& texts = *new std::unordered_set<std::string>;
  std::scoped_lock lock(mutex);
  ProfilerTag tag;
  tag.m_Text = texts.emplace(text).first->c_str();
  return tag;
}

}  // namespace orvanta
