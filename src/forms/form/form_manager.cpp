/*
 * Opens, preloads and closes forms by name, listing the open ones by layer and handing the closed
 * ones to the cache. An opening takes a cached form or instantiates a template, puts it under the
 * root, gives it a layer, sorts the list and only then activates it. Closing goes through the
 * form's own FormClose event, whose handler here unlists the form and caches or destroys it. The
 * alias map, filled at instantiation, lets lookups accept the asset name as well as the form's
 * own. Opening needs the cache that Initialize creates.
 */
#include "forms/form/form_manager.h"

#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "forms/form/form_cache.h"
#include "forms/form/form_root.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace forms {
namespace {

using FormList = std::vector<Ptr<Form>>;

constexpr float kPricedShareOfCache = 0.7f;

/// The open forms, by ascending layer.
std::vector<Weak<Form>> s_Forms;
std::unique_ptr<FormCache> s_Cache;
/// Inactive, so that new forms do not wake before their first opening.
Weak<SceneObject> s_InstantiateParent;
/// From the name that was asked for to the name of the form that it gave.
OrderedMap<std::string, std::string> s_AliasMap;
// Forms whose next close must destroy them. CacheOrDestroy takes the mark off again.
OrderedSet<Weak<Form>> s_ForbidCacheSet;
/// Preloaded, and not opened since.
OrderedSet<Weak<Form>> s_NonInitializedSet;

FormCache& RequireFormCache() {
  if (!s_Cache) throw Error("FormManager is not initialised: no FormRoot has woken yet");
  return *s_Cache;
}

std::string ResolveAlias(const std::string& name) { return s_AliasMap.GetOr(name, name); }

FormList OpenFormsWhere(const std::function<bool(Ptr<Form>)>& predicate) {
  FormList forms = FormManager::AllForms();
  std::erase_if(forms, std::not_fn(predicate));
  return forms;
}

Ptr<Form> FirstForm(const FormList& forms) { return forms.empty() ? nullptr : forms.front(); }

/// One above the highest open form of the band, as long as the band has room. A band runs up from its start, below zero
/// too: the band of -1500 is that of -1000 to -1.
int32_t GetUniqueLayer(int32_t layer) {
  // With 2000 and 2005 open, a request for 2300 falls in band 2000 and yields 2006; an empty band
  // yields 2001. Once 2999 is taken the band is full, and further forms share 2999.
  const int32_t band = FormManager::BandOf(layer);
  int32_t top = band;
  for (Ptr<Form> form : FormManager::AllForms()) {
    const int32_t held = form->Layer();
    // Widened to 64 bits, as a high layer less a negative band could overflow.
    if (held >= band && int64_t{held} - band < FormManager::LAYER_CAPACITY) top = std::max(top, held);
  }
  return top - band + 1 < FormManager::LAYER_CAPACITY ? SaturatingAdd(top, 1) : top;
}

void ReorderForms() {
  // Dead references go first, because the sort reads the layer through each one.
  std::erase_if(s_Forms, [](const Weak<Form>& form) { return !form; });
  if (s_Forms.size() < 2) return;
  // Stable, so that of forms sharing a layer the one listed last, which is the one opened last,
  // stays above the others.
  std::ranges::stable_sort(s_Forms, {}, [](const Weak<Form>& form) { return form->Layer(); });
  for (int index = 0; Ptr<Form> form : FormManager::AllForms()) form->Owner()->SetSiblingIndex(index++);
}

void OnFormLayerChanged(Ptr<Form> form, int32_t oldLayer, int32_t newLayer) {
  ReorderForms();
  FormManager::FormLayerChanged(form, oldLayer, newLayer);
}

void CacheOrDestroy(Ptr<Form> form) {
  // The mark is removed before the cache is looked at, so it is used up even when there is no
  // cache.
  if (s_ForbidCacheSet.Remove(form) || !s_Cache) return Destroy(form->Owner());
  s_Cache->Recycle(form->Name(), form);
}

// Listeners are told last, when the form has left the list and GetForm no longer finds it.
void OnFormClosed(Ptr<Form> form) {
  std::erase(s_Forms, Weak<Form>(form));
  CacheOrDestroy(form);
  FormManager::FormClose(form);
}

// One plain function for each event, so that Shutdown can remove the same handler that Initialize
// added.
template <Event<Ptr<Form>>& ManagerEvent>
void RelayTo(Ptr<Form> form) {
  ManagerEvent(form);
}

// Run once for each instance, at its creation: a form keeps these handlers through the cache, and
// connecting it again on reopening would be redundant. Layer changes and closings go through
// handlers of their own because the list must be updated before the manager's listeners hear of
// them.
void ConnectForm(Form& form) {
  form.FormOpen.Add(&RelayTo<FormManager::FormOpen>);
  form.FormShow.Add(&RelayTo<FormManager::FormShow>);
  form.FormHide.Add(&RelayTo<FormManager::FormHide>);
  form.FormDestroy.Add(&RelayTo<FormManager::FormDestroy>);
  form.VisibleChange.Add(&RelayTo<FormManager::FormVisibleChanged>);
  form.FormLayerChanged.Add(&OnFormLayerChanged);
  form.FormClose.Add(&OnFormClosed);
}

/// An inactive form. None if the asset is no template, and an error if that is no form.
Ptr<Form> CreateForm(const std::string& assetName, const Ref<Asset>& asset) {
  const Ref<Template> original = As<Template>(asset);
  if (!original) return nullptr;
  // Checked on the template, before there is an instance that would have to be cleaned up.
  if (!original->Root()->FindComponent<Form>()) throw Error(Format("{0}: its root has no Form", original->ToString()));

  const Ptr<Form> form = original->Instantiate(&*s_InstantiateParent)->FindComponent<Form>();
  // The parent keeps the form inactive only while it is there. With its own flag off too, it stays
  // asleep when PlaceUnderRoot moves it under the root.
  form->Owner()->SetActive(false);
  ConnectForm(*form);
  s_AliasMap.Set(assetName, form->Name());
  return form;
}

void PlaceUnderRoot(Form& form) {
  form.Owner()->SetParent(FormRoot::Instance()->Owner(), Keep::LocalPose);
  FormRoot::SetResolution(RectTransform::Of(&form));
}

/// Calls `use` with a cached form, which it must put back; or later with a new one, or with none.
void AcquireForm(const std::string& name, const FormManager::FormCallback& use) {
  if (const Ptr<Form> cached = RequireFormCache().Take(ResolveAlias(name))) return use(cached);
  // The name and the callback are captured by value, since the load may finish after the caller
  // has returned.
  FormManager::AssetAsyncLoader(name, [name, use](Ref<Asset> asset) {
    Guarded([&] {
      const Ptr<Form> form = CreateForm(name, asset);
      if (form) PlaceUnderRoot(*form);
      use(form);
    });
  });
}

// The form is marked as preloaded before it is cached, so that its first Open reports it as new.
// The callback runs in between and may destroy the form, hence the second check.
void KeepPreloaded(Ptr<Form> form, const FormManager::FormCallback& callback) {
  s_NonInitializedSet.RemoveIf([](const Weak<Form>& each) { return !each; });
  s_NonInitializedSet.Add(form);
  callback(form);
  if (form) CacheOrDestroy(form);
}

}  // namespace

DESCRIBE_ENUM(FormSortType, "Orvanta.UI", None, Smaller, Larger);
DESCRIBE(FormManager, "Orvanta.UI");

void FormManager::LoadThroughAssetManager() {
  AssetLoader = [](const std::string& name) { return AssetManager::LoadAsset(TypeOf<Template>(), name); };
  AssetAsyncLoader = [](const std::string& name, AssetManager::Loaded<Asset> done) {
    AssetManager::LoadAssetAsync(TypeOf<Template>(), name, std::move(done));
  };
}

void FormManager::Initialize() {
  // Tries again a frame later for as long as there is no root, as the cache needs the root's
  // object for a parent.
  if (!FormRoot::Instance()) return RoutineUtility::DelayOneFrame(this, &Self::Initialize, "FormManager.Initialize");
  s_Cache = std::make_unique<FormCache>(Make<FormStatistics>(), FormRoot::Instance()->Owner(), DEFAULT_CACHE_CAPACITY,
                                        kPricedShareOfCache);
  s_InstantiateParent = SceneObject::Create("FormManager");
  s_InstantiateParent->SetActive(false);
  // In the persistent scene, so that unloading another scene does not take the parent away.
  s_InstantiateParent->MoveToScene(Scene::Persistent());
  // This event belongs to the Form class and not to an instance, so it is hooked once here and not
  // in ConnectForm.
  Form::FormAwake.Add(&RelayTo<FormAwake>);
}

// The forms are closed while the events still have their listeners and the cache still exists, so
// each close is reported as usual. The cache goes last, and destroys the forms it holds after the
// manager's listeners have been dropped.
void FormManager::Shutdown() {
  CloseFormBy([](Ptr<Form>) { return true; });
  Form::FormAwake.Remove(&RelayTo<FormAwake>);
  for (EventBase* event : std::initializer_list<EventBase*>{&FormAwake, &FormDestroy, &FormOpen, &FormClose, &FormShow,
                                                            &FormHide, &FormLayerChanged, &FormVisibleChanged}) {
    event->Clear();
  }
  s_Forms.clear();
  s_Cache.reset();
}

Ptr<Form> FormManager::Open(std::string name, int32_t layer, const Any& data, GroupName group,
                            FormCallback initialize) {
  Ptr<Form> form = RequireFormCache().Take(ResolveAlias(name));
  // False for a new form, and also for a preloaded one at its first opening, which the removal
  // from the set detects.
  const bool isCache = form && !s_NonInitializedSet.Remove(form);
  if (!form) Guarded([&] { form = CreateForm(name, AssetLoader(name)); });
  if (!form) return nullptr;

  // Only the band of the result matters. A form whose own layer is 2006, opened with -1 while band
  // 2000 is empty, gets 2001.
  if (layer < 0) layer = form->Layer() < 0 ? DefaultLayer : form->Layer();
  PlaceUnderRoot(*form);
  // Must come before the form joins the list, or its own old layer would count as taken.
  form->SetLayer(GetUniqueLayer(layer));
  form->SetGroup(std::move(group));
  // Listed before it is activated, so that OpenPrepare listeners and `initialize` already find it
  // among the open forms.
  s_Forms.emplace_back(form);
  ReorderForms();

  OpenPrepare(form, isCache);
  Guarded([&] {
    initialize(form);
    form->Owner()->SetActive(true);
    form->Open(data);
  });
  OpenEnd(form, isCache);
  return form;
}

void FormManager::OpenAsync(std::string name, int32_t layer, FormCallback callback, const Any& data, GroupName group,
                            FormCallback initialize) {
  if (GetForm(name)) return;
  AcquireForm(name, [=](Ptr<Form> form) {
    if (!form) return;
    // Put into the cache so that the Open below takes it from there instead of loading
    // synchronously. CreateForm has recorded the alias by which Open finds it.
    RequireFormCache().Recycle(form->Name(), form);
    callback(Open(name, layer, data, group, initialize));
  });
}

void FormManager::PreOpen(std::string name, bool open, FormCallback callback) {
  if (const Ptr<Form> opened = GetForm(name)) return callback(opened);
  AcquireForm(name, [=](Ptr<Form> form) {
    if (!form) return callback(nullptr);
    if (!open) return KeepPreloaded(form, callback);
    RequireFormCache().Recycle(form->Name(), form);
    callback(Open(name));
  });
}

Ptr<Form> FormManager::GetForm(const std::string& formName) { return FirstForm(GetForms(formName)); }

Ptr<Form> FormManager::GetForm(int32_t layer) {
  return FirstForm(OpenFormsWhere([layer](Ptr<Form> form) { return form->Layer() == layer; }));
}

FormList FormManager::GetForms(const std::string& formName) {
  return OpenFormsWhere([name = ResolveAlias(formName)](Ptr<Form> form) { return form->Name() == name; });
}

// Skips forms that were destroyed without being closed. Callers may open or close forms while they
// walk the copy.
FormList FormManager::AllForms() {
  FormList forms;
  for (const Weak<Form>& form : s_Forms) {
    if (form) forms.emplace_back(form);
  }
  return forms;
}

FormList FormManager::AllVisibleForms(FormSortType sortType) {
  FormList forms = OpenFormsWhere([](Ptr<Form> form) { return form->IsVisible(); });
  // The list already ascends, so None and Larger leave it as it is.
  if (sortType == FormSortType::Smaller) std::ranges::reverse(forms);
  return forms;
}

int32_t FormManager::Close(const std::string& formName, bool forbidCache) {
  return CloseFormBy([name = ResolveAlias(formName)](Ptr<Form> form) { return form->Name() == name; }, forbidCache);
}

int32_t FormManager::CloseByGroup(const GroupName& group, bool forbidCache) {
  return CloseFormBy([&](Ptr<Form> form) { return form->Group() == group; }, forbidCache);
}

int32_t FormManager::CloseFormBy(const std::function<bool(Ptr<Form>)>& predict, bool forbidCache) {
  // Closing a form removes it from s_Forms, so the loop below needs a list of its own.
  const FormList forms = OpenFormsWhere(predict);
  if (forbidCache) {
    // All are marked before the first is closed, as closing one may lead its listeners to close
    // another.
    for (Ptr<Form> form : forms) s_ForbidCacheSet.Add(form);
  }
  for (Ptr<Form> form : forms) {
    // An earlier close may have destroyed this form. It is counted in the result all the same.
    if (form) form->Close();
  }
  return static_cast<int32_t>(forms.size());
}

void FormManager::ClearCache() { RequireFormCache().Clear(); }

// Zero before initialisation, where the other cache calls throw.
int32_t FormManager::CacheCount() { return s_Cache ? s_Cache->Count() : 0; }

int32_t FormManager::CacheCapacity() { return RequireFormCache().Capacity(); }

void FormManager::SetCacheCapacity(int32_t capacity) { RequireFormCache().SetCapacity(capacity); }

}  // namespace forms
