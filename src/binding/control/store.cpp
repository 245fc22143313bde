// Controls that write when something happens.
#include "binding/control/store.h"

#include "forms/ui_extension/drag.h"

namespace binding {

void Pulse(Ptr<DPStorage> flag) {
  if (!flag) return;
  flag->SetValue(false);
  flag->SetValue(true);
}

DESCRIBE(StoreState, "Tarnwick.DataControl").Relied(FIELD(targetDataProvider));
DESCRIBE(StoreValue, "Tarnwick.DataControl").Relied(FIELD(sourceDataProvider)).Relied(FIELD(targetDataProvider));

class MapControl : public Reaction<DataControl> {
  REFLECTED(MapControl);

 protected:
  Weak<DPStorageForDictionary> targetDataProvider;
};
DESCRIBE(MapControl, "Tarnwick.DataControl").Relied(FIELD(targetDataProvider));

class MapClear : public MapControl {
  REFLECTED(MapClear);

 protected:
  void React() override { targetDataProvider->Clear(); }
};

class DCMapDeleteByStatus : public ByStatus<MapControl> {
  REFLECTED(DCMapDeleteByStatus);

  Input<> keyDataProvider;

  void React() override { targetDataProvider->Delete(keyDataProvider.Value()); }
};
DESCRIBE(DCMapDeleteByStatus, "Tarnwick.DataControl").Relied(FIELD(keyDataProvider));

class DCMapSetByStatus : public ByStatus<MapControl> {
  REFLECTED(DCMapSetByStatus);

  Input<> keyDataProvider;
  Input<> valueDataProvider;

  void React() override { targetDataProvider->SetValue(keyDataProvider.Value(), valueDataProvider.Value()); }
};
DESCRIBE(DCMapSetByStatus, "Tarnwick.DataControl").Relied(FIELD(keyDataProvider)).Relied(FIELD(valueDataProvider));

/// When something is dropped on its object, even while the control is disabled.
class DCStoreStateByDrag : public StoreState, public Drag::IDragSuccessHandler {
  REFLECTED(DCStoreStateByDrag);

  void Initialize() override { targetDataProvider->SetValue(false); }
  void Handle(Ptr<SceneObject>) override { React(); }
};
DESCRIBE(DCStoreStateByDrag, "Tarnwick.DataControl");

/// Keeps two flags, both optional: a drag is under way; the last one has ended.
class DCDragStatusChange : public DataControl {
  REFLECTED(DCDragStatusChange);

  Weak<Drag> targetDragger;
  Weak<DPStorageForBool> m_DragStartStatus;
  Weak<DPStorageForBool> m_DragEndStatus;

  void Initialize() override {
    m_OnBegin = targetDragger->BeginDragHandler.Subscribe(this, [this] { Switch(m_DragEndStatus, m_DragStartStatus); });
    m_OnEnd = targetDragger->EndDragHandler.Subscribe(this, [this] { Switch(m_DragStartStatus, m_DragEndStatus); });
  }

  void Dispose() override {
    m_OnBegin.End();
    m_OnEnd.End();
  }

  static void Switch(Ptr<DPStorage> off, Ptr<DPStorage> on) {
    if (off) off->SetValue(false);
    if (on) on->SetValue(true);
  }

  Subscription m_OnBegin, m_OnEnd;
};
DESCRIBE(DCDragStatusChange, "Tarnwick.DataControl")
    .Field(FIELD(targetDragger))
    .Field(FIELD(m_DragStartStatus))
    .Field(FIELD(m_DragEndStatus));

ON_LOAD(StoringControls) {
  DescribeAs<ByClick<StoreState>>("Tarnwick.DataControl.DCStoreStateByClick");
  DescribeAs<ByDoubleClick<StoreState>>("Tarnwick.DataControl.DCStoreStateByDoubleClick");
  DescribeAs<ByEnable<StoreState>>("Tarnwick.DataControl.DCStoreStateByEnable");
  DescribeAs<ByDisable<StoreState>>("Tarnwick.DataControl.DCStoreStateByDisable");
  DescribeAs<ByClick<StoreValue>>("Tarnwick.DataControl.DCStoreValueByClick");
  DescribeAs<ByDoubleClick<StoreValue>>("Tarnwick.DataControl.DCStoreValueByDoubleClick");
  DescribeAs<ByEnable<StoreValue>>("Tarnwick.DataControl.DCStoreValueByEnable");
  DescribeAs<ByDisable<StoreValue>>("Tarnwick.DataControl.DCStoreValueByDisable");
  DescribeAs<ByStatus<StoreValue>>("Tarnwick.DataControl.DCStoreValueByStatus");
  DescribeAs<ByStatus<MapClear>>("Tarnwick.DataControl.DCMapClearByStatus");
  DescribeAs<ByDisable<MapClear>>("Tarnwick.DataControl.DCMapClearByDisable");
}

}  // namespace binding
