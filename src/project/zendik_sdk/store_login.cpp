/*
 * Logs in to the store, either interactively or with the account it remembers, and keeps the
 * result in static fields that both ways share. Each way takes the account, starts compliance for
 * it and then raises OnLoginSuccess, so handlers can already read the id and token. An interactive
 * failure passes through OnLoginFailed, which calls DoLogin again after a delay and finally leaves
 * it to the error dialog, whose closing calls LoginAsync. A logout clears the fields.
 */
#include "project/zendik_sdk/store_login.h"

#include "engine/sdk/store.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/error_handler.h"
#include "rules/network/server_failure.h"
#include "rules/table/text.schema.h"

namespace project {

namespace {

/// Without the token.
std::string Describe(const StoreAccount& account) {
  return Format("{0}, {1}, {2}, {3}", account.openId, account.unionId, account.name, account.email);
}

}  // namespace

DESCRIBE(DRLoginForZendikSdk, "Project.Tarnwick.DataProvider");
DESCRIBE(DRLogoutForSdk, "Project.Tarnwick.DataProvider");
DESCRIBE(DRSilentLogin, "Project.Tarnwick.DataProvider");

void DRLoginForZendikSdk::LoginAsync() {
  if (m_LoginTaskRunning) return Log::Info("已有登录任务进行中！");
  // Only here does the count go back to zero; a retry enters at DoLogin and so keeps it.
  m_RetryCount = 0;
  m_LoginTaskRunning = true;
  // Undoes what the last failure subscribed, or closing some later error dialog would start a
  // login.
  ErrorHandler::OnClose.Remove(&LoginAsync);
  DoLogin();
}

void DRLoginForZendikSdk::DoLogin() {
  Log::Info("Store: 开始登录！");
  Store::Get()->CurrentAccount([](const std::optional<StoreAccount>& current) {
    // Whoever keeps something of a forgotten account lets go of it first.
    if (!current) DRLogoutForSdk::Logout();
    Store::Get()->Login({"basic_info"}, [](const StoreLogin& login) {
      // A cancel is final: no retry and no dialog follow.
      if (login.outcome == StoreLogin::Outcome::Cancelled) {
        m_LoginTaskRunning = false;
        return Log::Info("用户取消登录！");
      }
      if (login.outcome == StoreLogin::Outcome::Failed) return OnLoginFailed(Error(login.error));
      try {
        TakeAccount(login.account);
        Log::Info("登录成功: {0}！", Describe(login.account));
        Store::Get()->StartCompliance(login.account.unionId);
        OnLoginSuccess.Raise();
      } catch (const std::exception& error) {
        return OnLoginFailed(error);
      }
      DRLogoutForSdk::OnLogout.AddUnique(&OnAccountLogout);
      m_LoginTaskRunning = false;
    });
  });
}

void DRLoginForZendikSdk::OnLoginFailed(const std::exception& error) {
  ++m_RetryCount;
  m_LoginTaskRunning = false;
  Log::Exception(error);
  Log::Error("登录失败[{0}]！", error.what());
  // The count is raised first, so failures 1, 2 and 3 each lead to a retry and the fourth, with 4
  // <= 3 false, to the dialog.
  if (m_RetryCount <= MaxRetryCount) {
    RoutineUtility::DelaySecondRun(
        nullptr, RetryInterval,
        [] {
          Log::Error("登录失败，进行第{0}次重试！", m_RetryCount);
          DoLogin();
        },
        "DRLoginForZendikSdk.DoLogin");
    return;
  }
  // Closing the dialog starts afresh.
  ErrorHandler::OnClose.AddUnique(&LoginAsync);
  ShowErrorCode(table::ErrorCode::HALVEX_SDK_LOGIN_FAILED);
}

void DRLoginForZendikSdk::TakeAccount(const StoreAccount& account) {
  // The id kept is the unionId, the same one that compliance is started with, not the openId.
  AccountId = account.unionId;
  Token = account.accessToken;
  AccountName = account.name;
}

void DRLoginForZendikSdk::OnAccountLogout() {
  Token.reset();
  AccountId.reset();
  AccountName.clear();
  m_LoginTaskRunning = false;
}

void DRLoginForZendikSdk::TrySilenceLogin(Callback<void(bool)> answer) {
  m_LoginTaskRunning = true;
  Store::Get()->CurrentAccount([answer](const std::optional<StoreAccount>& account) {
    try {
      if (account) {
        TakeAccount(*account);
        Log::Info("静默登录: {0}！", Describe(*account));
        Store::Get()->StartCompliance(account->unionId);
        OnLoginSuccess.Raise();
        DRLogoutForSdk::OnLogout.AddUnique(&OnAccountLogout);
      }
    } catch (const std::exception& error) {
      Log::Error("静默登录失败[{0}]！", error.what());
    }
    m_LoginTaskRunning = false;
    // True means that an account was there, even if a handler threw above; a silent failure is
    // logged but never retried.
    answer(account.has_value());
  });
}

void DRSilentLogin::Execute() {
  Store::Get()->CurrentAccount([](const std::optional<StoreAccount>& account) {
    Log::Info("开始静默登录！[{0}]", account ? account->ToString() : std::string());
    if (account) DRLoginForZendikSdk::TrySilenceLogin();
  });
}

}  // namespace project
