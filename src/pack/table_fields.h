#pragma once

#include "base/system/files.h"
#include "engine/assets/json.h"
#include "pack/common.h"
#include "server/common.h"

namespace pack {

/// What the content holds, by which a component's fields are checked.
class ContentLookup {
 public:
  virtual ~ContentLookup() = default;
  /// Nothing where the game finds the asset by that name, or only by its path where `byPath`; else what to say of it
  /// (" in FOLDER; the nearest: ...").
  virtual std::optional<std::string> MissingAsset(std::string_view name, bool byPath) const = 0;
  virtual bool HasRow(std::string_view table, int64_t tid) const = 0;
  /// Whether a GlobalVariableAsset of the content declares the game-wide variable.
  virtual bool HasGlobalVariable(int64_t id) const = 0;
  /// The number of a name that the content or the code defines.
  virtual std::optional<int64_t> Number(std::string_view name) const = 0;
  /// Throws ContentError where a language's text `id` fills more placeholders than `values`; `user` says who fills
  /// them.
  virtual void CheckPlaceholders(int64_t id, size_t values, std::string_view user) const = 0;
};

/// Throws ContentError, with `file` and the line, for a component's field that names what the content does not
/// hold: a game table that there is not, or a column that its table lacks; a row that a field is declared to name
/// (RowOf) or by the label of its table; a game-wide variable that no asset declares; an asset (a form's template, a
/// language's file); a flow or an entity, by its name or its number; or a text whose placeholders its providers do not
/// fill. The game would show or do nothing there. What fields those are, their classes' descriptions say. A component
/// whose class is unknown is left to the reading of the scene.
void CheckTableFields(const Path& file, const Json& root, const ContentLookup& content);

}  // namespace pack
