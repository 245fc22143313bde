// The settings screen: gift codes, the language and the sound groups.
#include <nlohmann/json.hpp>

#include "binding/base/data_consumer.h"
#include "binding/base/data_provider_of.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "engine/device/preferences.h"
#include "engine/frame/application.h"
#include "engine/sdk/web_request.h"
#include "orvanta/localization/localization_config.h"
#include "orvanta/localization/localization_manager.h"
#include "project/base/error_handler.h"
#include "project/base/sound_setting.h"
#include "project/common.h"
#include "rules/network/commands.h"
#include "rules/network/network_settings.h"
#include "rules/protobuf/net_resource.pb.h"
#include "rules/table/text.schema.h"

namespace project {
namespace {

constexpr char kSettingComponents[] = "Project.Tarnwick.DataProvider";
constexpr char kRedemptionPath[] = "/api/v1.0/cdk/game/submit-check";

std::string Localized(Tid textId) { return LocalizationManager::Instance()->GetString(textId).value_or(""); }

}  // namespace

/// Redeems a code: the game server turns it into a request for the redemption service, and the service's answer is
/// shown. The button is disabled while a redemption is in flight, and enabled again however it ends: a refused code or
/// a service that never answers ends the redemption too, and a button left off would let the player try no other code
/// until the screen is set up again.
class DRGiftCodeGet : public DataRenderer {
  REFLECTED(DRGiftCodeGet);

  binding::Input<String> codeDataProvider;
  binding::Input<String, DPStorageForString> errorDataProvider;
  Weak<DPStorageForBool> disableStateDataProvider;

  void Execute() override {
    const std::string code = *codeDataProvider;
    if (code.empty()) return;
    SetDisabled(true);
    pb::net_gift_code_get request;
    request.set_code(code);
    Cmd::GiftGet.OrElse(request, {this, &Self::Redeem}, {this, [this] { SetDisabled(false); }});
  }

  void Redeem(const pb::net_gift_code_get_back& reply) {
    const Ref<WebRequest> post = WebRequest::Post(NetworkSettings::Current().giftCodeService + kRedemptionPath,
                                                  reply.parameter(), "application/json");
    post->Then({this, [this, post] { Show(post->Response()); }});
  }

  void Show(const HttpResponse& response) {
    SetDisabled(false);
    SetMessage("");
    if (!Guarded([&] {
          if (response.status == 0) throw Error(Format("No answer from the redemption service: {0}", response.error));
          if (response.status == 200) return SetMessage(Localized(TranslateCode::GIFT_CODE_SUCCESS));
          const nlohmann::json answer = nlohmann::json::parse(response.body);
          if (!answer.is_object()) throw Error("The redemption service's answer is no object");
          const auto message = answer.find("message");
          SetMessage(message == answer.end() || message->is_null() ? ""
                     : message->is_string()                        ? message->get<std::string>()
                                                                   : message->dump());
        })) {
      SetMessage(Localized(TranslateCode::GIFT_CODE_EXCEPTION));
    }
  }

  void SetMessage(const std::string& text) { errorDataProvider.Provider()->SetValue(text); }
  void SetDisabled(bool disabled) {
    if (const Ptr<DPStorageForBool> state = disableStateDataProvider.Get()) state->SetValue(disabled);
  }
};
DESCRIBE(DRGiftCodeGet, kSettingComponents)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(codeDataProvider))
    .Relied(FIELD(errorDataProvider))
    .Field(FIELD(disableStateDataProvider));

/// Stores the chosen language for the next start, and ends the game so that it starts in it; a choice that cannot be
/// stored is told of, and the game goes on.
class DRLanguageSetting : public SourceRenderer<String> {
  REFLECTED(DRLanguageSetting);

  binding::Input<String> dataProvider;

  void Execute() override {
    const std::string chosen = *dataProvider;
    for (const auto& [language, name] : LocalizationConfig::Languages) {
      if (name != chosen) continue;
      const std::string previous = Preferences::GetString(LocalizationConfig::kPreferenceKey);
      Preferences::SetString(LocalizationConfig::kPreferenceKey, EnumName(language));
      try {
        Preferences::SaveNow();
      } catch (const FileError& failure) {
        // The game stays open, in the language it shows, rather than start again in the one it had.
        previous.empty() ? Preferences::Delete(LocalizationConfig::kPreferenceKey)
                         : Preferences::SetString(LocalizationConfig::kPreferenceKey, previous);
        return ErrorHandler::ShowUnsaved(failure);
      }
      Application::Quit();
      return;
    }
  }
};
DESCRIBE(DRLanguageSetting, kSettingComponents)
    .With(OpenEventListenAttribute{})
    .Relied(FIELD(dataProvider), DataProviderBySourceDataTypeAttribute{});

/// One sound group's enabled state or volume, as the settings screen changes it.
template <class T, auto kRead, auto& kChanged>
class SoundGroupProvider : public ComputedProvider<T> {
  REFLECTED(SoundGroupProvider);

  binding::Input<Int64> dpSoundSettingTid;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dpSoundSettingTid)); }
  void Subscribe() override {
    this->Listen(kChanged, [this](Tid tid, auto) {
      if (tid == *dpSoundSettingTid) this->Refresh();
    });
  }
  PlainOf<T> Compute() override { return kRead(*dpSoundSettingTid); }
};

ON_LOAD(SoundGroupProviders) {
  DescribeAs<SoundGroupProvider<Boolean, &SoundSetting::GetEnableState, SoundSetting::OnEnableStateChanged>>(
      "Project.Tarnwick.DataProvider.DPSoundEnableState");
  DescribeAs<SoundGroupProvider<Double, &SoundSetting::GetVolume, SoundSetting::OnVolumeChanged>>(
      "Project.Tarnwick.DataProvider.DPSoundVolume");
}

}  // namespace project
