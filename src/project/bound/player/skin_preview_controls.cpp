// The wardrobe: the selected skin goes into the preview of its part, and worn when owned; a figure shows the preview.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "display/skeleton/skin_composer.h"
#include "display/skeleton/ui_skeleton.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/base_utility.h"
#include "project/base/global_variable.h"
#include "project/singletons/player_resource.h"
#include "rules/table/social.schema.h"

namespace project {

namespace {

// Logged by DCPlayerSkinPreview when a tid has no row or its row belongs to another part.
constexpr std::string_view kWrongSkin = "皮肤提供器给出的数据错误";

}  // namespace

/// Puts the selected skin into the preview store of its part, and into the worn-skin variable of that part when the
/// player owns it.
class DCHandleSelectSkinChange : public DataControl {
  REFLECTED(DCHandleSelectSkinChange);

 public:
  Input<Int64> dpSelectSkinTid;
  // Ids of the global variables that hold the worn tid of each part, written only for skins the
  // player owns.
  int64_t variableIdForHead = 0;
  int64_t variableIdForBody = 0;
  int64_t variableIdForBag = 0;
  int64_t variableIdForSuit = 0;
  Weak<DPStorage> dpStorageForHead;
  Weak<DPStorage> dpStorageForBody;
  Weak<DPStorage> dpStorageForBag;
  Weak<DPStorage> dpStorageForSuit;

  // The preview is written whether or not the skin is owned, so an unowned skin can be tried on;
  // ownership decides only about the worn variable. A tid without a row changes neither.
  void Do() {
    const int64_t tid = dpSelectSkinTid.Or(0);
    const auto row = SkinStoreTable::Get(tid);
    if (!row) return;
    // Picks the store and the variable of the row's part as one pair, so the two cannot get mixed
    // up. A BAG skin 205 yields dpStorageForBag and variableIdForBag: 205 goes into that store,
    // and into that variable if owned. A part outside the four gives a null pointer, which ends
    // the method below.
    const std::pair<Weak<DPStorage>*, int64_t> chosen =
        row->skin_part == SkinPartCode::HEAD   ? std::pair{&dpStorageForHead, variableIdForHead}
        : row->skin_part == SkinPartCode::BODY ? std::pair{&dpStorageForBody, variableIdForBody}
        : row->skin_part == SkinPartCode::BAG  ? std::pair{&dpStorageForBag, variableIdForBag}
        : row->skin_part == SkinPartCode::SUIT ? std::pair{&dpStorageForSuit, variableIdForSuit}
                                               : std::pair<Weak<DPStorage>*, int64_t>{};
    if (!chosen.first) return;
    // An unassigned store is skipped, and the worn variable is still handled.
    if (const Ptr<DPStorage> store = chosen.first->Get()) store->SetValue(tid);
    if (!Skin::IsSkinOwned(tid)) return;
    if (const Ref<Int64> worn = As<Int64>(GlobalVariable::GetVariable(chosen.second))) worn->SetValue(tid);
  }

 protected:
  void Initialize() override {
    if (!dpSelectSkinTid) return;
    Watch(dpSelectSkinTid.Provider());
    Follow(dpSelectSkinTid.Provider());
    // Handles the selection that already exists at the start, which no change would announce.
    Do();
  }
  void OnValueChange() override { Do(); }
};
DESCRIBE(DCHandleSelectSkinChange, "Project.Tarnwick.DataRenderer")
    .Menu("数据渲染器/ 业务功能/换装界面-处理选中皮肤变化")
    .Field(FIELD(dpSelectSkinTid), "选中皮肤编号")
    .Field(FIELD(variableIdForHead), "穿戴全局变量-头部", GlobalVariableIdAttribute{})
    .Field(FIELD(variableIdForBody), "穿戴全局变量-身体", GlobalVariableIdAttribute{})
    .Field(FIELD(variableIdForBag), "穿戴全局变量-背包", GlobalVariableIdAttribute{})
    .Field(FIELD(variableIdForSuit), "穿戴全局变量-套装", GlobalVariableIdAttribute{})
    .Field(FIELD(dpStorageForHead), "预览暂存器-头部")
    .Field(FIELD(dpStorageForBody), "预览暂存器-身体")
    .Field(FIELD(dpStorageForBag), "预览暂存器-背包")
    .Field(FIELD(dpStorageForSuit), "预览暂存器-套装");

/// Shows the previewed look on the form's figure, and keeps the previews apart: a suit empties the parts, a part the
/// suit. A part of none shows its default skin.
class DCPlayerSkinPreview : public DataControl {
  REFLECTED(DCPlayerSkinPreview);

 public:
  // The inputs are typed to DPStorage because this control also writes to them, to empty the
  // previews that a new choice excludes.
  Input<Int64, DPStorage> suitSkinDataProvider;
  Input<Int64, DPStorage> headSkinDataProvider;
  Input<Int64, DPStorage> bodySkinDataProvider;
  Input<Int64, DPStorage> bagSkinDataProvider;
  // Skin names as the skeleton knows them, not tids.
  std::string defaultHeadSkinName;
  std::string defaultBodySkinName;
  std::string defaultBagSkinName;

 protected:
  void OnFirstFrame() override {
    // Found before the base class runs its first frame, because WhenSkeletonReady drops its action
    // while this reference is empty.
    m_PreviewSkeleton = Owner()->FindComponent<display::UISkeleton>();
    DataControl::OnFirstFrame();
  }
  void Initialize() override {
    Watch(suitSkinDataProvider, headSkinDataProvider, bodySkinDataProvider, bagSkinDataProvider);
    // If the stores hold both a suit and parts at the start, the suit wins. The stores themselves
    // are left as they are.
    const int64_t suit = suitSkinDataProvider.Or(0);
    if (suit != 0) return ApplySuitSkin(suit);
    ApplyPartSkins(headSkinDataProvider.Or(0), bodySkinDataProvider.Or(0), bagSkinDataProvider.Or(0));
  }
  void OnEachValueChange(const ValueChange& change) override {
    const int64_t tid = change.value.Is<int64_t>() ? change.value.int64Value() : 0;
    // The writes below change stores that this control watches, so the flag keeps them from being
    // handled as new choices. A store set to 0 from elsewhere is ignored too and leaves the figure
    // unchanged.
    if (m_Changing || tid == 0) return;
    m_Changing = true;
    ScopeExit done([this] { m_Changing = false; });
    // The store is recognised by the identity of its value object, not by the tid it holds.
    if (Same(change.obj, suitSkinDataProvider.Value())) {
      // Emptying the parts means they do not come back after the suit. With head 11, body 12 and
      // bag 13, choosing suit 40 sets all three to 0; choosing body 22 next sets the suit to 0 and
      // shows body 22 with the default head and bag.
      for (const auto* part : {&headSkinDataProvider, &bodySkinDataProvider, &bagSkinDataProvider})
        part->Provider()->SetValue(int64_t{0});
      ApplySuitSkin(tid);
    } else if (Same(change.obj, headSkinDataProvider.Value())) {
      suitSkinDataProvider.Provider()->SetValue(int64_t{0});
      ApplyPartSkins(tid, bodySkinDataProvider.Or(0), bagSkinDataProvider.Or(0));
    } else if (Same(change.obj, bodySkinDataProvider.Value())) {
      suitSkinDataProvider.Provider()->SetValue(int64_t{0});
      ApplyPartSkins(headSkinDataProvider.Or(0), tid, bagSkinDataProvider.Or(0));
    } else if (Same(change.obj, bagSkinDataProvider.Value())) {
      suitSkinDataProvider.Provider()->SetValue(int64_t{0});
      ApplyPartSkins(headSkinDataProvider.Or(0), bodySkinDataProvider.Or(0), tid);
    }
  }

 private:
  void ApplySuitSkin(int64_t suitTid) {
    if (suitTid == 0) return;
    const auto row = SkinStoreTable::Get(suitTid);
    // Checked before anything is taken off, so a wrong tid leaves the figure's look as it is.
    if (!row || row->skin_part != SkinPartCode::SUIT) return Log::Error(kWrongSkin);
    WhenSkeletonReady([this, name = row->skin] {
      // Must come before SetSkin. TakeOutAll removes the pieces that the caches hold, and once
      // SetSkin has replaced a cache, the old piece could no longer be named and would stay in the
      // look.
      TakeOutAll();
      SetSkin(m_SuitSkin, name);
      m_Look.MergeIn(m_SuitSkin);
      ApplyLook();
    });
  }
  void ApplyPartSkins(int64_t headTid, int64_t bodyTid, int64_t bagTid) {
    // A tid of 0 takes the default silently; a missing row or one of another part takes it with an
    // error. A BODY skin given as the head is logged, and the default head is shown.
    const auto nameOf = [](int64_t tid, int64_t part, const std::string& fallback) {
      if (tid == 0) return fallback;
      const auto row = SkinStoreTable::Get(tid);
      if (row && row->skin_part == part) return row->skin;
      Log::Error(kWrongSkin);
      return fallback;
    };
    const std::string head = nameOf(headTid, SkinPartCode::HEAD, defaultHeadSkinName);
    const std::string body = nameOf(bodyTid, SkinPartCode::BODY, defaultBodySkinName);
    const std::string bag = nameOf(bagTid, SkinPartCode::BAG, defaultBagSkinName);
    // The names are resolved now and captured by value, as the action may run in a later frame.
    WhenSkeletonReady([this, head, body, bag] {
      TakeOutAll();
      SetSkin(m_HeadSkin, head);
      SetSkin(m_BodySkin, body);
      SetSkin(m_BagSkin, bag);
      for (const Ref<display::SkeletonSkin>* part : {&m_HeadSkin, &m_BodySkin, &m_BagSkin}) m_Look.MergeIn(*part);
      ApplyLook();
    });
  }
  void WhenSkeletonReady(std::function<void()> action) {
    const Ptr<display::UISkeleton> figure = m_PreviewSkeleton.Get();
    if (!figure) return;
    if (figure->GetSkeleton()) return action();
    // The condition holds a weak reference and stays false once the figure is gone, so the action
    // does not run for a destroyed figure.
    When([figure = m_PreviewSkeleton] { return figure && figure->GetSkeleton(); }, action,
         "DCPlayerSkinPreview.WaitSkeleton");
  }
  // Covers the suit and the parts alike, so callers need not know which kind was on. The caches
  // stay filled, which spares SetSkin a lookup when the same name returns.
  void TakeOutAll() {
    for (const Ref<display::SkeletonSkin>* part : {&m_SuitSkin, &m_HeadSkin, &m_BodySkin, &m_BagSkin})
      m_Look.TakeOut(*part);
  }
  /// A name that the figure lacks leaves the part as it was.
  void SetSkin(Ref<display::SkeletonSkin>& cache, const std::string& name) {
    // An empty name also keeps the cached piece, and the caller then merges that piece in again.
    if (name.empty() || (cache && cache->Name() == name)) return;
    const Ptr<display::UISkeleton> figure = m_PreviewSkeleton.Get();
    const Ref<display::SkeletonSkin> found = figure && figure->Data() ? figure->Data()->FindSkin(name) : nullptr;
    if (!found) {
      Log::Error("动画[{0}]的皮肤[{1}]不存在！", figure ? BaseUtility::GetPath(figure->Owner(), true) : "", name);
      return;
    }
    cache = found;
  }
  void ApplyLook() {
    m_Look.RequireSkin();
    if (const Ptr<display::UISkeleton> figure = m_PreviewSkeleton.Get()) m_Look.Apply(*figure);
  }

  Weak<display::UISkeleton> m_PreviewSkeleton;
  display::SkinComposer m_Look{"DCPlayerSkinPreview", 0};
  Ref<display::SkeletonSkin> m_SuitSkin, m_HeadSkin, m_BodySkin, m_BagSkin;
  bool m_Changing = false;
};
DESCRIBE(DCPlayerSkinPreview, "Project.Tarnwick.DataControl")
    .Menu("数据控制器/玩家-玩家装扮预览")
    .With(Requires<display::UISkeleton>())
    .With(OnePerObject())
    .Relied(FIELD(suitSkinDataProvider), "套装装扮数据暂存器")
    .Relied(FIELD(headSkinDataProvider), "头部装扮数据暂存器")
    .Relied(FIELD(bodySkinDataProvider), "身体装扮数据暂存器")
    .Relied(FIELD(bagSkinDataProvider), "背包装扮数据暂存器")
    .Field(FIELD(defaultHeadSkinName), "默认头部装扮")
    .Field(FIELD(defaultBodySkinName), "默认身体装扮")
    .Field(FIELD(defaultBagSkinName), "默认背包装扮");

}  // namespace project
