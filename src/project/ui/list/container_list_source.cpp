#include "orvanta/resource/resource_manager.h"
#include "project/ui/list/resource_list_source.h"

namespace project {

/// The uids of one container's resources, in the container's order. Single adds and deletes are passed on one by one.
class ContainerResUidListDataSource : public KeyListDataSource {
  REFLECTED(ContainerResUidListDataSource);

  Weak<DPStorageForInt64> dpsResUidCount;
  /// An Int64: the container's tid.
  Weak<DataProvider> dpContainerTid;

  Tid m_ContainerTid = 0;
  Ref<ResourceContainer> m_Container;
  std::vector<Subscription> m_ContainerEvents;
  /// The list raises a whole change right after each single add or delete: that one is skipped.
  bool m_IgnoreResourcesChangeEvent = false;

 public:
  void Initialize() override {
    if (!Begin({&dpContainerTid}, dpsResUidCount)) return;
    m_ContainerTid = 0;
    Follow<Int64>(dpContainerTid, m_ContainerTid, [this] { OnContainerTidChanged(); });
    UpdateList();
  }

 private:
  void UpdateList() {
    List().clear();
    const Ref<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(m_ContainerTid);
    if (!Same(container, m_Container)) {
      m_ContainerEvents.clear();
      m_Container = container;
      if (container) {
        const auto& resources = container->Resources();
        m_ContainerEvents.push_back(resources->OnGenericItemAdd.Subscribe(this, &Self::OnResourceAdd));
        m_ContainerEvents.push_back(resources->OnGenericItemDeleted.Subscribe(this, &Self::OnResourceDeleted));
        m_ContainerEvents.push_back(resources->OnValueChanged.Subscribe(this, &Self::OnResourcesChanged));
      }
    }
    // With no container the list is empty, and says so: the items of the old one must go.
    if (container) {
      for (const Ref<Resource>& resource : *container->Resources()) List().push_back(resource->Uid());
    }
    Announce();
  }

  void OnContainerTidChanged() { UpdateList(); }
  void OnResourceAdd(Ptr<Object>, const int32_t& index, const Ref<Resource>& resource) {
    m_IgnoreResourcesChangeEvent = true;
    List().push_back(resource->Uid());
    OnItemAdd.Raise({resource->Uid(), static_cast<int32_t>(List().size()) - 1});
    WriteCount();
  }
  void OnResourceDeleted(Ptr<Object>, const int32_t& index, const Ref<Resource>& resource) {
    m_IgnoreResourcesChangeEvent = true;
    if (index < 0 || index >= static_cast<int32_t>(List().size())) return;
    List().erase(List().begin() + index);
    OnItemDel.Raise({resource->Uid(), index, false});
    WriteCount();
  }
  void OnResourcesChanged() {
    if (std::exchange(m_IgnoreResourcesChangeEvent, false)) return;
    UpdateList();
  }

  void Release() override {
    m_ContainerEvents.clear();
    m_Container = nullptr;
  }
};

DESCRIBE(ContainerResUidListDataSource, "Project.Runtime").Field(FIELD(dpsResUidCount)).Relied(FIELD(dpContainerTid));

}  // namespace project
