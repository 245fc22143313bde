/*
 * Drives the program with one coroutine, started in the constructor, that takes a step, performs
 * it and repeats until the steps run out, a Quit comes or something throws. Steps that give input
 * put it into InputFeed and end only once the feed is drained. Waiting comes down to Frames, which
 * after each frame looks for faults in the server's log, for logged errors and for a complaint of
 * the watch, and throws the first it finds. The exception passes through the nested routines up to
 * Play, which turns it into the failure text and the exit code.
 */
#include "display/play/script_player.h"

#include "base/system/content_warning.h"
#include "base/text/text.h"
#include "display/events/pointer_tracker.h"
#include "display/input/input.h"
#include "display/play/target_finder.h"
#include "display/render/frame_renderer.h"
#include "display/render/screen.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "engine/scene/scene_object.h"

namespace display {
namespace {

constexpr int kDragFrames = 10;
constexpr int kCalmFrames = 4;
constexpr int kMostFramesUntilCalm = 60;
/// Before what the server's log says.
const std::string kServerSays = "the server: ";

/// Routines need a component to own them.
class ScriptHost : public Component {
  REFLECTED(ScriptHost);
};

/// What keeps a Wait or Expect step from being met.
std::optional<std::string> Unmet(const PlayStep& step) {
  // The flags are tried in a fixed order, and the first one set decides: every, gone, covers,
  // drawnOver, clear. With gone the sense is turned round, so being found is the obstacle. The
  // last three apply only once the target itself is shown; until then the reason why it is not
  // shown is the answer.
  if (step.every) return WhySomeTextSmall(step.target);
  std::optional<std::string> missing = WhyNotShown(step.target);
  if (step.gone) return missing ? std::nullopt : std::optional<std::string>("it is still shown");
  if (!missing && step.covers) return WhyNotCovering(step.target);
  if (!missing && step.drawnOver) {
    if (const auto other = WhyNotShown(step.destination)) return "what it must be drawn over: " + *other;
    return WhyNotDrawnOver(step.target, step.destination);
  }
  if (missing || !step.clear) return missing;
  if (const auto other = WhyNotShown(step.destination)) return "what it must lie clear of: " + *other;
  const std::optional<ScreenBox> one = ScreenBoxOf(step.target), two = ScreenBoxOf(step.destination);
  if (!one || !two) return "no camera shows it";
  if (!one->box.Overlaps(two->box)) return std::nullopt;
  // Boxes from (0, 0) to (100, 50) and from (90, 40) to (200, 80) share 10 by 10 pixels. These are
  // the upright boxes around the objects, so two turned shapes can be reported although their
  // outlines do not touch.
  const Rect both = one->box.Intersection(two->box);
  return Format("{0} and {1} overlap on the screen, by {2:0} by {3:0} pixels", one->path, two->path, both.width,
                both.height);
}

/// Whether the step gives the program something to do, as the steps that only wait or look do not.
bool Acts(const PlayStep& step) {
  using enum PlayStep::Verb;
  // A new verb that gives input must be listed here. Otherwise Play does not record it as the last
  // act, and a later failure lists the waiting work since some earlier step.
  switch (step.verb) {
    case Click:
    case Hold:
    case DragTo:
    case DragBy:
    case Wheel:
    case Type:
    case Key:
    case Resize:
      return true;
    default:
      return false;
  }
}

}  // namespace

ScriptPlayer::ScriptPlayer(PlayScript script) : ScriptPlayer(std::move(script), nullptr, nullptr) {}

// The script made here has a name but no steps. NextStep therefore asks the source, and
// UnexpectedError finds no ExpectError step in the script, so that only AllowError can excuse an
// error.
ScriptPlayer::ScriptPlayer(std::string name, StepSource next, Watch watch)
    : ScriptPlayer(PlayScript{.name = std::move(name)}, std::move(next), std::move(watch)) {}

ScriptPlayer::ScriptPlayer(PlayScript script, StepSource next, Watch watch)
    : m_Script(std::move(script)),
      m_Source(std::move(next)),
      m_Watch(std::move(watch)),
      m_Listener([this](const LogEntry& entry) {
        // The mutex and the list are declared before m_Listener, so they exist before this
        // callback can first run and are destroyed after the listener.
        const std::lock_guard lock(m_ErrorsMutex);
        if (entry.level >= LogLevel::Error || entry.text.starts_with(kContentWarningTag))
          m_Errors.push_back(entry.text);
      }) {
  // The host sits in the persistent scene so that the routine is not tied to a scene that the
  // script may make the game leave. It starts in the constructor's body, when every member has
  // been set.
  const Ptr<SceneObject> host = SceneObject::Create("PlayScript");
  host->MoveToScene(Scene::Persistent());
  m_Routine = host->AddComponent<ScriptHost>()->StartRoutine(Play());
}

// Play uses this object's members, so it must not be resumed once they are gone.
ScriptPlayer::~ScriptPlayer() { m_Routine.Stop(); }

// Opening at the end skips the lines that are already there. The stream then keeps its position
// between looks, so each line is read once.
void ScriptPlayer::ReadServerLog(const Path& file) {
  m_ServerLog = std::make_unique<std::ifstream>(file, std::ios::binary | std::ios::ate);
  if (!*m_ServerLog) throw Error(Format("The server's log {0} cannot be read", file));
}

void ScriptPlayer::AllowError(std::string part) {
  const std::lock_guard lock(m_ErrorsMutex);
  m_AllowedErrors.push_back(std::move(part));
}

void ScriptPlayer::TakeServerFaults() const {
  if (!m_ServerLog) return;
  std::ifstream& log = *m_ServerLog;
  log.clear();  // past its end, as last time
  std::string line;
  while (std::getline(log, line)) {
    // Reaching the end within a successful getline means that no newline came. The piece is kept
    // and joined to the rest at a later look: "12:00:00.000 err" and then "or   lost" are judged
    // as one line, while each half alone would pass as harmless.
    if (log.eof()) {  // the server is still writing it
      m_ServerLine += line;
      break;
    }
    line = std::exchange(m_ServerLine, {}) + line;
    if (const auto fault = FaultInLogLine(line)) {
      const std::lock_guard lock(m_ErrorsMutex);
      m_Errors.push_back(kServerSays + *fault);
    }
  }
}

// The order matters: what Play caught comes first, then errors logged since, as in the shutdown,
// and last a script that was cut short. Errors found here are laid to the last step begun, since
// m_Step still points to it.
std::optional<std::string> ScriptPlayer::Failure() const {
  TakeServerFaults();
  if (m_Failure) return m_Failure;
  if (const auto error = UnexpectedError()) return AtCurrentStep(*error);
  // Steps that are chosen as the game goes may lead to its own end, as a player's may.
  if (!m_Ended && !m_Source) return AtCurrentStep("the program ended before the script");
  return std::nullopt;
}

std::string ScriptPlayer::Summary() const {
  std::string summary =
      Format("{0}: {1} steps played, {2} screenshots", m_Script.name, m_StepsTaken, m_Screenshots.size());
  if (!m_Screenshots.empty()) summary += ": " + Join(m_Screenshots, ", ");
  return summary;
}

// The first frame passes before any step, so a fault in it is reported as "before the first step".
// A Quit step ends the loop without being counted in m_StepsTaken.
Routine ScriptPlayer::Play() {
  try {
    co_await Frames(1);
    while (const PlayStep* step = NextStep()) {
      m_Step = step;
      if (step->verb == PlayStep::Verb::Quit) break;
      // Taken before the step runs, so that work which the step itself sets off counts as new. It
      // is stored only after the step has succeeded: when a step throws, the report still compares
      // with the act before it.
      std::vector<std::string> waiting = Waiting::List();
      co_await Perform(*step);
      ++m_StepsTaken;
      if (Acts(*step)) {
        m_LastAct = *step;
        m_WaitingBeforeTheLastAct = std::move(waiting);
        m_LastActNote = std::exchange(m_StepNote, {});
      }
    }
    m_Ended = true;
  } catch (const std::exception& error) {
    m_Failure = Format("{0}\n{1}", AtCurrentStep(error.what()), WaitingSinceTheLastAct());
  }
  Application::Quit(m_Failure ? 1 : 0);
}

// In a listed script the count of steps taken is also the index of the next one. A chosen step is
// kept in m_Chosen, which the next call overwrites; that is why Play copies the last act instead
// of keeping its pointer.
const PlayStep* ScriptPlayer::NextStep() {
  if (!m_Source) return m_StepsTaken < std::ssize(m_Script.steps) ? &m_Script.steps[m_StepsTaken] : nullptr;
  std::optional<PlayStep> step = m_Source();
  if (!step) return nullptr;
  m_Chosen = std::move(*step);
  return &m_Chosen;
}

Routine ScriptPlayer::Perform(const PlayStep& step) {
  using enum PlayStep::Verb;
  switch (step.verb) {
    case Timeout:
      // Holds for all later steps until another Timeout changes it.
      m_TimeoutSeconds = step.number;
      break;
    case Wait:
      co_await Until([&] { return Unmet(step); });
      break;
    case WaitFrames:
      co_await Frames(ToInt32(step.number));
      break;
    case WaitSeconds:
      co_await Seconds(step.number);
      break;
    case Expect:
      // Looks once and fails at once, where Wait asks again each frame until the timeout.
      if (const auto obstacle = Unmet(step)) throw Error(*obstacle);
      break;
    case ExpectError:
      co_await Until([&] { return MissingError(step.text); });
      break;
    case Click: {
      // Read before the press, since the same count afterwards shows that no click was delivered.
      // The note does not fail the step; it waits in m_StepNote and heads the report if a later
      // step fails.
      const uint64_t clicks = PointerTracker::ClicksDelivered();
      co_await Press(step.target, step.number, step.now);
      // A click that nothing took leaves the screen as it was, and the step that waits for its effect fails far
      // from its cause: the failure says so.
      if (PointerTracker::ClicksDelivered() == clicks)
        m_StepNote = Format("The click of line {0} reached nothing that takes a click.", step.line);
      break;
    }
    case Hold:
      co_await Press(step.target, step.number, step.now);
      break;
    case DragTo:
    case DragBy:
      co_await Drag(step);
      break;
    case Wheel:
      co_await TurnWheel(step);
      break;
    case Type:
      InputFeed::Type(step.text);
      co_await UntilInputIsTaken();
      break;
    case Key:
      co_await HoldKey(step.key, step.number);
      break;
    case Resize:
      Screen::SetSize(ToInt32(step.vector.x), ToInt32(step.vector.y));
      co_await Frames(2);
      break;
    case Screenshot:
      co_await UntilCalm();
      // Two frames, since a camera that draws into a texture which another camera shows is a frame behind.
      FrameRenderer::DrawNext(2);
      co_await Frames(2);
      FrameRenderer::Screenshot().SavePng(step.text);
      m_Screenshots.push_back(step.text);
      break;
    case Quit:
      break;
  }
}

// The press must be drained before the hold begins and the release before the step ends; otherwise
// both could reach the program together, or the next step could start ahead of them.
Routine ScriptPlayer::Press(const PlayTarget& target, float seconds, bool now) {
  Vec2 point;
  co_await UntilAimed(target, point, now);
  InputFeed::Press(point);
  co_await UntilInputIsTaken();
  co_await Seconds(seconds);
  InputFeed::Release(point);
  co_await UntilInputIsTaken();
}

Routine ScriptPlayer::Drag(const PlayStep& step) {
  Vec2 from;
  co_await UntilAimed(step.target, from);
  // For DragBy this is the end of the drag. For DragTo it is only a starting value, which the aim
  // at the destination replaces.
  Vec2 to = from + step.vector;
  if (step.verb == PlayStep::Verb::DragTo) co_await UntilAimed(step.destination, to);

  InputFeed::Press(from);
  for (int frame = 1; frame <= kDragFrames; ++frame) {
    co_await UntilInputIsTaken();
    // From (0, 0) to (100, 0) the pointer moves 10 pixels at a time and stands on the end at the
    // tenth move. The cast keeps the division from being one of integers, which would give 0 for
    // the first nine.
    InputFeed::Move(Lerp(from, to, static_cast<float>(frame) / kDragFrames));
  }
  co_await UntilInputIsTaken();
  InputFeed::Release(to);
  co_await UntilInputIsTaken();
}

Routine ScriptPlayer::TurnWheel(const PlayStep& step) {
  Vec2 point;
  co_await UntilAimed(step.target, point);
  InputFeed::Move(point);
  InputFeed::TurnWheel(step.number);
  co_await UntilInputIsTaken();
}

Routine ScriptPlayer::HoldKey(Key key, float seconds) {
  InputFeed::KeyDown(key);
  co_await UntilInputIsTaken();
  // Counted in game time, unlike the hold of Press, which goes by real time.
  co_await GameSeconds(seconds);
  InputFeed::KeyUp(key);
  co_await UntilInputIsTaken();
}

// A count of zero or less returns at once, without a look at the errors. The server's faults are
// taken first, since UnexpectedError only searches the list that they are added to.
Routine ScriptPlayer::Frames(int count) {
  for (; count > 0; --count) {
    co_await Wait::EndOfFrame();
    TakeServerFaults();
    if (const auto error = UnexpectedError()) throw Error(*error);
    if (const auto wrong = m_Watch ? m_Watch() : std::nullopt) throw Error(*wrong);
  }
}

Routine ScriptPlayer::Seconds(float seconds) {
  // Zero seconds wait for no frame at all. Otherwise the wait ends with the first frame at or past
  // the end, so it may run over by part of a frame.
  for (const double end = Frame::UnscaledTime() + seconds; Frame::UnscaledTime() < end;) co_await Frames(1);
}

Routine ScriptPlayer::GameSeconds(float seconds) {
  for (double moved = 0; moved < seconds;) {
    co_await Frames(1);
    // If kMaxDelta were 0.1, a frame of 0.5 seconds would add 0.1, and a hold of one second would
    // take at least ten frames.
    moved += std::min(Frame::UnscaledDelta(), Frame::kMaxDelta);
  }
}

// The obstacle is asked before the clock, so a condition that is met just at the deadline still
// passes, and one that is met already costs no frame. The last reason goes into the error, as in
// "after 30 seconds it is not shown".
Routine ScriptPlayer::Until(Obstacle obstacle) {
  const double deadline = Frame::UnscaledTime() + m_TimeoutSeconds;
  while (const auto reason = obstacle()) {
    if (Frame::UnscaledTime() >= deadline) throw Error(Format("after {0} seconds {1}", m_TimeoutSeconds, *reason));
    co_await Frames(1);
  }
}

// Aims twice, because the target may move or be covered while things calm down; the second aim
// overwrites the point. With `now` the first aim stands and the wait for calm is left out.
Routine ScriptPlayer::UntilAimed(const PlayTarget& target, Vec2& point, bool now) {
  const Obstacle takeAim = [&]() -> std::optional<std::string> {
    const Aim aim = AimAt(target);
    if (!aim.point) return aim.obstacle;
    point = *aim.point;
    return std::nullopt;
  };
  co_await Until(takeAim);
  if (now) co_return;
  co_await UntilCalm();  // what has only just appeared may not listen yet
  co_await Until(takeAim);
}

Routine ScriptPlayer::UntilCalm() {
  std::vector<std::string> waiting;
  // The first list is compared with an empty one. With nothing waiting, calm is reached after 4
  // frames; with the same work waiting throughout, after 5, as the first comparison fails. Any
  // change sets the count back to 0. After 60 frames the step goes on regardless, without an
  // error.
  for (int frame = 0, calm = 0; calm < kCalmFrames && frame < kMostFramesUntilCalm; ++frame) {
    co_await Frames(1);
    const std::vector<std::string> before = std::exchange(waiting, Waiting::List());
    calm = waiting == before ? calm + 1 : 0;
  }
}

Routine ScriptPlayer::UntilInputIsTaken() {
  while (!InputFeed::IsDrained()) co_await Frames(1);
}

std::optional<std::string> ScriptPlayer::MissingError(std::string_view part) const {
  const std::lock_guard lock(m_ErrorsMutex);
  // Errors are not removed from the list, so one that was logged before the ExpectError step began
  // meets it too.
  if (std::ranges::any_of(m_Errors, [&](const std::string& error) { return Contains(error, part); }))
    return std::nullopt;
  return "no such error has been logged";
}

std::optional<std::string> ScriptPlayer::UnexpectedError() const {
  const std::lock_guard lock(m_ErrorsMutex);
  for (const std::string& error : m_Errors) {
    const auto expects = [&](const PlayStep& step) {
      return step.verb == PlayStep::Verb::ExpectError && Contains(error, step.text);
    };
    const auto allows = [&](const std::string& part) { return Contains(error, part); };
    // An ExpectError step excuses its error wherever it stands in the script, so an error that
    // comes earlier than its step does not fail the play.
    if (std::ranges::none_of(m_Script.steps, expects) && std::ranges::none_of(m_AllowedErrors, allows)) {
      const bool content =
          error.starts_with(kContentWarningTag) || error.starts_with(kServerSays + std::string(kContentWarningTag));
      return Format(content ? "a content warning was logged: {0}" : "an error was logged: {0}", error);
    }
  }
  return std::nullopt;
}

std::string ScriptPlayer::AtCurrentStep(std::string_view problem) const {
  if (!m_Step) return Format("{0}: before the first step: {1}", m_Script.name, problem);
  return Format("{0}:{1}: {2}: {3}", m_Script.name, m_Step->line, m_Step->source, problem);
}

// Work that stands throughout, such as a check that is queued again every frame, would else be listed under every
// failure, however little it has to do with it.
std::string ScriptPlayer::WaitingSinceTheLastAct() const {
  const std::string since =
      m_LastAct ? Format("since line {0} ({1})", m_LastAct->line, m_LastAct->source) : "since the script began";
  OrderedMap<std::string, int> counts;
  for (const std::string& tag : Waiting::List()) {
    if (Waiting::IsRecurring(tag)) continue;
    // Compares by tag, not by number: a tag that was waiting before the act is left out even if
    // more of it waits now. A new tag that is listed three times is reported once, with "(3
    // times)".
    if (std::ranges::find(m_WaitingBeforeTheLastAct, tag) == m_WaitingBeforeTheLastAct.end()) ++counts[tag];
  }
  std::string report = m_LastActNote.empty() ? std::string() : m_LastActNote + "\n";
  if (counts.Empty()) return report + Format("Nothing that the game began {0} is still waiting.", since);
  report += Format("Still waiting, {0}:", since);
  for (const auto& [tag, count] : counts) report += Format(count == 1 ? "\n  {0}" : "\n  {0} ({1} times)", tag, count);
  return report;
}

// The echo of an entry is "12:00:00.000 warning content: ..." (the time, the level padded to seven, the text).
std::optional<std::string> FaultInLogLine(std::string_view line) {
  // In "12:00:00.000 error   lost" the level is the word after the first space, and the padding
  // behind it is stripped, which leaves "lost". Other warnings and lower levels give nothing, as
  // does a line without a space.
  const size_t levelAt = line.find(' ');
  if (levelAt == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(levelAt + 1);
  const size_t levelEnd = rest.find(' ');
  const std::string_view level = rest.substr(0, levelEnd);
  // A line that ends with its level has no text, and substr would throw if it were given npos. An
  // error without text still counts, as an empty string.
  rest = levelEnd == std::string_view::npos ? std::string_view() : rest.substr(levelEnd);
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  if (level == "error" || level == "critical") return std::string(rest);
  if (level == "warning" && rest.starts_with(kContentWarningTag)) return std::string(rest);
  return std::nullopt;
}

}  // namespace display
