#pragma once

#include "server/common.h"
#include "support/base/temp_folder.h"

namespace server {

/// One of the built programs, or the program at an absolute path, in a process group of its own. It is killed with this
/// object.
class ChildProcess {
 public:
  ChildProcess(std::string_view program, std::vector<std::string> arguments);
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess() { Kill(); }

  pid_t Id() const { return m_Id; }
  /// The processes that it has started and not yet reaped.
  std::vector<pid_t> Children() const;
  /// Its standard output and error so far.
  std::string Output() const;
  /// The file that they go to, which grows as it runs.
  Path OutputFile() const { return m_Folder / "output"; }
  /// Throws, with the output, if the text does not come.
  void AwaitOutput(std::string_view text);

  bool HasEnded();
  /// Its exit code, or 128 and the signal's number. Throws if it does not end.
  int Wait();
  /// SIGTERM, and Wait.
  int Stop();
  /// SIGKILL, for it and for the processes that it has started.
  void Kill();
  /// SIGKILL for it alone.
  void KillLeader();
  /// SIGSTOP and SIGCONT: it stalls, holding its sockets open, and goes on where it was.
  void Pause();
  void Resume();

 private:
  void Await(const std::function<bool()>& condition, std::string_view what);

  TempFolder m_Folder;
  pid_t m_Id = 0;
  std::optional<int> m_ExitCode;
};

}  // namespace server
