#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// The names of this device's accounts: its id, "_" and a number.
class DPAccountsForDev : public DataProviderOf<List<String>> {
  REFLECTED(DPAccountsForDev);

 public:
  /// The account of the last login; empty if there was none.
  static std::string GetCurrentAccount();
  /// Clears what the device has saved, but for the account list, the language, the sound and the switches.
  static void DeleteAll();

  /// Appends the next name, and returns it. It is stored once it has logged in.
  std::string AddAccount();
  /// After a login.
  void Save(const std::string& account);

 private:
  Ref<Object> Initialize() override;
  std::vector<std::string> Names();
};

}  // namespace project
