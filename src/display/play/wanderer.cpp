#include "display/play/wanderer.h"

#include "base/object/scope_exit.h"
#include "base/system/clock.h"
#include "base/system/this_thread.h"
#include "base/text/text.h"
#include "display/events/receivers.h"
#include "display/play/target_finder.h"
#include "display/render/frame_renderer.h"
#include "display/render/gpu/graphics_device.h"
#include "display/render/screen.h"
#include "display/text/text_block.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"

namespace display {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ISLAND_WANDERS_SANITIZED
#endif
#endif
#ifdef ISLAND_WANDERS_SANITIZED
constexpr double kSlowdown = 5;
#else
constexpr double kSlowdown = 1;
#endif

/// A screen counts as blank when this share of it has one colour: a button or two left over a black scene still
/// leave the player stuck.
constexpr double kBlankShare = 0.9;
/// Of the pixels of a screen, every so many across and up are counted.
constexpr int kSampleStep = 4;
/// Seconds between two looks at the screen.
constexpr double kLookEvery = 1;
/// Seconds that an outage may take, from its asking to the server's new start, before the wanderer goes on without.
constexpr double kLongestOutage = 60;
/// Seconds after an outage before an errand that asks for another is begun: one that is ready on any screen, the
/// login's among them, would otherwise be drawn again at each login that an outage brings, and crowd out the rest.
constexpr double kOutagesApart = 45;
/// Seconds that a click after which a write found the storage full has to change the screen or tell the player.
constexpr double kFullStorageToldWithin = 5;
/// The screen that an errand's points are of.
constexpr Vec2 kFirstScreen{1280, 720};

/// What a person does, and how often, against the others.
enum class Move { Click, Tap, DragBy, DragTo, Walk, Back, Close, SeaMap, Resize, Errand, Pause, Quit };
struct Weighted {
  Move move;
  int weight;
  std::string_view name;
};
constexpr Weighted kMoves[] = {
    {Move::Click, 40, "click"},  {Move::Tap, 4, "tap"},        {Move::DragBy, 8, "drag"}, {Move::DragTo, 4, "drag"},
    {Move::Walk, 12, "walk"},    {Move::Back, 5, "back"},      {Move::Close, 6, "close"}, {Move::SeaMap, 2, "sea map"},
    {Move::Resize, 4, "resize"}, {Move::Errand, 18, "errand"}, {Move::Pause, 2, "pause"}, {Move::Quit, 1, "quit"},
};
std::string_view NameOf(Move move) { return std::ranges::find(kMoves, move, &Weighted::move)->name; }

/// Of the moves made while a talk offers answers, one in so many is one of them, the one said least.
constexpr int kAnswerOneIn = 2;
/// Pauses of this length, at most so many, that an errand waits for the object of its next line, such as a button that
/// a reply brings, before it is given up.
constexpr double kErrandPause = 0.5;
constexpr int kErrandPauses = 10;

constexpr std::string_view kWalkKeys[] = {"w", "a", "s", "d", "up", "down", "left", "right"};

constexpr EventKind kPointerKinds[] = {EventKind::PointerClick, EventKind::PointerDown, EventKind::BeginDrag,
                                       EventKind::Drag};

bool TakesPointer(Ptr<const SceneObject> object) {
  return std::ranges::any_of(kPointerKinds, [&](EventKind kind) { return Receives(object, kind); });
}

std::string PointText(Vec2 point) {
  return Format("{0} {1}", static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

/// Tenths of a second, as a script line would say it.
std::string SecondsText(double seconds) { return Format("{0:0.0}", seconds); }

bool IsPause(const std::string& line) { return line.starts_with("wait seconds"); }

/// Where a point of the first screen is on the screen of now, whatever its shape.
Vec2 OnThisScreen(Vec2 point) {
  const Vec2 size = Screen::Size();
  return {point.x * size.x / kFirstScreen.x, point.y * size.y / kFirstScreen.y};
}

/// The words that an object and its children show.
std::string WordsOf(const SceneObject& object) {
  std::string words;
  for (const Ptr<TextBlock> text : object.FindAllInChildren<TextBlock>()) {
    if (Cast<Component>(text)->IsRunning()) words += text->PlainText();
  }
  return words;
}

/// Each loaded scene and the roots active in it, for a screen that shows nothing: what stands behind it.
std::string ScenesLoaded() {
  std::vector<Ptr<Scene>> loaded = Scene::Loaded();
  loaded.push_back(Scene::Persistent());
  std::string scenes;
  for (const Ptr<Scene> scene : loaded) {
    scenes += "\n  " + (scene->Path().empty() ? std::string("(persistent)") : scene->Path()) + ":";
    for (const Ptr<SceneObject> root : scene->Roots()) {
      if (root->IsActive()) scenes += " " + root->Name();
    }
  }
  return scenes;
}

}  // namespace

double Wanderer::SlowestFrame() { return 2 * kSlowdown; }

double Wanderer::LongestBlank() { return 5 * kSlowdown; }
double Wanderer::LongestSmall() { return 2 * kSlowdown; }

Wanderer::Wanderer(uint64_t seed, double seconds, WanderMap map)
    : m_Seed(seed),
      m_Seconds(seconds),
      m_Map(std::move(map)),
      m_Random(seed),
      m_Listener([this](const LogEntry& entry) {
        if (entry.level >= LogLevel::Error && !m_Map.storageFull.empty() && Contains(entry.text, m_Map.storageFull)) {
          m_WriteFailed = true;
        }
      }),
      m_Player(Format("wander {0}", seed), [this] { return NextMove(); }, [this] { return Watch(); }) {
  // Not a fault in itself: what the game then shows is watched instead.
  if (!m_Map.storageFull.empty()) m_Player.AllowError(m_Map.storageFull);
}

void Wanderer::RememberAnswersIn(Path file) {
  m_Said.clear();
  if (const std::optional<std::string> lines = ReadFileIfExists(file)) {
    for (const std::string& line : Split(*lines, "\n")) {
      const size_t tab = line.find('\t');
      const std::optional<int32_t> times = tab == std::string::npos ? std::nullopt : ParseInt32(line.substr(0, tab));
      if (times) m_Said[line.substr(tab + 1)] = *times;
    }
  }
  m_SaidFile = std::move(file);
}

std::optional<std::string> Wanderer::Failure() const {
  const std::optional<std::string> failure = m_Player.Failure();
  if (!failure) return std::nullopt;
  return Format("{0}\nThe last moves of wander {1}, after {2} moves:\n{3}", *failure, m_Seed, m_Moves, LastMoves());
}

std::string Wanderer::Summary() const {
  const char* ending = m_Ending == Ending::Quit   ? "a quit"
                       : m_Ending == Ending::Time ? "the end of its time"
                                                  : "the game's own end";
  std::string made;
  for (const auto& [kind, times] : m_Made) made += Format("{0}{1} {2}", made.empty() ? "" : "; ", kind, times);
  return Format("wander {0}: {1} moves, then {2}; the last moves:\n{3}wander {0} made: {4}\n", m_Seed, m_Moves, ending,
                LastMoves(), made);
}

std::optional<PlayStep> Wanderer::NextMove() {
  if (m_Moves == 0) m_Started = Frame::UnscaledTime();
  std::string line;
  if (Frame::UnscaledTime() - m_Started >= m_Seconds) {
    line = "quit";
  } else if (!m_LastLines.empty() && !IsPause(m_LastLines.back()) && m_Random.Int32(0, 2) == 0) {
    // A person looks before the next move.
    line = "wait seconds " + SecondsText(m_Random.Float(0.2f, 1.5f));
  } else if (std::optional<std::string> next = GoOnWithErrand()) {
    line = std::move(*next);
    if (!IsPause(line)) ++m_Moves;
  } else if (std::optional<std::string> answer = m_Random.Int32(0, kAnswerOneIn) == 0 ? Answer() : std::nullopt) {
    line = std::move(*answer);
    ++m_Moves;
  } else {
    line = ChooseMove();
    ++m_Moves;
  }
  const bool isTimeUp = Frame::UnscaledTime() - m_Started >= m_Seconds;
  PlayScript move = PlayScript::Parse(Format("wander {0}", m_Seed), line);
  // An errand's quit carries the errand's name after it, and is a quit all the same.
  const bool isQuit = move.steps.front().verb == PlayStep::Verb::Quit;
  m_Ending = !isQuit ? Ending::None : isTimeUp ? Ending::Time : Ending::Quit;
  // A write that fails is the last move's: a later move of any kind ends the watch of a click whose writes went well,
  // so that what the game writes by itself, or after a walk, is not taken for the click's. A later click leaves one
  // whose write has failed as it is, so that the earlier's effect is not taken for the later one's.
  if (!m_Map.storageFull.empty() && !IsPause(line)) {
    if (m_Click && !m_WriteFailed) m_Click.reset();
    if (line.starts_with("click") && !m_Click) {
      m_Click = ClickWatched{.line = line, .at = Frame::UnscaledTime(), .offered = Offered()};
      m_WriteFailed = false;
    }
  }
  m_LastLines.push_back(line);
  while (std::ranges::count_if(m_LastLines, [](const std::string& each) { return !IsPause(each); }) >
         static_cast<std::ptrdiff_t>(kMovesTold)) {
    m_LastLines.pop_front();
  }
  // The whole way, for a fault whose cause lies further back than the last moves.
  Log::Info("wander {0}:{1}: {2}", m_Seed, m_Moves, line);
  move.steps.front().line = m_Moves;
  return std::move(move.steps.front());
}

std::string Wanderer::ChooseMove() {
  int total = 0;
  for (const Weighted& each : kMoves) total += each.weight;
  int draw = m_Random.Int32(0, total);
  Move move = Move::Click;
  for (const Weighted& each : kMoves) {
    if ((draw -= each.weight) < 0) {
      move = each.move;
      break;
    }
  }
  if (move == Move::Errand) {
    if (std::optional<std::string> first = BeginErrand()) return std::move(*first);
    move = Move::Click;
  }
  const ScopeExit counted([&] { ++m_Made[std::string(NameOf(move))]; });
  std::vector<Spot> spots;
  if (move == Move::Close || move == Move::SeaMap) {
    spots = move == Move::Close ? Spots(m_Map.close) : Spots(std::span(&m_Map.seaMap, 1));
    if (spots.empty()) move = Move::Click;
  }
  if (move == Move::Click || move == Move::DragBy || move == Move::DragTo) {
    spots = Spots();
    if (spots.empty()) move = move == Move::Click ? Move::Tap : Move::DragBy;
  }
  const auto spot = [&]() -> Spot { return spots.empty() ? AnyPoint() : Spot(m_Random.Pick(spots)); };
  const auto comment = [](const Spot& on) { return on.name.empty() ? std::string() : "  # " + on.name; };
  switch (move) {
    case Move::Click:
    case Move::Close:
    case Move::SeaMap:
    case Move::Tap: {
      const Spot on = move == Move::Tap ? AnyPoint() : spot();
      return Format("click at {0}{1}", PointText(on.point), comment(on));
    }
    case Move::DragBy: {
      const Spot from = spot();
      const Vec2 size = Screen::Size();
      const Vec2 to{std::clamp(from.point.x + m_Random.Float(-400, 400), 1.f, size.x - 1),
                    std::clamp(from.point.y + m_Random.Float(-400, 400), 1.f, size.y - 1)};
      return Format("drag at {0} by {1}{2}", PointText(from.point), PointText(to - from.point), comment(from));
    }
    case Move::DragTo: {
      const Spot from = spot(), to = spot();
      return Format("drag at {0} to at {1}{2}", PointText(from.point), PointText(to.point),
                    comment({.name = from.name + (to.name.empty() ? "" : " to " + to.name)}));
    }
    case Move::Walk:
      return Format("key {0} {1}", m_Random.Pick(kWalkKeys), SecondsText(m_Random.Float(0.3f, 3)));
    case Move::Resize: {
      const auto [width, height] = m_Random.Pick(kShapes);
      return Format("resize {0} {1}", width, height);
    }
    case Move::Back:
      return "key escape";
    case Move::Pause:
      // Long enough for what runs on its own: a growth, a slime, a timer.
      return "wait seconds " + SecondsText(m_Random.Float(3, 35));
    case Move::Errand:
    case Move::Quit:
      return "quit";
  }
  return "quit";
}

std::optional<std::string> Wanderer::Aimed(const std::string& line) {
  const PlayScript parsed = PlayScript::Parse("errand", line);
  if (parsed.steps.size() != 1) return line;
  const PlayStep& step = parsed.steps.front();
  using enum PlayStep::Verb;
  // A condition: the errand goes on only where it holds.
  if (step.verb == Expect) {
    return IsShown(step.target) != step.gone ? std::optional<std::string>("wait frames 1") : std::nullopt;
  }
  if (step.verb != Click && step.verb != DragBy && step.verb != DragTo) return line;
  std::optional<Vec2> at;
  if (step.target.kind == PlayTarget::Kind::Point) {
    at = OnThisScreen(step.target.point);
  } else {
    at = AimAt(step.target).point;
  }
  if (!at) return std::nullopt;
  const std::string from = "at " + PointText(*at);
  if (step.verb == Click) return "click " + from;
  if (step.verb == DragBy) return Format("drag {0} by {1}", from, PointText(step.vector));
  if (step.destination.kind != PlayTarget::Kind::Point) return std::nullopt;
  return Format("drag {0} to at {1}", from, PointText(OnThisScreen(step.destination.point)));
}

std::optional<std::string> Wanderer::Answer() {
  if (m_Map.answers.empty()) return std::nullopt;
  std::vector<std::pair<Spot, std::string>> answers;
  Ptr<SceneObject> talk;
  for (const Ptr<Transform> transform : Scene::FindAll<Transform>()) {
    const Ptr<SceneObject> object = transform->Owner();
    const Ptr<SceneObject> parent = object->Parent();
    if (!parent || parent->Name() != m_Map.answers || !TakesPointer(object) || IsHiddenByCanvas(*object)) continue;
    if (const Aim aim = AimAt(*object); aim.point) {
      answers.push_back({{*aim.point, object->Path()}, WordsOf(*object)});
      talk = parent->Parent();
    }
  }
  if (answers.empty()) return std::nullopt;
  // The talk: who speaks, and all that may be answered.
  std::string speaker;
  if (talk && !m_Map.speaker.empty()) {
    for (const Ptr<TextBlock> text : talk->FindAllInChildren<TextBlock>()) {
      if (Cast<Component>(text)->Owner()->Name() == m_Map.speaker && Cast<Component>(text)->IsRunning()) {
        speaker = text->PlainText();
      }
    }
  }
  std::vector<std::string> offered;
  for (const auto& each : answers) offered.push_back(each.second);
  std::ranges::sort(offered);
  std::string said = speaker.empty() ? "[" : speaker + " [";
  for (const std::string& each : offered) said += (said.ends_with("[") ? "" : " | ") + each;
  said += "]: ";
  const auto timesSaid = [&](const auto& each) {
    const auto found = m_Said.find(said + each.second);
    return found == m_Said.end() ? 0 : found->second;
  };
  // Of those said least, any: a talk that a "yes" changes would otherwise never hear its "no".
  const int least = timesSaid(*std::ranges::min_element(answers, {}, timesSaid));
  std::vector<std::pair<Spot, std::string>> leastSaid;
  std::ranges::copy_if(answers, std::back_inserter(leastSaid),
                       [&](const auto& each) { return timesSaid(each) == least; });
  // A refusal first: the "yes" may change the talk so that it never offers the "no" again.
  const auto isRefusal = [&](const auto& each) {
    return std::ranges::find(m_Map.refusals, each.second) != m_Map.refusals.end();
  };
  if (std::ranges::any_of(leastSaid, isRefusal)) std::erase_if(leastSaid, std::not_fn(isRefusal));
  const auto& [spot, words] = m_Random.Pick(leastSaid);
  const int times = ++m_Said[said + words];
  ++m_Made["answer"];
  if (isRefusal(std::pair(spot, words))) ++m_Made["refusal"];
  if (m_SaidFile) {
    std::string lines;
    for (const auto& [key, count] : m_Said) lines += Format("{0}\t{1}\n", count, key);
    WriteFile(*m_SaidFile, lines);
  }
  return Format("click at {0}  # the answer to {1}{2} ({3} times)", PointText(spot.point), said, words, times);
}

std::optional<std::string> Wanderer::Outage() {
  if (!m_OutageFile) return std::nullopt;
  const double now = Frame::UnscaledTime();
  if (!m_OutageSince) {
    for (const std::string& error : m_Map.outageErrors) m_Player.AllowError(error);
    WriteFile(*m_OutageFile, Format("{0}\n", m_Seed));
    m_OutageSince = now;
    return "wait seconds " + SecondsText(kErrandPause);
  }
  if (FileExists(*m_OutageFile) && now - *m_OutageSince < kLongestOutage * kSlowdown) {
    return "wait seconds " + SecondsText(kErrandPause);
  }
  m_LastOutage = now;
  if (FileExists(*m_OutageFile)) {
    Log::Info("wander {0}: the outage asked for did not come", m_Seed);
    std::filesystem::remove(*m_OutageFile);
  } else {
    ++m_Made["outage"];
  }
  m_OutageSince.reset();
  return std::nullopt;
}

std::optional<std::string> Wanderer::BeginErrand() {
  std::vector<size_t> ready;
  const bool outageDue = m_OutageFile && (!m_LastOutage || Frame::UnscaledTime() - *m_LastOutage >= kOutagesApart);
  for (size_t i = 0; i < m_Map.errands.size(); ++i) {
    const std::vector<std::string>& lines = m_Map.errands[i].lines;
    const bool outage = std::ranges::find(lines, kOutage) != lines.end();
    if (!lines.empty() && (!outage || outageDue) && Aimed(lines.front())) ready.push_back(i);
  }
  if (ready.empty()) return std::nullopt;
  int total = 0;
  for (const size_t i : ready) total += m_Map.errands[i].weight;
  int draw = m_Random.Int32(0, total);
  size_t chosen = ready.front();
  for (const size_t i : ready) {
    if ((draw -= m_Map.errands[i].weight) < 0) {
      chosen = i;
      break;
    }
  }
  m_Errand = ErrandUnderWay{.errand = chosen, .line = 1};
  const WanderErrand& errand = m_Map.errands[chosen];
  std::string first = *Aimed(errand.lines.front());
  if (errand.lines.size() == 1) {
    m_Errand.reset();
    ++m_Made[errand.name];
  }
  return first + "  # " + errand.name + ": " + errand.lines.front();
}

std::optional<std::string> Wanderer::GoOnWithErrand() {
  if (!m_Errand) return std::nullopt;
  const WanderErrand& errand = m_Map.errands[m_Errand->errand];
  const std::string& wanted = errand.lines[m_Errand->line];
  if (wanted == kOutage) {
    if (std::optional<std::string> pause = Outage()) return *pause + "  # " + errand.name + ": " + wanted;
    if (++m_Errand->line == errand.lines.size()) {
      m_Errand.reset();
      ++m_Made[errand.name];
      return std::nullopt;
    }
    return GoOnWithErrand();
  }
  if (std::optional<std::string> line = wanted == kAnswer ? Answer() : Aimed(wanted)) {
    if (++m_Errand->line == errand.lines.size()) {
      m_Errand.reset();
      ++m_Made[errand.name];
    } else {
      m_Errand->pauses = 0;
    }
    return *line + "  # " + errand.name + ": " + wanted;
  }
  if (++m_Errand->pauses > kErrandPauses) {
    Log::Info("wander {0}: {1} given up at \"{2}\"", m_Seed, errand.name, wanted);
    m_Errand.reset();
    return std::nullopt;
  }
  return "wait seconds " + SecondsText(kErrandPause);
}

std::vector<Wanderer::Spot> Wanderer::Spots(std::span<const std::string> names) const {
  std::vector<Spot> spots;
  for (const Ptr<Transform> transform : Scene::FindAll<Transform>()) {
    const Ptr<SceneObject> object = transform->Owner();
    if (!names.empty() && std::ranges::find(names, object->Name()) == names.end()) continue;
    if (!TakesPointer(object) || IsHiddenByCanvas(*object)) continue;
    if (const Aim aim = AimAt(*object); aim.point) spots.push_back({*aim.point, object->Path()});
  }
  return spots;
}

Wanderer::Spot Wanderer::AnyPoint() {
  const Vec2 size = Screen::Size();
  return {{m_Random.Float(1, size.x - 1), m_Random.Float(1, size.y - 1)}, ""};
}

std::optional<std::string> Wanderer::SmallText(double now) {
  std::map<std::string, double> still;
  const PlayTarget everyText{.kind = PlayTarget::Kind::Text, .minLetterHeight = kLeastTextHeight};
  for (const SeenText& text : SmallTexts(everyText)) {
    std::string key = Format("\"{0}\" in {1}", text.words, text.path);
    const auto seen = m_SmallSince.find(key);
    const double since = seen == m_SmallSince.end() ? now : seen->second;
    if (now - since >= LongestSmall()) {
      const Vec2 size = Screen::Size();
      return Format("{0} has stood {1:0.0} px high for {2} s, lower than {3} px, on a screen of {4} by {5}", key,
                    text.height, SecondsText(now - since), kLeastTextHeight, size.x, size.y);
    }
    still.emplace(std::move(key), since);
  }
  m_SmallSince = std::move(still);
  return std::nullopt;
}

std::optional<std::string> Wanderer::Watch() {
  // A frame's delta runs from the start of the frame before to the start of this one, about as long as from the
  // watch before the last to the last: what the main thread waited for a processor then was not the game's doing.
  // Between watches that are not of following frames, or in time that is steered, nothing is taken off.
  const double waited = ThisThread::SecondsWaitingForAProcessor().value_or(0);
  const bool following = Frame::Count() == m_WatchedFrame + 1 && !Clock::IsFrozen();
  const double frameWaited = following ? m_WaitedBetweenWatches : 0;
  m_WaitedBetweenWatches = following ? std::max(0.0, waited - m_WaitedForAProcessor) : 0;
  m_WaitedForAProcessor = waited;
  m_WatchedFrame = Frame::Count();
  if (const double took = Frame::UnscaledDelta() - frameWaited; took > SlowestFrame()) {
    return Format("a frame took {0:0.00} s, longer than {1} s", took, SlowestFrame());
  }
  const double now = Frame::UnscaledTime();
  if (m_FramesUntilDrawn > 0 && --m_FramesUntilDrawn == 0) {
    const std::optional<Bitmap> screen =
        MayBePlain() || !GraphicsDevice::Current() ? std::nullopt : std::optional(FrameRenderer::Screenshot());
    const std::optional<std::string> colour = screen ? BlankColour(*screen) : std::nullopt;
    if (!colour) {
      m_BlankSince.reset();
    } else if (!m_BlankSince) {
      m_BlankSince = now;
    } else if (now - *m_BlankSince >= LongestBlank()) {
      std::string shown;
      for (const Spot& spot : Spots()) shown += "\n  " + spot.name;
      // Beside the scripts' screenshots, so that what the player saw can be looked at.
      const std::string picture = Format("build/screenshots/wander_{0}.png", m_Seed);
      screen->SavePng(picture);
      return Format(
          "for {0} s the screen has been {1} (see {2}), and no screen that may be so is shown; what takes the "
          "pointer:{3}\nThe scenes loaded, with their active roots:{4}",
          SecondsText(now - *m_BlankSince), *colour, picture, shown.empty() ? " nothing" : shown, ScenesLoaded());
    }
  }
  if (std::optional<std::string> untold = WatchForFullStorage(now)) return untold;
  if (m_FramesUntilDrawn == 0 && now >= m_NextLook) {
    if (std::optional<std::string> small = SmallText(now)) return small;
    // Two frames, so that a camera that draws into a texture that another shows is up to date.
    FrameRenderer::DrawNext(2);
    m_FramesUntilDrawn = 2;
    m_NextLook = now + kLookEvery;
  }
  return std::nullopt;
}

std::optional<std::string> Wanderer::WatchForFullStorage(double now) {
  if (m_Map.storageFull.empty()) return std::nullopt;
  if (!m_Click) {
    m_WriteFailed = false;
    return std::nullopt;
  }
  if (!m_WriteFailed) {
    // Nothing failed in time: the click is none of this watch's business.
    if (now - m_Click->at >= kFullStorageToldWithin * kSlowdown) m_Click.reset();
    return std::nullopt;
  }
  // Once a second, as the screen is looked at.
  if (now < m_NextLook) return std::nullopt;
  m_Click->told = m_Click->told || IsFullStorageTold();
  const bool changed = Offered() != m_Click->offered;
  if (m_Click->told || changed) {
    m_Click.reset();
    m_WriteFailed = false;
    return std::nullopt;
  }
  if (now - m_Click->at < kFullStorageToldWithin * kSlowdown) return std::nullopt;
  return Format(
      "after \"{0}\" a write found the storage full (\"{1}\" was logged), and for {2} s the screen offered what it "
      "offered before and said nothing that holds \"{3}\": a button that does nothing",
      m_Click->line, m_Map.storageFull, SecondsText(now - m_Click->at), m_Map.storageFullTold);
}

std::set<std::string> Wanderer::Offered() const {
  std::set<std::string> names;
  for (const Spot& spot : Spots()) names.insert(spot.name);
  return names;
}

bool Wanderer::IsFullStorageTold() const {
  for (const Ptr<TextBlock> text : Scene::FindAll<TextBlock>()) {
    const Ptr<Component> component = Cast<Component>(text);
    if (component->IsRunning() && !IsHiddenByCanvas(*component->Owner()) &&
        Contains(text->PlainText(), m_Map.storageFullTold)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> Wanderer::BlankColour(const Bitmap& screen) {
  std::map<uint32_t, int> counts;
  int samples = 0;
  for (int y = kSampleStep / 2; y < screen.Height(); y += kSampleStep) {
    for (int x = kSampleStep / 2; x < screen.Width(); x += kSampleStep) {
      const Rgba32 pixel = screen.Pixel(x, y);
      ++counts[static_cast<uint32_t>(pixel.r) << 16 | static_cast<uint32_t>(pixel.g) << 8 | pixel.b];
      ++samples;
    }
  }
  const auto most = std::ranges::max_element(counts, {}, [](const auto& each) { return each.second; });
  if (most == counts.end() || most->second < kBlankShare * samples) return std::nullopt;
  const uint32_t colour = most->first;
  if (colour == 0) return "black";
  return Format("one colour, #{0:X6}", colour);
}

bool Wanderer::MayBePlain() const {
  return std::ranges::any_of(
      m_Map.plain, [](const std::string& name) { return IsShown({.kind = PlayTarget::Kind::Object, .path = name}); });
}

std::string Wanderer::LastMoves() const {
  std::string lines;
  for (const std::string& line : m_LastLines) lines += "  " + line + "\n";
  return lines;
}

}  // namespace display
