/*
 * Finds content files by name, turns them into assets through the kind registered for their
 * ending, and keeps the results. Load has Locate settle on one file and LoadFile return the kept
 * asset or make a new one; Follow does the same for names written inside a file. Loading is
 * recursive, so a file's key enters m_Loaded and m_LoadOrder before the file is read, and a
 * failure takes back everything recorded since.
 */
#include "engine/assets/asset_cache.h"

#include "base/text/text.h"
#include "engine/assets/package_index.h"

namespace engine {
namespace {

/// Keeps a long chain of files that each name the next from overflowing the stack.
constexpr int kDeepestLoad = 64;

AssetFile ReadAssetFile(const Manifest::File& file) {
  return {file.path, ReadFile(PackageIndex::Current()->Locate(file))};
}

}  // namespace

void ThrowNoAsset(const TypeInfo& type, std::string_view name) {
  throw ContentError(Format("there is no {0} named \"{1}\"", type.Name(), name));
}

AssetCache& AssetCache::Instance() {
  // Never destroyed: what assets hold (scene objects, textures) must not be released after their modules.
  static auto* cache = new AssetCache;
  return *cache;
}

Ref<Asset> AssetCache::Load(const TypeInfo& type, std::string_view name) {
  const auto [fileName, part] = SplitOnce(name, '#');
  // With a part, the type describes the part and not the file around it, so any asset file will do
  // here and the part itself is checked at the end.
  const TypeInfo& fileType = part.empty() ? type : TypeOf<Asset>();
  const std::optional<Manifest::File> file = Locate(fileType, fileName);
  if (!file) return nullptr;
  // FindKind cannot give null here, because Locate keeps only files that have a kind for this same
  // type.
  Ref<Asset> asset = LoadFile(*FindKind(fileType, file->path), *file);
  if (!part.empty()) asset = asset->FindPart(part);
  return type.IsInstance(asset.Get()) ? asset : nullptr;
}

Ref<Asset> AssetCache::Follow(std::string_view from, const TypeInfo& type, std::string_view name) {
  Ref<Asset> asset = Load(type, NameFrom(from, type, name));
  if (!asset) asset = StandIn(type, name, Format("{0}: there is no {1} named \"{2}\"", from, type.Name(), name));
  if (!asset) ThrowNoAsset(type, name);
  return asset;
}

std::optional<Manifest::File> AssetCache::Locate(const TypeInfo& type, std::string_view name) const {
  const auto index = PackageIndex::Current();
  const Manifest::File* exact = index->FindPath(name);
  if (!exact) exact = index->FindId(name);
  std::vector<const Manifest::File*> files = exact ? std::vector{exact} : index->FindLoosely(name);
  // Unfit files go before the count, so a bare name shared by a picture and a sound is ambiguous
  // only if both can be the type asked for.
  std::erase_if(files, [&](const Manifest::File* file) { return !FindKind(type, file->path); });
  if (files.size() > 1) throw ContentError(Format("\"{0}\" may be {1} or {2}", name, files[0]->path, files[1]->path));
  return files.empty() ? std::nullopt : std::optional(*files[0]);
}

std::string AssetCache::NameFrom(std::string_view from, const TypeInfo& type, std::string_view name) const {
  const auto [fileName, part] = SplitOnce(name, '#');
  // From "ui/shop/main.scene" the name "../coin.png" becomes "ui/coin.png". If no fitting file is
  // there, the name is returned as written.
  const std::string neighbour = (Path(from).parent_path() / fileName).lexically_normal();
  if (!Locate(part.empty() ? type : TypeOf<Asset>(), neighbour)) return std::string(name);
  return neighbour + std::string(name.substr(fileName.size()));
}

AssetFile AssetCache::Read(const TypeInfo& type, std::string_view name) const {
  const std::optional<Manifest::File> file = Locate(type, name);
  if (!file) ThrowNoAsset(type, name);
  return ReadAssetFile(*file);
}

void AssetCache::Clear() {
  ForgetSince(0);
  m_Reported.clear();
}

const AssetKind* AssetCache::FindKind(const TypeInfo& type, std::string_view path) const {
  // A kind that is a base of the type may yield it: only the file can tell.
  const AssetKind* broader = nullptr;
  for (const AssetKind& kind : m_Kinds) {
    if (!path.ends_with(kind.ending)) continue;
    if (kind.type->IsA(type)) return &kind;
    if (!broader && type.IsA(*kind.type)) broader = &kind;
  }
  return broader;
}

Ref<Asset> AssetCache::LoadFile(const AssetKind& kind, const Manifest::File& file) {
  const auto [entry, added] = m_Loaded.try_emplace({&kind, file.path, file.hash});
  // An entry without an asset means that creating this file has led back to it. Once the asset is
  // stored below, a fill that leads back gets it instead, though its fields may not all be set
  // yet.
  if (!added && !entry->second) throw ContentError(Format("{0} needs itself", file.path));
  if (!added) return entry->second;

  const size_t countBefore = m_LoadOrder.size();
  m_LoadOrder.push_back(entry->first);
  const ScopedValue depth(m_Depth, m_Depth + 1);
  try {
    if (m_Depth > kDeepestLoad) throw ContentError("too many files lead to it, one through the other");
    const AssetFile content = ReadAssetFile(file);
    const Ref<Asset> asset = kind.create(content);
    asset->m_AssetPath = file.path;
    if (asset->m_Name.empty()) asset->m_Name = Path(file.path).stem();
    entry->second = asset;
    if (kind.fill) kind.fill(content, *asset);
    asset->OnLoaded();
    return asset;
  } catch (const std::exception& error) {
    // Whatever was loaded for this file may refer back to it.
    ForgetSince(countBefore);
    const std::string problem = InFile(file.path, error.what());
    const Ref<Asset> placeholder = StandIn(*kind.type, file.path, problem);
    if (!placeholder) throw ContentError(problem);
    // ForgetSince has erased the entry, so a new one is made. It is recorded in the load order
    // too, so that a failure further out can forget it, and while it lasts the broken file is not
    // read again.
    return m_Loaded[m_LoadOrder.emplace_back(&kind, file.path, file.hash)] = placeholder;
  }
}

Ref<Asset> AssetCache::StandIn(const TypeInfo& type, std::string_view name, std::string_view problem) {
  if (!m_StandsIn) return nullptr;
  const auto make = m_Placeholders.find(&type);
  if (make == m_Placeholders.end()) return nullptr;
  // The insertion succeeds only for a new name, which limits the log to one error per name until
  // Clear; the placeholder is made on every call.
  if (m_Reported.emplace(name).second) Log::Error(problem);
  return make->second();
}

void AssetCache::ForgetSince(size_t count) {
  // The key must be erased from the map before it is popped, since back() refers to it.
  for (; m_LoadOrder.size() > count; m_LoadOrder.pop_back()) m_Loaded.erase(m_LoadOrder.back());
}

}  // namespace engine
