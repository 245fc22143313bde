// Renderers of the screens and of the player's account: message boxes, tips, the top bar, the loading text, the way
// back to the title, renaming the role, naming a container and sorting one.
#include "base/system/random.h"
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/dp_role_name.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/singletons/storage.h"
#include "project/ui/top_display.h"
#include "project/ui/widgets/message_box.h"
#include "rules/base/data_sync_manager.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/text.schema.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {

/// The answer that the box reports when it closes.
class DRSetMessageBoxResult : public DataRenderer {
  REFLECTED(DRSetMessageBoxResult);

  Weak<MessageBox> messageBox;
  MessageBox::MessageBoxResult result = MessageBox::MessageBoxResult::Yes;

  void Execute() override {
    if (messageBox) messageBox->SetResult(result);
  }
};
DESCRIBE(DRSetMessageBoxResult, "Project.Tarnwick.DataRenderer").Field(FIELD(messageBox)).Field(FIELD(result));

/// Shown at the tip handler's next step: of two in one frame, the last.
class DRShowTip : public RendererOf<String> {
  REFLECTED(DRShowTip);

  void Execute() override {
    if (std::string text = dataProvider.Or(""); !text.empty()) TipHandler::ShowTip(std::move(text));
  }
};
DESCRIBE(DRShowTip, "Project.Tarnwick.DataRenderer");

/// Its say on which currencies and counters the top bar shows, while it is enabled and initialised.
class DRSetTopDisplay : public DataRenderer {
  REFLECTED(DRSetTopDisplay);

  using MergeType = TopDisplay::DisplayInfo::MergeType;

  MergeType mergeType = MergeType::Override;
  /// A list of Int64 currency tids.
  Weak<DataProvider> dpDisplayCurrencyList;
  std::vector<TopDisplay::ControlCode> displayCodes;

  Ref<TopDisplay::DisplayInfo> m_Info;
  bool m_Applying = false;

  void Initialize() override {
    if (!dpDisplayCurrencyList) return;
    dpDisplayCurrencyList->RegisterDoInitialize(this);
    if (const Ptr<ICollectionList> list = As<ICollectionList>(ProvidedValue(dpDisplayCurrencyList))) {
      RegisterChangeEvent(list);
      RegisterCollectionEvent(list);
      for (const Ref<Object>& element : *list) RegisterChangeEvent(element);
    }
  }
  void OnValueChange() override { Execute(); }
  void OnItemAdd() override { Execute(); }
  void OnItemDeleted() override { Execute(); }
  void ReDoInitializeFrom(Ptr<DataProvider>) override {
    Initialize();
    Execute();
  }

  void Execute() override {
    if (!m_Info) m_Info = TopDisplay::DisplayInfo::New();
    m_Info->Reset();
    m_Info->mergeType = mergeType;
    if (const Ptr<ICollectionList> list =
            dpDisplayCurrencyList ? As<ICollectionList>(ProvidedValue(dpDisplayCurrencyList)) : nullptr) {
      for (const Ref<Object>& element : *list) {
        const Ptr<Int64> tid = As<Int64>(element);
        if (tid && std::ranges::count(m_Info->currencyList, tid->Value()) == 0)
          m_Info->currencyList.push_back(tid->Value());
      }
    }
    for (const TopDisplay::ControlCode code : displayCodes)
      if (std::ranges::count(m_Info->controlList, code) == 0) m_Info->controlList.push_back(code);
    if (m_Applying) return TopDisplay::MarkDirty();
    TopDisplay::Add(m_Info);
    m_Applying = true;
  }

  void Dispose() override {
    if (dpDisplayCurrencyList) dpDisplayCurrencyList->UnRegisterDoInitialize(this);
    if (!m_Info) return;
    if (std::exchange(m_Applying, false)) TopDisplay::Remove(m_Info);
    m_Info->Recycle();
    m_Info = nullptr;
  }
};
DESCRIBE(DRSetTopDisplay, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(mergeType))
    .Field(FIELD(dpDisplayCurrencyList))
    .Field(FIELD(displayCodes));

/// A title and a hint for the loading screen, picked anew each time it shows.
class DRSceneLoadText : public DataRenderer {
  REFLECTED(DRSceneLoadText);

  Weak<RichTextUI> title;
  Weak<RichTextUI> content;

  /// 0 for none.
  int64_t m_Tid = 0;
  /// Its own, seeded with the clock's ticks when it is made.
  Random m_Random = Random::SeededByLocalTicks();

  void Initialize() override {
    if (m_Tid == 0) Pick();
  }
  void OnEnabled() override {
    DataRenderer::OnEnabled();
    Pick();
    Execute();
  }
  void Execute() override {
    const auto row = table::SceneLoadTextTable::Get(m_Tid);
    if (!row) return;
    if (title) title->SetLocalText(static_cast<int32_t>(row->title));
    if (content) content->SetLocalText(static_cast<int32_t>(row->content));
  }

  void Pick() {
    const auto rows = table::SceneLoadTextTable::Get();
    if (rows.empty()) return;
    m_Tid = rows[m_Random.Int64(0, static_cast<int64_t>(rows.size()))].tid;
  }
};
DESCRIBE(DRSceneLoadText, "Project.Tarnwick.DataRenderer").Field(FIELD(title)).Field(FIELD(content));

/// Drops the connection state and goes back to the login screen.
class DRReturnToTitle : public DataRenderer {
  REFLECTED(DRReturnToTitle);

  void Execute() override {
    if (const Ptr<DataSyncManager> sync = DataSyncManager::Instance()) sync->EnterLogin();
  }
};
DESCRIBE(DRReturnToTitle, "Project.Tarnwick.DataRenderer");

/// The storage reads false while the request is pending or after a refusal; the name changes only on acceptance.
class DRRoleNameChange : public RendererOf<String> {
  REFLECTED(DRRoleNameChange);

  Weak<DPStorageForBool> statusStorage;

  void Initialize() override {}
  void OnValueChange() override {}
  void Execute() override {
    pb::nick_name_change request;
    request.set_name(dataProvider.Or(""));
    // A rename that the server accepts holds even if the screen that asked for it has closed meanwhile.
    Cmd::NickNameChange(request,
                        [status = statusStorage, name = request.name()](const pb::nick_name_change_back& reply) {
                          if (const Ptr<DPStorageForBool> storage = status.Get()) storage->SetValue(reply.state());
                          if (reply.state()) DPRoleName::SetRoleName(name);
                        });
    if (statusStorage) statusStorage->SetValue(false);
  }
};
DESCRIBE(DRRoleNameChange, "Project.Tarnwick.DataRenderer").Field(FIELD(statusStorage));

class DRSetResContainerAlias : public DataRenderer {
  REFLECTED(DRSetResContainerAlias);

  Input<Int64> dpResContainerTid;
  Input<String> dpAlias;

  void Execute() override { Storage::SetAlias(dpResContainerTid.Or(0), dpAlias.Or("")); }
};
DESCRIBE(DRSetResContainerAlias, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpResContainerTid))
    .Relied(FIELD(dpAlias));

/// Sorts a container into the game's fixed order on the worker thread, inside a transaction; its list's change events
/// reach the main thread after the commit.
class DRResourceSorting : public RendererOf<Int64> {
  REFLECTED(DRResourceSorting);

  void Initialize() override {}
  void OnValueChange() override {}
  void Execute() override {
    const Ref<ResourceContainer> container = FindResourceContainer(dataProvider.Or(0));
    if (!container || container->Resources()->Count() == 0) return;
    ThreadManager::Instance()->Do(this, [container] { Sort(container); }, SceneHandle(), "DRResourceSorting.Execute");
  }

  static void Sort(const Ref<ResourceContainer>& container) {
    TransactionManager& transactions = *TransactionManager::Instance();
    transactions.Start();
    try {
      ResourceImplement::Sorting(container);
    } catch (...) {
      transactions.Break();
      throw;
    }
    transactions.Commit(false);
  }
};
DESCRIBE(DRResourceSorting, "Project.Tarnwick.DataRenderer");

}  // namespace project
