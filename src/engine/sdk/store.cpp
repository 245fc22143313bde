/*
 * Answers the store's questions from a local script and records what was asked. A method settles
 * its result at once and posts the answer through AnswerLater, so the callback runs after the call
 * has returned. Sign-in lives in a marker file and so outlasts the run; payments and scripts live
 * in memory.
 */
#include "engine/sdk/store.h"

#include <numeric>

#include "engine/device/device.h"
#include "engine/frame/frame.h"
#include "engine/sdk/event_properties.h"

namespace engine {
namespace {

/// Exists while the account is signed in. Not a preference, since the game clears those.
Path SignedInMarker() { return Device::DataFolder() / "store_signed_in"; }

// Captures copies of the callback and the answers, because the caller's locals are gone by the
// time the closure runs.
template <class Function, class... Answer>
void AnswerLater(Function callback, Answer... answer) {
  Frame::Post([=] { callback(answer...); });
}

template <class T>
T NextScripted(std::deque<T>& script, T usual) {
  if (script.empty()) return usual;
  const T next = script.front();
  script.pop_front();
  return next;
}

}  // namespace

std::string StoreAccount::ToString() const { return Format("{0}, {1}, {2}, {3}", openId, unionId, name, email); }

std::shared_ptr<Store> Store::MakeLocal() { return std::make_shared<LocalStore>(); }

LocalStore::LocalStore() {
  const std::string id = Device::Id();
  account = {.openId = "open-" + id, .unionId = id, .name = "Islander", .accessToken = ToJson({{"local", true}})};
}

void LocalStore::CurrentAccount(Callback<void(const std::optional<StoreAccount>&)> answer) {
  AnswerLater(answer, FileExists(SignedInMarker()) ? std::optional(account) : std::nullopt);
}

void LocalStore::Login(const std::vector<std::string>& scopes, Callback<void(const StoreLogin&)> answer) {
  StoreLogin login{NextScripted(loginOutcomes, StoreLogin::Outcome::Succeeded)};
  if (login.outcome == StoreLogin::Outcome::Failed) login.error = "The store refused the login";
  // A scripted cancellation or failure neither writes nor removes the marker, so an earlier
  // sign-in stays.
  if (login.outcome == StoreLogin::Outcome::Succeeded) {
    login.account = account;
    WriteFile(SignedInMarker(), "");
  }
  AnswerLater(answer, login);
}

void LocalStore::Logout() { std::filesystem::remove(SignedInMarker()); }

void LocalStore::StartCompliance(const std::string& userId) {
  checkedUsers.push_back(userId);
  SendCompliance(NextScripted(complianceCodes, kCompliancePassed));
}

// The callback is copied here, so one set later does not receive a code already posted.
void LocalStore::SendCompliance(int32_t code) { AnswerLater(m_ComplianceCallback, code, std::string()); }

void LocalStore::CheckPaymentLimit(int64_t amount, Callback<void(const PaymentCheck&)> answer, ErrorCallback failure) {
  if (paymentError) return AnswerLater(failure, *paymentError);
  // The sum starts from the new amount. With payments of 300 and 500 and a limit of 1000, 200
  // gives exactly 1000 and is allowed, while 201 is refused.
  const bool allowed = !paymentLimit || std::accumulate(payments.begin(), payments.end(), amount) <= *paymentLimit;
  AnswerLater(answer, allowed ? PaymentCheck() : PaymentCheck{0, "Spending limit", "The amount is above the limit"});
}

void LocalStore::SubmitPayment(int64_t amount, Action success, ErrorCallback failure) {
  if (paymentError) return AnswerLater(failure, *paymentError);
  payments.push_back(amount);
  AnswerLater(success);
}

}  // namespace engine
