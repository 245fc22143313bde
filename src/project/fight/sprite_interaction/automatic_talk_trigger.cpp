/*
 * Runs chains of automatic talk lines on timers, starting when a body with the matching
 * interaction tag enters a trigger. ShowTalk publishes a line and starts the display timer,
 * OnShown reports that line over to the talk manager, and OnOver looks up the next one and, after
 * a blank pause, calls ShowTalk on the trigger that speaks it. Triggers join a shared map when
 * enabled and leave it when disabled, which is how one finds the characters of another sprite.
 * m_IsTalking stays set during the pause, so a contact on that trigger is ignored until its chain
 * ends.
 */
#include "project/fight/sprite_interaction/automatic_talk_trigger.h"

#include "base/system/fresh_start.h"
#include "display/physics/collider.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/timer/timer_manager.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/table/talks.schema.h"
#include "rules/talk/talk_manager.h"

namespace project {

DESCRIBE(AutomaticTalkTrigger, "Project.Talk")
    .Field(FIELD(sprite))
    .Field(FIELD(showStatus))
    .Field(FIELD(currentTalkId))
    .Field(FIELD(interactionTagId))
    .Method(METHOD(SetState));

namespace {

constexpr uint32_t kDisplayMs = 3000, kBlankMs = 1000;

/// Every enabled trigger, by the sprite id of its character; the sprites in the order in which their first trigger
/// was enabled, which is the order in which they are asked to speak for another.
[[clang::no_destroy]] OrderedMap<Tid, std::vector<Weak<AutomaticTalkTrigger>>> s_TalkTriggerMap;

// Only the gone go: a character that outlives the return to the login screen, still enabled, still speaks for others.
ON_FRESH_START(AutomaticTalkTriggers) {
  for (auto& [spriteId, triggers] : s_TalkTriggerMap) std::erase_if(triggers, [](const auto& each) { return !each; });
  s_TalkTriggerMap.RemoveIf([](const auto& entry) { return entry.second.empty(); });
}

// The column is multiplied by 1000 to get milliseconds: 5 gives 5000, while a talk without a row
// gets 3000. Clamping first turns a negative value into 0 and keeps the product at 1'000'000'000
// or less, which fits uint32_t.
uint32_t DisplayMs(Tid talkId) {
  const RowPtr<NpcTalkPassivityTable> row = NpcTalkPassivityTable::Get(talkId);
  return row ? static_cast<uint32_t>(std::clamp<int64_t>(row->time_display, 0, 1'000'000) * 1000) : kDisplayMs;
}

uint32_t BlankMs(Tid talkId) {
  const RowPtr<NpcTalkPassivityTable> row = NpcTalkPassivityTable::Get(talkId);
  return row ? static_cast<uint32_t>(std::clamp<int64_t>(row->time_blanking, 0, 1'000'000) * 1000) : kBlankMs;
}

Tid AutomaticStart(Tid spriteId) {
  const Ptr<TalkManager> talks = TalkManager::Instance();
  return talks ? talks->GetTalkStartId(spriteId, TalkTypeCode::TALK_AUTOMATIC) : 0;
}

Tid Speaker(Tid talkId) {
  const RowPtr<NpcTalkTable> row = NpcTalkTable::Get(talkId);
  return row ? row->sprite : 0;
}

}  // namespace

std::vector<Ptr<AutomaticTalkTrigger>> AutomaticTalkTrigger::Of(Tid spriteId) {
  std::vector<Ptr<AutomaticTalkTrigger>> triggers;
  if (const auto* found = s_TalkTriggerMap.Find(spriteId)) {
    for (const Weak<AutomaticTalkTrigger>& each : *found) {
      if (const Ptr<AutomaticTalkTrigger> trigger = each) triggers.push_back(trigger);
    }
  }
  return triggers;
}

Tid AutomaticTalkTrigger::SpriteId() const {
  const Ptr<SpriteAlive> character = sprite;
  return character ? character->spriteId : 0;
}

void AutomaticTalkTrigger::OnEnabled() {
  SetShowing(false);
  const Ptr<SpriteAlive> character = sprite;
  if (!character) return;
  // Kept because OnDisabled must find the list under the id used here, even if the character is
  // gone or its id differs by then.
  m_JoinedSprite = character->spriteId;
  std::vector<Weak<AutomaticTalkTrigger>>& list = s_TalkTriggerMap[m_JoinedSprite];
  if (std::ranges::none_of(list, [this](const auto& each) { return each.Is(this); })) list.emplace_back(this);
}

void AutomaticTalkTrigger::OnDisabled() {
  SetShowing(false);
  StopTimers();
  auto* found = s_TalkTriggerMap.Find(m_JoinedSprite);
  if (!found) return;
  std::erase_if(*found, [this](const auto& each) { return each.Is(this) || !each; });
  if (found->empty()) s_TalkTriggerMap.Remove(m_JoinedSprite);
}

void AutomaticTalkTrigger::SetShowing(bool showing) {
  if (!showing) m_IsTalking = false;
  if (const Ptr<DPStorageForBool> status = showStatus) status->SetValue(showing);
}

void AutomaticTalkTrigger::StopTimers() {
  TimerManager::Remove(std::exchange(m_DisplayTimer, 0));
  TimerManager::Remove(std::exchange(m_BlankTimer, 0));
}

void AutomaticTalkTrigger::OnTriggerEntered(const Contact& contact) {
  if (m_IsTalking) return;
  const Ptr<Collider> other = contact.other;
  const Ptr<InteractionTag> tag = other ? other->Owner()->FindComponent<InteractionTag>() : nullptr;
  if (!tag || tag->interactionTagId != interactionTagId) return;

  if (const Tid start = AutomaticStart(SpriteId()); start >= 1) return ShowTalk(start);
  if (s_TalkTriggerMap.Size() < 2) return;
  // A character without a bubble of its own lets the nearest one of another speak.
  for (const auto& [spriteId, triggers] : s_TalkTriggerMap) {
    const Ptr<AutomaticTalkTrigger> nearest = Nearest(spriteId);
    if (!nearest) continue;
    // Distance decides only within one sprite; between sprites the map's order does. If sprite A
    // joined before B and both have an automatic talk, A's nearest trigger speaks from 9 units
    // away even when one of B's stands 2 away.
    if (const Tid start = AutomaticStart(spriteId); start > 0) return nearest->ShowTalk(start);
  }
}

Ptr<AutomaticTalkTrigger> AutomaticTalkTrigger::Nearest(Tid spriteId) const {
  const Ptr<SpriteAlive> own = sprite;
  if (!own) return nullptr;
  const Vec3 here = own->Owner()->GetTransform()->Position();
  Ptr<AutomaticTalkTrigger> nearest;
  float best = std::numeric_limits<float>::infinity();
  for (const Ptr<AutomaticTalkTrigger>& trigger : Of(spriteId)) {
    const Ptr<SpriteAlive> character = trigger->sprite;
    if (trigger.Get() == this || !character) continue;
    const Vec3 there = character->Owner()->GetTransform()->Position();
    // Only x and y count: offsets of 3 and 4 give 5, whatever the z. On a tie the strict
    // comparison below keeps the trigger that joined first.
    const float distance = std::hypot(there.x - here.x, there.y - here.y);
    if (distance < best) best = distance, nearest = trigger;
  }
  return nearest;
}

void AutomaticTalkTrigger::ShowTalk(int64_t talkId) {
  // Stored before the status turns true, so whatever reacts to the status already finds the new
  // line's id.
  if (const Ptr<DPStorageForInt64> storage = currentTalkId) storage->SetValue(talkId);
  m_IsTalking = true;
  if (const Ptr<DPStorageForBool> status = showStatus) status->SetValue(true);
  // A line may replace one that is still up; without this the old timer would also run and end the
  // old talk.
  TimerManager::Remove(m_DisplayTimer);
  m_DisplayTimer = TimerManager::Add(
      this, DisplayMs(talkId), 0, 1, [this, talkId](uint32_t) { OnShown(talkId); }, "AutomaticTalkTrigger.ShowTalk");
}

void AutomaticTalkTrigger::OnShown(int64_t talkId) {
  m_DisplayTimer = 0;
  const Ptr<TalkManager> talks = TalkManager::Instance();
  if (!talks) return SetShowing(false);
  talks->AsyncOverTalk(talkId, {this, &Self::OnOver});
}

void AutomaticTalkTrigger::OnOver(int64_t talkId, bool ok) {
  if (const Ptr<DPStorageForBool> status = showStatus) status->SetValue(false);
  const Ptr<TalkManager> talks = TalkManager::Instance();
  const Tid next = talks ? talks->GetNextTalkId(talkId) : 0;
  if (next == 0 || !ok) {
    m_IsTalking = false;
    return;
  }
  Ptr<AutomaticTalkTrigger> speaker = this;
  Tid line = next;
  // When another sprite speaks next, the line shown is that sprite's automatic start, not `next`
  // itself: if `next` is 12, spoken by sprite 7, and the start for 7 is 30, its nearest trigger
  // shows 30.
  if (const Tid nextSprite = Speaker(next); nextSprite != SpriteId()) {
    speaker = Nearest(nextSprite);
    line = AutomaticStart(nextSprite);
    if (!speaker || line < 1) return;  // stays talking until it is disabled
  }
  // The pause length comes from the talk just finished. This trigger keeps the timer even when
  // another one speaks next, so disabling this one during the pause cancels the handover.
  TimerManager::Remove(m_BlankTimer);
  m_BlankTimer = TimerManager::Add(
      this, BlankMs(talkId), 0, 1,
      [weak = Weak<AutomaticTalkTrigger>(speaker), line](uint32_t) {
        if (const Ptr<AutomaticTalkTrigger> shown = weak) shown->ShowTalk(line);
      },
      "AutomaticTalkTrigger.ShowTalk");
}

// Climbs from the object that holds the talk id storage until an ancestor has a canvas in its
// subtree. Inactive canvases are included, or a hidden one could not be found to be shown again.
void AutomaticTalkTrigger::SetState(bool state) {
  const Ptr<DPStorageForInt64> storage = currentTalkId;
  for (Ptr<SceneObject> object = storage ? storage->Owner() : nullptr; object; object = object->Parent()) {
    if (const Ptr<Canvas> canvas = object->FindInChildren<Canvas>(Inactive::Include)) {
      canvas->Owner()->SetActive(state);
      return;
    }
  }
}

}  // namespace project
