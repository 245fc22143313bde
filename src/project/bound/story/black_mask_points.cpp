// The points of a black-mask run: the screen fades to black, a talk starts, and later the screen fades back in.
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/guide/guide_manager.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/bound/tasks/task_notice.h"
#include "project/effect/resource_important_tip.h"
#include "project/player_control/player_control_manager.h"
#include "rules/table/talks.schema.h"

namespace project {

// Three points share a black-mask run. StoryPointBlackMask fades out by itself and starts the next
// talk, unless a StoryPointBlackMaskBegin earlier in the sequence has claimed it through
// SetHasBegin; then the begin point does the fading and reports back through DoOver.
// StoryPointBlackMaskEnd completes the task of the mask before it, gives control back and lifts
// the mask. The mask point is also the key under which guides, stories, notices and tips are held
// back, so whatever adds it must be matched by a removal with the same point.
DESCRIBE(StoryPointBlackMask, "Project.Story.Point").Field(FIELD(taskId), RowOf{"TaskTable"});
DESCRIBE(StoryPointBlackMaskBegin, "Project.Story.Point");
DESCRIBE(StoryPointBlackMaskEnd, "Project.Story.Point");

// The bits of lists choose the pairs: kGuideAndStory blocks guides and stories, kNoticeAndTip
// blocks notices and tips. The two are separate because notices stop as soon as the fade starts,
// while guides and stories are blocked just before the talk.
void AddToPreventLists(Ptr<RefCounted> point, int lists) {
  if (lists & kGuideAndStory) {
    GuideManager::AddToPreventList(point);
    StoryManager::AddToPreventList(point);
  }
  if (lists & kNoticeAndTip) {
    DRTaskNotice::AddToPreventList(point);
    ResourceImportantTip::AddToPreventList(point);
  }
}

void RemoveFromPreventLists(Ptr<RefCounted> point, int lists) {
  if (lists & kGuideAndStory) {
    GuideManager::RemoveFromPreventList(point);
    StoryManager::RemoveFromPreventList(point);
  }
  if (lists & kNoticeAndTip) {
    DRTaskNotice::RemoveFromPreventList(point);
    ResourceImportantTip::RemoveFromPreventList(point);
  }
}

namespace {

// The search starts after the given point, which is itself not tested, and gives null at the end
// of the sequence.
template <class T>
Ptr<T> FindNext(Ptr<StoryPoint> point) {
  for (Ptr<StoryPoint> next = StoryManager::GetNext(point); next; next = StoryManager::GetNext(next)) {
    if (const auto found = As<T>(next)) return found;
  }
  return nullptr;
}

template <class T>
Ptr<T> FindFront(Ptr<StoryPoint> point) {
  for (Ptr<StoryPoint> front = StoryManager::GetFront(point); front; front = StoryManager::GetFront(front)) {
    if (const auto found = As<T>(front)) return found;
  }
  return nullptr;
}

// False means that there is no manager or that it did not start the mask; the callers then run
// their Do() again on the next frame.
bool StartMask(IBlackMaskTrigger* trigger) {
  const Ptr<BlackMaskManager> mask = BlackMaskManager::Instance();
  return mask && mask->StartBlackMask(trigger, {}, true, true);
}

void ForbidOperation() {
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance()) control->ForbidOperation();
}

/// Runs `then` at the end of the first frame, after this one, in which the mask has finished fading.
/// Only the queued call holds the step, so a wait that is dropped (its owner gone first) takes the step with it.
void AfterFade(Ptr<RefCounted> owner, std::function<void()> then) {
  auto step = std::make_shared<std::function<void()>>();
  *step = [itself = std::weak_ptr(step), then] {
    const Ptr<BlackMaskManager> mask = BlackMaskManager::Instance();
    if (mask && mask->InEffect()) {
      if (const auto again = itself.lock()) {
        RoutineUtility::EndOfFrameNextRun(nullptr, [again] { (*again)(); }, "StoryPointBlackMask.Fade");
      }
      return;
    }
    then();
  };
  RoutineUtility::EndOfFrameRun(owner, [step] { (*step)(); }, "StoryPointBlackMask.Fade");
}

void DoTalk(Tid talkId) {
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->DoTalk(talkId);
}

void CheckPrevent(std::function<void()> action, bool ignore) {
  if (const Ptr<StoryManager> manager = StoryManager::Instance()) manager->CheckPrevent(std::move(action), ignore);
}

/// The last talk of every branch of the chain that starts with `talkId`. Bounded, since content may loop.
std::vector<Tid> EndTalks(Tid talkId) {
  std::vector<Tid> talks{talkId};
  constexpr size_t kMostSteps = 10000;
  size_t steps = 0;
  for (size_t i = 0; i < talks.size() && steps < kMostSteps; ++steps) {
    const NpcTalkTable* row = NpcTalkTable::Get(talks[i]).Get();
    if (!row || row->next.empty()) {
      ++i;
      continue;
    }
    talks[i] = row->next[0];
    for (size_t n = 1; n < row->next.size(); ++n) talks.push_back(row->next[n]);
  }
  return talks;
}

}  // namespace

void StoryPointBlackMask::Do() {
  SetIsRunning(true);
  // A begin point has claimed this mask. If it already reported through DoOver, the point ends
  // now; otherwise it stays running until that call comes.
  if (m_HasBegin) {
    if (m_CanOver) {
      Over();
      m_HasBegin = m_CanOver = false;
    }
    return;
  }
  const Ptr<StoryPointTalk> talk = FindNext<StoryPointTalk>(this);
  // With no talk to cover there is no fade, and the hold on notices and tips under this point is
  // released.
  if (!talk) {
    Over();
    RemoveFromPreventLists(this, kNoticeAndTip);
    return;
  }
  const Tid talkId = talk->talkId;
  const Weak<StoryPointBlackMask> self = this;
  CheckPrevent(
      [self, talkId] {
        const Ptr<StoryPointBlackMask> point = self;
        if (!point) return;
        if (!StartMask(point.Get())) {
          RoutineUtility::DelayOneFrame(point, [self] { self->Do(); }, "StoryPointBlackMask.Do");
          return;
        }
        // The talk waits for full black, but the lines after this call run at once, so operation
        // is forbidden and notices are held during the fade itself.
        AfterFade(point, [self, talkId] {
          const Ptr<StoryPointBlackMask> faded = self;
          if (!faded) return;
          AddToPreventLists(faded, kGuideAndStory);
          DoTalk(talkId);
          faded->Over();
        });
        ForbidOperation();
        AddToPreventLists(point, kNoticeAndTip);
      },
      static_cast<bool>(FindFront<StoryPointBlackMaskEnd>(this)));
}

// The begin point may finish before or after this point starts running. If it is early, m_CanOver
// keeps the news for the next Do().
void StoryPointBlackMask::DoOver() {
  if (IsRunning()) {
    Over();
    m_HasBegin = false;
  } else {
    m_CanOver = true;
  }
}

// The callback runs at once when there is no task manager or the task is over, and otherwise after
// the request, whether that succeeded or not. It is dropped only if this point is gone by then.
void StoryPointBlackMask::BlackOver(std::function<void()> callback) {
  const Ptr<TaskManager> tasks = TaskManager::Instance();
  if (!tasks || tasks->IsOver(taskId)) {
    callback();
    return;
  }
  const Weak<StoryPointBlackMask> self = this;
  tasks->AsyncOver(
      [self, callback](bool success) {
        const Ptr<StoryPointBlackMask> point = self;
        if (!point) return;
        const Ptr<TaskManager> now = TaskManager::Instance();
        if (!success && !(now && now->IsOver(point->taskId))) {
          // The run still ends: a mask that stayed black would leave the player frozen for good.
          Log::Error("完成黑幕标记任务失败: {0}, {1}!", point->TaskId(), point->taskId);
        }
        callback();
      },
      taskId, Uid(0));
}

// Returns whether the fade began. FadeFirst ends the begin point only on true, as on false Do() is
// queued again.
bool StoryPointBlackMaskBegin::Start(Tid talkId) {
  const Ptr<StoryPointBlackMask> black = m_BlackMask;
  if (!StartMask(this)) {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "StoryPointBlackMaskBegin.Do");
    return false;
  }
  AfterFade(this, [self = Weak<StoryPointBlackMaskBegin>(this), talkId] {
    if (const Ptr<StoryPointBlackMaskBegin> point = self) point->AfterFadeIn(talkId);
  });
  ForbidOperation();
  // The hold is placed under the mask point and not under this one, because StoryPointBlackMaskEnd
  // releases by the mask it finds before it.
  if (black) AddToPreventLists(black, kNoticeAndTip);
  return true;
}

void StoryPointBlackMaskBegin::AfterFadeIn(Tid talkId) {
  const Ptr<StoryPointBlackMask> black = m_BlackMask;
  if (!black) return;
  AddToPreventLists(black, kGuideAndStory);
  DoTalk(talkId);
  black->DoOver();
}

void StoryPointBlackMaskBegin::Do() {
  const Ptr<StoryPointBlackMask> black = FindNext<StoryPointBlackMask>(this);
  if (!black) {
    SetIsRunning(true);
    Over();
    return;
  }
  const bool ignore = static_cast<bool>(FindFront<StoryPointBlackMaskEnd>(this));
  SetIsRunning(true);
  m_BlackMask = black;
  // The claim has to be made before the mask point runs, or that point would start a fade of its
  // own.
  black->SetHasBegin(true);
  const Weak<StoryPointBlackMaskBegin> self = this;
  // Only the direct neighbour counts. In Begin, Talk A, Mask, Talk B the talk A plays in the open
  // and the fade to B follows its end; in Begin, Mask, Talk B the fade comes first.
  if (const auto talk = As<StoryPointTalk>(StoryManager::GetNext(this))) {
    const Tid first = talk->talkId;
    CheckPrevent(
        [self, first] {
          const Ptr<StoryPointBlackMaskBegin> point = self;
          const Ptr<StoryPointBlackMask> mask = point ? point->m_BlackMask : nullptr;
          if (!mask) return;
          AddToPreventLists(mask, kGuideAndStory);
          DoTalk(first);
          if (const Ptr<StoryManager> manager = StoryManager::Instance()) {
            // Which branch will be played is not known yet, so the end of each one is awaited.
            for (const Tid end : EndTalks(first)) {
              manager->WaitTalk(end, [self](Tid) {
                if (const Ptr<StoryPointBlackMaskBegin> begun = self) begun->OnTalkEnd();
              });
            }
          }
          // The begin point ends while the talk is still going; the waits above reach it later
          // through the weak reference.
          point->Over();
        },
        ignore);
    return;
  }
  const Ptr<StoryPointTalk> talk = FindNext<StoryPointTalk>(black);
  if (!talk) {
    Over();
    black->DoOver();
    RemoveFromPreventLists(black, kNoticeAndTip);
    return;
  }
  const Tid talkId = talk->talkId;
  CheckPrevent(
      [self, talkId] {
        if (const Ptr<StoryPointBlackMaskBegin> point = self) point->FadeFirst(talkId);
      },
      ignore);
}

void StoryPointBlackMaskBegin::OnTalkEnd() {
  const Ptr<StoryPointBlackMask> black = m_BlackMask;
  // Several ends may be awaited, and a call that comes after the mask dropped its claim does
  // nothing.
  if (!black || !black->HasBegin()) return;
  if (const Ptr<StoryPointTalk> talk = FindNext<StoryPointTalk>(black)) {
    Start(talk->talkId);
    return;
  }
  RemoveFromPreventLists(black, kAllPreventLists);
  black->DoOver();
}

void StoryPointBlackMaskBegin::FadeFirst(Tid talkId) {
  const Ptr<StoryPointBlackMask> black = m_BlackMask;
  if (!black || !black->HasBegin()) return;
  if (Start(talkId)) Over();
}

void StoryPointBlackMaskEnd::Do() {
  const Ptr<StoryPointBlackMask> front = FindFront<StoryPointBlackMask>(this);
  const Ptr<StoryPointBlackMask> next = FindNext<StoryPointBlackMask>(this);
  SetIsRunning(true);
  if (!front) {
    // Nothing to release: a run that never began ends here.
    Over();
    return;
  }
  const Weak<StoryPointBlackMaskEnd> self = this;
  const Weak<StoryPointBlackMask> weakFront = front, weakNext = next;
  // The mask is lifted only after the task request has been answered. Release runs once to start
  // the fade back in and again when it has finished, and only then does the point end.
  front->BlackOver([self, weakFront, weakNext] {
    const Ptr<StoryPointBlackMaskEnd> point = self;
    if (!point) return;
    point->Release(weakFront, weakNext);
    AfterFade(point, [self, weakFront, weakNext] {
      const Ptr<StoryPointBlackMaskEnd> faded = self;
      if (!faded) return;
      faded->Release(weakFront, weakNext);
      faded->Over();
    });
  });
}

void StoryPointBlackMaskEnd::Release(Ptr<StoryPointBlackMask> front, Ptr<StoryPointBlackMask> next) {
  if (const Ptr<PlayerControlManager> control = PlayerControlManager::Instance()) control->AllowOperation();
  if (front) RemoveFromPreventLists(front, kAllPreventLists);
  // When another mask follows, notices and tips stay held under that one, so they do not appear
  // between the two runs.
  if (next) AddToPreventLists(next, kNoticeAndTip);
  if (const Ptr<BlackMaskManager> mask = BlackMaskManager::Instance()) mask->EndBlackMask();
}

}  // namespace project
