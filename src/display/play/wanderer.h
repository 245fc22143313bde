// A player that tries whatever the screen offers, so that the steps beside a script's straight path are played too.
#pragma once

#include <set>

#include "base/system/random.h"
#include "display/common.h"
#include "display/play/script_player.h"

namespace display {

class Bitmap;

/// A few moves that a person makes one after the other, such as planning a voyage and setting sail, which single
/// moves chosen at random would hardly ever string together. Each line is a play-script line: a click or a drag on a
/// named object, which is aimed at where the object stands when its turn comes, or a key, a pause or a quit; or
/// Wanderer::kOutage. A point is one of the first screen, 1280 by 720, and is scaled to the screen's size.
struct WanderErrand {
  std::string name;
  std::vector<std::string> lines;
  /// How often it is begun against the other errands that are ready.
  int weight = 1;
};

/// What a wanderer must know of the game that it plays.
struct WanderMap {
  /// Objects of the screens that may rightly be of one colour, such as a loading screen or a map of the open sea: a
  /// screen of one colour is no fault while one of them is shown.
  std::vector<std::string> plain;
  /// The names of the X that closes a window: a talk's may differ from a dialog's.
  std::vector<std::string> close;
  /// The button that opens the sea map.
  std::string seaMap;
  /// The object whose children are the answers of a talk, each a button: of those shown, the one said least to that
  /// talk is said.
  std::string answers;
  /// The name of the object, beside the answers, whose words say who speaks: with the answers offered, they tell one
  /// talk from another, so that a "No" said to one is not counted as said to the next.
  std::string speaker;
  /// The words of the answers that turn a talk down, such as "Not now.": of the answers said least, one of these
  /// goes first, as a talk that its "yes" changes may never offer its "no" again.
  std::vector<std::string> refusals;
  /// What the game logs when a file cannot be written because the device's storage is full, and words of what it
  /// shows the player then. A click after which a write fails must either change what the screen offers or show them:
  /// a button that does nothing on a full disk leaves the player with no word.
  std::string storageFull;
  std::string storageFullTold;
  /// What the game logs while its server is away, which is no fault once an outage has been asked for.
  std::vector<std::string> outageErrors;
  /// Begun whenever the first object that it names is shown and its turn is drawn.
  std::vector<WanderErrand> errands;
};

/// Plays moves that a person could make, each chosen by the seed among what the screen offers at that moment: a
/// click on any button or sprite that can be hit, a talk's answer said least so far, a drag, a walk with the keys, the
/// back key, a window closed by its X, the sea map opened, the window given another shape, an errand of the map, a
/// pause, and now and then a quit, after which whoever started the game starts it again. Its moves are play-script
/// lines, so that the last of them can be played again as a script. Besides what fails a script, it fails on a frame
/// that takes longer than SlowestFrame(), less what the main thread waited for a processor, on a screen that shows one
/// colour for LongestBlank() while no screen shows that may be so, and on a text seen lower than kLeastTextHeight for
/// LongestSmall(), whatever the screen and the window's shape.
class Wanderer {
 public:
  /// An errand's line that asks whoever started the game for an outage of its server: the wanderer writes the file
  /// given to AskForOutagesAt, and pauses until it is gone, which says that the server has been killed and started
  /// again (or was left alone, when no quiet moment came for it). Without such a file the line is passed over. An
  /// errand that holds it is begun only once a while has gone by since the last outage.
  static constexpr std::string_view kOutage = "server outage";
  /// An errand's line that says an answer of the talk shown, as Answer() chooses it; it waits for the answers as a
  /// line waits for its object.
  static constexpr std::string_view kAnswer = "say an answer";
  /// The shapes that the window takes now and then, in pixels: tall, wide, square, and the first.
  static constexpr std::pair<int, int> kShapes[] = {{360, 800},   {450, 800}, {1280, 420},
                                                    {2400, 1080}, {800, 800}, {1280, 720}};

  /// Seconds: 2 and 5, or five times that in a build with sanitizers, which make every frame several times slower.
  static double SlowestFrame();
  static double LongestBlank();
  /// Seconds: 2, or five times that with sanitizers; a text that grows as its screen opens is small for less.
  static double LongestSmall();
  /// In pixels, how high a font's size is drawn: as the screens' smallest words on a phone held upright.
  static constexpr float kLeastTextHeight = 9;
  /// How many moves a failure or a quit lists.
  static constexpr size_t kMovesTold = 20;

  /// Quits once `seconds` have gone by, if no chosen quit came first.
  Wanderer(uint64_t seed, double seconds, WanderMap map);

  /// The fault, with the seed and the last moves before it; nothing while none has been found.
  std::optional<std::string> Failure() const;
  /// The seed, the moves made and how the wander ended; then a line "wander SEED made: KIND N; KIND N; ..." of
  /// Made(); then the last moves.
  std::string Summary() const;
  /// How many moves of each kind were made: each move by its kind ("click", "resize", "quit", ...), the answers
  /// ("answer", and "refusal" for those of WanderMap::refusals), the outages that came ("outage"), and each errand
  /// carried to its end by its name.
  const std::map<std::string, int>& Made() const { return m_Made; }
  void AskForOutagesAt(Path file) { m_OutageFile = std::move(file); }
  /// Keeps how often each answer has been said in this file, and starts from what it holds: so a wander that the game
  /// starts again after each quit goes on saying what it has said least, rather than the first answer each time.
  void RememberAnswersIn(Path file);

 private:
  /// Something to point at, and what it is.
  struct Spot {
    Vec2 point;
    std::string name;
  };

  std::optional<PlayStep> NextMove();
  std::string ChooseMove();
  /// The line as it is to be played now, its object aimed at; nothing while that is not shown where it can be hit.
  static std::optional<std::string> Aimed(const std::string& line);
  /// A click on the answer of a talk shown that has been said least, or nothing while none is shown.
  std::optional<std::string> Answer();
  std::optional<std::string> BeginErrand();
  /// A pause while the outage asked for lasts; nothing once it is over, or when none can be asked for.
  std::optional<std::string> Outage();
  /// The errand's next line; a pause while its object is not there yet; nothing once it is over or given up.
  std::optional<std::string> GoOnWithErrand();
  /// The objects shown that take a pointer, each where it can be hit; only those of these names if any are given.
  std::vector<Spot> Spots(std::span<const std::string> names = {}) const;
  Spot AnyPoint();
  std::optional<std::string> Watch();
  /// A fault once a click after which a write found the storage full has neither changed what the screen offers nor
  /// told the player, for long enough.
  std::optional<std::string> WatchForFullStorage(double now);
  /// The names of the objects shown that take the pointer, so that a click that changed nothing can be told.
  std::set<std::string> Offered() const;
  /// Whether words of the game's message for a full storage are shown.
  bool IsFullStorageTold() const;
  /// Whether the screen is nearly all of one colour; what colour, if so.
  static std::optional<std::string> BlankColour(const Bitmap& screen);
  /// A text that has stood too small for too long, told; nothing while none has.
  std::optional<std::string> SmallText(double now);
  /// Whether a screen that may be of one colour is shown.
  bool MayBePlain() const;
  std::string LastMoves() const;

  const uint64_t m_Seed;
  const double m_Seconds;
  const WanderMap m_Map;
  base::Random m_Random;
  int m_Moves = 0;
  std::map<std::string, int> m_Made;
  /// What the last move was, and so how the wander ended unless the game ended by itself.
  enum class Ending { None, Quit, Time } m_Ending = Ending::None;
  /// The script lines played last, pauses among them, so that no more than kMovesTold are moves.
  std::deque<std::string> m_LastLines;
  double m_Started = 0;
  /// The frame of the last watch, how long the main thread had then waited for a processor in all, and how long of
  /// that since the watch before: on a busy machine a frame is slow by that much through no fault of the game's.
  int64_t m_WatchedFrame = -1;
  double m_WaitedForAProcessor = 0;
  double m_WaitedBetweenWatches = 0;
  /// Frames until the screen asked for is drawn; 0 when none is asked for.
  int m_FramesUntilDrawn = 0;
  double m_NextLook = 0;
  std::optional<double> m_BlankSince;
  /// Since when each text seen too small at the last look has been so, by its words and place.
  std::map<std::string, double> m_SmallSince;
  /// The errand under way, the line that comes next and the pauses made waiting for it.
  struct ErrandUnderWay {
    size_t errand = 0;
    size_t line = 0;
    int pauses = 0;
  };
  std::optional<ErrandUnderWay> m_Errand;
  /// How often each answer has been said, by the talk and its words.
  std::map<std::string, int> m_Said;
  std::optional<Path> m_SaidFile;
  /// The last click whose effect is watched for a write that finds the storage full: its line, when it was made, what
  /// the screen offered just before it, and whether the game's message for a full storage has been shown since.
  struct ClickWatched {
    std::string line;
    double at = 0;
    std::set<std::string> offered;
    bool told = false;
  };
  std::optional<ClickWatched> m_Click;
  /// Set from any thread that logs a write that found the storage full.
  std::atomic<bool> m_WriteFailed = false;
  LogListener m_Listener;
  std::optional<Path> m_OutageFile;
  /// When the outage under way was asked for, and when the last one ended.
  std::optional<double> m_OutageSince;
  std::optional<double> m_LastOutage;
  ScriptPlayer m_Player;
};

}  // namespace display
