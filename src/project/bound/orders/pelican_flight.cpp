// The pelicans that carry express orders: a box waits at home, the pelican flies off when the order is sent, comes
// back from outside the screen when its time is up, and shows the reward until it is taken.
#include <map>
#include <optional>
#include <set>

#include "base/system/random.h"
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "display/animation/animator.h"
#include "display/render/components/camera.h"
#include "display/render/components/renderer.h"
#include "display/render/screen.h"
#include "display/render/sorting_layer.h"
#include "display/ui/canvas.h"
#include "engine/frame/frame.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/orders/pelican_index.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/logic/orders/express_order_utility.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/orders.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

namespace {

using Orders = Dictionary<int64_t, DSExpressOrder>;
using SortType = SpriteBase::SortType;

// A missing value reads as 0, so an order without a delivery time counts as not sent in
// Initialize.
int64_t Int64Of(const Ref<Int64>& value) { return value ? value->Value() : 0; }

/// Whether the order has come back, at `now` in server ms.
bool IsBack(const DSExpressOrder& order, int64_t now) { return now >= logic::ArrivalOf(order.Members()); }

// Does nothing once the object is gone, so callers need not check the helper's parts first.
void SetActive(const Weak<SceneObject>& object, bool active) {
  if (const Ptr<SceneObject> each = object) each->SetActive(active);
}

// With updateFirst the animator is stepped once before the flag changes. An empty name sets no
// flag, but the step still happens.
void SetBool(const Weak<Animator>& animator, const std::string& name, bool value, bool updateFirst = true) {
  const Ptr<Animator> each = animator;
  if (!each) return;
  if (updateFirst) each->Update();
  if (!name.empty()) each->SetBool(name, value);
}

/// Whether any of four points around the renderer's doubled bounds lies on the screen of the main camera.
bool InCameraView(Ptr<Renderer> renderer) {
  // Without a renderer or a camera the answer is false, which ends both users: TakeOffFlight hides
  // the pelican and stops, and ReturnFlight stops pushing it outward.
  const Ptr<Camera> camera = Camera::Main();
  if (!renderer || !camera) return false;
  const Bounds bounds = renderer->WorldBounds();
  const Vec3 c = bounds.center, e = bounds.Extents();
  const Vec2 screen = Screen::Size();
  // Extents are half sizes, so a sprite centred on 0 with extents of 1 is probed at -2 and 2. The
  // margin keeps it flying until it is well past the edge instead of vanishing while partly
  // visible.
  for (const Vec3 point :
       {Vec3{c.x - 2 * e.x, c.y - 2 * e.y, c.z - 2 * e.z}, Vec3{c.x + 2 * e.x, c.y + 2 * e.y, c.z + 2 * e.z},
        Vec3{c.x - 2 * e.x, c.y + 2 * e.y, 0}, Vec3{c.x + 2 * e.x, c.y - 2 * e.y, 0}}) {
    const Vec3 at = camera->WorldToScreen(point);
    if (0 < at.x && at.x < screen.x && 0 < at.y && at.y < screen.y) return true;
  }
  return false;
}

/// The way out of the screen, up and to one side.
Vec3 FlightDirection(bool right, Vec3 fallback) {
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return fallback;
  const Vec2 screen = Screen::Size();
  const float size = camera->HalfHeight();
  // The sideways part follows the screen's aspect. At 1920 by 1080 with a half height of 5 this is
  // (8.89, 4), which normalises to about (0.91, 0.41). The max guards against a division by a zero
  // screen height.
  const Vec3 way{(right ? 1.f : -1.f) * size * screen.x / std::max(screen.y, 1.f), 0.8f * size, 0};
  const float length = std::sqrt(way.LengthSquared());
  // The result has length 1, so callers can scale it by speed and time; a camera of zero half
  // height gives a zero vector.
  return length > 0 ? way / length : Vec3{};
}

// Null both for a missing pelican and for one without the component, so a caller that finds a
// helper also knows that the pelican exists.
Ptr<PelicanHelper> HelperOf(Ptr<SpriteBase> pelican) {
  return pelican ? pelican->FindComponent<PelicanHelper>() : nullptr;
}

}  // namespace

/// What a slot's pelican was when first seen.
struct PelicanData {
  // Weak, so a flight that holds a copy of this data notices when the sprite is gone.
  Weak<SpriteBase> Sprite;
  /// World position of its renderer's object.
  Vec3 OriginalPos;
  // Both flights overwrite the x scale with 1 or -1 to turn the pelican, so its first value is
  // kept here for StandAtHome.
  float OriginalScaleX = 1;
  int32_t SortingLayer = 0;
};

/// Keeps each order slot's pelican in step with its express order: take-off when sent, return when its time is up,
/// reward until taken. It reacts to data events and timers only; every timer, step and routine ends with it.
class DROrderPelicanFly : public DataRenderer {
  REFLECTED(DROrderPelicanFly);

 public:
  Input<Int64> orderEntityUid;
  /// By order slot.
  std::vector<Weak<SpriteBase>> pelicans;
  /// World units a second, out and back.
  float m_Velocity = 3;
  float m_BackVelocity = 5;
  // Added to the recorded home position to give the point the return flight aims at.
  Vec3 offset;
  /// Layer slot + 1 places slot's pelican.
  Weak<Animator> positionAnim;
  // Flag names on positionAnim, indexed by slot. Landing clears the slot's flag and RewardSequence
  // sets it; a slot beyond the end of the list has none.
  std::vector<std::string> parameter;
  /// In ms.
  uint32_t clockAppearTime = 3000;
  // Runs from the landing until the reward shows and the pelican can be touched again.
  uint32_t rewardAppearTime = 1500;
  // Runs from the taking of the reward until it is hidden and the pelican starts its flying
  // animation.
  uint32_t pelicanJumpTime = 1000;
  // Runs on from the end of pelicanJumpTime. With the defaults the new box shows 1000 + 800 = 1800
  // ms after the reward was taken.
  uint32_t boxAppearTime = 800;

 protected:
  // Hides every listed pelican first, then shows those that have an order and are at home. A
  // pelican whose slot has no order stays hidden until OnEachItemAdd brings one.
  void Initialize() override {
    for (const Weak<SpriteBase>& each : pelicans) {
      const Ptr<SpriteBase> pelican = each;
      if (!pelican) continue;
      pelican->SetRenderState(false);
      const Ptr<PelicanHelper> helper = pelican->FindComponent<PelicanHelper>();
      if (!helper) {
        Log::Error("精灵上未找到PelicanHelper组件");
        continue;
      }
      SetActive(helper->clockObj, false);
      SetActive(helper->rewardObj, false);
      if (const Ptr<Animator> box = helper->boxAnim) box->Owner()->SetActive(false);
    }
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ref<Entity> entity = logic ? logic->GetEntity(orderEntityUid.Or(0)) : nullptr;
    m_Orders = entity ? entity->GetDynamicProperty<Orders>(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP) : nullptr;
    if (!m_Orders) return;
    RegisterCollectionEvent(m_Orders);
    const int64_t now = Time::NowMillisecond();
    for (const auto& [slot, order] : m_Orders->Value()) {
      // The slot travels with the event as its parameter, which is how OnEachValueChange knows the
      // order that changed. It is registered before the pelican is looked up, so a slot without a
      // pelican is watched too.
      RegisterChangeEvent(order->Members().DeliveryTime, Reference::New(slot));
      const Ptr<SpriteBase> pelican = Pelican(slot);
      if (!pelican) continue;
      // Must come before any flight moves the pelican, since what is recorded now is what it
      // returns to.
      Record(slot, pelican);
      const int64_t delivered = Int64Of(order->Members().DeliveryTime);
      const int64_t remaining = logic::ArrivalOf(order->Members()) - now;
      const bool home = remaining < 1;
      // An order that is back already gets 0, meaning no timer, and no return flight: its pelican
      // simply stands at home. One still under way is hidden until its timer brings it in.
      m_TimerMap[slot] = home ? 0 : AddBackTimer(remaining, "DROrderPelicanFly.Initialize");
      if (!home) m_Away.insert(slot);
      pelican->SetRenderState(home);
      if (const Ptr<PelicanHelper> helper = pelican->FindComponent<PelicanHelper>()) {
        // One of three parts shows: the clock while the order is away, the reward when it is back
        // with a delivery time above 0, and the box when it is home and was not sent.
        SetActive(helper->clockObj, !home);
        SetActive(helper->rewardObj, home && delivered > 0);
        if (const Ptr<Animator> box = helper->boxAnim) box->Owner()->SetActive(home && delivered < 1);
        SetIndex(*helper, slot);
      }
      // The comparison becomes a weight of 1 or 0. Slot 0 drives layer 1 and slot 2 drives layer
      // 3.
      if (const Ptr<Animator> place = positionAnim) place->SetLayerWeight(static_cast<int>(slot) + 1, delivered > 0);
    }
  }

  // DetachBox finds the pelican through m_PelicanDataMap, so this has to run before Dispose clears
  // that map; afterwards the loop would find nothing to detach.
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    for (const auto& [slot, data] : m_PelicanDataMap) DetachBox(slot);
  }

  // The timers' callbacks use this object and the routines move its pelicans, so they are ended
  // before the state they rely on is cleared.
  void Dispose() override {
    for (const auto& [slot, timer] : m_TimerMap) TimerManager::Remove(timer);
    for (auto& [slot, pending] : m_PelicanActionMap) TimerManager::Remove(pending.first);
    for (auto& [slot, routine] : m_PelicanRoutineMap) routine.Stop();
    m_TimerMap.clear();
    m_PelicanActionMap.clear();
    m_PelicanRoutineMap.clear();
    m_PelicanDataMap.clear();
    m_Away.clear();
    m_Orders = nullptr;
  }

  void Execute() override {}

  void OnEachItemAdd(const ItemEvent& item) override {
    // Items added to some other watched collection are ignored.
    if (!m_Orders || !Same(item.obj, m_Orders)) return;
    const int64_t slot = item.key.int64Value();
    const Ref<DSExpressOrder> order = m_Orders->GetItem(slot);
    if (!order) return;
    RegisterChangeEvent(order->Members().DeliveryTime, Reference::New(slot));
    const Ptr<SpriteBase> pelican = Pelican(slot);
    if (!pelican) return;
    // An existing record is kept: the pelican may have been moved since, and recording again would
    // take that place for its home.
    if (!m_PelicanDataMap.contains(slot)) Record(slot, pelican);
    pelican->SetRenderState(true);
    if (const Ptr<PelicanHelper> helper = pelican->FindComponent<PelicanHelper>()) {
      SetActive(helper->rewardObj, false);
      SetActive(helper->clockObj, false);
      if (const Ptr<Animator> box = helper->boxAnim) box->Owner()->SetActive(true);
      SetIndex(*helper, slot);
    }
  }

  // A change of delivery time selects the next stage of the slot. Changes that carry no slot are
  // ignored.
  void OnEachValueChange(const ValueChange& change) override {
    if (!change.param.Is<int64_t>()) return;
    const int64_t slot = change.param.int64Value();
    const Ref<DSExpressOrder> order = m_Orders ? m_Orders->GetItem(slot) : nullptr;
    if (!order) return Log::Error("订单数据为空 {0}", slot);
    // A cleared delivery time has two meanings, told apart by m_Away. If the pelican has left and
    // not landed, the send was undone; if it is home, the reward was taken.
    if (!logic::IsShipped(order->Members())) return m_Away.contains(slot) ? SendUndone(slot) : RewardSequence(slot);
    if (!IsBack(*order, Time::NowMillisecond())) return OrderStart(slot, *order);
    OrderBack(slot);
  }

 private:
  /// What the slot's pelican was when first seen; none before.
  const PelicanData* Flight(int64_t slot) const {
    const auto found = m_PelicanDataMap.find(slot);
    return found == m_PelicanDataMap.end() ? nullptr : &found->second;
  }
  /// What a flight of the slot's pelican starts from: a copy of its data, the pelican and its helper. None without
  /// the flight or the helper.
  struct Departure {
    // A copy, because a flight lasts over many frames and the map entry may be cleared or replaced
    // meanwhile.
    PelicanData data;
    Weak<SpriteBase> pelican;
    Weak<PelicanHelper> helper;
  };
  std::optional<Departure> DepartureOf(int64_t slot) const {
    const PelicanData* flight = Flight(slot);
    if (!flight) return std::nullopt;
    const Ptr<SpriteBase> pelican = flight->Sprite;
    const Ptr<PelicanHelper> helper = HelperOf(pelican);
    if (!helper) return std::nullopt;
    return Departure{*flight, pelican, helper};
  }
  // Looks in the recorded data, whereas Pelican looks in the configured list; a slot that was
  // never recorded gives null here even if the list has a pelican for it.
  Ptr<SpriteBase> FlyingPelican(int64_t slot) const {
    const PelicanData* flight = Flight(slot);
    return flight ? flight->Sprite.Get() : nullptr;
  }
  // Slots come from the order data, so both ends of the list are checked before indexing.
  Ptr<SpriteBase> Pelican(int64_t slot) const {
    return slot >= 0 && static_cast<size_t>(slot) < pelicans.size() ? pelicans[static_cast<size_t>(slot)].Get()
                                                                    : nullptr;
  }
  static Ptr<Renderer> RendererOf(const SpriteBase& sprite) { return sprite.renderer; }
  // The renderer's transform is what flies, so the sprite's own transform stays put unless there
  // is no renderer.
  static Ptr<Transform> BodyOf(const SpriteBase& sprite) {
    const Ptr<Renderer> renderer = RendererOf(sprite);
    return renderer ? renderer->GetTransform() : sprite.GetTransform();
  }
  static void Moved(Ptr<Transform> body) { body->Owner()->BroadcastTransformChanged(); }
  // DPExpressOrderInteractUid searches a pelican's parents for this number, so it has to equal the
  // order slot. Inactive children are numbered as well.
  static void SetIndex(const PelicanHelper& helper, int64_t slot) {
    if (const Ptr<Transform> parent = helper.parent) {
      for (const Ptr<PelicanIndex>& index : parent->Owner()->FindAllInChildren<PelicanIndex>(Inactive::Include)) {
        index->value = static_cast<int32_t>(slot);
      }
    }
  }
  // Overwrites what is there, so callers decide whether the slot may be recorded again. The
  // position is in world space, the scale is local.
  void Record(int64_t slot, Ptr<SpriteBase> pelican) {
    const Ptr<Transform> body = BodyOf(*pelican);
    const Ptr<Renderer> renderer = RendererOf(*pelican);
    m_PelicanDataMap[slot] = {.Sprite = pelican,
                              .OriginalPos = body->Position(),
                              .OriginalScaleX = body->LocalScale().x,
                              .SortingLayer = renderer ? renderer->sortingLayer : 0};
  }
  // The delay is limited to what 32 bits hold, about 49.7 days; a longer wait fires early, finds
  // the order not yet back, and tries again every 500 ms. The timer repeats until OnBackTimer or a
  // new stage removes it.
  uint32_t AddBackTimer(int64_t remaining, ProfilerTag tag) {
    return TimerManager::Add(
        this, static_cast<uint32_t>(std::clamp<int64_t>(remaining, 0, UINT32_MAX)), 500, 0, [this] { OnBackTimer(); },
        tag);
  }

  void OrderStart(int64_t slot, const DSExpressOrder& order) {
    if (!logic::IsShipped(order.Members())) return;
    const int64_t now = Time::NowMillisecond();
    if (IsBack(order, now)) return OrderBack(slot);
    const int64_t remaining = logic::ArrivalOf(order.Members()) - now;
    // Indexing creates an entry of 0 for a slot without a timer. The old timer goes first, so that
    // a slot has one at a time.
    TimerManager::Remove(m_TimerMap[slot]);
    m_TimerMap[slot] = AddBackTimer(remaining, "DROrderPelicanFly.OnOrderStart");
    // A flight still running would move the same body as the new one.
    m_PelicanRoutineMap[slot].Stop();
    m_PelicanRoutineMap[slot] = RoutineUtility::StartRoutine(nullptr, TakeOffFlight(this, slot));
    m_Away.insert(slot);
  }

  /// The order is no longer sent while its pelican is away: the send was undone, as when the server did not take it.
  /// Nothing was earned, so nothing of the flight is left: the pelican stands at home with the box, rather than flying
  /// off out of sight for good, or landing later with coins for a parcel that was never sent.
  void SendUndone(int64_t slot) {
    // From here on the pelican counts as home, so a later clearing of the delivery time is not
    // taken for another undone send.
    m_Away.erase(slot);
    TimerManager::Remove(std::exchange(m_TimerMap[slot], 0));
    m_PelicanRoutineMap[slot].Stop();
    // The waiting step is dropped without being run, unlike in DelayedStep. After a take-off it
    // would be the one that shows the clock, which must not appear over a pelican standing at
    // home.
    if (const auto pending = m_PelicanActionMap.find(slot); pending != m_PelicanActionMap.end()) {
      TimerManager::Remove(pending->second.first);
      m_PelicanActionMap.erase(pending);
    }
    // The step just dropped would have detached the box, so it is done here.
    DetachBox(slot);
    const std::optional<Departure> home = DepartureOf(slot);
    if (!home) return;
    const auto& [data, pelican, helper] = *home;
    StandAtHome(data, *helper);
    pelican->SetRenderState(true);
    pelican->SetInteractionState(true);
    SetActive(helper->clockObj, false);
    SetActive(helper->rewardObj, false);
    if (const Ptr<Animator> box = helper->boxAnim) {
      box->Owner()->SetActive(true);
      SetBool(helper->boxAnim, helper->deliver, false);
      if (const Ptr<SpriteBase> boxSprite = box->FindComponent<SpriteBase>()) boxSprite->layerSort = SortType::Auto;
    }
    // Back to the weight Initialize gives an order that was not sent.
    if (const Ptr<Animator> place = positionAnim) place->SetLayerWeight(static_cast<int>(slot) + 1, 0);
  }

  // Checks the order anew, because it may have changed between the timer being set and its firing.
  void OrderBack(int64_t slot) {
    const Ref<DSExpressOrder> order = m_Orders ? m_Orders->GetItem(slot) : nullptr;
    if (!order || !logic::IsShipped(order->Members()) || !IsBack(*order, Time::NowMillisecond())) return;
    // Ends a take-off that is still under way, so that the two flights do not pull the body in
    // different directions.
    m_PelicanRoutineMap[slot].Stop();
    m_PelicanRoutineMap[slot] = RoutineUtility::StartRoutine(nullptr, ReturnFlight(this, slot));
  }

  /// One order a firing: the first that is back and still has its timer.
  void OnBackTimer() {
    if (!m_Orders) return;
    const int64_t now = Time::NowMillisecond();
    for (const auto& [slot, order] : m_Orders->Value()) {
      if (!logic::IsShipped(order->Members()) || !IsBack(*order, now)) continue;
      const auto timer = m_TimerMap.find(slot);
      // A timer of 0 marks an order whose return has been started, so it is passed over and the
      // search goes on to the next slot.
      if (timer == m_TimerMap.end() || timer->second == 0 || !TimerManager::IsRunning(timer->second)) continue;
      TimerManager::Remove(timer->second);
      // Cleared before the return starts, so a further firing cannot start it twice. If slots 0
      // and 1 are due together and slot 1's timer fires first, slot 0 is served; slot 1 keeps its
      // timer and is served when that fires again 500 ms later.
      timer->second = 0;
      OrderBack(slot);
      return;
    }
  }

  /// At most one step waits for each slot: a new one first runs the one waiting.
  void DelayedStep(int64_t slot, uint32_t wait, std::function<void()> action) {
    if (const auto pending = m_PelicanActionMap.find(slot); pending != m_PelicanActionMap.end()) {
      // Taken out of the map before it runs, because the earlier step may itself call DelayedStep
      // for this slot and must not find itself waiting.
      const std::function<void()> earlier = std::move(pending->second.second);
      TimerManager::Remove(pending->second.first);
      m_PelicanActionMap.erase(pending);
      earlier();
    }
    // Each timer runs the step it was set for: a step that sets the next one while it runs at once, before the new
    // one is stored, keeps its own time.
    const uint32_t timer = TimerManager::Add(
        this, wait, 0, 1,
        [this, slot, step = action] {
          // Erased before the step runs, so that a step which sets the next one finds nothing
          // waiting. The callback runs its own copy, which outlives the erased entry.
          m_PelicanActionMap.erase(slot);
          step();
        },
        "DROrderPelicanFly.newAction");
    m_PelicanActionMap[slot] = {timer, std::move(action)};
  }

  /// Lifts the sprite's renderers to the sorting layer after the one it had.
  void LiftLayer(const PelicanData& data, SpriteBase& sprite) const {
    // Next means next in the list of layers, not the id plus one. With no later layer, or with an
    // own layer that is not listed, the renderers stay as they are.
    const auto& layers = kSortingLayers;
    const auto own = std::ranges::find(layers, data.SortingLayer, &display::SortingLayer::id);
    const auto next = own == std::end(layers) ? std::end(layers) : own + 1;
    if (next == std::end(layers) || next->id < 1) return;
    // Counted from the recorded layer rather than the current one, so lifting twice ends on the
    // same layer as lifting once.
    for (const Ptr<Renderer> renderer : sprite.Renderers()) renderer->sortingLayer = next->id;
  }

  void AttachBox(const PelicanHelper& helper, SpriteBase& pelican) {
    const Ptr<Animator> boxAnimator = helper.boxAnim;
    const Ptr<SpriteBase> box = boxAnimator ? boxAnimator->FindComponent<SpriteBase>() : nullptr;
    if (!box) return;
    // While attached, the box is sorted on top of its pelican and sorted again whenever the
    // pelican is. DetachBox ends only that subscription; layerSort has to be put back to Auto
    // separately.
    box->layerSort = SortType::OnTop;
    box->bottomSprite = &pelican;
    pelican.SetTopSpriteCount(static_cast<int32_t>(box->Renderers().size()));
    // AddUnique keeps a second take-off from subscribing the box twice.
    pelican.OnLayerSort.AddUnique(box, &SpriteBase::InitializeSortingLayer);
  }
  void DetachBox(int64_t slot) {
    const Ptr<SpriteBase> pelican = FlyingPelican(slot);
    const Ptr<PelicanHelper> helper = HelperOf(pelican);
    const Ptr<Animator> boxAnimator = helper ? Ptr<Animator>(helper->boxAnim) : nullptr;
    const Ptr<SpriteBase> box = boxAnimator ? boxAnimator->FindComponent<SpriteBase>() : nullptr;
    if (box) pelican->OnLayerSort.Remove(box, &SpriteBase::InitializeSortingLayer);
  }

  void TakeOff(int64_t slot, const PelicanData& data, const PelicanHelper& helper) {
    if (const Ptr<Animator> box = helper.boxAnim) {
      box->Owner()->SetActive(true);
      SetBool(helper.boxAnim, helper.deliver, true);
    }
    if (const Ptr<SpriteBase> pelican = data.Sprite) AttachBox(helper, *pelican);
    // The step looks the pelican and its helper up again, since either may be gone when the delay
    // is over.
    DelayedStep(slot, clockAppearTime, [this, slot] {
      const Ptr<SpriteBase> pelican = FlyingPelican(slot);
      const Ptr<PelicanHelper> helper = HelperOf(pelican);
      if (!helper) return;
      SetActive(helper->clockObj, true);
      SetBool(helper->clockAnim, helper->clockDisappear, false);
      if (const Ptr<SceneObject> clock = helper->clockObj) {
        // ReturnFlight switches this canvas off, so a second order of the slot needs it switched
        // on again.
        if (const Ptr<Canvas> canvas = clock->FindInChildren<Canvas>(Inactive::Include)) canvas->SetEnabled(true);
      }
      const Ptr<Animator> boxAnimator = helper->boxAnim;
      if (const Ptr<SpriteBase> box = boxAnimator ? boxAnimator->FindComponent<SpriteBase>() : nullptr) {
        box->layerSort = SortType::Auto;
      }
      DetachBox(slot);
    });
  }

  /// A generator of its own, seeded by the local clock's ticks: two flights that start in one tick take one side.
  static bool ChooseRight() { return Random::SeededByLocalTicks().Int32(0, 2) == 0; }

  /// Each one takes its owner and its slot, and ends when either is gone.
  static Routine TakeOffFlight(DROrderPelicanFly* self, int64_t slot) {
    // The raw pointer is used only before the first wait. After a wait the object may be gone, so
    // the weak reference is tested instead.
    const Weak<DROrderPelicanFly> owner(self);
    const std::optional<Departure> departure = self->DepartureOf(slot);
    if (!departure) co_return;
    // These names refer into departure, which lives in the routine's own frame and so remains
    // valid across the waits.
    const auto& [data, start, helper] = *departure;
    start->SetAllowCheckInView(true);
    SetBool(helper->animator, helper->pelicanDeliver, true, false);
    start->layerSort = SortType::None;
    self->LiftLayer(data, *start);
    self->TakeOff(slot, data, *helper);
    // A fixed time that does not follow clockAppearTime; with the default of 3000 ms both end at
    // about the same moment.
    co_await Wait::Seconds(3);
    if (!owner || !data.Sprite) co_return;
    const bool right = ChooseRight();
    {
      const Ptr<Transform> body = BodyOf(*data.Sprite.Get());
      const Vec3 scale = body->LocalScale();
      body->SetLocalScale({right ? 1.f : -1.f, scale.y, scale.z});
    }
    co_await Wait::EndOfFrame();
    while (owner) {
      const Ptr<SpriteBase> pelican = data.Sprite;
      if (!pelican) co_return;
      if (!InCameraView(RendererOf(*pelican))) {
        // The flight ends hidden and off the screen. The slot stays in m_Away, and the return
        // starts later from the order's timer.
        pelican->SetRenderState(false);
        co_return;
      }
      const Ptr<Transform> body = BodyOf(*pelican);
      const Vec3 away = body->Position() - data.OriginalPos;
      const float awayLength = std::sqrt(away.LengthSquared());
      const Vec3 direction = FlightDirection(right, awayLength > 0 ? away / awayLength : Vec3{0, 1, 0});
      // Scaling by the frame's time keeps the speed the same at any frame rate: 3 units a second
      // over a frame of 0.02 s is a step of 0.06.
      body->SetPosition(body->Position() + direction * (owner->m_Velocity * Frame::Delta()));
      Moved(body);
      co_await Wait::EndOfFrame();
    }
  }

  static Routine ReturnFlight(DROrderPelicanFly* self, int64_t slot) {
    const Weak<DROrderPelicanFly> owner(self);
    const std::optional<Departure> departure = self->DepartureOf(slot);
    if (!departure) co_return;
    const auto& [data, start, helper] = *departure;
    SetBool(helper->clockAnim, helper->clockDisappear, true);
    if (const Ptr<SceneObject> clock = helper->clockObj) {
      if (const Ptr<Canvas> canvas = clock->FindInChildren<Canvas>(Inactive::Include)) canvas->SetEnabled(false);
    }
    SetBool(helper->animator, helper->pelicanFly, true, false);
    start->layerSort = SortType::None;
    self->LiftLayer(data, *start);
    const Vec3 target = data.OriginalPos + self->offset;
    const bool right = ChooseRight();
    // Without a camera it comes in level from the chosen side.
    const Vec3 entry = FlightDirection(right, Vec3{right ? 1.f : -1.f, 0, 0});
    const Ptr<Transform> startBody = BodyOf(*start);
    // The take-off left the body beyond the edge, so it is put home first and the way out is
    // measured from there.
    startBody->SetPosition(data.OriginalPos);
    Moved(startBody);
    // Out of sight first, so that it comes in from the screen's edge.
    for (int guard = 0; guard < 10'000 && InCameraView(RendererOf(*start)); ++guard) {
      // Entry has length 1, so each pass moves one world unit. The limit of 10,000 passes ends the
      // loop even if the direction is zero and the pelican never leaves the view.
      startBody->SetPosition(startBody->Position() + entry);
    }
    start->SetAllowCheckInView(false);
    SpriteBase::EnterView(start);
    start->SetRenderState(true);
    start->SetVisible(true);
    co_await Wait::EndOfFrame();
    while (owner) {
      const Ptr<SpriteBase> pelican = data.Sprite;
      if (!pelican) co_return;
      const Ptr<Transform> body = BodyOf(*pelican);
      const Vec3 scale = body->LocalScale();
      // The opposite sign to the take-off, so that a pelican entering from the right faces left.
      body->SetLocalScale({right ? -1.f : 1.f, scale.y, scale.z});
      const Vec3 at = body->Position();
      // Distance is measured in the plane; the depth the body has is kept through the flight and
      // when it reaches the target.
      const Vec3 toTarget{target.x - at.x, target.y - at.y, 0};
      const float distance = std::sqrt(toTarget.LengthSquared());
      const Vec3 step = distance > 0 ? toTarget / distance * (owner->m_BackVelocity * Frame::Delta()) : Vec3{};
      // Detects a step that would overshoot. With (3, 4) left, 5 units a second and a frame of
      // 0.02 s, the step is (0.06, 0.08) and it flies on; with (0.03, 0.04) left, the same step
      // passes the target and it lands.
      const bool passedX = std::abs(step.x) >= std::abs(toTarget.x), passedY = std::abs(step.y) >= std::abs(toTarget.y);
      // What is left after this step: within a hundredth it lands now.
      const Vec3 left = toTarget - step;
      if (!passedX && !passedY && std::abs(left.x) > 0.01f && std::abs(left.y) > 0.01f) {
        body->SetPosition(at + step);
        Moved(body);
        co_await Wait::EndOfFrame();
        continue;
      }
      body->SetPosition({target.x, target.y, at.z});
      Moved(body);
      owner->Landing(slot, data, *helper);
      co_return;
    }
  }

  void Landing(int64_t slot, const PelicanData& data, const PelicanHelper& helper) {
    const Ptr<SpriteBase> pelican = data.Sprite;
    if (!pelican) return;
    m_Away.erase(slot);  // home: what the order brought may be taken from now on
    // Not to be touched until the delayed step below has shown the reward and turned interaction
    // on again.
    pelican->SetInteractionState(false);
    StandAtHome(data, helper);
    const Ptr<Transform> body = BodyOf(*pelican);
    if (const Ptr<Animator> place = positionAnim) {
      place->SetLayerWeight(static_cast<int>(slot) + 1, 1);
      // The counterpart of RewardSequence, which sets this flag when the reward has been taken.
      if (static_cast<size_t>(slot) < parameter.size()) place->SetBool(parameter[static_cast<size_t>(slot)], false);
    }
    // Comes after StandAtHome, which sets the recorded world position; the place that counts in
    // the end is the local origin under the body's parent.
    body->SetLocalPosition({});
    // Holds just a weak sprite and finds the helper again, so it does nothing if the pelican is
    // gone by then.
    DelayedStep(slot, rewardAppearTime, [sprite = data.Sprite] {
      const Ptr<SpriteBase> each = sprite;
      const Ptr<PelicanHelper> helper = HelperOf(each);
      if (!helper) return;
      each->SetInteractionState(true);
      SetActive(helper->rewardObj, true);
      SetBool(helper->rewardAnim, helper->rewardDisappear, false);
    });
  }

  /// At its place, facing and sorted as it was first seen, and no longer flying.
  static void StandAtHome(const PelicanData& data, const PelicanHelper& helper) {
    const Ptr<SpriteBase> pelican = data.Sprite;
    if (!pelican) return;
    const Ptr<Transform> body = BodyOf(*pelican);
    body->SetPosition(data.OriginalPos);
    Moved(body);
    const Vec3 scale = body->LocalScale();
    body->SetLocalScale({data.OriginalScaleX, scale.y, scale.z});
    // The sort type and the recorded layer are put back before InitializeSortingLayer, so that it
    // works from the home values and not from the lifted ones of the flight.
    pelican->layerSort = SortType::Auto;
    if (const Ptr<Renderer> renderer = RendererOf(*pelican)) renderer->sortingLayer = data.SortingLayer;
    pelican->InitializeSortingLayer();
    SetBool(helper.animator, helper.pelicanFly, false, false);
    SetBool(helper.animator, helper.pelicanDeliver, false, false);
  }

  // Runs when the delivery time is cleared while the pelican is home: the reward opens, then
  // disappears as the pelican makes its flying move, then a new box appears.
  void RewardSequence(int64_t slot) {
    const Ptr<SpriteBase> pelican = Pelican(slot);
    const Ptr<PelicanHelper> helper = HelperOf(pelican);
    if (!helper) return;
    if (const Ptr<Animator> reward = helper->rewardAnim) {
      reward->Update();
      if (!helper->rewardOpen.empty()) reward->SetTrigger(helper->rewardOpen);
    }
    // Off while the reward opens, so that the pelican cannot be used again before the step below
    // hides the reward.
    pelican->SetInteractionState(false);
    DelayedStep(slot, pelicanJumpTime, [this, slot, sprite = Weak<SpriteBase>(pelican)] {
      const Ptr<SpriteBase> each = sprite;
      const Ptr<PelicanHelper> helper = HelperOf(each);
      if (!helper) return;
      // Reset while still active, so that the next reward does not begin in the opened state.
      if (const Ptr<Animator> reward = helper->rewardAnim) reward->Rebind();
      SetActive(helper->rewardObj, false);
      if (const Ptr<Animator> place = positionAnim) {
        if (static_cast<size_t>(slot) < parameter.size()) place->SetBool(parameter[static_cast<size_t>(slot)], true);
      }
      SetBool(helper->animator, helper->pelicanFly, true);
      each->SetInteractionState(true);
      // Set from inside the running step, whose own entry is already erased, so nothing is run
      // early and the box waits its full time.
      DelayedStep(slot, boxAppearTime, [sprite] {
        const Ptr<SpriteBase> again = sprite;
        const Ptr<PelicanHelper> parts = HelperOf(again);
        if (!parts) return;
        if (const Ptr<Animator> box = parts->boxAnim) box->Owner()->SetActive(true);
        SetBool(parts->boxAnim, parts->deliver, false);
        // Ends the flying animation that the previous step began.
        SetBool(parts->animator, parts->pelicanFly, false);
      });
    });
  }

  // Null when the entity or its order map was not found, and again after Dispose; the handlers
  // check it before use.
  Ref<Orders> m_Orders;
  // Filled when a slot's pelican is first seen and kept until Dispose, through any number of
  // orders.
  std::map<int64_t, PelicanData> m_PelicanDataMap;
  // The timer that awaits each slot's return; 0 when there is none.
  std::map<int64_t, uint32_t> m_TimerMap;
  std::map<int64_t, RoutineHandle> m_PelicanRoutineMap;
  // The id of the waiting timer with its step. The step is kept here too, so that DelayedStep can
  // run it early when another one follows.
  std::map<int64_t, std::pair<uint32_t, std::function<void()>>> m_PelicanActionMap;
  /// The slots whose pelican has left with its order and not yet landed.
  std::set<int64_t> m_Away;
};

DESCRIBE(DROrderPelicanFly, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(orderEntityUid), "订单实体")
    .Field(FIELD(pelicans), "鹈鹕")
    .Field(FIELD(m_Velocity), "飞出速度")
    .Field(FIELD(m_BackVelocity), "飞回速度")
    .Field(FIELD(offset), "偏移")
    .Field(FIELD(positionAnim), "位置动画")
    .Field(FIELD(parameter), "参数")
    .Field(FIELD(clockAppearTime), "时钟出现时间")
    .Field(FIELD(rewardAppearTime), "奖励出现时间")
    .Field(FIELD(pelicanJumpTime), "鹈鹕跳跃时间")
    .Field(FIELD(boxAppearTime), "箱子出现时间");

}  // namespace project
