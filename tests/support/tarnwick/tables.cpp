#include "support/tarnwick/tables.h"

#include "support/base/clean_slate.h"
#include "support/common.h"
#include "tarnwick/external_action/external_action.h"

// The programs over the tables name this when they link, so that the reset of the tables before each test is in each
// of them, though a test names nothing of this file.
extern "C" void island_tarnwick_tables_cleaned() {}

namespace tarnwick {

CompiledContent InstallContent(std::string_view text) {
  CompiledContent content = CompileTestContent(text);
  InstallCompiled(content);
  return content;
}

namespace {
/// What the running test has compiled so far: a later text may use its names.
std::vector<ContentFile>& EarlierFiles() {
  static std::vector<ContentFile> files;
  return files;
}
}  // namespace

CompiledContent CompileTestContent(std::string_view text) {
  std::vector<ContentFile> files = EarlierFiles();
  files.push_back({Format("text {0}", files.size() + 1), std::string(text)});
  CompiledContent content = CompileContent(files);
  EarlierFiles() = std::move(files);
  return content;
}

ON_EACH_TEST(Tables) {
  EarlierFiles().clear();
  for (ConfigTable* table : ConfigTable::All()) table->Forget();
  ForgetExternalActions();
}

void InstallCompiled(const CompiledContent& content) {
  for (ConfigTable* table : ConfigTable::All()) {
    if (auto entry = content.entries.find(table->EntryName()); entry != content.entries.end()) {
      table->Replace(DecodedTable::Decode(entry->second, table->RowType()));
    } else if (!table->IsLoaded()) {
      table->Install({});
    }
  }
}

}  // namespace tarnwick
