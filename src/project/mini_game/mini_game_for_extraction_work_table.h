#pragma once

#include <deque>

#include "display/animation/animator.h"
#include "display/events/receivers.h"
#include "display/ui/rect_transform.h"
#include "project/mini_game/mini_game.h"
#include "project/ui/widgets/raw_image_scroller.h"

namespace project {

/// One note of a beat map, in lane units from the map's start: a miss zone, the perfect zone, a miss zone.
struct NoteInfo {
  RECORD(NoteInfo);

  float position = 0;
  float wLeft = 0;
  float wMiddle = 0;
  float wRight = 0;

  float End() const { return position + wLeft + wMiddle + wRight; }
};

struct BeatMapInfo {
  RECORD(BeatMapInfo);

  /// Empty lane after the last note.
  float endLength = 0;
  /// From the last note to the first.
  std::vector<NoteInfo> noteList;

  float GetLength() const { return noteList.empty() ? endLength : noteList.front().End() + endLength; }
};

/// Also the JSON form of the game's settings.
struct ExtractionMiniGameConfig {
  RECORD(ExtractionMiniGameConfig);

  /// Lane units a second.
  float speed = 0;
  /// Earned by a perfect hit.
  int32_t notePoint = 0;
  /// Needed for one product.
  int32_t productPoint = 0;
  std::vector<BeatMapInfo> beatMapPool;
};

/// The view of one note: its own width spans the three zones, `successArea` marks the perfect one.
class Note : public Component {
  REFLECTED(Note);

 public:
  Weak<RectTransform> successArea;

  void LoadInfo(float position, float wLeft, float wMiddle, float wRight);
  void SetPosition(float value);
  void SetWLeft(float value);
  void SetWMiddle(float value);
  void SetWRight(float value);

 private:
  Ptr<RectTransform> Rect();

  Weak<RectTransform> m_Rect;
  float m_Left = 0, m_Right = 0;
};

/// A one-button rhythm game: notes scroll leftwards through a lane that never ends, and a press inside a note's perfect
/// zone earns points towards a product.
class MiniGameForExtractionWorkTable : public Component, public IMiniGame, public IUseJsonConfig {
  REFLECTED(MiniGameForExtractionWorkTable);

 public:
  enum class HitState { Miss, Perfect, Manufacture };

  Weak<RectTransform> viewPort;
  /// Holds the notes and scrolls.
  Weak<RectTransform> content;
  Weak<RectTransform> hitObj;
  /// Copied for each note view.
  Weak<SceneObject> noteTemplate;
  /// Never draws the same beat map twice in a row.
  bool fakeRandom = false;
  /// The scrolling background, if any: it starts with each loaded lane and stops when the lane is reset.
  Weak<RawImageScroller> rawImageScroller;

  Event<int64_t>& OnMachining() override { return m_OnMachining; }
  Event<> OnConfigChanged;
  Event<> OnCurrentPointChanged;
  Event<HitState> OnHit;

  /// Keeps the old settings when the text does not parse.
  void LoadJson(const std::string& jsonConfig) override;
  /// Restarts the lane, unless the settings have no beat maps.
  void LoadConfig(const ExtractionMiniGameConfig& config);
  const ExtractionMiniGameConfig& config() const { return m_config; }
  int32_t currentPoint() const { return m_CurrentPoint; }
  /// Judges one press.
  void Hit();

  void ResetState();
  void AddBeatMapRandom();
  void AddBeatMap(int index);

  // For tests and tools.
  int CurrentBeatMapIndex() const { return m_CurrentBeatMapIndex; }
  float CurrentPosition() const { return m_CurrentPosition; }
  float EndPosition() const { return m_EndPosition; }
  std::vector<NoteInfo> RunningNotes() const;
  const std::deque<NoteInfo>& PreparingNotes() const { return m_PreparingNoteList; }

 private:
  void OnUpdate() override;
  void UseUp(size_t index);

  Event<int64_t> m_OnMachining;
  ExtractionMiniGameConfig m_config;
  std::vector<std::pair<NoteInfo, Weak<Note>>> m_RunningNoteList;
  std::deque<NoteInfo> m_PreparingNoteList;
  std::vector<Weak<Note>> m_NoteObjPool;
  int m_CurrentBeatMapIndex = 0;
  float m_CurrentPosition = 0;
  float m_EndPosition = 0;
  /// Seconds of engine time.
  double m_StartTime = 0;
  int32_t m_CurrentPoint = 0;
  float m_ViewPortWidth = 0;
  float m_HitPositionOffset = 0;
};

/// Presses the game's button, and shows it pressed.
class HitButtonForExtractionWorkTable : public Component, public display::IPointerDown, public display::IPointerUp {
  REFLECTED(HitButtonForExtractionWorkTable);

 public:
  Weak<MiniGameForExtractionWorkTable> miniGame;
  Weak<display::Animator> animator;

  void OnPointerDown(display::PointerEvent& event) override;
  void OnPointerUp(display::PointerEvent& event) override;
};

/// Plays the effect of a perfect hit or of a product.
class HitObjController : public Component {
  REFLECTED(HitObjController);

 public:
  Weak<MiniGameForExtractionWorkTable> miniGame;
  Weak<display::Animator> animator;

 private:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnHit(MiniGameForExtractionWorkTable::HitState state);

  Subscription m_Hit;
};

}  // namespace project
