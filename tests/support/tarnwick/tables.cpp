#include "support/tarnwick/tables.h"

#include "support/base/clean_slate.h"
#include "support/common.h"
#include "tarnwick/external_action/external_action.h"

namespace tarnwick {

CompiledContent InstallContent(std::string_view text) {
  CompiledContent content = CompileTestContent(text);
  InstallCompiled(content);
  return content;
}

CompiledContent CompileTestContent(std::string_view text) {
  static const testing::TestInfo* test = nullptr;
  static std::vector<ContentFile> earlierFiles;
  const testing::TestInfo* current = testing::UnitTest::GetInstance()->current_test_info();
  if (std::exchange(test, current) != current) earlierFiles.clear();

  std::vector<ContentFile> files = earlierFiles;
  files.push_back({Format("text {0}", files.size() + 1), std::string(text)});
  CompiledContent content = CompileContent(files);
  earlierFiles = std::move(files);
  return content;
}

ON_EACH_TEST(Tables) {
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
