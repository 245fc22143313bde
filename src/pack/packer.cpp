#include "pack/packer.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>

#include "base/text/text.h"
#include "engine/assets/manifest.h"
#include "engine/sdk/zip_writer.h"
#include "pack/content_rows.h"
#include "pack/flow_rules.h"
#include "pack/item_sources.h"
#include "pack/kind_rules.h"
#include "pack/link_rules.h"
#include "pack/list_rules.h"
#include "pack/new_player.h"
#include "pack/number_rules.h"
#include "pack/picture_check.h"
#include "pack/row_rules.h"
#include "pack/story_rules.h"
#include "pack/table_fields.h"
#include "pack/talk_graph.h"
#include "pack/text_quotes.h"
#include "pack/text_rules.h"
#include "pack/trade_rules.h"
#include "pack/world_rules.h"
#include "rules/asset/game_assets.h"
#include "rules/table/derived_tables.h"
#include "tarnwick/table/config_table.h"
#include "tarnwick/table/content_names.h"

namespace pack {
namespace {

constexpr std::string_view kArchiveName = "Table.bytes";
constexpr std::string_view kPinnedIdsFile = "asset_ids.json";

/// Packing deletes what it does not know from the package, so it must be sure that the folder is one.
void CheckPackFolders(const Path& content, const Path& package) {
  if (!std::filesystem::is_directory(content)) throw FileError(Format("{0} is no folder", content));
  auto holds = [](const Path& outer, const Path& inner) {
    return *std::filesystem::relative(std::filesystem::absolute(inner), std::filesystem::absolute(outer)).begin() !=
           "..";
  };
  if (holds(content, package) || holds(package, content)) {
    throw FileError(Format("{0} and {1} must lie apart", content, package));
  }
  if (!ListFiles(package).empty() && !FileExists(package / kArchiveName)) {
    throw FileError(Format("{0} holds something other than an earlier pack", package));
  }
}

/// With an empty text for each table that the content leaves out: the client logs a missing one as an error.
std::vector<std::pair<std::string, std::string>> ArchiveEntries(std::map<std::string, std::string> entries) {
  for (const ConfigTable* table : ConfigTable::All()) entries.try_emplace(table->EntryName(), "{}");
  return {entries.begin(), entries.end()};
}

/// `|pl2000|` within a text.
const std::regex& TextTag() {
  static const std::regex kTag(R"(\|pl(\d+)\|)");
  return kTag;
}

/// A text that names another, by `|pl2000|`.
struct TextInText {
  std::string place;
  std::string tag;
  std::string id;
};

/// One language file: each text by its id, with its line, and the ids in the order of the file.
struct Language {
  struct Text {
    std::string text;
    size_t line;
  };
  Path file;
  std::map<std::string, Text, std::less<>> texts;
  std::vector<const std::string*> order;

  const Text* Find(std::string_view id) const {
    const auto found = texts.find(id);
    return found == texts.end() ? nullptr : &found->second;
  }
};

/// What the language files hold: each `texts/NAME.txt`, with its `id=text` lines, read as the game reads them, and
/// the texts that those name. Throws ContentError for a file that is not UTF-8, and for a text whose markup is not
/// closed.
struct Languages {
  std::vector<Language> files;
  std::vector<TextInText> named;
};

/// Throws where `other` does not give the texts of `first`, line for line, at the line of `other` that is wrong: a
/// translator works line by line, and a text left out of one language shows nothing there.
void CheckSameTexts(const Language& first, const Language& other) {
  for (size_t i = 0; i < std::max(first.order.size(), other.order.size()); ++i) {
    const std::string* own = i < first.order.size() ? first.order[i] : nullptr;
    const std::string* theirs = i < other.order.size() ? other.order[i] : nullptr;
    if (own && theirs && *own == *theirs) {
      if (const std::string mismatch = PlaceholderMismatch(first.Find(*own)->text, other.Find(*own)->text);
          !mismatch.empty()) {
        throw ContentError(Format("{0}:{1}: the text {2}: {3} of {4}:{5}, which shows the same values", other.file,
                                  other.Find(*own)->line, *own, mismatch, first.file, first.Find(*own)->line));
      }
      continue;
    }
    const auto lineIn = [](const Language& language, const std::string* id) {
      return Format("{0}:{1}", language.file, language.Find(*id)->line);
    };
    if (!theirs)
      throw ContentError(
          Format("{0}: the text {1} of {2} is missing at the end", other.file, *own, lineIn(first, own)));
    if (!own || !first.Find(*theirs)) {
      throw ContentError(Format("{0}: the text {1} is not in {2}", lineIn(other, theirs), *theirs, first.file));
    }
    if (!other.Find(*own)) {
      throw ContentError(Format("{0}: the text {1} of {2} is missing before this line", lineIn(other, theirs), *own,
                                lineIn(first, own)));
    }
    throw ContentError(
        Format("{0}: the text {1} stands where {2} has {3}: the languages give their texts in the "
               "same order",
               lineIn(other, theirs), *theirs, lineIn(first, own), *own));
  }
}

Languages LanguageTexts(const Path& content, std::span<const std::string> files) {
  Languages languages;
  for (const std::string& name : files) {
    if (!name.starts_with("texts/") || !name.ends_with(".txt")) continue;
    Language& language = languages.files.emplace_back(Language{content / name, {}, {}});
    const std::vector<std::string> lines = SplitLines(WithoutBom(ReadFile(content / name)));
    for (size_t i = 0; i < lines.size(); ++i) {
      const Path& file = language.file;
      // The game would show a stand-in for each byte that is not, in place of what the author wrote.
      if (!IsValidUtf8(lines[i])) throw ContentError(Format("{0}:{1}: the text is not UTF-8", file, i + 1));
      // As the game reads them: a line without a sign holds no text, and an id keeps its spaces.
      if (!Contains(lines[i], "=")) continue;
      const auto [idView, text] = SplitOnce(lines[i], '=');
      const std::string id(idView);
      // The game keeps the first, and the later one is lost.
      const auto [added, isNew] = language.texts.try_emplace(id, Language::Text{std::string(text), i + 1});
      if (!isNew) {
        throw ContentError(
            Format("{0}:{1}: the text {2} is given twice, first on line {3}", file, i + 1, id, added->second.line));
      }
      language.order.push_back(&added->first);
      if (const std::string mistake = MarkupMistake(text); !mistake.empty()) {
        throw ContentError(Format("{0}:{1}: the text {2}: {3}", file, i + 1, id, mistake));
      }
      const std::string body(text);
      for (auto tag = std::sregex_iterator(body.begin(), body.end(), TextTag()); tag != std::sregex_iterator(); ++tag) {
        languages.named.push_back({Format("{0}:{1}", file, i + 1), tag->str(), (*tag)[1].str()});
      }
    }
    std::vector<LanguageLine> quoting;
    for (const std::string* id : language.order) {
      const Language::Text& text = *language.Find(*id);
      quoting.push_back({*id, text.text, text.line});
    }
    CheckTextQuotes(language.file, quoting);
  }
  return languages;
}

/// The ids that the content pins to the paths of its assets, by which the game finds them too.
std::vector<std::string> PinnedIds(const Path& file) try {
  const Json pinned = Json::Parse(ReadFile(file));  // held while its members are read
  std::vector<std::string> ids;
  for (const auto& [path, id] : pinned.Members()) {
    if (!id.IsString()) throw ContentError(Format("{0}:{1}: {2}: expected the text of an id", file, id.Line(), path));
    ids.push_back(id.String());
  }
  return ids;
} catch (const ContentError& error) {
  throw ContentError(InFile(file.string(), error.what()));
}

/// The tids of the rows that the content gives each table, by the table's name: a row that another names must be
/// among them. The game's copy of a runtime table shares its name.
class PackedRows {
 public:
  explicit PackedRows(const CompiledContent& compiled) : m_Compiled(compiled) {}

  /// Throws ContentError where no table has the name, which is a mistake of the schema.
  bool Has(std::string_view table, const std::string& tid) const {
    auto [rows, isNew] = m_Tids.try_emplace(std::string(table));
    if (isNew) {
      bool known = false;
      for (const ConfigTable* config : ConfigTable::All()) {
        if (config->Name() != table) continue;
        known = true;
        const auto entry = m_Compiled.entries.find(config->EntryName());
        if (entry == m_Compiled.entries.end()) continue;
        const Json parsed = Json::Parse(entry->second);
        for (const auto& [key, row] : parsed.Members()) rows->second.insert(key);
      }
      if (!known) throw ContentError(Format("a column refers to rows of {0}, which is no table", table));
    }
    return rows->second.contains(tid);
  }

 private:
  const CompiledContent& m_Compiled;
  mutable std::map<std::string, std::set<std::string>, std::less<>> m_Tids;
};

/// What the content holds, as the game finds it: each asset by every name that it goes by, the rows and the texts.
class PackedContent : public ContentLookup {
 public:
  PackedContent(const Path& content, const CompiledContent& compiled, std::span<const std::string> assets)
      : m_Content(content), m_Compiled(compiled), m_Rows(compiled), m_Languages(LanguageTexts(content, assets)) {
    // Each name by which the game finds an asset: its path with or without its ending, its file's name with or
    // without it, and an id that the content pins.
    for (const std::string& asset : assets) {
      const Path path = asset;
      const std::string& stem = *m_Paths.insert((path.parent_path() / path.stem()).string()).first;
      m_Paths.insert({asset, path.filename().string(), path.stem().string()});
      if (asset.ends_with(".svg") || asset.ends_with(".png")) {
        m_Pictures.insert({asset, stem, path.filename().string(), path.stem().string()});
      }
      m_WithEndings.push_back(asset);
      m_WithoutEndings.push_back(stem);
    }
    if (std::ranges::find(assets, kPinnedIdsFile) != assets.end()) {
      // A pinned id is not told apart by its kind.
      for (std::string& id : PinnedIds(content / kPinnedIdsFile)) {
        m_Pictures.insert(id);
        m_Paths.insert(std::move(id));
      }
    }
  }

  const Languages& Texts() const { return m_Languages; }
  const CompiledContent& Compiled() const { return m_Compiled; }
  const Path& Folder() const { return m_Content; }

  /// After the other checks, which say better where a text that some row names is missing from every language.
  void CheckLanguagesAlike() const {
    for (const Language& other : m_Languages.files | std::views::drop(1)) {
      CheckSameTexts(m_Languages.files.front(), other);
    }
  }
  const PackedRows& Rows() const { return m_Rows; }

  std::optional<std::string> MissingAsset(std::string_view name, bool byPath) const override {
    if (byPath ? std::ranges::find(m_WithEndings, name) != m_WithEndings.end() : m_Paths.contains(name)) {
      return std::nullopt;
    }
    const bool hasEnding = Path(name).has_extension();
    return Format(" in {0}{1}", m_Content, NearestNames(name, hasEnding ? m_WithEndings : m_WithoutEndings));
  }

  /// Whether the asset, by any name that it goes by, is a picture.
  bool IsPicture(std::string_view name) const { return m_Pictures.contains(name); }

  bool HasRow(std::string_view table, int64_t tid) const override { return m_Rows.Has(table, ToText(tid)); }

  bool HasGlobalVariable(int64_t id) const override {
    if (!m_GlobalVariables) {
      m_GlobalVariables.emplace();
      for (const std::string_view asset : m_WithEndings) {
        if (!asset.ends_with(".asset")) continue;
        try {
          const Json root = Json::Parse(ReadFile(m_Content / Path(asset)));  // held while its members are read
          const Json* type = root.IsObject() ? root.Find("$type") : nullptr;
          const Json* variables = root.IsObject() ? root.Find("variables") : nullptr;
          if (!type || !type->IsString() || TypeRegistry::Find(type->String()) != &TypeOf<GlobalVariableAsset>() ||
              !variables || !variables->IsArray()) {
            continue;
          }
          for (const Json& variable : variables->Items()) {
            const Json* declared = variable.IsObject() ? variable.Find("id") : nullptr;
            if (declared && declared->IsInteger()) m_GlobalVariables->insert(declared->Int64());
          }
        } catch (const ContentError&) {
          // The reading of the asset says what is wrong with it.
        }
      }
    }
    return m_GlobalVariables->contains(id);
  }

  std::optional<int64_t> Number(std::string_view name) const override {
    const auto found = m_Compiled.names.find(name);
    return found == m_Compiled.names.end() ? std::nullopt : std::optional(found->second);
  }

  void CheckPlaceholders(int64_t id, size_t values, std::string_view user) const override {
    for (const Language& language : m_Languages.files) {
      const Language::Text* text = language.Find(ToText(id));
      if (!text || PlaceholderCount(text->text) <= values) continue;
      throw ContentError(Format("{0}:{1}: the text {2} fills placeholders up to {{{3}}}, but {4}", language.file,
                                text->line, id, PlaceholderCount(text->text) - 1, user));
    }
  }

  /// Throws where a language lacks the text, or where a column that shows it in a widget of its size finds it empty
  /// or too long.
  void CheckText(std::string_view place, std::string_view named, const std::string& id, int length = 0) const {
    for (const Language& language : m_Languages.files) {
      const Language::Text* text = language.Find(id);
      // A text that the first language gives and another lacks is a line left out of that one's file.
      if (!text && &language != &m_Languages.files.front() && m_Languages.files.front().Find(id)) {
        CheckSameTexts(m_Languages.files.front(), language);
      }
      if (!text) throw ContentError(Format("{0}: {1} is no text of {2}", place, named, language.file));
      if (length <= 0) continue;
      const size_t size = Graphemes(text->text).size();
      if (size == 0) {
        throw ContentError(Format("{0}:{1}: the text {2} is empty, and {3} ({4}) shows it", language.file, text->line,
                                  id, named, place));
      }
      if (size > static_cast<size_t>(length)) {
        throw ContentError(Format("{0}:{1}: the text {2} has {3} characters, and {4} ({5}) shows at most {6}",
                                  language.file, text->line, id, size, named, place, length));
      }
    }
  }

 private:
  const Path& m_Content;
  const CompiledContent& m_Compiled;
  PackedRows m_Rows;
  Languages m_Languages;
  std::set<std::string, std::less<>> m_Paths;
  std::vector<std::string_view> m_WithEndings, m_WithoutEndings;
  std::set<std::string, std::less<>> m_Pictures;  // the names of the pictures, as m_Paths has them
  mutable std::optional<std::set<int64_t>> m_GlobalVariables;
};

bool IsCodeClass(std::string_view name) { return name.ends_with("Code"); }

/// The schemas name the asset columns that hold templates and scenes so (`template`, `prefab`, `engine`); every
/// other asset column of a table holds a picture, which the game draws.
bool IsPictureColumn(std::string_view column) {
  return !column.empty() && std::islower(static_cast<unsigned char>(column[0])) &&
         std::ranges::none_of(std::array{"template", "prefab", "engine"},
                              [&](std::string_view word) { return column.find(word) != std::string_view::npos; });
}

/// A column that holds the constants of a code class, as a task state, holds one of them: the game would take another
/// number for none of its cases. The same class may come from more than one library's schema.
void CheckCode(const ContentReference& reference) {
  std::vector<std::string> names;
  for (const CodeClass* codes : CodeClass::All()) {
    if (codes->name != reference.table) continue;
    for (const NamedNumber& each : codes->constants) {
      if (ToText(each.value) == reference.value) return;
      names.push_back(Format("{0}.{1}", codes->name, each.name));
    }
  }
  throw ContentError(Format("{0}: {1}={2}: it is none of {3}", reference.place, reference.column, reference.value,
                            names.empty() ? reference.table : Join(names, ", ")));
}

/// Every text that a row names must be in each language, and every asset in the content; the game would else show
/// nothing there, and say so only when it comes to it.
void CheckReferences(const PackedContent& packed, std::span<const std::string> assets) {
  const Path& content = packed.Folder();
  const CompiledContent& compiled = packed.Compiled();
  const auto checkText = [&](std::string_view place, std::string_view named, const std::string& id) {
    packed.CheckText(place, named, id);
  };
  for (const TextInText& text : packed.Texts().named) checkText(text.place, text.tag, text.id);
  for (const ContentReference& reference : compiled.references) {
    if (reference.kind == ContentReference::Kind::Row && IsCodeClass(reference.table)) {
      CheckCode(reference);
    } else if (reference.kind == ContentReference::Kind::Row) {
      // The game would find nothing there, and pay, take or show nothing in its place.
      if (!packed.Rows().Has(reference.table, reference.value)) {
        throw ContentError(Format("{0}: {1}={2}: {3} has no row {2}", reference.place, reference.column,
                                  reference.value, reference.table));
      }
    } else if (reference.kind == ContentReference::Kind::Text) {
      packed.CheckText(reference.place, Format("{0}={1}", reference.column, reference.value), reference.value,
                       reference.length);
    } else if (const auto missing = packed.MissingAsset(reference.value, false)) {
      throw ContentError(Format("{0}: {1}: there is no asset \"{2}\"{3}", reference.place, reference.column,
                                reference.value, *missing));
    } else if (IsPictureColumn(reference.column) && !packed.IsPicture(reference.value)) {
      // The game draws it as a sprite, and a template, a timeline or a sound draws nothing there.
      throw ContentError(
          Format("{0}: {1}: \"{2}\" is no picture (no .svg or .png of that name), and {1} is drawn "
                 "as one",
                 reference.place, reference.column, reference.value));
    }
  }
  // The texts of the scenes and templates: a text provider's `localizeTextId`, and `|pl2000|` within a text. A file
  // that cannot be read is told of as the scenes are checked.
  const std::function<void(const std::string&, const Json&)> walk = [&](const std::string& file, const Json& value) {
    const std::string place = Format("{0}:{1}", content / file, value.Line());
    if (value.IsString()) {
      if (const std::string mistake = UnclosedBar(value.String()); !mistake.empty()) {
        throw ContentError(Format("{0}: {1}", place, mistake));
      }
      for (auto tag = std::sregex_iterator(value.String().begin(), value.String().end(), TextTag());
           tag != std::sregex_iterator(); ++tag) {
        checkText(place, tag->str(), (*tag)[1].str());
      }
    } else if (value.IsArray()) {
      for (const Json& item : value.Items()) walk(file, item);
    } else if (value.IsObject()) {
      for (const auto& [key, member] : value.Members()) {
        if (key == "localizeTextId" && member.IsInteger() && member.Int64() > 0) {
          checkText(Format("{0}:{1}", content / file, member.Line()), Format("localizeTextId={0}", member.Int64()),
                    ToText(member.Int64()));
        }
        walk(file, member);
      }
    }
  };
  for (const std::string& file : assets) {
    const bool typed = file.ends_with(".tree") || file.ends_with(".abilities");
    if (!typed && !file.ends_with(".scene") && !file.ends_with(".template")) continue;
    std::optional<Json> root;
    try {
      root = Json::Parse(ReadFile(content / file));
    } catch (const ContentError&) {
      continue;
    }
    if (!typed) walk(file, *root);
    CheckTableFields(content / file, *root, packed);
  }
}

/// The package's folder by its own name, which a trailing slash would leave out.
Path FolderNamed(const Path& package) {
  Path folder = std::filesystem::absolute(package).lexically_normal();
  return folder.has_filename() ? folder : folder.parent_path();
}

/// Where a pack is made before it takes the place of `package`: beside it, so that the one can be renamed to the other.
Path DraftOf(const Path& package) {
  const Path folder = FolderNamed(package);
  return folder.parent_path() / Format(".{0}.packing", folder.filename().string());
}

/// Puts `draft` in the place of `package` in one step, and removes what was there before. False where a rename cannot
/// replace the package: a link, or a folder that another file system is mounted on.
bool TakeThePlaceOf(const Path& draft, const Path& package) {
  const Path folder = FolderNamed(package);
  if (std::filesystem::is_symlink(folder)) return false;
  if (renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    std::filesystem::remove_all(draft);  // now the earlier pack
    return true;
  }
  const int code = errno;
  if (code == ENOENT) {
    std::filesystem::rename(draft, folder);
    return true;
  }
  if (code == EXDEV || code == EBUSY) return false;
  if (code != EINVAL && code != ENOSYS) {
    throw FileError(Format("Cannot put {0} in the place of {1}: {2}", draft, package, std::strerror(code)));
  }
  // A file system that cannot exchange two names.
  const Path earlier = Path(draft).concat(".earlier");
  std::filesystem::remove_all(earlier);
  if (std::filesystem::exists(folder)) std::filesystem::rename(folder, earlier);  // none before the first pack
  std::filesystem::rename(draft, folder);
  std::filesystem::remove_all(earlier);
  return true;
}

std::string NamesText(const CompiledContent& compiled) {
  return Json(Json::Object(compiled.names.begin(), compiled.names.end())).ToString();
}

}  // namespace

PackSummary PackContent(const Path& content, const Path& package, int build) {
  CheckPackFolders(content, package);
  std::vector<ContentFile> sources;
  std::vector<std::string> assets;
  for (const std::string& name : ListFiles(content)) {
    if (name.ends_with(".table")) {
      sources.push_back({content / name, ReadFile(content / name)});
    } else if (name == kArchiveName || name == kContentNamesFile) {
      throw ContentError(Format("{0}: the packer makes the file of this name", content / name));
    } else if (!name.ends_with(".md")) {
      assets.push_back(name);
    }
  }
  CompiledContent compiled = CompileContent(sources);
  if (!compiled.faults.empty()) throw ContentError(compiled.faults.front());
  AddDerivedTables(compiled);
  const PackedContent packed(content, compiled, assets);
  CheckReferences(packed, assets);
  CheckRowMeanings(compiled);
  const ContentRows rows(compiled);
  CheckTalkGraph(rows);
  CheckItemSources(rows, !packed.Texts().files.empty());
  CheckListsAndBounds(rows);
  CheckFlowMeanings(rows, content, assets);
  CheckWorldMeanings(rows, content, assets);
  CheckStoryMeanings(rows);
  CheckLinksAgree(rows);
  CheckNumberMeanings(rows);
  CheckKindsAgree(rows, content, assets);
  CheckTrades(rows);
  packed.CheckLanguagesAlike();
  for (const std::string& name : assets) {
    if (name.ends_with(".svg")) CheckSvgPicture(content / name, ReadFile(content / name));
  }
  const auto entries = ArchiveEntries(compiled.entries);
  CheckNewPlayer(entries, rows);

  WriteZip(package / kArchiveName, entries, /*compress=*/true);
  std::set<std::string, std::less<>> kept{std::string(kArchiveName)};
  auto put = [&](std::string_view name, const std::string& bytes) {
    if (ReadFileIfExists(package / name) != bytes) WriteFile(package / name, bytes);
    kept.emplace(name);
  };
  // Where a client that downloads this build looks for its tables.
  if (build > 1) put(Format("Binary_{0}/{1}", build, kArchiveName), ReadFile(package / kArchiveName));
  put(kContentNamesFile, NamesText(compiled));
  for (const std::string& name : assets) put(name, ReadFile(content / name));
  for (const std::string& name : ListFiles(package)) {
    if (!kept.contains(name)) std::filesystem::remove(package / name);
  }
  SealPackage(package, build);

  const int written = std::ssize(compiled.entries);
  return {written, static_cast<int>(entries.size()) - written, static_cast<int>(assets.size())};
}

CheckedPack PackAndCheck(const Path& content, const Path& package, int build) {
  CheckPackFolders(content, package);
  // One that a pack cut off halfway has left is no use.
  const Path draft = DraftOf(package);
  std::filesystem::remove_all(draft);
  try {
    CheckedPack packed{PackContent(content, draft, build), {}};
    packed.check = CheckBindings(draft, content);
    // Else it is written in place, as before: the scenes have been read, but a pack cut off halfway leaves it half
    // made.
    if (packed.check.errors.empty() && !TakeThePlaceOf(draft, package)) PackContent(content, package, build);
    std::filesystem::remove_all(draft);
    return packed;
  } catch (const Error&) {
    std::filesystem::remove_all(draft);
    throw;
  }
}

}  // namespace pack
