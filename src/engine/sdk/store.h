#pragma once

#include <deque>

#include "engine/common.h"
#include "engine/sdk/service.h"

namespace engine {

struct StoreAccount {
  /// Without the token, so that it may be logged.
  std::string ToString() const;

  std::string openId;
  std::string unionId;
  std::string name;
  std::string email;
  /// JSON text that only the game server reads.
  std::string accessToken;
};

struct StoreOptions {
  enum class Region { MainlandChina, Overseas };
  enum class Language { Automatic, SimplifiedChinese };

  std::string clientId;
  std::string clientToken;
  Region region = Region::MainlandChina;
  Language preferredLanguage = Language::Automatic;
  bool overrideBuiltInParameters = false;
  bool collectAdvertiserId = false;
  bool automaticPurchaseEvents = false;
  std::optional<std::string> oaidCertificate;
  bool logging = false;

  // The compliance module's.
  bool showSwitchAccount = false;
  bool useAgeRange = false;
};

struct StoreLogin {
  enum class Outcome { Succeeded, Cancelled, Failed };

  Outcome outcome = Outcome::Succeeded;
  StoreAccount account;  ///< When it succeeded.
  std::string error;     ///< When it failed.
};

struct PaymentCheck {
  static constexpr int32_t kAllowed = 1;

  int32_t status = kAllowed;
  std::string title;
  std::string description;
};

/// The store's accounts, and its limits on age and spending. Main thread; every answer arrives in a later frame, in
/// the order of the questions.
class Store : public Service<Store> {
 public:
  using ErrorCallback = Callback<void(const std::string& message)>;
  using ComplianceCallback = Callback<void(int32_t code, const std::string& message)>;

  /// The compliance code that lets the player in.
  static constexpr int32_t kCompliancePassed = 500;

  static std::shared_ptr<Store> MakeLocal();

  virtual void Initialize(const StoreOptions& options) = 0;

  /// The account that is signed in, perhaps since an earlier run.
  virtual void CurrentAccount(Callback<void(const std::optional<StoreAccount>&)> answer) = 0;
  virtual void Login(const std::vector<std::string>& scopes, Callback<void(const StoreLogin&)> answer) = 0;
  virtual void Logout() = 0;

  /// Hears the result of every check, and what the store decides later of its own accord.
  virtual void SetComplianceCallback(ComplianceCallback callback) = 0;
  virtual void StartCompliance(const std::string& userId) = 0;

  /// Amounts are in hundredths.
  virtual void CheckPaymentLimit(int64_t amount, Callback<void(const PaymentCheck&)> answer, ErrorCallback failure) = 0;
  virtual void SubmitPayment(int64_t amount, Action success, ErrorCallback failure) = 0;
};

/// Has one account, made from the device's id, and says yes to everything unless a test scripts other answers.
class LocalStore : public Store {
 public:
  LocalStore();

  void Initialize(const StoreOptions& given) override { options = given; }
  void CurrentAccount(Callback<void(const std::optional<StoreAccount>&)> answer) override;
  void Login(const std::vector<std::string>& scopes, Callback<void(const StoreLogin&)> answer) override;
  void Logout() override;
  void SetComplianceCallback(ComplianceCallback callback) override { m_ComplianceCallback = std::move(callback); }
  void StartCompliance(const std::string& userId) override;
  void CheckPaymentLimit(int64_t amount, Callback<void(const PaymentCheck&)> answer, ErrorCallback failure) override;
  void SubmitPayment(int64_t amount, Action success, ErrorCallback failure) override;

  /// Sends a compliance code that nobody asked for.
  void SendCompliance(int32_t code);

  // The script. Each question uses up the front of its queue.
  StoreAccount account;
  std::deque<StoreLogin::Outcome> loginOutcomes;
  std::deque<int32_t> complianceCodes;
  /// What the submitted payments may add up to.
  std::optional<int64_t> paymentLimit;
  /// While set, both payment questions fail with it.
  std::optional<std::string> paymentError;

  // What it was told.
  std::optional<StoreOptions> options;
  std::vector<std::string> checkedUsers;
  std::vector<int64_t> payments;

 private:
  ComplianceCallback m_ComplianceCallback;
};

}  // namespace engine
