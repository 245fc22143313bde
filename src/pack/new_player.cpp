#include "pack/new_player.h"

#include <unistd.h>

#include <mutex>
#include <regex>

#include "base/object/scope_exit.h"
#include "base/system/log.h"
#include "engine/sdk/zip_writer.h"
#include "rules/table/table_load.h"
#include "server/role/game_logic.h"
#include "tarnwick/table/logic.schema.h"

namespace pack {
namespace {

/// The places of the rows of `StartupTable` whose flow the logged text names, as the runtime writes it, "[tid]"; else
/// of all its rows.
std::vector<std::string> StartupRowsOf(const TableRows& startup, std::string_view text) {
  std::vector<std::string> named, all;
  for (const auto& [key, row] : startup.All()) {
    all.push_back(startup.PlaceOf(TidOf(row)));
    if (Contains(text, Format("[{0}]", Number(&row, "flowTid")))) named.push_back(all.back());
  }
  return named.empty() ? all : named;
}

/// The text with each "error 67" of a failed step said by the name of its error, UPGRADE_ENTITY_COUNT_LIMIT.
std::string WithErrorNames(const std::string& text) {
  static const std::regex kError(R"(error (\d+))");
  std::string named;
  auto last = text.cbegin();
  for (auto found = std::sregex_iterator(text.begin(), text.end(), kError); found != std::sregex_iterator(); ++found) {
    named.append(last, text.cbegin() + found->position());
    last = text.cbegin() + found->position() + found->length();
    std::string name = found->str();
    const int64_t code = std::stoll((*found)[1].str());
    for (const CodeClass* codes : CodeClass::All()) {
      if (!codes->name.ends_with("ErrorCode")) continue;
      for (const NamedNumber& each : codes->constants) {
        if (each.value == code) name = Format("error {0} ({1})", code, each.name);
      }
    }
    named += name;
  }
  return named.append(last, text.cend());
}

}  // namespace

void CheckNewPlayer(std::span<const std::pair<std::string, std::string>> entries, const ContentRows& rows) {
  std::vector<std::string> errors;
  std::mutex errorsLock;  // the logic logs on its worker
  const Path scratch =
      std::filesystem::temp_directory_path() / Format("island-pack-new-player-{0}", static_cast<int64_t>(getpid()));
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  try {
    WriteZip(scratch / "Table.bytes", {entries.begin(), entries.end()}, /*compress=*/false);
    TableLoad::InstallAll(scratch / "Table.bytes");
    // Told once, in the refusal.
    const bool echoed = Log::SetEcho(false);
    const ScopeExit echoAgain([echoed] { Log::SetEcho(echoed); });
    const LogListener listener([&](const LogEntry& entry) {
      if (entry.level != LogLevel::Error && entry.level != LogLevel::Exception) return;
      const std::scoped_lock locked(errorsLock);
      errors.push_back(entry.text);
    });
    server::GameLogic logic;
    logic.Hold(scratch, 1);
    server::RoleState state;
    logic.Load(state, 0);
  } catch (const std::exception& error) {
    errors.push_back(error.what());
  }
  std::filesystem::remove_all(scratch);
  if (errors.empty()) return;
  const TableRows& startup = rows.Of(StartupTable::s_Table.Name());
  std::vector<std::string> reasons;
  // The runtime points at what it logged before; here that is what comes before in the message.
  static const std::regex kAbove(R"( \(see above\))");
  for (const std::string& error : errors) {
    reasons.push_back(std::regex_replace(WithErrorNames(error), kAbove, reasons.empty() ? "" : " (as said before)"));
  }
  throw ContentError(
      Format("{0}: a new player's start fails, and every new player would go on without what it "
             "gives: {1}",
             Join(StartupRowsOf(startup, errors.front()), ", "), Join(reasons, "; ")));
}

}  // namespace pack
