#pragma once

#include "engine/assets/asset.h"
#include "forms/common.h"
#include "forms/form/form.h"
#include "orvanta/base/singleton.h"

namespace forms {

enum class FormSortType : int32_t {
  None,
  /// From the highest layer down.
  Smaller,
  /// From the lowest layer up.
  Larger,
};

/// Opens forms by name under the FormRoot, keeps them in the order of their layers, and caches the closed ones. A form
/// answers to its own name and to every name under which it was loaded. Main thread.
///
/// It initialises itself once there is a FormRoot; opening and preloading throw until then.
class FormManager : public SingletonOf<FormManager> {
  REFLECTED(FormManager);

 public:
  static constexpr int32_t DEFAULT_CACHE_CAPACITY = 20;
  /// The size of a band of layers.
  static constexpr int32_t LAYER_CAPACITY = 1000;
  /// Asks for the form's own layer, or else for DefaultLayer.
  static constexpr int32_t kOwnLayer = -1;

  using FormCallback = Callback<void(Ptr<Form>)>;
  using GroupName = std::optional<std::string>;

  static constexpr int32_t BandOf(int32_t layer) { return layer / LAYER_CAPACITY * LAYER_CAPACITY; }

  /// Opens one more form of that name, on top of the band of `layer`; none if there is no such template. `initialize`
  /// sees the form just before it is activated.
  static Ptr<Form> Open(std::string name, int32_t layer = kOwnLayer, const Any& data = {}, GroupName group = {},
                        FormCallback initialize = {});
  /// The same, loading in the background unless the form is cached. Does nothing, and does not call back, if a form of
  /// that name is open or there is no such template.
  static void OpenAsync(std::string name, int32_t layer = kOwnLayer, FormCallback callback = {}, const Any& data = {},
                        GroupName group = {}, FormCallback initialize = {});
  /// Unless it is open, gets a form into the cache, and with `open` on to the screen. Calls back with the form, or with
  /// none if there is no such template.
  static void PreOpen(std::string name, bool open, FormCallback callback = {});

  // Among the open forms, from the lowest layer up. The lists are copies.
  static Ptr<Form> GetForm(const std::string& formName);
  static Ptr<Form> GetForm(int32_t layer);
  static std::vector<Ptr<Form>> GetForms(const std::string& formName);
  static std::vector<Ptr<Form>> AllForms();
  static std::vector<Ptr<Form>> AllVisibleForms(FormSortType sortType = FormSortType::None);

  // These return how many forms were asked to close. With `forbidCache` they are destroyed, not cached.
  static int32_t Close(const std::string& formName, bool forbidCache = false);
  static int32_t CloseByGroup(const GroupName& group, bool forbidCache = false);
  static int32_t CloseFormBy(const std::function<bool(Ptr<Form>)>& predict, bool forbidCache = false);

  static void ClearCache();
  /// In names.
  static int32_t CacheCount();
  static int32_t CacheCapacity();
  static void SetCacheCapacity(int32_t capacity);

  // Installed at start-up. They give a Template, or none.
  static inline Callback<Ref<Asset>(const std::string&)> AssetLoader;
  static inline Callback<void(const std::string&, Callback<void(Ref<Asset>)>)> AssetAsyncLoader;
  /// Sets both to AssetManager's.
  static void LoadThroughAssetManager();

  /// Around each opening; with true if the form came from the cache, unless it was only preloaded there.
  static inline Event<Ptr<Form>, bool> OpenPrepare, OpenEnd;

  // The events of all forms.
  static inline Event<Ptr<Form>> FormAwake, FormDestroy, FormOpen, FormClose, FormShow, FormHide, FormVisibleChanged;
  /// With the old layer and the new one, after the forms have been put in order.
  static inline Event<Ptr<Form>, int32_t, int32_t> FormLayerChanged;

  // FormRoot keeps these up to date.
  static inline int32_t DefaultLayer = 0;
  /// The root's size, and the lower left corner of the safe area, in canvas units.
  static inline Vec2 Resolution, SafeOffset;
  /// In pixels.
  static inline Vec2 ScreenResolution;

  int32_t Priority() const override { return kFirstPriority; }

 protected:
  void Initialize() override;
  void Shutdown() override;
};

}  // namespace forms
