/*
 * Offers a configured asset name as a text that follows no other provider, with one registered
 * type for each kind of asset.
 */
#include "binding/base/data_provider_of.h"
#include "display/render/material.h"
#include "display/render/sprite.h"

namespace binding {

/// The name of an asset of that kind.
template <class Kind>
class DPAssetFor : public DataProviderOf<String> {
  // No member uses `Kind`; it only keeps the types apart.
  REFLECTED(DPAssetFor);
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(asset)); }

  std::string asset;

  Ref<Object> Initialize() override { return String::New(asset); }
};

ON_LOAD(AssetNames) {
  DescribeAs<DPAssetFor<SceneObject>>("Tarnwick.DataProvider.DPAssetForSceneObject");
  DescribeAs<DPAssetFor<Material>>("Tarnwick.DataProvider.DPAssetForMaterial");
  DescribeAs<DPAssetFor<Sprite>>("Tarnwick.DataProvider.DPAssetForSprite");
}

}  // namespace binding
