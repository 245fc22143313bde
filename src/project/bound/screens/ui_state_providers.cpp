// Values that mirror the state of forms, fields, scroll views, keys and timelines.
#include "binding/base/data_provider_of.h"
#include "display/input/input.h"
#include "display/timeline/timeline_director.h"
#include "display/ui/widgets/input_field.h"
#include "engine/assets/template.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "forms/ui_extension/scroll_rect.h"
#include "orvanta/drawer/attributes.h"
#include "project/common.h"
#include "project/ui/list/item_list.h"

namespace project {

/// Whether a form made from the template is open.
class DPFormIsOpen : public DataProviderOf<Boolean> {
  REFLECTED(DPFormIsOpen);

  std::string formName;
  std::string m_FormName;

  void OnCreated() override {
    m_FormName = FormNameOfTemplate(formName);
    DataProviderOf::OnCreated();
  }

  Ref<Object> Initialize() override {
    Listen(FormManager::FormOpen, [this](Ptr<Form> form) {
      if (form->Name() == m_FormName) Publish(true);
    });
    Listen(FormManager::FormClose, [this](Ptr<Form> form) {
      if (form->Name() == m_FormName) Publish(false);
    });
    const auto forms = FormManager::AllForms();
    return Boolean::New(std::ranges::any_of(forms, [this](Ptr<Form> form) { return form->Name() == m_FormName; }));
  }
};

DESCRIBE(DPFormIsOpen, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/基础功能-界面是否打开")
    .Field(FIELD(formName), "目标界面", AssetNameOf<Template>());

/// Whether any open form is in the band of the default layer.
class DPFormIsOpenForDefaultLayer : public ComputedProvider<Boolean> {
  REFLECTED(DPFormIsOpenForDefaultLayer);

  void Subscribe() override {
    Listen(FormManager::FormOpen, &Self::Refresh);
    Listen(FormManager::FormClose, &Self::Refresh);
  }
  bool Compute() override {
    const auto forms = FormManager::AllForms();
    return std::ranges::any_of(forms,
                               [](Ptr<Form> form) { return form->Layer() / 1000 == FormManager::DefaultLayer / 1000; });
  }
};

DESCRIBE(DPFormIsOpenForDefaultLayer, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/基础功能-界面是否打开（默认层级）");

/// UI units to a screen pixel, per axis, as they are when it initialises.
class DPFormScaling : public ComputedProvider<Vector2> {
  REFLECTED(DPFormScaling);

  Vec2 Compute() override {
    return {FormManager::Resolution.x / FormManager::ScreenResolution.x,
            FormManager::Resolution.y / FormManager::ScreenResolution.y};
  }
};

DESCRIBE(DPFormScaling, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/基础功能-界面缩放比率");

/// The text of a field, as it is typed. Without a field there is no value.
class DPInputFieldText : public DataProviderOf<String> {
  REFLECTED(DPInputFieldText);

  Weak<InputField> inputField;
  Subscription m_OnChanged;

  Ref<Object> Initialize() override {
    if (!inputField) return nullptr;
    m_OnChanged = inputField->OnValueChanged.Subscribe(this, [this](const std::string& text) { Publish(text); });
    return String::New(inputField->Text());
  }
  void Dispose() override { m_OnChanged.End(); }
};

DESCRIBE(DPInputFieldText, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/文本输入-文本")
    .Field(FIELD(inputField), "文本输入组件");

/// The same, for a field whose label is rich text.
class DPInputFieldTextForRichText : public DPInputFieldText {
  REFLECTED(DPInputFieldTextForRichText);
};

DESCRIBE(DPInputFieldTextForRichText, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/文本输入-文本[富文本]");

/// Whether some key or button is held. Polled once a frame.
class DPInputForAnyKey : public ComputedProvider<Boolean> {
  REFLECTED(DPInputForAnyKey);

  bool Compute() override { return display::Input::IsAnyKeyHeld(); }
  void OnUpdate() override { RefreshIfChanged(); }
};

DESCRIBE(DPInputForAnyKey, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/输入-任何键按下");

/// Whether the list is being dragged. Polled once a frame.
class DPScrollRectDragging : public ComputedProvider<Boolean> {
  REFLECTED(DPScrollRectDragging);

  Weak<forms::ScrollRect> targetScrollRect;

  bool Compute() override { return targetScrollRect && targetScrollRect->IsDragging(); }
  void OnUpdate() override {
    if (targetScrollRect) RefreshIfChanged();
  }
};

DESCRIBE(DPScrollRectDragging, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/滑动列表-是否拖拽中")
    .Field(FIELD(targetScrollRect), "目标组件");

/// True from the start of a drag until the content has come to rest: it moved less than 0.2 world units since the last
/// scroll event, at such an event or two frames after one.
class DPScrollRectScrolling : public DataProviderOf<Boolean> {
  REFLECTED(DPScrollRectScrolling);

  static constexpr float kRest = 0.2f;

  Weak<forms::ScrollRect> targetScrollRect;
  int64_t m_FrameCount = 0;
  Vec2 m_LastPosition;
  Subscription m_OnScroll;

  Ref<Object> Initialize() override {
    if (targetScrollRect) {
      m_OnScroll = targetScrollRect->OnValueChanged.Subscribe(this, &Self::OnScroll);
      m_LastPosition = ContentPosition();
    }
    m_FrameCount = Frame::Count();
    return Boolean::New(false);
  }
  void Dispose() override { m_OnScroll.End(); }

  Vec2 ContentPosition() const {
    const Ptr<RectTransform> content = targetScrollRect->content;
    if (!content) return {};
    const Vec3 position = content->Position();
    return {position.x, position.y};
  }
  bool IsAtRest() const { return (ContentPosition() - m_LastPosition).Length() < kRest; }

  void OnScroll() {
    if (targetScrollRect->IsDragging()) {
      Publish(true);
    } else if (Result() && Result()->Value() && IsAtRest()) {
      Publish(false);
    }
    m_FrameCount = Frame::Count();
    m_LastPosition = ContentPosition();
  }

  void OnUpdate() override {
    if (!targetScrollRect || !Result() || !Result()->Value()) return;
    if (Frame::Count() <= m_FrameCount + 1 || targetScrollRect->IsDragging()) return;
    if (IsAtRest()) Publish(false);
  }
};

DESCRIBE(DPScrollRectScrolling, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/滑动列表-是否滑动中")
    .Field(FIELD(targetScrollRect), "目标组件");

/// Whether a timeline plays. Looked at in every late pass.
class DPPlayableDirectorPlaying : public DataProviderOf<Boolean> {
  REFLECTED(DPPlayableDirectorPlaying);

  Weak<TimelineDirector> playableDirector;
  bool m_Initialized = false;

  Ref<Object> Initialize() override {
    m_Initialized = bool(playableDirector);
    return Boolean::New(m_Initialized && playableDirector->IsPlaying());
  }
  void Dispose() override { m_Initialized = false; }
  void OnLateUpdate() override {
    if (m_Initialized && playableDirector) PublishIfChanged(playableDirector->IsPlaying());
  }
};

DESCRIBE(DPPlayableDirectorPlaying, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/时间轴播放器-是否播放中")
    .Field(FIELD(playableDirector), "时间轴播放器");

/// The key that a list view's item shows; the view sets it and the index as it reuses the item.
class DPListItemDataForInt64 : public DataProviderOf<Int64>, public IItemListItemOf<int64_t> {
  REFLECTED(DPListItemDataForInt64);

 public:
  int64_t Data() const override { return _data; }
  void SetData(int64_t data) override {
    _data = data;
    if (const Ptr<Int64> value = As<Int64>(CurrentValue())) value->SetValue(data);
  }
  int32_t Index() const override { return _index; }
  void SetIndex(int32_t index) override {
    if (_index == index) return;
    _index = index;
    OnIndexChanged.Raise(index);
  }

 private:
  int64_t _data = 0;
  int32_t _index = 0;

  Ref<Object> Initialize() override { return Int64::New(_data); }
};

DESCRIBE(DPListItemDataForInt64, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/列表item数据[整数]");

/// A list item's index; -1 for a component that is no list item.
class DPListItemDataIndex : public DataProviderOf<Int64> {
  REFLECTED(DPListItemDataIndex);

  Weak<Component> component;

  Ref<Object> Initialize() override {
    const Ptr<IItemListItem> item = As<IItemListItem>(Ptr<Component>(component));
    if (!item) return Int64::New(-1);
    Listen(item->OnIndexChanged, [this](int32_t index) { Publish(index); });
    return Int64::New(item->Index());
  }
};

DESCRIBE(DPListItemDataIndex, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/列表item数据-索引")
    .Field(FIELD(component), "目标组件");

/// The first key of a list view's source; 0 for an empty list or a source of other keys.
class DPListItemFirstDataForInt64 : public DataProviderOf<Int64> {
  REFLECTED(DPListItemFirstDataForInt64);

  Weak<ItemListViewBase> listView;

  Ref<Object> Initialize() override {
    const Ptr<IItemListDataSourceOf<int64_t>> source =
        listView ? As<IItemListDataSourceOf<int64_t>>(listView->DataSource()) : nullptr;
    if (!source) return Int64::New(0);
    m_DataSource = source;
    Listen(source->OnItemAdd, [this] { Publish(First()); });
    Listen(source->OnItemDel, [this] { Publish(First()); });
    Listen(source->OnListRebuild, [this] { Publish(First()); });
    return Int64::New(First());
  }
  int64_t First() const {
    if (!m_DataSource) return 0;
    const auto& keys = m_DataSource->DataList();
    return keys.empty() ? 0 : keys.front();
  }

  Weak<IItemListDataSourceOf<int64_t>> m_DataSource;
};

DESCRIBE(DPListItemFirstDataForInt64, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/列表首个item数据[整数]")
    .Field(FIELD(listView));

}  // namespace project
