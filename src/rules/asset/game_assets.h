// The game's small data assets. Fields that only an editor uses are kept so that its files load.
#pragma once

#include "base/math/curve.h"
#include "engine/assets/asset.h"
#include "rules/common.h"

namespace rules {

/// The base of the assets that declare things.
class BaseAsset : public Asset {
  REFLECTED(BaseAsset);
};

/// The easing that forms open with.
class FormEffectForOpenAsset : public Asset {
  REFLECTED(FormEffectForOpenAsset);

 public:
  /// Progress by the share of the time that has passed. It may have no keys.
  Curve curve;
  /// In milliseconds.
  uint32_t duration = 500;
};

class GlobalVariableAsset : public BaseAsset {
  REFLECTED(GlobalVariableAsset);

 public:
  /// Where a value lives between runs. The server's are on the device too.
  enum class Persistent : int32_t { None, Local, Server };

  struct Variable {
    RECORD(Variable);

    int64_t id = 0;
    std::string name;
    /// An observable class, as "module|Full.Name".
    std::string typeName;
    Persistent persistent = Persistent::None;
    /// For the editor, which exports it to GlobalVariableTable.
    int32_t length = 16;
  };

  std::vector<Variable> variables;

 private:
  std::vector<Ref<GlobalVariableAsset>> m_Assets;
  std::string ExportSheetPath;
};

class SpriteVariableAsset : public BaseAsset {
  REFLECTED(SpriteVariableAsset);

 public:
  struct Variable {
    RECORD(Variable);

    int64_t id = 0;
    std::string name;
    /// An observable class, as "module|Full.Name".
    std::string typeName;
  };

  std::vector<Variable> variables;

 private:
  std::vector<Ref<SpriteVariableAsset>> m_Assets;
};

/// The tags that an editor offers; the game itself never reads one.
class InteractionTagAsset : public BaseAsset {
  REFLECTED(InteractionTagAsset);

 public:
  struct Tag {
    RECORD(Tag);

    int64_t id = 0;
    std::string name;
  };

  std::vector<Tag> interactionTags;

 private:
  std::vector<Ref<InteractionTagAsset>> m_Assets;
};

}  // namespace rules
