// Dresses the player's figure in a form in the skins that logic values choose.
#include "binding/base/data_consumer.h"
#include "display/skeleton/skeleton_data.h"
#include "display/skeleton/skin_composer.h"
#include "display/skeleton/ui_skeleton.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "rules/table/social.schema.h"

namespace project {

/// A suit, or else a head and a body, composed into a skin of its own on the skeleton of its object: changing one part
/// replaces only that part's pieces.
class DRSkeletonGraphicPlayerSkin : public DataRenderer {
  REFLECTED(DRSkeletonGraphicPlayerSkin);

  // Tids of SkinStoreTable; none is 0.
  Input<Int64> suitDataProvider;
  Input<Int64> headDataProvider;
  Input<Int64> bodyDataProvider;
  /// For a part whose tid is 0.
  std::string defaultHeadSkinName;
  std::string defaultBodySkinName;

  Weak<display::UISkeleton> m_PreviewSkeleton;
  display::SkinComposer m_Skin{"DRSkeletonGraphicPlayerSkin", 0};
  // Kept while a part is off, so that what they brought can be taken out later.
  Ref<display::SkeletonSkin> m_SuitSkin;
  Ref<display::SkeletonSkin> m_HeadSkin;
  Ref<display::SkeletonSkin> m_BodySkin;
  bool m_Changing = false;

  void Initialize() override {
    for (const Input<Int64>* provider : {&suitDataProvider, &headDataProvider, &bodyDataProvider}) {
      if (!*provider) continue;
      provider->Provider()->RegisterDoInitialize(this);
      Watch(provider->Provider());
    }
  }
  void OnValueChange() override { Execute(); }
  void Dispose() override {
    for (const Input<Int64>* provider : {&suitDataProvider, &headDataProvider, &bodyDataProvider})
      if (*provider) provider->Provider()->UnRegisterDoInitialize(this);
  }
  void ReInitializing(Ptr<DataProvider> sourceProvider) override {
    Initialize();
    Execute();
    DataRenderer::ReInitializing(sourceProvider);
  }
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override {
    Initialize();
    Execute();
    DataRenderer::ReDoInitializeFrom(sourceProvider);
  }

  void Execute() override {
    if (m_Changing) return;
    m_Changing = true;
    m_PreviewSkeleton = Owner()->FindComponent<display::UISkeleton>();
    const int64_t suit = suitDataProvider.Or(0);
    if (suit != 0) {
      const auto row = table::SkinStoreTable::Get(suit);
      if (!row || row->skin_part != table::SkinPartCode::SUIT) {
        Log::Error("皮肤提供器给出的数据错误");
      } else {
        StartRoutine(Dress(std::string(row->skin), {}, {}));
      }
    } else {
      const std::string head = PartName(headDataProvider.Or(0), table::SkinPartCode::HEAD, defaultHeadSkinName);
      const std::string body = PartName(bodyDataProvider.Or(0), table::SkinPartCode::BODY, defaultBodySkinName);
      StartRoutine(Dress(std::nullopt, head, body));
    }
    m_Changing = false;
  }

  static std::string PartName(int64_t tid, int64_t part, const std::string& fallback) {
    if (tid == 0) return fallback;
    const auto row = table::SkinStoreTable::Get(tid);
    if (row && row->skin_part == part) return row->skin;
    Log::Error("皮肤提供器给出的数据错误");
    return fallback;
  }

  /// Once the skeleton is built: the suit when one is worn, else the head and the body. A suit row may name no skin,
  /// which keeps the suit piece held before and still leaves the parts off.
  Routine Dress(std::optional<std::string> suit, std::string head, std::string body) {
    const Weak<display::UISkeleton> figure = m_PreviewSkeleton;
    if (!figure) co_return;
    co_await Wait::Until("DRSkeletonGraphicPlayerSkin.Dress", [figure] { return !figure || figure->GetSkeleton(); });
    if (!figure) co_return;
    m_Skin.RequireSkin();
    for (const Ref<display::SkeletonSkin>* piece : {&m_SuitSkin, &m_HeadSkin, &m_BodySkin}) m_Skin.TakeOut(*piece);
    if (suit) {
      Choose(*figure, m_SuitSkin, *suit);
      m_Skin.MergeIn(m_SuitSkin);
    } else {
      Choose(*figure, m_HeadSkin, head);
      Choose(*figure, m_BodySkin, body);
      m_Skin.MergeIn(m_HeadSkin);
      m_Skin.MergeIn(m_BodySkin);
    }
    m_Skin.Apply(*figure);
  }

  /// Keeps the piece for an empty name, its own name, or a name that the data lacks.
  void Choose(display::UISkeleton& figure, Ref<display::SkeletonSkin>& piece, const std::string& name) {
    if (name.empty() || (piece && piece->Name() == name)) return;
    const Ref<display::SkeletonSkin> found = figure.Data() ? figure.Data()->FindSkin(name) : nullptr;
    if (!found)
      return Log::Error("{0}: the skeleton has no skin {1}", BaseUtility::GetPath(figure.Owner(), true), name);
    piece = found;
  }
};
DESCRIBE(DRSkeletonGraphicPlayerSkin, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(suitDataProvider))
    .Field(FIELD(headDataProvider))
    .Field(FIELD(bodyDataProvider))
    .Field(FIELD(defaultHeadSkinName))
    .Field(FIELD(defaultBodySkinName));

}  // namespace project
