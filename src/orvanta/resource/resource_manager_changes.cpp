// What is done to the inventory: packages, boxes and changes.
#include "orvanta/resource/resource_box.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "orvanta/thread/thread_manager.h"

namespace orvanta {
namespace {

// Without installed rules no tid counts as a box, so the unpacking below leaves everything as it
// finds it.
bool IsBoxResource(Tid resourceTid) {
  const auto rules = ResourceManager::ExternalAction();
  return rules && rules->IsBox(resourceTid);
}

/// The contents of `count` boxes together; nothing if any of them stays shut.
std::optional<CountMap> OpenBoxes(Tid boxTid, int64_t count, const Any& param) {
  // One map is passed to every opening. If the third of three boxes stays shut, what the first two
  // gave is dropped with the map. A count of zero gives an empty map, which is a success and not
  // the same as nothing.
  CountMap contents;
  for (int64_t opened = 0; opened < count; ++opened) {
    if (!ResourceBox::Open(boxTid, param, contents)) return std::nullopt;
  }
  return contents;
}

void UnpackBoxes(CountMap& counts) {
  for (const Tid tid : counts.Keys()) {
    // A tid is unpacked wholly or not at all: if one of its boxes stays shut, the tid keeps its
    // full count.
    if (counts.At(tid) < 1 || !IsBoxResource(tid)) continue;
    const std::optional<CountMap> contents = OpenBoxes(tid, counts.At(tid), {});
    if (!contents) continue;
    // The box goes before its contents come in, so a box that yields its own tid keeps what it
    // yielded. With 3 of a tid already counted and 10 more out of the boxes, that tid ends at 13.
    counts.Remove(tid);
    for (const auto& [contentTid, count] : *contents) counts[contentTid] += count;
  }
}

/// Adding changes the counts of the added stacks, and a rollback leaves those as they are, since the stacks came from
/// outside. Whoever checks a change and then makes it with the same stacks must find them whole.
class OfferedCounts {
 public:
  explicit OfferedCounts(const ResourceArray& addList) {
    // The counts are read here, so this object must exist before the change runs.
    for (const Ref<Resource>& stack : addList) m_Counts.emplace_back(stack, stack->Count());
  }

  /// `remaining` goes on telling how much found no room: it gets copies in place of the stacks that change here.
  void Restore(ResourceArray& remaining) const {
    for (const auto& [stack, count] : m_Counts) {
      if (stack->Count() == count) continue;
      const auto place = std::ranges::find_if(remaining, [&](const Ref<Resource>& each) { return Same(each, stack); });
      // The copy is made before the count is set back, so it carries what found no room. If 10
      // were offered and 4 went into another stack, `remaining` gets a copy with 6 and the offered
      // stack returns to 10.
      if (place != remaining.end())
        *place = Resource::New(stack->Uid(), stack->Tid(), stack->Count(), stack->ExtraMap());
      stack->SetCount(count);
    }
  }

 private:
  std::vector<std::pair<Ref<Resource>, int64_t>> m_Counts;
};

/// Runs `work` on the worker and gives `complete` its result on the main thread, or nothing if it threw. Without a
/// worker both run at once.
template <class Work, class Complete>
void RunForInventory(ResourceManager* manager, Work work, Complete complete, ProfilerTag tag) {
  // The outer optional says whether the work finished, the inner value what it returned. A box
  // opening that fails without throwing therefore arrives as a full outer optional around an empty
  // one.
  auto task = [work = std::move(work)] { return std::optional<decltype(work())>(std::in_place, work()); };
  if (const auto threads = ThreadManager::Instance()) return threads->DoEmergency(manager, task, complete, tag);
  // On this path an exception from the work goes straight to the caller and `complete` does not
  // run.
  complete(task());
}

ProfilerTag AsyncChangeTag(bool check) {
  return check ? ProfilerTag("ResourceManager.AsyncCheckChange") : ProfilerTag("ResourceManager.AsyncChange");
}

}  // namespace

// Packages.

ResourceArray ResourceManager::ParsePackage(Tid packageTid, const CountTransform& func, bool unpackBox) {
  return CreateAll(ParsePackageResourceCount(packageTid, func, unpackBox));
}

ResourceArray ResourceManager::ParsePackage(Tid packageTid, int64_t& time, const CountTransform& func, bool unpackBox) {
  return CreateAll(ParsePackageResourceCount(packageTid, time, func, unpackBox));
}

CountMap ResourceManager::ParsePackageResourceCount(Tid packageTid, const CountTransform& func, bool unpackBox) const {
  int64_t time = 0;
  return ParsePackageResourceCount(packageTid, time, func, unpackBox);
}

CountMap ResourceManager::ParsePackageResourceCount(Tid packageTid, int64_t& time, const CountTransform& func,
                                                    bool unpackBox) const {
  const auto rules = ExternalAction();
  // Without rules the package is a default one, and its time still overwrites the caller's.
  const auto package = rules ? rules->ParseResourcePackage(packageTid, func) : IResourceExternalAction::Package();
  time = package.time;
  CountMap counts;
  for (const auto& [tid, count] : package.resources) counts.Add(tid, count);
  if (unpackBox) UnpackBoxes(counts);
  return counts;
}

// Boxes.

std::optional<ResourceArray> ResourceManager::OpenBox(Tid containerTid, Uid resourceUid, int64_t count,
                                                      const Any& param) {
  // Taking the boxes and adding their contents share this transaction. Each early return below
  // leaves it uncommitted, so boxes are not spent on contents that could not be added.
  TransactionScope transaction;
  if (!transaction.IsOpen() || !ChangeInternal(containerTid, {.subUidMap = {{resourceUid, count}}}, false))
    return std::nullopt;
  // Part of a stack comes back from Create as a list of new stacks. Only a single stack is
  // accepted, because its tid and count decide what is opened next.
  if (m_DeleteResourceList.size() != 1) return std::nullopt;

  const Ref<Resource> boxes = m_DeleteResourceList.front();
  if (!IsBoxResource(boxes->Tid())) return std::nullopt;
  const std::optional<CountMap> contents = OpenBoxes(boxes->Tid(), boxes->Count(), param);
  if (!contents) return std::nullopt;

  // Stacks are created only once every box has opened.
  ResourceArray resources = CreateAll(*contents);
  // No partial adding here: contents without room fail the whole opening. This second change also
  // starts m_DeleteResourceList anew, so the boxes are no longer listed there afterwards.
  if (!ChangeInternal(containerTid, {.addList = resources}, false)) return std::nullopt;
  transaction.Commit(false);
  return resources;
}

void ResourceManager::OpenBox(ResourceArray& resourceList) {
  // Walking backwards keeps the index valid: contents are appended behind it, and an erase moves
  // only stacks already handled. The start is fixed before anything is appended, so boxes that
  // come out of boxes stay closed.
  for (auto index = std::ssize(resourceList) - 1; index >= 0; --index) {
    // This is a copy of the reference, since appending may move the list's storage while the boxes
    // are still in use.
    const Ref<Resource> boxes = resourceList[index];
    if (!IsBoxResource(boxes->Tid())) continue;

    int64_t shut = 0;
    for (int64_t tried = 0; tried < boxes->Count(); ++tried) {
      // Boxes are opened one by one, so a shut one does not hold back the others. Of 5 boxes with
      // 2 shut, the contents of 3 are appended and the stack stays with a count of 2.
      if (const std::optional<CountMap> contents = OpenBoxes(boxes->Tid(), 1, {})) {
        std::ranges::move(CreateAll(*contents), std::back_inserter(resourceList));
      } else {
        ++shut;
      }
    }
    if (shut > 0) {
      boxes->SetCount(shut);
    } else {
      resourceList.erase(resourceList.begin() + index);
    }
  }
}

// Changes.

bool ResourceManager::Change(Tid containerTid, const ResourceChangeSet& change, bool allowPartialAdd) {
  return Transact(containerTid, change, ModeOf(allowPartialAdd));
}

bool ResourceManager::Change(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time,
                             bool allowPartialAdd) {
  return Transact(containerTid, packageTid, handleType, time, ModeOf(allowPartialAdd));
}

bool ResourceManager::CheckChange(Tid containerTid, const ResourceChangeSet& change) {
  // A check makes the real change and then breaks it off. It is as strict as a change without
  // partial adding: any stack left without room makes it fail.
  return Transact(containerTid, change, ChangeMode::Check);
}

bool ResourceManager::CheckChange(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time) {
  return Transact(containerTid, packageTid, handleType, time, ChangeMode::Check);
}

bool ResourceManager::Transact(Tid containerTid, const ResourceChangeSet& change, ChangeMode mode) {
  TransactionScope transaction;
  if (!transaction.IsOpen()) return false;
  // Taken before ChangeInternal, because topping up other stacks lowers the counts of the offered
  // ones.
  const OfferedCounts offered(change.addList);
  const bool succeeded = ChangeInternal(containerTid, change, mode == ChangeMode::Partial);
  // A check that succeeds also takes the other branch, yet still returns true.
  if (succeeded && mode != ChangeMode::Check) {
    transaction.Commit(false);
  } else {
    transaction.Break();
    // Restoring comes after the rollback, so the offered counts are the last thing written.
    offered.Restore(m_RemainResourceList);
  }
  return succeeded;
}

bool ResourceManager::Transact(Tid containerTid, Tid packageTid, PackageHandleType handleType, int64_t& time,
                               ChangeMode mode) {
  // Set first, so that every early return leaves the caller a defined time.
  time = 0;
  // Other handle types, like an empty package further down, count as a success that changes
  // nothing.
  if (handleType != PackageHandleType::Input && handleType != PackageHandleType::Output) return true;
  int64_t packageTime = 0;
  CountMap counts = ParsePackageResourceCount(packageTid, packageTime);
  if (counts.Empty()) return true;
  // Input takes the package's counts out of the inventory and leaves the time at 0; Output adds
  // them as new stacks.
  if (handleType == PackageHandleType::Input) return Transact(containerTid, {.subTidMap = std::move(counts)}, mode);
  // The time is handed over before the change is tried, so a failed Output reports it as well.
  time = packageTime;
  return Transact(containerTid, {.addList = CreateAll(counts)}, mode);
}

// Undoes nothing itself: a false may come after stacks were already changed, so it has to run
// inside a transaction. Taking out comes first because it frees room. In a full container of 20
// stacks, one whole stack can thus be exchanged for a new one.
bool ResourceManager::ChangeInternal(Tid containerTid, const ResourceChangeSet& change, bool allowPartialAdd) {
  if (!TakeOut(containerTid, change)) return false;
  auto remaining = ResourceUtility::AddResource(m_ResourceContainerMap, containerTid, change.addList);
  // Nothing means a missing container or a refused stack, which partial adding does not excuse.
  // Stacks that merely found no room are judged separately below.
  if (!remaining) return false;
  m_RemainResourceList = std::move(*remaining);
  if (!m_RemainResourceList.empty() && !allowPartialAdd) return false;
  // Both AddResource overloads get the same list: the first passes over currencies, this one over
  // everything else.
  return ResourceUtility::AddResource(m_CurrencyContainerMap, change.addList);
}

bool ResourceManager::TakeOut(Tid containerTid, const ResourceChangeSet& change) {
  auto byTid = ResourceUtility::SubResourceByTid(m_ResourceContainerMap, containerTid, change.subTidMap);
  // Both calls get the same map, and each handles only its own kind of tid. Currency amounts do
  // not show up in m_DeleteResourceList.
  if (!byTid || !ResourceUtility::SubResourceByTid(m_CurrencyContainerMap, change.subTidMap)) return false;
  // Assigned, not appended: this drops the list of the previous change, and the steps below add to
  // the new one.
  m_DeleteResourceList = std::move(*byTid);

  const auto note = [this](const ResourceArray& taken) {
    std::ranges::copy(taken, std::back_inserter(m_DeleteResourceList));
    return !taken.empty();
  };
  const auto byUid = ResourceUtility::SubResourceByUid(m_ResourceContainerMap, change.subUidMap);
  if (!byUid) return false;
  // The answer is ignored, since taking nothing is fine when no uids were asked for, and a
  // shortfall has already returned above.
  note(*byUid);
  // A deletion that was asked for must remove something, but one hit is enough: of three tids, two
  // may be absent.
  if (!change.delTidList.empty() &&
      !note(ResourceUtility::DeleteResourceByTid(m_ResourceContainerMap, containerTid, change.delTidList)))
    return false;
  return change.delUidList.empty() ||
         note(ResourceUtility::DeleteResourceByUid(m_ResourceContainerMap, change.delUidList));
}

// By way of the worker.

void ResourceManager::AsyncChange(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change,
                                  bool allowPartialAdd) {
  AsyncTransact(containerTid, std::move(callback), std::move(change), ModeOf(allowPartialAdd));
}

void ResourceManager::AsyncChange(Tid containerTid, Tid packageTid, PackageHandleType handleType,
                                  PackageCallback callback, bool allowPartialAdd) {
  AsyncTransact(containerTid, packageTid, handleType, std::move(callback), ModeOf(allowPartialAdd));
}

void ResourceManager::AsyncCheckChange(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change) {
  AsyncTransact(containerTid, std::move(callback), std::move(change), ChangeMode::Check);
}

void ResourceManager::AsyncCheckChange(Tid containerTid, Tid packageTid, PackageHandleType handleType,
                                       PackageCallback callback) {
  AsyncTransact(containerTid, packageTid, handleType, std::move(callback), ChangeMode::Check);
}

void ResourceManager::AsyncTransact(Tid containerTid, Callback<void(bool)> callback, ResourceChangeSet change,
                                    ChangeMode mode) {
  const auto work = [=, this, change = std::move(change)] { return Transact(containerTid, change, mode); };
  const auto complete = [callback](std::optional<bool> succeeded) {
    // If the work threw, the callback is not called at all.
    if (succeeded) callback(*succeeded);
  };
  RunForInventory(this, work, complete, AsyncChangeTag(mode == ChangeMode::Check));
}

void ResourceManager::AsyncTransact(Tid containerTid, Tid packageTid, PackageHandleType handleType,
                                    PackageCallback callback, ChangeMode mode) {
  const auto work = [=, this]() -> int64_t {
    int64_t time = 0;
    // Success and time travel as one number, with -1 for failure. Times below zero are raised to 0
    // so that they cannot pass for a failure: 30 arrives as success with 30, -1 as failure with
    // time 0.
    return Transact(containerTid, packageTid, handleType, time, mode) ? std::max<int64_t>(time, 0) : -1;
  };
  const auto complete = [=](std::optional<int64_t> time) {
    if (time) callback(packageTid, *time >= 0, std::max<int64_t>(*time, 0));
  };
  RunForInventory(this, work, complete, AsyncChangeTag(mode == ChangeMode::Check));
}

void ResourceManager::AsyncOpenBox(Tid containerTid, Uid resourceUid, int64_t count, Any param,
                                   OpenBoxCallback callback) {
  const auto work = [=, this] { return OpenBox(containerTid, resourceUid, count, param); };
  const auto complete = [=](const std::optional<std::optional<ResourceArray>>& result) {
    // Unlike the changes above, this callback runs in every outcome it is given: work that threw
    // and an opening that failed both arrive as an empty result.
    callback(resourceUid, count, result.value_or(std::nullopt));
  };
  RunForInventory(this, work, complete, "ResourceManager.AsyncOpenBox");
}

}  // namespace orvanta
