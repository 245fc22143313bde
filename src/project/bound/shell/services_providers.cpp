// The state of game-wide services as the screens show it: the batch of queued flows, the guide, community links and
// questionnaires, the content update, the scene change and red-dot controls.
#include "project/bound/general/service_mirror.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "project/singletons/community/community_url.h"
#include "project/singletons/task_books/guide_task.h"
#include "rules/logic/batch_execute_manager.h"
#include "startup/hot_update.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

template <class Read>
auto FromBatch(Read read) {
  const Ptr<TarnwickBatchExecuteManager> batch = TarnwickBatchExecuteManager::Instance();
  return batch ? read(*batch) : decltype(read(*batch)){};
}

constexpr auto kBatchEvents = [](auto& mirror) {
  if (const Ptr<TarnwickBatchExecuteManager> batch = TarnwickBatchExecuteManager::Instance()) {
    mirror.RefreshOn(batch->OnFlowAdd);
    mirror.RefreshOn(batch->OnFlowDel);
    mirror.RefreshOn(batch->OnExecuteStateChange);
  }
};

using DPBatchExecuteCanSubmit =
    ServiceMirror<Boolean, [] { return FromBatch([](auto& batch) { return batch.CanSubmit(); }); }, kBatchEvents>;
using DPBatchExecuteCount =
    ServiceMirror<Int64, [] { return int64_t{FromBatch([](auto& batch) { return batch.FlowCount(); })}; },
                  kBatchEvents>;
using DPCurrentGuideTask = ServiceMirror<Int64, [] { return GuideTask::CurrentTask(); },
                                         [](auto& mirror) { mirror.RefreshOn(GuideTask::OnCurrentTaskChanged); }>;

/// The update raises the same event when an attempt fails and when the next one starts.
using DPHotUpdateDownloadVersionsFailure =
    ServiceMirror<Boolean, [] { return startup::HotUpdate::IsDownloadVersionsFailure(); },
                  [](auto& mirror) { mirror.RefreshOn(startup::HotUpdate::DownloadVersionsFailure); }>;
using DPHotUpdateDownloadFilesFailure =
    ServiceMirror<Boolean, [] { return startup::HotUpdate::IsDownloadFilesFailure(); },
                  [](auto& mirror) { mirror.RefreshOn(startup::HotUpdate::DownloadFilesFailure); }>;
/// The scene-change screen decides just before the start event.
using DPSceneSwitchEffectFastSwitch =
    ServiceMirror<Boolean, [] { return SceneLoadingForCircularForm::IsFastSwitch; },
                  [](auto& mirror) { mirror.RefreshOn(SceneLoadingForCircularForm::LoadSceneStart); }>;

}  // namespace

ON_LOAD(ServiceMirrors) {
  DescribeAs<DPBatchExecuteCanSubmit>("Project.Tarnwick.DataProvider.DPBatchExecuteCanSubmit");
  DescribeAs<DPBatchExecuteCount>("Project.Tarnwick.DataProvider.DPBatchExecuteCount");
  DescribeAs<DPCurrentGuideTask>("Project.Tarnwick.DataProvider.DPCurrentGuideTask");
  DescribeAs<DPHotUpdateDownloadVersionsFailure>("Project.Tarnwick.DataProvider.DPHotUpdateDownloadVersionsFailure")
      .Menu("数据提供器/ 热更新-下载版本文件失败");
  DescribeAs<DPHotUpdateDownloadFilesFailure>("Project.Tarnwick.DataProvider.DPHotUpdateDownloadFilesFailure")
      .Menu("数据提供器/ 热更新-下载资源文件失败");
  DescribeAs<DPSceneSwitchEffectFastSwitch>("Project.Tarnwick.DataProvider.DPSceneSwitchEffectFastSwitch")
      .Menu("数据提供器/场景-场景切换效果是否快速切换");
}

/// Until the check has ended or found something to download, there is no size.
class DPHotUpdateDownloadSize : public DataProviderOf<Int64> {
  REFLECTED(DPHotUpdateDownloadSize);

  Ref<Object> Initialize() override {
    const int64_t size = startup::HotUpdate::GetDownloadSize();
    if (!startup::HotUpdate::IsCheckingUpdate() || size > 0) return Int64::New(size);
    Listen(startup::HotUpdate::CheckingUpdateOver, &Self::OnCheckingUpdateOver);
    return nullptr;
  }
  /// Decides again, now that the check is over.
  void OnCheckingUpdateOver() { ReDoInitialize(); }
};
DESCRIBE(DPHotUpdateDownloadSize, kProviderSpace).Menu("数据提供器/ 热更新-总大小");

/// Off at a scene change's start, on once its assets are loaded.
class DPSceneSwitchEffectAssetLoadCompleted : public DataProviderOf<Boolean> {
  REFLECTED(DPSceneSwitchEffectAssetLoadCompleted);

  Ref<Object> Initialize() override {
    Listen(SceneLoadingForCircularForm::LoadSceneStart, &Self::OnLoadSceneStart);
    Listen(SceneLoadingForCircularForm::LoadSceneAssetLoadCompleted, &Self::OnLoadSceneCompleted);
    return Boolean::New(!SceneLoadingForCircularForm::IsAssetLoading);
  }
  void OnLoadSceneStart() { Publish(false); }
  void OnLoadSceneCompleted() { Publish(true); }
};
DESCRIBE(DPSceneSwitchEffectAssetLoadCompleted, kProviderSpace).Menu("数据提供器/场景-场景切换效果资源加载完成");

/// Whether any of the `Pages` is unlocked; once true, it stays so.
template <class Pages>
class AnyPageUnlocked : public DataProviderOf<Boolean> {
  Ref<Object> Initialize() override {
    if (Pages::IsAnyUnlocked()) return Boolean::New(true);
    Listen(Pages::OnUnlocked, [this] {
      StopListening(Pages::OnUnlocked);
      Publish(true);
    });
    return Boolean::New(false);
  }
};

/// The address of one of the `Pages` by its tid, for the current language, else its default one; the empty text
/// without a tid or a row. The leaf describes `tid` under its own data name.
template <class Pages>
class PageAddress : public ComputedProvider<String> {
 protected:
  Input<Int64> tid;

 private:
  void Subscribe() override { Follow(tid); }
  // The tid's provider starting afresh is answered in this same text; midway, while it has no value, it stays.
  void OnFollowedChange() override {
    if (tid.Value()) Refresh();
  }
  std::string Compute() override {
    const Ptr<Int64> value = tid.Value();
    return value ? Pages::GetURL(Track(value)->Value()) : std::string();
  }
};

/// Whether any community link is unlocked; once true, it stays so.
class DPCommunityEntryUnlock : public AnyPageUnlocked<CommunityURL> {
  REFLECTED(DPCommunityEntryUnlock);
};
DESCRIBE(DPCommunityEntryUnlock, kProviderSpace);

/// Whether any questionnaire is unlocked; once true, it stays so.
class DPQuestionnaireEntryUnlock : public AnyPageUnlocked<Questionnaire> {
  REFLECTED(DPQuestionnaireEntryUnlock);
};
DESCRIBE(DPQuestionnaireEntryUnlock, kProviderSpace).Menu("数据提供器/问卷-问卷功能解锁");

/// A link's address for the current language; the empty text without a tid, or for one without a row.
class DPCommunityURL : public PageAddress<CommunityURL> {
  REFLECTED(DPCommunityURL);
};
DESCRIBE(DPCommunityURL, kProviderSpace).Field(FIELD_AS(tid, "dpCommunityTableTid"));

/// A questionnaire's address for the current language, else its default one; the empty text without a tid or a row.
class DPQuestionnaireURL : public PageAddress<Questionnaire> {
  REFLECTED(DPQuestionnaireURL);
};
DESCRIBE(DPQuestionnaireURL, kProviderSpace)
    .Menu("数据提供器/问卷-URL")
    .Field(FIELD_AS(tid, "dpQuestionnaireTid"), "问卷编号");

/// Whether a red-dot control shows the state. The component must be a red-dot control.
class DPAssertRedDotState : public DataProviderOf<Boolean> {
  REFLECTED(DPAssertRedDotState);

  Weak<Component> component;
  IRedDotControl::State targetState = IRedDotControl::State::None;

  Ref<Object> Initialize() override {
    if (!component) return nullptr;
    IRedDotControl& control = *Cast<IRedDotControl>(component.Get());
    Listen(control.OnRedDotStateChanged, [this](IRedDotControl::State state) { Publish(state == targetState); });
    return Boolean::New(control.state() == targetState);
  }
};
DESCRIBE(DPAssertRedDotState, kProviderSpace).Field(FIELD(component)).Field(FIELD(targetState));

}  // namespace project
