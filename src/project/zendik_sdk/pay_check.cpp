#include "binding/trigger/trigger.h"
#include "engine/sdk/store.h"

namespace project {

/// A top-up control: the top-up runs only once the store allows the amount, and the store then hears of the payment.
/// Main thread.
class RTInputClickForCheckPayAmount : public SingleTrigger {
  REFLECTED(RTInputClickForCheckPayAmount);

  /// In whole units; the store counts hundredths.
  Input<Int64> dataProvider;

  void Initialize() override { TouchUtil::OnClick(Owner(), {this, &Self::OnClick}, {}, 0, true); }
  void Dispose() override { TouchUtil::OffClick(Owner(), {this, &Self::OnClick}); }

  bool OnClick() {
    if (!Enabled()) return true;
    if (!dataRenderer) return false;
    const int64_t amount = dataProvider->Value() * 100;
    if (amount <= 0) {
      dataRenderer->Do();
      return false;
    }
    const Weak<DataRenderer> renderer = dataRenderer;
    Store::Get()->CheckPaymentLimit(
        amount,
        [renderer, amount](const PaymentCheck& check) {
          Log::Info("检查充值结果: {0}[{1}]", check.title, check.description);
          if (check.status != PaymentCheck::kAllowed) return;
          if (const Ptr<DataRenderer> topUp = renderer) topUp->Do();
          Store::Get()->SubmitPayment(
              amount, [] { Log::Info("提交充值成功！"); },
              [](const std::string& message) { Log::Info("提交充值出现异常: {0}", message); });
        },
        [](const std::string& message) { Log::Info("检查充值出现异常: {0}", message); });
    return false;
  }
};
DESCRIBE(RTInputClickForCheckPayAmount, "Project.Tarnwick.RendererTrigger").Relied(FIELD(dataProvider));

/// Kept for the bill-message button, which has no behaviour yet.
class BillMessageForZendikSdk : public Component {
  REFLECTED(BillMessageForZendikSdk);

 public:
  static inline Event<> OnBillMessageUpdate;

  Weak<SceneObject> buttonObject;
};
DESCRIBE(BillMessageForZendikSdk, "Project.ZendikSdk").Field(FIELD(buttonObject));

}  // namespace project
