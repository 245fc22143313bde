/*
 * Runs an endless lane of notes and turns well-timed presses into points and products. Loaded
 * settings reset the lane and queue a random beat map; each update then moves the lane by elapsed
 * time, queues more maps when few notes are left, and moves notes from the waiting queue to the
 * running list, with views from a pool. Both lists must stay in order of position, because the
 * update looks only at their front. A press is judged against the running list, and the outcome
 * goes out through events that drive the animations and report finished products.
 */
#include "project/mini_game/mini_game_for_extraction_work_table.h"

#include <iostream>

#include "base/system/random.h"
#include "engine/assets/json.h"
#include "engine/frame/frame.h"
#include "engine/scene/instantiate.h"
#include "orvanta/sqlite/value_json.h"
#include "rules/table/workshop.schema.h"

namespace project {

using HitState = MiniGameForExtractionWorkTable::HitState;

DESCRIBE(NoteInfo, "Project.Runtime.MiniGame")
    .Field(FIELD(position))
    .Field(FIELD(wLeft))
    .Field(FIELD(wMiddle))
    .Field(FIELD(wRight));
DESCRIBE(BeatMapInfo, "Project.Runtime.MiniGame").Field(FIELD(endLength)).Field(FIELD(noteList));
DESCRIBE(ExtractionMiniGameConfig, "Project.Runtime.MiniGame")
    .Field(FIELD(speed))
    .Field(FIELD(notePoint))
    .Field(FIELD(productPoint))
    .Field(FIELD(beatMapPool));
DESCRIBE(Note, "Project.Runtime.MiniGame").Field(FIELD(successArea));
DESCRIBE_ENUM(MiniGameForExtractionWorkTable::HitState, "Project.Runtime.MiniGame.MiniGameForExtractionWorkTable", Miss,
              Perfect, Manufacture);
DESCRIBE(MiniGameForExtractionWorkTable, "Project.Runtime.MiniGame")
    .Field(FIELD(viewPort))
    .Field(FIELD(content))
    .Field(FIELD(hitObj))
    .Field(FIELD(noteTemplate))
    .Field(FIELD(fakeRandom))
    .Field(FIELD(rawImageScroller));
DESCRIBE(HitButtonForExtractionWorkTable, "Project.Runtime.MiniGame").Field(FIELD(miniGame)).Field(FIELD(animator));
DESCRIBE(HitObjController, "Project.Runtime.MiniGame").Field(FIELD(miniGame)).Field(FIELD(animator));

std::string JsonRawText::Parse(const std::string& str) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  // The JSON text of a string comes with its own quotes, which the next line cuts off: a"b is
  // written as "a\"b" and returned as a\"b. An empty string is written as two quotes and returns
  // empty.
  const std::string quoted = engine::Json(str).ToString();
  return quoted.substr(1, quoted.size() - 2);
}

// Looked up on first use and kept as a weak reference, so it is looked up again if the transform
// is gone.
Ptr<RectTransform> Note::Rect() {
  if (!m_Rect) m_Rect = RectTransform::Of(this);
  return m_Rect;
}

// The left and right widths must be set before the middle one, because SetWMiddle adds up the
// stored values: 10, 30 and 10 make the note 50 wide. Without a success area nothing is set, as
// the width setters use it unchecked.
void Note::LoadInfo(float position, float wLeft, float wMiddle, float wRight) {
  if (!successArea) return;
  SetWLeft(wLeft);
  SetWRight(wRight);
  SetWMiddle(wMiddle);
  SetPosition(position);
}

void Note::SetPosition(float value) { Rect()->SetAnchoredPosition({value, 0}); }

void Note::SetWLeft(float value) {
  m_Left = value;
  successArea->SetOffsetMin({value, successArea->OffsetMin().y});
}

void Note::SetWRight(float value) {
  m_Right = value;
  // The offset is negated because it is measured from the right anchor, and moving inwards from
  // there is the negative direction.
  successArea->SetOffsetMax({-value, successArea->OffsetMax().y});
}

void Note::SetWMiddle(float value) {
  const Ptr<RectTransform> rect = Rect();
  rect->SetSizeDelta({m_Left + value + m_Right, rect->SizeDelta().y});
}

void MiniGameForExtractionWorkTable::LoadJson(const std::string& jsonConfig) {
  // Parsed into a local, so a failure halfway leaves the settings in use untouched.
  ExtractionMiniGameConfig config;
  try {
    orvanta::ValueFromJson(jsonConfig, &config, TypeOf<ExtractionMiniGameConfig>());
  } catch (const std::exception& error) {
    std::cout << error.what() << std::endl;
    return;
  }
  LoadConfig(config);
}

void MiniGameForExtractionWorkTable::LoadConfig(const ExtractionMiniGameConfig& config) {
  m_config = config;
  // The new settings are already stored here, so an empty pool also makes OnUpdate return early
  // and the lane stands still.
  if (m_config.beatMapPool.empty()) return;
  // The reset comes first because it sets the lane's end to 0, where the first beat map is placed,
  // and because it also resets the scroller that is started below.
  ResetState();
  AddBeatMapRandom();
  if (rawImageScroller) rawImageScroller->Scroll();
  OnConfigChanged.Raise();
}

void MiniGameForExtractionWorkTable::ResetState() {
  m_CurrentPosition = 0;
  m_EndPosition = 0;
  m_CurrentPoint = 0;
  // With fakeRandom the first step is at least 1, so starting at -1 lets the first map of the pool
  // be drawn first.
  m_CurrentBeatMapIndex = fakeRandom ? -1 : 0;
  // Raised with the points already at 0, but while the note lists still hold the old lane.
  OnCurrentPointChanged.Raise();
  if (content) content->SetAnchoredPosition({0, content->AnchoredPosition().y});
  // The view's width and the hit position are measured only here, so a later change of layout
  // counts from the next reset.
  m_ViewPortWidth = viewPort ? viewPort->Size().x : 0;
  m_HitPositionOffset = hitObj ? hitObj->AnchoredPosition().x : 0;
  for (auto& [info, view] : m_RunningNoteList) {
    if (view) view->Owner()->SetActive(false);
    m_NoteObjPool.push_back(view);
  }
  m_RunningNoteList.clear();
  m_PreparingNoteList.clear();
  m_StartTime = engine::Frame::Time();
  if (rawImageScroller) rawImageScroller->ResetState();
}

void MiniGameForExtractionWorkTable::AddBeatMapRandom() {
  const auto length = static_cast<int32_t>(m_config.beatMapPool.size());
  // With fakeRandom the step runs from 1 to length - 1, so in a pool of two or more it cannot lead
  // back to the same map. With three maps, index 2 and step 2 give 4, which wraps to 1.
  m_CurrentBeatMapIndex += Random::Shared().Int32(fakeRandom ? 1 : 0, length);
  // Every map of the pool takes its turn, the last one included.
  if (length >= 1) m_CurrentBeatMapIndex = ((m_CurrentBeatMapIndex % length) + length) % length;
  AddBeatMap(m_CurrentBeatMapIndex);
}

void MiniGameForExtractionWorkTable::AddBeatMap(int index) {
  if (index < 0 || index >= std::ssize(m_config.beatMapPool)) return;
  const BeatMapInfo& map = m_config.beatMapPool[index];
  // The list is stored from last to first, so walking it backwards queues the notes by rising
  // position.
  for (auto note = map.noteList.rbegin(); note != map.noteList.rend(); ++note) {
    NoteInfo copy = *note;
    copy.position += m_EndPosition;
    m_PreparingNoteList.push_back(copy);
  }
  // Moved on only after the notes are placed, as they are relative to the map's start. If the lane
  // ends at 100, a note at 20 goes to 120; if the map's last note ends at 80 and endLength is 20,
  // the next map starts at 200.
  m_EndPosition += map.GetLength();
}

void MiniGameForExtractionWorkTable::OnUpdate() {
  if (m_config.beatMapPool.empty()) return;
  // Computed from the start time rather than summed per frame, so rounding errors do not build up
  // between the lane and the clock.
  m_CurrentPosition = static_cast<float>(engine::Frame::Time() - m_StartTime) * m_config.speed;
  if (content) content->SetAnchoredPosition({-m_CurrentPosition, content->AnchoredPosition().y});
  // Refills before the queue runs dry, at most one map a frame. Running notes that end before the
  // current position are then put away without an OnHit.
  if (m_PreparingNoteList.size() <= 2) AddBeatMapRandom();
  while (!m_RunningNoteList.empty() && m_RunningNoteList.front().first.End() < m_CurrentPosition) UseUp(0);
  // A note is let in once its start reaches the view's right edge: at speed 200 and width 800, a
  // note at 1000 enters after one second.
  while (!m_PreparingNoteList.empty() && m_PreparingNoteList.front().position <= m_CurrentPosition + m_ViewPortWidth) {
    const NoteInfo info = m_PreparingNoteList.front();
    m_PreparingNoteList.pop_front();
    Ptr<Note> view;
    while (!view && !m_NoteObjPool.empty()) {
      view = m_NoteObjPool.back();
      m_NoteObjPool.pop_back();
    }
    if (!view && noteTemplate && content) {
      const Ptr<SceneObject> made = Instantiate(noteTemplate, content->Owner());
      view = made->FindComponent<Note>();
      if (!view) view = made->AddComponent<Note>();
    }
    if (view) {
      view->LoadInfo(info.position, info.wLeft, info.wMiddle, info.wRight);
      view->Owner()->SetActive(true);
    }
    // Stored even without a view, so the note can still be judged.
    m_RunningNoteList.emplace_back(info, view);
  }
}

void MiniGameForExtractionWorkTable::UseUp(size_t index) {
  // Copied before the erase, which destroys the list's own entry. The erase also shifts later
  // indices, so a caller must not go on with the old one.
  const Weak<Note> view = m_RunningNoteList[index].second;
  if (view) view->Owner()->SetActive(false);
  m_NoteObjPool.push_back(view);
  m_RunningNoteList.erase(m_RunningNoteList.begin() + static_cast<ptrdiff_t>(index));
}

void MiniGameForExtractionWorkTable::Hit() {
  // The lane position now under the hit object. For a note at 100 with widths 10, 30 and 10, a
  // press at 90 misses and leaves the note, 105 misses and uses it up, 110 is perfect, and 140
  // already falls in the right miss zone.
  const float h = m_CurrentPosition + m_HitPositionOffset;
  for (size_t i = 0; i < m_RunningNoteList.size(); ++i) {
    const NoteInfo note = m_RunningNoteList[i].first;
    if (h < note.position) {
      OnHit.Raise(HitState::Miss);
      return;
    }
    if (h < note.position + note.wLeft) {
      OnHit.Raise(HitState::Miss);
      UseUp(i);
      return;
    }
    if (h < note.position + note.wLeft + note.wMiddle) {
      UseUp(i);
      m_CurrentPoint += m_config.notePoint;
      if (m_CurrentPoint < m_config.productPoint) {
        OnHit.Raise(HitState::Perfect);
        OnCurrentPointChanged.Raise();
      } else {
        // Surplus points carry over: with 90 points, 30 a note and 100 a product, the sum of 120
        // makes one product and leaves 20. This is done before the events, so their listeners read
        // the new total.
        m_CurrentPoint -= m_config.productPoint;
        OnHit.Raise(HitState::Manufacture);
        OnCurrentPointChanged.Raise();
        m_OnMachining.Raise(WorkTableMachiningResultCode::NORMAL);
      }
      return;
    }
    if (h < note.End()) {
      OnHit.Raise(HitState::Miss);
      UseUp(i);
      return;
    }
    OnHit.Raise(HitState::Miss);
  }
}

std::vector<NoteInfo> MiniGameForExtractionWorkTable::RunningNotes() const {
  std::vector<NoteInfo> notes;
  for (const auto& [info, view] : m_RunningNoteList) notes.push_back(info);
  return notes;
}

void HitButtonForExtractionWorkTable::OnPointerDown(display::PointerEvent& event) {
  // The parameter name must match the one in the animator's controller, here and in OnPointerUp.
  if (animator) animator->SetBool("是否按下", true);
  if (miniGame) miniGame->Hit();
}

void HitButtonForExtractionWorkTable::OnPointerUp(display::PointerEvent& event) {
  if (animator) animator->SetBool("是否按下", false);
}

void HitObjController::OnCreated() {
  // Subscribes only once, so miniGame must be set before creation for the effects to play.
  if (miniGame) m_Hit = miniGame->OnHit.Subscribe(this, &HitObjController::OnHit);
}

void HitObjController::OnDestroyed() { m_Hit = {}; }

// A hit that completes a product arrives as Manufacture instead of Perfect, so it plays one
// effect, not two. A miss plays none.
void HitObjController::OnHit(MiniGameForExtractionWorkTable::HitState state) {
  if (!animator) return;
  if (state == HitState::Manufacture) {
    animator->SetTrigger("提炼成功");
  } else if (state == HitState::Perfect) {
    animator->SetTrigger("完美");
  }
}

}  // namespace project
