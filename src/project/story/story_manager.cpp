/*
 * Empties both static prevent lists on a fresh start, so that no entry outlasts it.
 */
#include "project/story/story_manager.h"

#include "base/system/fresh_start.h"
#include "project/data_renderer/task_notice.h"

namespace project {

ON_FRESH_START(StoryAndTaskNoticePrevent) {
  StoryManager::ResetPreventList();
  DRTaskNotice::ResetPreventList();
}

}  // namespace project
