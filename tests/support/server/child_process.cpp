/*
 * Runs a program as a child of the test and gathers both its output streams in one file of a
 * temporary folder. The constructor starts it, and what follows is learned by polling that file or
 * the process's end. HasEnded reaps the process and keeps its exit code; the methods that signal
 * ask it first, as the system may give a reaped id to another process.
 */
#include "support/server/child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "base/text/text.h"
#include "server/store/descriptor.h"

namespace server {

ChildProcess::ChildProcess(std::string_view program, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(),
                   program.starts_with('/') ? std::string(program) : Format("{0}/bin/{1}", ISLAND_BINARY_DIR, program));
  // These point into the strings of `arguments`, which must not change from here on.
  std::vector<char*> words;
  for (std::string& argument : arguments) words.push_back(argument.data());
  words.push_back(nullptr);
  const Descriptor output(Checked(open((m_Folder / "output").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600), "open"));

  m_Id = Checked(fork(), "fork");
  // Parent and child both do this, as either may run first; m_Id is 0 in the child, which means
  // the caller itself. Kill needs the group.
  setpgid(m_Id, 0);
  if (m_Id != 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  closefrom(STDERR_FILENO + 1);
  execv(words[0], words.data());
  _exit(127);
}

std::string ChildProcess::Output() const { return ReadFile(OutputFile()); }

std::vector<pid_t> ChildProcess::Children() const {
  std::ifstream list(Format("/proc/{0}/task/{0}/children", m_Id));
  std::vector<pid_t> children;
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

void ChildProcess::AwaitOutput(std::string_view text) {
  // An early end stops the waiting too, so a crash is reported at once and not after 300 seconds.
  Await([&] { return HasEnded() || Contains(Output(), text); }, text);
  if (!Contains(Output(), text)) throw Error(Format("It ended without saying '{0}':\n{1}", text, Output()));
}

bool ChildProcess::HasEnded() {
  if (int status = 0; !m_ExitCode && waitpid(m_Id, &status, WNOHANG) == m_Id) {
    // An exit with 3 gives 3, and death by SIGKILL, which is 9, gives 137.
    m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return m_ExitCode.has_value();
}

int ChildProcess::Wait() {
  Await([this] { return HasEnded(); }, "its end");
  return *m_ExitCode;
}

int ChildProcess::Stop() {
  if (!HasEnded()) kill(m_Id, SIGTERM);
  return Wait();
}

void ChildProcess::Kill() {
  if (!HasEnded()) kill(-m_Id, SIGKILL);
  Wait();
}

void ChildProcess::KillLeader() {
  if (!HasEnded()) kill(m_Id, SIGKILL);
  Wait();
}

void ChildProcess::Pause() {
  // A stopped process has not ended for waitpid, which is not asked for stops here. SIGTERM would
  // take effect only after Resume, SIGKILL at once.
  if (!HasEnded()) kill(-m_Id, SIGSTOP);
}

void ChildProcess::Resume() {
  if (!HasEnded()) kill(-m_Id, SIGCONT);
}

void ChildProcess::Await(const std::function<bool()>& condition, std::string_view what) {
  using namespace std::chrono_literals;
  for (const auto end = std::chrono::steady_clock::now() + 300s; !condition(); std::this_thread::sleep_for(2ms)) {
    if (std::chrono::steady_clock::now() > end) throw Error(Format("Gave up waiting for {0}:\n{1}", what, Output()));
  }
}

}  // namespace server
