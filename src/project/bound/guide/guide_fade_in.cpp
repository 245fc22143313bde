/*
 * Keeps a guide element invisible until it may play, then plays it under a mask with clicks
 * blocked. Initialize remembers the canvas group of an unseen element, and OnLateUpdate zeroes it;
 * Execute reads the parameter's value and starts Show, which waits, writes the parameter and
 * follows the animator into and out of stateName. SetMaskState and SetReceivers are called in
 * pairs around the showing and ignore a call that changes nothing, so Dispose can undo a routine
 * stopped halfway. The seen flag is read from a global variable, while the end is reported through
 * statusStorage.
 */
#include "project/bound/guide/guide_fade_in.h"

#include "base/system/fresh_start.h"
#include "display/ui/graphics/image.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_root.h"
#include "project/base/global_variable.h"
#include "project/base/holds.h"
#include "project/talk_window/talk_controller.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

DESCRIBE(DRGuideFadeIn, "Project.Tarnwick.DataRenderer")
    .Implements<ISourceDataType>()
    .Field(FIELD(variableId), GlobalVariableIdAttribute{})
    .Field(FIELD(animator))
    .Field(FIELD(layerIndex))
    .Field(FIELD(stateName))
    .Field(FIELD(parameterName))
    .Field(FIELD(typeName))
    .Field(FIELD(parameterDataProvider), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(statusStorage))
    .Field(FIELD(maskTrans))
    .Field(FIELD(audioEvent));

ON_FRESH_START(GuideFadeInPrevent) { DRGuideFadeIn::ForgetGoneHolders(); }

ON_LOAD(GuideFadeInHolds) {
  Holds::Register(Holds::Waiting::GuideFadeIn, &DRGuideFadeIn::AddToPreventList, &DRGuideFadeIn::RemoveFromPreventList);
}

namespace {

// A variable that is absent or not a Boolean counts as not seen.
bool SeenFlag(int64_t variableId) {
  const Ptr<Boolean> seen = As<Boolean>(GlobalVariable::GetVariable(variableId));
  return seen && seen->Value();
}

}  // namespace

// The name is looked up once and the result kept, even an empty list for an unknown type. Of "A|B"
// only "B" is looked up; a name without a bar is looked up whole.
DRGuideFadeIn::Types DRGuideFadeIn::SourceType() const {
  if (typeName.empty()) return TypesOf<Boolean, Int64, Double>();
  if (!m_SourceTypes) {
    const size_t bar = typeName.find('|');
    const TypeInfo* type = TypeRegistry::Find(bar == std::string::npos ? typeName : typeName.substr(bar + 1));
    m_SourceTypes = type ? Types{type} : Types{};
  }
  return *m_SourceTypes;
}

// The group of an earlier run gets its alpha back first, since the animator may have changed or
// the guide been seen meanwhile. Without an animator the status is still written, but nothing is
// hidden.
void DRGuideFadeIn::Initialize() {
  if (const Ptr<CanvasGroup> group = m_CanvasGroup) group->SetAlpha(1);
  m_CanvasGroup = nullptr;
  const bool seen = SeenFlag(variableId);
  if (statusStorage) statusStorage->SetValue(seen);
  if (!animator) return;
  if (seen) return animator->SetEnabled(false);
  m_CanvasGroup = Group();
}

// Repeated every frame, because anything that raises the alpha meanwhile would reveal the element
// early. It ends when Show clears m_CanvasGroup.
void DRGuideFadeIn::OnLateUpdate() {
  const Ptr<CanvasGroup> group = m_CanvasGroup;
  if (group && group->IsRunning() && group->Alpha() > 0) group->SetAlpha(0);
}

// One routine at a time: a value that arrives while Show runs is dropped, as Show keeps the one it
// started with. An input that is null or of another type is passed on as false.
void DRGuideFadeIn::Execute() {
  if (SeenFlag(variableId) || !animator || m_DelayRoutine.IsRunning()) return;
  animator->SetEnabled(true);
  Value value = false;
  const Ptr<Object> given = parameterDataProvider.Value();
  if (const Ptr<Int64> number = As<Int64>(given)) value = number->Value();
  if (const Ptr<Double> number = As<Double>(given)) value = number->Value();
  if (const Ptr<Boolean> flag = As<Boolean>(given)) value = flag->Value();
  m_DelayRoutine = StartRoutine(Show(value));
}

void DRGuideFadeIn::Dispose() {
  m_DelayRoutine.Stop();
  // Stopped while it showed: nothing would give the form its layer back or let clicks through again.
  SetMaskState(false);
  SetReceivers(true);
}

Ptr<CanvasGroup> DRGuideFadeIn::Group() const { return animator ? animator->FindComponent<CanvasGroup>() : nullptr; }

bool DRGuideFadeIn::Prevented() {
  if (TalkController::IsShowing()) return true;
  return HeldBack::Prevented();
}

// A form covers this one when it is open, visible, and neither its layer nor its sibling index is
// lower. Forms of another thousand of layers count only if they close on a scene change: were
// DefaultLayer 2000, layers 2000 to 2999 would be the band. If its own form is not among the open
// ones, the guide counts as covered and goes on waiting.
bool DRGuideFadeIn::Covered(const Ptr<Form>& form, int index) const {
  bool foundOwn = false;
  const int32_t band = FormManager::DefaultLayer / 1000;
  for (const Ptr<Form>& other : FormManager::AllForms()) {
    if (!other->IsOpen()) continue;
    if (Same(other, form)) {
      foundOwn = true;
      continue;
    }
    if (other->Layer() / 1000 != band && !other->CloseOnSceneChange()) continue;
    if (other->Layer() >= form->Layer() && other->Owner()->SiblingIndex() >= index && other->IsVisible()) return true;
  }
  return !foundOwn;
}

void DRGuideFadeIn::WriteParameter(const Value& value) {
  if (!animator || parameterName.empty()) return;
  std::visit(
      [&](auto plain) {
        using T = decltype(plain);
        if constexpr (std::is_same_v<T, bool>) animator->SetBool(parameterName, plain);
        // Only the low 32 bits survive: 4294967301 is written as 5. ParameterHolds casts alike, so
        // the comparison still matches.
        if constexpr (std::is_same_v<T, int64_t>) animator->SetInt(parameterName, static_cast<int32_t>(plain));
        if constexpr (std::is_same_v<T, double>) animator->SetFloat(parameterName, static_cast<float>(plain));
      },
      value);
}

bool DRGuideFadeIn::ParameterHolds(const Value& value) const {
  if (!animator) return false;
  // WriteParameter writes nothing without a name, so waiting for a match would never end.
  if (parameterName.empty()) return true;
  return std::visit(
      [&](auto plain) {
        using T = decltype(plain);
        if constexpr (std::is_same_v<T, bool>) return animator->GetBool(parameterName) == plain;
        if constexpr (std::is_same_v<T, int64_t>) return animator->GetInt(parameterName) == static_cast<int32_t>(plain);
        // Floats are compared with a tolerance: for 0.5, a reading of 0.500001 holds and 0.5001
        // does not.
        if constexpr (std::is_same_v<T, double>)
          return std::abs(animator->GetFloat(parameterName) - static_cast<float>(plain)) < 0.00001f;
      },
      value);
}

void DRGuideFadeIn::SetReceivers(bool enabled) {
  // Only receivers it turned off are turned on again: before it blocks them, one that is off is somebody else's.
  if (m_Blocking == !enabled) return;
  m_Blocking = !enabled;
  for (const Weak<CanvasRaycaster>& receiver : m_Receivers)
    if (receiver) receiver->SetEnabled(enabled);
}

void DRGuideFadeIn::SetMaskState(bool masked) {
  const Ptr<Image> mask = maskTrans ? maskTrans->FindComponent<Image>() : nullptr;
  if (!mask || !animator || masked == m_Masked) return;
  const Ptr<SceneObject> element = animator->Owner();
  const Ptr<Form> form = element->FindInParents<Form>(Inactive::Include);
  m_Masked = masked;
  if (masked) {
    // Place and layer are noted before the move, since SetParent and SetLayer overwrite them.
    m_OriginParent = element->Parent();
    m_OriginSiblingIndex = element->SiblingIndex();
    if (form) {
      m_FormLayer = form->Layer();
      form->SetLayer(INT32_MAX);
    }
    element->SetParent(maskTrans->Owner(), Keep::WorldPose);
    mask->SetEnabled(true);
    return;
  }
  // The form is the one the element belongs to by its old parent.
  const Ptr<SceneObject> parent = m_OriginParent;
  if (const Ptr<Form> origin = parent ? parent->FindInParents<Form>(Inactive::Include) : form)
    origin->SetLayer(m_FormLayer);
  if (parent) {
    // Parent first: the sibling index counts among the children of the old parent.
    element->SetParent(parent, Keep::WorldPose);
    element->SetSiblingIndex(m_OriginSiblingIndex);
  }
  mask->SetEnabled(false);
}

Routine DRGuideFadeIn::Show(Value value) {
  bool retry = false;
  const Weak<Form> form = Owner()->FindInParents<Form>(Inactive::Include);
  // Taken before the parameter is written, so that a held-back guide can be rewound to it.
  const int32_t startState = animator->CurrentState(layerIndex).nameHash;
  // Gathered once per run, inactive ones included; a receiver added later is not blocked.
  m_Receivers.clear();
  if (const Ptr<FormRoot> root = FormRoot::Instance())
    for (const Ptr<CanvasRaycaster>& receiver : root->FindAllInChildren<CanvasRaycaster>(Inactive::Include))
      m_Receivers.push_back(receiver);
  co_await Wait::NextFrame();
  const auto inShownState = [this] { return animator && animator->CurrentState(layerIndex).Is(stateName); };
  for (;;) {
    if (!animator) co_return;
    if (!animator->Enabled()) animator->SetEnabled(true);
    // The animator is tested again after each wait, as it may be destroyed while the routine
    // sleeps.
    while (animator && (SceneLoadingForCircularForm::IsLoading || !animator->IsInitialized() ||
                        !animator->IsRunning() || Prevented()))
      co_await Wait::NextFrame();
    // An element outside any form skips this wait. The sibling index is read once, before the
    // waiting starts.
    if (const Ptr<Form> own = form) {
      const int index = own->Owner()->SiblingIndex();
      while (form && Covered(form, index)) co_await Wait::NextFrame();
    }
    if (!animator) co_return;
    if (!retry) {
      WriteParameter(value);
      // A parameter that does not read back as written sends the routine through all the waits
      // again, a frame later.
      if (!ParameterHolds(value)) {
        co_await Wait::NextFrame();
        continue;
      }
    }
    retry = false;

    bool interrupted = false;
    while (animator && !inShownState()) {
      if (!animator->Enabled()) animator->SetEnabled(true);
      if (Prevented()) {
        // Held back before the state was reached: the mask, sound and blocking below are skipped,
        // and the element goes straight to the rewind.
        interrupted = true;
        break;
      }
      if (!retry) WriteParameter(value);
      co_await Wait::NextFrame();
    }
    if (!animator) co_return;
    if (!interrupted) {
      if (const Ptr<CanvasGroup> group = Group()) group->SetAlpha(1);
      // Otherwise OnLateUpdate would set the alpha to 0 again in the same showing.
      m_CanvasGroup = nullptr;
      SetMaskState(true);
      if (audioEvent) audioEvent->Post();
      SetReceivers(false);
      while (inShownState() && !Prevented()) co_await Wait::NextFrame();
      SetMaskState(false);
      SetReceivers(true);
      // Leaving the state finishes the guide, even if something holds it back in the same frame;
      // an animator that is gone counts as having left. Still in the state, it was interrupted and
      // is rewound.
      if (!inShownState()) {
        if (statusStorage) statusStorage->SetValue(true);
        co_return;
      }
    }
    // Held back: hidden and rewound until nothing holds it back, then shown again without writing the parameter.
    if (const Ptr<CanvasGroup> group = Group()) group->SetAlpha(0);
    animator->Play(startState, layerIndex);
    // The animator stays on for one more frame to take up the start state, since a disabled one
    // does not advance.
    co_await Wait::NextFrame();
    if (animator) animator->SetEnabled(false);
    while (Prevented()) co_await Wait::NextFrame();
    if (const Ptr<CanvasGroup> group = Group()) group->SetAlpha(1);
    retry = true;
    // The loop then starts over, so loading, holds and covering forms are checked again before the
    // next showing.
    if (animator) animator->SetEnabled(true);
    co_await Wait::NextFrame();
  }
}

}  // namespace project
