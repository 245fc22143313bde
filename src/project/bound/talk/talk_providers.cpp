// The dialogue window's values: the talks that may follow, the partner's sprite id, the talk a sprite opens, whether
// a talk is over, the talk text with its emphasis coloured, the state of the window's printer and its next arrow.
#include <regex>

#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/talk_window/talk_controller.h"
#include "project/talk_window/talk_printer.h"
#include "rules/table/talks.schema.h"
#include "rules/talk/talk_manager.h"

namespace project {

/// The talks that may follow the current one, in table order; none for talk 0.
class DPTalkNextTalkList : public ComputedProvider<List<Int64>> {
  REFLECTED(DPTalkNextTalkList);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;

  /// Another talk empties the same list and fills it with new elements; an option shown from the last list keeps its
  /// talk.
  bool RefillsOnChange() const override { return true; }

  std::vector<int64_t> Compute() override {
    const Tid talkTid = *dataProvider;
    const RowPtr<NpcTalkTable> talk = talkTid == 0 ? nullptr : NpcTalkTable::Get(talkTid);
    return talk ? std::vector<int64_t>(talk->next.begin(), talk->next.end()) : std::vector<int64_t>{};
  }
};

DESCRIBE(DPTalkNextTalkList, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// The sprite id of the dialogue partner whose uid a global variable holds. A new partner shows only when the
/// component is enabled again, and a uid of no sprite never replaces the last valid id.
class DPTalkSpriteId : public DataProviderOf<Int64> {
  REFLECTED(DPTalkSpriteId);

  int64_t variableId = 0;

  Ref<Object> Initialize() override {
    const Ref<Object> variable = GlobalVariable::GetVariable(variableId);
    RegisterChangeEvent(variable);
    const Ptr<SpriteAlive> sprite = SpriteOf(variable);
    m_LastValidId = sprite ? sprite->spriteId : 0;
    return Int64::New(m_LastValidId);
  }
  void OnValueChangeOf(Ptr<Object> variable, const Reference&) override {
    const Ptr<SpriteAlive> sprite = SpriteOf(variable);
    if (sprite && sprite->spriteId != 0) m_LastValidId = sprite->spriteId;
  }
  void OnEnabled() override {
    DataProviderOf::OnEnabled();
    if (const Ptr<Int64> value = Cast<Int64>(Value())) value->SetValue(m_LastValidId);
  }
  Ptr<SpriteAlive> SpriteOf(Ptr<Object> variable) const {
    const int64_t uid = ValueOf(As<Int64>(variable));
    if (uid == 0) return nullptr;
    const Ptr<Scene> scene = GetScene();
    return SpriteAlive::GetSpriteByUid(scene ? scene->Handle() : 0, static_cast<int32_t>(uid));
  }

  int64_t m_LastValidId = 0;
};

DESCRIBE(DPTalkSpriteId, "Project.Tarnwick.DataProvider").Field(FIELD(variableId), GlobalVariableIdAttribute{});

/// The start talk of a kind that a sprite opens; 0 when it has none.
template <int64_t kTalkType>
class DPTalkStartIdOf : public ComputedProvider<Int64> {
  REFLECTED(DPTalkStartIdOf);

  Input<Int64> dataProvider;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }
  int64_t Compute() override {
    const Ptr<TalkManager> talks = TalkManager::Instance();
    return talks ? talks->GetTalkStartId(*dataProvider, kTalkType) : 0;
  }
};

ON_LOAD(TalkStartFamilies) {
  // When the player addresses the sprite, and when the player interacts with it.
  DescribeAs<DPTalkStartIdOf<TalkTypeCode::TALK_START>>("Project.Tarnwick.DataProvider.DPTalkStartId");
  DescribeAs<DPTalkStartIdOf<TalkTypeCode::TALK_TIP>>("Project.Tarnwick.DataProvider.DPTalkTipId");
}

/// Whether a talk is over. It turns true when the talk joins its chain's list, or arrives in a new chain, and back to
/// false only when it is asked about another talk or starts again.
class TalkStateReader : public DataProviderOf<Boolean> {
  REFLECTED(TalkStateReader);

 protected:
  virtual Tid TalkId() const = 0;

  Ref<Object> Initialize() override {
    const Ptr<TalkManager> talks = TalkManager::Instance();
    if (!talks) return nullptr;
    const Ref<TalkMap>& map = talks->GetTalkMap();
    RegisterCollectionEvent(map);
    for (const Ref<List<Int64>>& chain : map->Values()) RegisterCollectionEvent(chain);
    return Boolean::New(talks->IsTalked(TalkId()));
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ptr<TalkManager> talks = TalkManager::Instance();
    if (!Result() || !talks) return;
    if (Same(item.obj, talks->GetTalkMap())) {
      const Ref<List<Int64>> chain = item.Element<List<Int64>>();
      // A chain that arrives with the talk in it will not announce the talk again. It is followed all the same: the
      // talk asked about may change, and the new one may join this chain later.
      if (chain && chain->GetItemIndexByValue(TalkId()) >= 0) Result()->SetValue(true);
      return RegisterCollectionEvent(chain);
    }
    if (!Result()->Value() && ValueOf(As<Int64>(item.value.ObjectValue())) == TalkId()) Result()->SetValue(true);
  }
};

DESCRIBE(TalkStateReader, "Project.Tarnwick.DataProvider");

/// Whether the talk that a provider names is over.
class DPTalkState final : public WithSourceType<TalkStateReader, Int64> {
  REFLECTED(DPTalkState);

  Input<Int64> dataProvider;

  Tid TalkId() const override { return *dataProvider; }
  Ref<Object> Initialize() override {
    if (TalkManager::Instance()) Watch(dataProvider);
    return TalkStateReader::Initialize();
  }
  void OnValueChange() override {
    const Ptr<TalkManager> talks = TalkManager::Instance();
    if (Result() && talks) Result()->SetValue(talks->IsTalked(TalkId()));
  }
};

DESCRIBE(DPTalkState, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

/// Whether a configured talk is over.
class DPTalkStateByCustom final : public TalkStateReader {
  REFLECTED(DPTalkStateByCustom);

  int64_t talkId = 0;

  Tid TalkId() const override { return talkId; }
};

DESCRIBE(DPTalkStateByCustom, "Project.Tarnwick.DataProvider").Field(FIELD(talkId));

/// The talk text with its bold emphasis turned into the talk colour, a blank on either side.
class DPTalkText : public ComputedProvider<String> {
  REFLECTED(DPTalkText);

  Input<String> dataProvider;

  std::string Compute() override {
    static const std::regex kOpen("(<b>)"), kClose("(</b>)");
    const std::string opened = std::regex_replace(std::string(*dataProvider), kOpen, " <color=#2f8886>");
    return std::regex_replace(opened, kClose, "</color=#2f8886> ");
  }
};

DESCRIBE(DPTalkText, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

using PrinterState = TalkPrinterState;

/// Whether a printer is in the configured state.
class DPPrinterState : public DataProviderOf<Boolean> {
  REFLECTED(DPPrinterState);

  /// The printer renderer to watch.
  Weak<DataRenderer> printerEffect;
  PrinterState printerState = PrinterState::Completed;

  Ref<Object> Initialize() override {
    ITalkPrinter* printer = dynamic_cast<ITalkPrinter*>(printerEffect.Get());
    if (!printer) {
      Log::Error("目标组件为空 {0}", BaseUtility::GetPath(this, true, false));
      return nullptr;
    }
    m_OnState = printer->StateChanged().Subscribe(this, &Self::OnPrinterStateChange);
    return Boolean::New(printer->State() == printerState);
  }
  void Dispose() override { m_OnState = {}; }

  void OnPrinterStateChange(PrinterState state) {
    if (const Ptr<Boolean> result = Result()) result->SetValue(state == printerState);
  }

  Subscription m_OnState;
};

DESCRIBE(DPPrinterState, "Project.Tarnwick.DataProvider").Field(FIELD(printerEffect)).Field(FIELD(printerState));

/// Whether the arrow to the next sentence shows: a next sentence exists, the line is printed, and the player has no
/// options to pick.
class DPTalkNextArrowShow : public DataProviderOf<Boolean> {
  REFLECTED(DPTalkNextArrowShow);

  Input<Boolean> dataProvider;

  Ref<Object> Initialize() override {
    const Ptr<TalkController> controller = TalkController::Instance();
    if (!controller) {
      Log::Error("对话控制器不存在");
      return Boolean::New(false);
    }
    if (ITalkPrinter* printer = controller->Printer()) {
      m_Printer = controller->printerEffect;
      m_OnState = printer->StateChanged().Subscribe(this, &Self::OnTypeStateChange);
    }
    Watch(dataProvider);
    return Boolean::New(Test());
  }
  void Dispose() override {
    m_OnState = {};
    m_Printer = nullptr;
  }
  void OnValueChange() override { Update(); }
  void OnTypeStateChange(PrinterState) { Update(); }

  bool Test() const {
    const Ptr<TalkController> controller = TalkController::Instance();
    ITalkPrinter* printer = controller ? controller->Printer() : nullptr;
    if (!printer || printer->State() != PrinterState::Completed) return false;
    return dataProvider.Value() && dataProvider->Value() && !controller->IsOptionsExist();
  }
  void Update() {
    if (const Ptr<Boolean> result = Result()) result->SetValue(Test());
  }

  /// The renderer whose state it hears.
  Weak<DataRenderer> m_Printer;
  Subscription m_OnState;
};

DESCRIBE(DPTalkNextArrowShow, "Project.Tarnwick.DataProvider").Relied(FIELD(dataProvider));

}  // namespace project
