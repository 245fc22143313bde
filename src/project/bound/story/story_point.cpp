/*
 * Finishing a point tells the manager first and the registered callbacks second; waits for talks
 * and tasks are handed to the manager.
 */
#include "project/bound/story/story_point.h"

#include "project/bound/story/story_manager.h"

namespace project {

DESCRIBE(StoryPoint, "Project.Story.Point");

void StoryPoint::Over() {
  if (!m_IsRunning) return;
  // Cleared before any outside code runs, so a nested Over on this point returns above.
  m_IsRunning = false;
  m_IsOver = true;
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->Over(this);
  // The list is taken first: an action may register again on another point.
  const auto callbacks = std::exchange(m_CallbackList, {});
  for (const auto& [point, callback] : callbacks) {
    if (callback) callback();
  }
}

void StoryPoint::DoInOver(Ptr<StoryPoint> storyPoint, std::function<void()> callback) {
  for (const auto& [point, action] : m_CallbackList) {
    // A point that registers twice keeps its first callback; the second is dropped.
    if (point.Is(storyPoint.Get())) return;
  }
  m_CallbackList.emplace_back(storyPoint, std::move(callback));
}

void StoryPoint::WaitTalk(Tid talkId) {
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->WaitTalk(talkId, this);
}

void StoryPoint::WaitTask(Tid taskId, std::vector<TaskState> state) {
  // With no manager present, the call does nothing and no wait is registered.
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->WaitTask(taskId, state, this);
}

std::string StoryPoint::Tag(std::string_view method) const { return Format("{0}.{1}", GetTypeInfo().Name(), method); }

}  // namespace project
