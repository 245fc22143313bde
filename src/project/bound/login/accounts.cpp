/*
 * Keeps the account names in preferences, hands out new ones, and wipes other saved values when a
 * login calls for it. Initialize builds the list from the stored JSON, AddAccount extends it in
 * memory, and Save writes it back after a login. The list and the last account used have separate
 * keys, so a login with an older name changes only the second.
 */
#include "project/bound/login/accounts.h"

#include "base/text/text.h"
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "engine/assets/json.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "project/base/sound_setting.h"

namespace project {
namespace {

constexpr const char* kAllAccountsKey = "DPAccountsForDev.All";
constexpr const char* kCurrentAccountKey = "DPAccountsForDev.Current";

// The current account is not among these, so DeleteAll forgets it; Save writes it again once a
// login completes.
constexpr const char* kKeptTexts[] = {kAllAccountsKey, "Startup.version", "LocalizationConfig.Language"};
constexpr const char* kKeptIntegers[] = {"HotUpdate",
                                         "StoryPoint.日志",
                                         "Instantiate.日志",
                                         "DataRendering.日志",
                                         "AutomationTaskManager.日志",
                                         "GlobalVariable.日志",
                                         "DROpenProtocolForZendikSdk.Open",
                                         "BillMessageForZendikSdk"};

std::string AccountNumbered(int64_t number) { return Format("{0}_{1}", Device::Id(), number); }

// Reads what follows the last underscore, so a device id may hold underscores itself: "ab_3_12"
// gives 12. With no underscore, npos plus 1 wraps to 0 and the whole name is parsed.
int32_t NumberOfAccount(const std::string& name) {
  const std::optional<int32_t> number = ParseInt32(std::string_view(name).substr(name.rfind('_') + 1));
  if (!number) throw Error(Format("The account \"{0}\" does not end in a number", name));
  return *number;
}

}  // namespace

DESCRIBE(DPAccountsForDev, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/登录-账号列表（开发环境）");

std::string DPAccountsForDev::GetCurrentAccount() { return Preferences::GetString(kCurrentAccountKey); }

void DPAccountsForDev::DeleteAll() {
  OrderedMap<std::string, std::string> texts;
  OrderedMap<std::string, int32_t> integers;
  for (const char* key : kKeptTexts) texts.Add(key, Preferences::GetString(key));
  for (const char* key : kKeptIntegers) integers.Add(key, Preferences::GetInt(key));

  // A folder that does not exist is no error here; a failed removal throws before any preference
  // is touched.
  std::filesystem::remove_all(Device::DataFolder() / "SpritePositionSaveToLocal");
  Preferences::DeleteAll();

  for (const auto& [key, text] : texts) Preferences::SetString(key, text);
  for (const auto& [key, number] : integers) Preferences::SetInt(key, number);
  SoundSetting::RestoreToFile();
}

Ref<Object> DPAccountsForDev::Initialize() {
  const Ref<List<String>> names = List<String>::New();
  const std::string stored = Preferences::GetString(kAllAccountsKey);
  // With nothing stored the list starts with number 1, in memory only, until that name has logged
  // in.
  const Json list = stored.empty() ? Json(Json::Array{AccountNumbered(1)}) : Json::Parse(stored);
  for (const Json& name : list.Items()) names->AddItem(String::New(name.String()));
  return names;
}

std::vector<std::string> DPAccountsForDev::Names() {
  std::vector<std::string> names;
  for (const Ref<String>& name : *Cast<List<String>>(Value())) names.push_back(name->Value());
  return names;
}

std::string DPAccountsForDev::AddAccount() {
  int64_t highest = 0;
  // Numbers 1, 4 and 2 give 5: gaps are not filled, and an empty list gives 1. A name without a
  // number throws before the list changes.
  for (const std::string& name : Names()) highest = std::max<int64_t>(highest, NumberOfAccount(name));
  std::string name = AccountNumbered(highest + 1);
  Result()->AddItem(String::New(name));
  return name;
}

void DPAccountsForDev::Save(const std::string& account) {
  if (!Value()) return;
  Preferences::SetString(kCurrentAccountKey, account);
  // AddAccount puts a new name last, so only a login with the last name writes the list. With
  // names 1, 2 and 3, a login as 2 stores just the current account; a login as 3 stores the list
  // too.
  if (const std::vector<std::string> names = Names(); !names.empty() && names.back() == account) {
    Preferences::SetString(kAllAccountsKey, Json(Json::Array(names.begin(), names.end())).ToString());
  }
  Preferences::Save();
}

/// Starts the screen's chosen account as that of the last login, and makes it a new one when told to.
class DRAccountNewForDev : public DataRenderer {
  REFLECTED(DRAccountNewForDev);

  Weak<DPAccountsForDev> accountsDataProvider;
  Weak<DPStorageForString> accountDataProvider;

  void Initialize() override { accountDataProvider->SetValue(DPAccountsForDev::GetCurrentAccount()); }
  void Execute() override { accountDataProvider->SetValue(accountsDataProvider->AddAccount()); }
};

DESCRIBE(DRAccountNewForDev, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(accountsDataProvider))
    .Relied(FIELD(accountDataProvider));

}  // namespace project
