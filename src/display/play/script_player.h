#pragma once

#include <fstream>

#include "base/system/files.h"
#include "display/common.h"
#include "display/play/play_script.h"
#include "engine/frame/routine.h"

namespace display {

/// Plays a script against the running program, through its real input, and then quits the application. Steps run at the
/// ends of frames, when layout and picture are up to date. From the moment it is made, an error or a content warning in
/// the log that no step expects fails the script, and so does one in the server's log when it is given one to read.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(PlayScript script);
  /// Chooses each step once the one before it has been played, as the game then stands; nothing, or a quit, ends the
  /// play. A step's line is its number.
  using StepSource = std::function<std::optional<PlayStep>()>;
  /// Looked at after every frame: what has gone wrong, or nothing.
  using Watch = std::function<std::optional<std::string>()>;
  /// Plays the steps that `next` chooses, failing as a script would, and also when `watch` finds something wrong.
  ScriptPlayer(std::string name, StepSource next, Watch watch);
  ~ScriptPlayer();

  /// Reads the log that the server writes, from its present end on, after every frame and once more at the end.
  void ReadServerLog(const Path& file);
  /// From now on an error or a content warning that contains `part` fails nothing, as if a step expected it: for
  /// steps that are chosen as the game goes, which no script lists. Main thread.
  void AllowError(std::string part);

  /// Why the script has failed, naming the line; nothing when it has been played to its end without a fault. Ask after
  /// the application's shutdown, so that errors in that count too.
  std::optional<std::string> Failure() const;
  /// One line for a script that has been played: its name, the steps taken and the screenshots written.
  std::string Summary() const;

 private:
  /// Answers what still stands in the way, or nothing.
  using Obstacle = std::function<std::optional<std::string>()>;

  ScriptPlayer(PlayScript script, StepSource next, Watch watch);

  Routine Play();
  /// The next step to play, or nothing at the end.
  const PlayStep* NextStep();
  Routine Perform(const PlayStep& step);
  Routine Press(const PlayTarget& target, float seconds, bool now = false);
  Routine Drag(const PlayStep& step);
  Routine TurnWheel(const PlayStep& step);
  Routine HoldKey(Key key, float seconds);

  Routine Frames(int count);
  Routine Seconds(float seconds);
  /// As far as the game moves on: a frame counts no more than the game advances in it, so that a slow frame does not
  /// cut a hold short of the distance that it walks.
  Routine GameSeconds(float seconds);
  Routine Until(Obstacle obstacle);
  Routine UntilAimed(const PlayTarget& target, Vec2& point, bool now = false);
  /// Until the same work has been waiting for a few frames: none, or only what comes again in every frame.
  Routine UntilCalm();
  Routine UntilInputIsTaken();

  /// Takes the faults of the lines that the server has added to its log since the last look.
  void TakeServerFaults() const;
  std::optional<std::string> MissingError(std::string_view part) const;
  std::optional<std::string> UnexpectedError() const;
  std::string AtCurrentStep(std::string_view problem) const;
  /// What the game began to wait for since the last step that acted before the current one, and still waits for.
  std::string WaitingSinceTheLastAct() const;

  const PlayScript m_Script;
  StepSource m_Source;
  Watch m_Watch;
  /// What the source chose last.
  PlayStep m_Chosen;
  const PlayStep* m_Step = nullptr;
  float m_TimeoutSeconds = 30;
  bool m_Ended = false;
  int m_StepsTaken = 0;
  /// The last step that acted before the current one, such as a click, and what was waiting as it began.
  std::optional<PlayStep> m_LastAct;
  std::vector<std::string> m_WaitingBeforeTheLastAct;
  /// What the last step that acted, and the current one, left unsaid, such as a click that nothing took.
  std::string m_LastActNote, m_StepNote;
  std::vector<std::string> m_Screenshots;
  std::optional<std::string> m_Failure;
  RoutineHandle m_Routine;

  mutable std::mutex m_ErrorsMutex;
  mutable std::vector<std::string> m_Errors;
  std::vector<std::string> m_AllowedErrors;
  std::unique_ptr<std::ifstream> m_ServerLog;
  /// A line that the server has not finished writing.
  mutable std::string m_ServerLine;
  LogListener m_Listener;
};

/// What a line of a program's log reports that fails a script: an error or a content warning, with its text; nothing
/// for any other line.
std::optional<std::string> FaultInLogLine(std::string_view line);

}  // namespace display
