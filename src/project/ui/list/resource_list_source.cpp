/*
 * Handles the shared life of key lists: Begin registers with the providers, a provider's rebuild
 * makes the settings that follow it be read again, and Dispose undoes it all before a subclass
 * releases its own holdings.
 */
#include "project/ui/list/resource_list_source.h"

namespace project {

bool KeyListDataSource::Begin(std::initializer_list<const Weak<DataProvider>*> required,
                              const Weak<DPStorageForInt64>& count) {
  for (const auto* provider : required) {
    if (!*provider) return false;
  }
  // Starting again first drops the earlier registrations and followed settings, so none is
  // doubled.
  Dispose();
  for (const auto* provider : required) m_Registered.push_back(*provider);
  if (count) m_Registered.push_back(Ptr<DataProvider>(count));
  for (const auto& provider : m_Registered) provider->RegisterDoInitialize(this);
  m_Count = count;
  m_Begun = true;
  return true;
}

void KeyListDataSource::Dispose() {
  if (!m_Begun) return;
  m_Begun = false;
  for (const auto& provider : m_Registered) {
    // A provider may have been destroyed before this source.
    if (provider) provider->UnRegisterDoInitialize(this);
  }
  m_Registered.clear();
  m_Followed.clear();
  Release();
}

void KeyListDataSource::ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {
  if (!m_Begun) return;
  for (auto& followed : m_Followed) {
    if (Same(Ptr<DataProvider>(*followed.provider), sourceProvider)) followed.read(false);
  }
  // A rebuilt storage is given the current count again.
  if (m_Count && Same(Ptr<DataProvider>(m_Count), sourceProvider)) WriteCount();
}

void KeyListDataSource::Announce() {
  OnListRebuild.Raise(false);
  WriteCount();
}

void KeyListDataSource::WriteCount() {
  if (m_Count) m_Count->SetValue(static_cast<int32_t>(m_List.size()));
}

DESCRIBE(KeyListDataSource, "Project.Runtime");

}  // namespace project
