// Timelines that the story plays.
#include "orvanta/utility/routine_utility.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/bound/story/story_timeline.h"

namespace project {

// Binds timelines in the scene to points of the story and plays them as the story reaches those
// points. On its first frame a component hands itself to the points that name its asset; a point
// then plays through that component and learns of the end by callback. With an end point later in
// the sequence, the story runs on while the timeline plays and waits at the end point instead.
// Walks over neighbouring points, forwards from a timeline and backwards from an end or stop
// point, pair them up, so the order within a sequence decides which belong together.
DESCRIBE(StoryPointTimeline, "Project.Story.Point").Field(FIELD(playableDirector));
DESCRIBE(StoryPointTimelineEnd, "Project.Story.Point");
DESCRIBE(StoryPointTimelineStop, "Project.Story.Point");
DESCRIBE(StoryPlayableDirectorPlay, "Project.Story.Component")
    .Field(FIELD(playableDirector))
    .Field(FIELD(animatorAsset));

namespace {

/// Tests `ready` at once and then once a frame, and runs `then` the first time that it holds.
Routine WhenReady(std::string tag, std::function<bool()> ready, std::function<void()> then) {
  // Both functions are taken by value and moved, so the routine owns them for as long as it waits.
  co_await Wait::Until(std::move(tag), std::move(ready));
  then();
}

}  // namespace

void StoryPlayableDirectorPlay::OnFirstFrame() {
  // Before the story is loaded there are no points to bind to, so all points stay as they are.
  if (!StoryManager::LoadOver()) return;
  for (const auto& [task, sequences] : StoryManager::GetStoryPoints()) {
    for (const StoryManager::Sequence& sequence : sequences) {
      for (const Ref<StoryPoint>& point : sequence) {
        const auto timeline = As<StoryPointTimeline>(point);
        if (timeline && timeline->playableDirector == animatorAsset) {
          timeline->SetComponent(this);
          // Leaves only the innermost loop: the first matching point of a sequence is bound, and
          // the search goes on in the next sequence.
          break;
        }
      }
    }
  }
}

// Starts the director and calls back once it no longer plays. Without a director the callback runs
// at once, so that a story point waiting for it is not held up.
void StoryPlayableDirectorPlay::Play(std::function<void()> callback) {
  const Ptr<TimelineDirector> director = playableDirector;
  if (!director) {
    if (callback) callback();
    return;
  }
  director->Play();
  // Listed even when there is no callback, since HasPlayingPlayableDirector asks about playback of
  // both kinds.
  s_PlayingPlayableDirectorList.push_back(director);
  if (!callback) return;
  // A routine of this component: it ends with the component, and the callback with it.
  const Weak<TimelineDirector> watched = director;
  RoutineUtility::StartRoutine(this, WhenReady(
                                         "StoryPlayableDirectorPlay.Play",
                                         [watched] {
                                           const Ptr<TimelineDirector> now = watched;
                                           // A destroyed director counts as finished, so the
                                           // callback still runs while this component lives.
                                           return !now || !now->IsPlaying();
                                         },
                                         std::move(callback)));
}

void StoryPlayableDirectorPlay::Stop() {
  const Ptr<TimelineDirector> director = playableDirector;
  if (!director) return;
  director->Stop();
  // Removes each entry of this director, as every Play adds another one. Entries of destroyed
  // directors are left for HasPlayingPlayableDirector to pop.
  std::erase_if(s_PlayingPlayableDirectorList,
                [&](const Weak<TimelineDirector>& one) { return one.Is(director.Get()); });
}

// Tests from the back and drops entries that are gone or no longer play until it meets one that
// does. With A playing and B finished behind it, B is popped and A gives true; finished entries in
// front of A stay until A itself is popped.
bool StoryPlayableDirectorPlay::HasPlayingPlayableDirector() {
  while (!s_PlayingPlayableDirectorList.empty()) {
    const Ptr<TimelineDirector> last = s_PlayingPlayableDirectorList.back();
    if (last && last->IsPlaying()) return true;
    s_PlayingPlayableDirectorList.pop_back();
  }
  return false;
}

void StoryPointTimeline::SetComponent(Ptr<StoryPlayableDirectorPlay> directorPlay) { m_DirectorPlay = directorPlay; }

void StoryPointTimeline::Stop() {
  if (const Ptr<StoryPlayableDirectorPlay> play = m_DirectorPlay) play->Stop();
}

// While a popup form is up, the point tries again each frame and is not yet marked as running.
void StoryPointTimeline::Do() {
  if (StoryPointFormWaitAllPopupFormClose::HasPopupForm()) {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "StoryPointTimeline.Do");
    return;
  }
  Ptr<StoryPointTimelineEnd> end;
  // Looks for the end point that belongs to this timeline, and gives up at the next timeline. In
  // the order first timeline, second timeline, end, the first finds none and the second gets the
  // end.
  for (Ptr<StoryPoint> next = StoryManager::GetNext(this); next; next = StoryManager::GetNext(next)) {
    if (Is<StoryPointTimeline>(next)) break;
    if ((end = As<StoryPointTimelineEnd>(next))) break;
  }
  SetIsRunning(true);
  const Ptr<StoryPlayableDirectorPlay> play = m_DirectorPlay;
  if (end) {
    if (play) {
      const Weak<StoryPointTimelineEnd> weakEnd = end;
      play->Play([weakEnd] {
        const Ptr<StoryPointTimelineEnd> target = weakEnd;
        if (!target) return;
        // The timeline may finish before the story arrives at the end point, so its Over is held
        // back until that point runs. The routine has no owner, and ends without a call if the end
        // point is gone.
        RoutineUtility::StartRoutine(nullptr, WhenReady(
                                                  "StoryPointTimeline.Do",
                                                  [weakEnd] {
                                                    const Ptr<StoryPointTimelineEnd> now = weakEnd;
                                                    return !now || now->IsRunning();
                                                  },
                                                  [weakEnd] {
                                                    if (const Ptr<StoryPointTimelineEnd> now = weakEnd) now->Over();
                                                  }));
      });
    }
    // With an end point this point is over at once, so the points in between run during playback.
    Over();
    return;
  }
  if (play) {
    // Without an end point the timeline itself blocks the story: Over comes only with the
    // callback. The weak reference covers a point that is destroyed before then.
    play->Play([self = Weak<StoryPointTimeline>(this)] {
      if (const Ptr<StoryPointTimeline> point = self) point->Over();
    });
    return;
  }
  // No component has bound itself, so there is nothing to wait for.
  Over();
}

void StoryPointTimelineEnd::Do() {
  StoryPoint::Do();
  // Without a bound timeline nothing would ever finish it.
  for (Ptr<StoryPoint> front = StoryManager::GetFront(this); front; front = StoryManager::GetFront(front)) {
    if (const auto timeline = As<StoryPointTimeline>(front)) {
      // Only the nearest timeline in front counts. If it has one to play, Over is left to the
      // routine that StoryPointTimeline::Do starts.
      if (!timeline->HasTimeline()) Over();
      return;
    }
  }
  Over();
}

// Stops the nearest timeline in front and is over in the same call; without one it just passes.
void StoryPointTimelineStop::Do() {
  for (Ptr<StoryPoint> front = StoryManager::GetFront(this); front; front = StoryManager::GetFront(front)) {
    if (const auto timeline = As<StoryPointTimeline>(front)) {
      SetIsRunning(true);
      timeline->Stop();
      Over();
      return;
    }
  }
  SetIsRunning(true);
  Over();
}

}  // namespace project
