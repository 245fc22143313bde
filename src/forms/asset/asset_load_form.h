#pragma once

#include "forms/common.h"
#include "orvanta/asset/asset_loaders.h"

namespace forms {

/// Opens those of its forms that are not open.
class AssetLoadForm : public AssetLoadBase {
  REFLECTED(AssetLoadForm);

 public:
  /// After the delay. `time` counts frames or milliseconds, as m_LoadDelay says.
  void LoadForm(int32_t time) { Load(time); }
  void DoLoadForm();

 private:
  void DoLoad() override { DoLoadForm(); }
  ProfilerTag LoadTag() const override { return "AssetLoadForm.LoadForm"; }
};

}  // namespace forms
