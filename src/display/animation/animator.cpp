/*
 * Runs a controller on its object: each frame it advances the layers, moves them between states
 * and writes the blended result to the animated fields. Update takes each layer through
 * UpdateLayer and Settle, and blends once all are done. Moves do not call behaviours directly but
 * queue notices, which DeliverNotices hands out between the steps. A handler may call back into
 * the animator to play a state, update again or start it over. StartOver rebuilds the values and
 * layers, so a false result from a step must end the update at once.
 */
#include "display/animation/animator.h"

#include "engine/scene/instantiate.h"

namespace display {
namespace {

using ParameterType = AnimatorParameter::Type;

/// More than this in one update is taken for a loop.
constexpr int kMostMovesPerLayer = 32;

// NaN and infinity become 0 as well, so a bad delta, speed or start time cannot spread into the
// layers.
float FiniteAmount(float value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

DESCRIBE(Animator, "Engine").With(OnePerObject()).Field(FIELD_AS(m_Controller, "controller")).Field(FIELD(speed));

void Animator::SetController(Ref<AnimatorController> controller) {
  m_Controller = std::move(controller);
  OnFieldsChanged();
}

std::span<const AnimatorParameter> Animator::Parameters() const {
  return m_Adopted ? m_Adopted->Parameters() : std::span<const AnimatorParameter>();
}

float Animator::GetFloat(AnimatorName name) const {
  return static_cast<float>(ReadParameter(name, ParameterType::Float));
}
int32_t Animator::GetInt(AnimatorName name) const { return ToInt32(ReadParameter(name, ParameterType::Int)); }
bool Animator::GetBool(AnimatorName name) const { return ReadParameter(name, ParameterType::Bool) != 0; }
void Animator::SetFloat(AnimatorName name, float value) { WriteParameter(name, ParameterType::Float, value); }
void Animator::SetInt(AnimatorName name, int32_t value) { WriteParameter(name, ParameterType::Int, value); }
void Animator::SetBool(AnimatorName name, bool value) { WriteParameter(name, ParameterType::Bool, value); }
void Animator::SetTrigger(AnimatorName name) { WriteParameter(name, ParameterType::Trigger, 1); }
void Animator::ResetTrigger(AnimatorName name) { WriteParameter(name, ParameterType::Trigger, 0); }

std::optional<size_t> Animator::FindParameter(AnimatorName name, ParameterType type) const {
  const std::span<const AnimatorParameter> parameters = Parameters();
  const auto found = std::ranges::find(parameters, name.hash, &AnimatorParameter::nameHash);
  if (found == parameters.end()) return std::nullopt;
  const bool fits = found->type == type || (found->type == ParameterType::Trigger && type == ParameterType::Bool);
  return fits ? std::optional<size_t>(found - parameters.begin()) : std::nullopt;
}

double Animator::ReadParameter(AnimatorName name, ParameterType type) const {
  // A double holds each int32 and each float exactly, so one array serves all types. It runs
  // parallel to Parameters().
  const std::optional<size_t> index = FindParameter(name, type);
  return index ? m_Values[*index] : 0;
}

void Animator::WriteParameter(AnimatorName name, ParameterType type, double value) {
  if (const std::optional<size_t> index = FindParameter(name, type)) m_Values[*index] = value;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (HasLayer(layer)) m_Layers[layer].weight = weight > 0 ? Clamp01(weight) : 0;
}

AnimatorState Animator::CurrentState(int layer) const {
  return m_Initialized && HasLayer(layer) ? m_Layers[layer].Current().Snapshot() : AnimatorState();
}

Ptr<AnimationClip> Animator::CurrentClip(int layer) const {
  return m_Initialized && HasLayer(layer) ? m_Layers[layer].Current().state->clip.Get() : nullptr;
}

std::vector<Ptr<AnimationClip>> Animator::PlayingClips(int layer) const {
  return m_Initialized && HasLayer(layer) ? m_Layers[layer].Clips() : std::vector<Ptr<AnimationClip>>();
}

void Animator::Play(AnimatorName state, int layer, float normalizedTime) {
  for (int each = 0; each < LayerCount(); ++each) {
    if (layer != kAnyLayer && layer != each) continue;
    const Node* node = m_Adopted->Layers()[each].machine->Find(state);
    if (!node) continue;
    // Only noted here; UpdateLayer or Settle makes the move. The first layer that has the state
    // takes it, and a second Play before then replaces the request.
    m_Layers[each].request = {&node->StartState(), FiniteAmount(normalizedTime)};
    return;
  }
  Log::Warning("{0} has no state \"{1}\" to play", *this, state);
}

void Animator::Rebind() {
  m_Blender.Release();
  StartOver();
  Initialize();
}

void Animator::OnEnabled() {
  OnFieldsChanged();
  Initialize();
}

void Animator::OnDisabled() {
  if (!IsOnActiveObject()) StartOver();
}

void Animator::OnFieldsChanged() {
  if (Same(m_Adopted, m_Controller)) return;
  m_Adopted = m_Controller;
  m_Behaviours.clear();
  if (m_Adopted) {
    // Each animator has its own clones, so two that share a controller do not share behaviour
    // fields. They keep the controller's order, since nodes refer to behaviours by index.
    for (const auto& original : m_Adopted->Behaviours())
      m_Behaviours.push_back(Cast<StateBehaviour>(CloneFields(*original)));
  }
  StartOver();
  m_Blender.Release();
  if (IsRunning()) Initialize();
}

void Animator::Initialize() {
  if (!m_Adopted || !IsOnActiveObject()) return;
  m_Initialized = true;
  JoinPhase(Phase::Animators, *this);
}

void Animator::StartOver() {
  // Tells each update still on the stack that its layers are gone: DeliverNotices compares this
  // with the count it saw before calling a handler.
  ++m_Restarts;
  m_Initialized = false;
  m_Notices.clear();
  m_NextNotice = 0;
  m_Values.clear();
  m_Layers.clear();
  if (!m_Adopted) return;
  for (const AnimatorParameter& parameter : m_Adopted->Parameters()) m_Values.push_back(parameter.initial);
  for (const AnimatorController::Layer& layer : m_Adopted->Layers()) m_Layers.emplace_back(layer);
}

bool Animator::StaysInPhase() {
  // A disabled component gets no hook when its object is deactivated, so it stays here to notice.
  if (m_Initialized && !IsOnActiveObject()) StartOver();
  return m_Initialized;
}

void Animator::StepFrame() {
  if (IsRunning()) Update(Frame::Delta());
}

void Animator::Update(float seconds) {
  Initialize();
  if (!m_Initialized || !IsOnActiveObject()) return;
  // With 3 layers this allows 96 moves in all, shared by the layers and by nested updates.
  if (m_UpdateDepth == 0) m_MovesLeft = kMostMovesPerLayer * LayerCount();
  if (m_UpdateDepth > 0 && !SpendMove()) return;
  const ScopedValue depth(m_UpdateDepth, m_UpdateDepth + 1);

  // A nested update first delivers what the outer one still owes, which keeps the handlers' calls
  // in order.
  if (!DeliverNotices()) return;
  const double scaled = double{FiniteAmount(seconds)} * FiniteAmount(speed);
  for (int layer = 0; layer < LayerCount(); ++layer) {
    if (!UpdateLayer(layer, scaled)) return;
  }
  // Only after all layers have settled, so a restart in any of them ends this update before it
  // writes anything.
  for (const LayerPlayer& layer : m_Layers) layer.AddTo(m_Blender, *Owner());
  m_Blender.Write();
}

bool Animator::UpdateLayer(int layer, double seconds) {
  LayerPlayer& player = m_Layers[layer];
  if (!player.entered || player.request) {
    // The first update enters the state that the layer begins with, unless Play asked for another.
    // The request is cleared before handlers run, so that a Play from one of them is kept for
    // Settle.
    Move(layer, std::exchange(player.request, {}).value_or(player.Current()), 0);
    // On false, the player may refer to a layer that StartOver has destroyed, so it must not be
    // touched again.
    if (!DeliverNotices()) return false;
  }

  player.Advance(seconds);
  player.CollectCues(m_Values, m_DueCues);
  for (Ref<ClipCue>& cue : m_DueCues) m_Notices.push_back({.kind = Notice::Kind::Event, .cue = std::move(cue)});
  m_DueCues.clear();
  return DeliverNotices() && Settle(layer);
}

bool Animator::Settle(int layer) {
  LayerPlayer& player = m_Layers[layer];
  do {
    const LayerPlayer::Transition* transition = player.FindTransition(m_Values);
    // The order of the tests matters: a layer with nothing to do spends no move. When the moves
    // run out the result is still true, so the update goes on to blend.
    if ((!player.request && !transition) || !SpendMove()) return true;
    if (player.request) {
      Move(layer, *std::exchange(player.request, {}), 0);
      // In a do loop this goes to the condition, so the notices of this move are delivered before
      // the next one.
      continue;
    }
    // Cleared before the handlers run, so one that sets the trigger again is not undone. The
    // layers share these values, so a later layer no longer sees the trigger.
    for (const AnimatorController::Condition& condition : transition->conditions) {
      if (Parameters()[condition.parameter].type == ParameterType::Trigger) m_Values[condition.parameter] = 0;
    }
    Move(layer, {transition->to}, transition->fade);
  } while (DeliverNotices());
  return false;
}

bool Animator::SpendMove() {
  if (m_MovesLeft-- > 0) return true;
  if (!std::exchange(m_LoopReported, true)) {
    Log::Error("{0}: a loop of instant transitions in {1} was cut off", *this, *m_Adopted);
  }
  return false;
}

void Animator::Move(int layer, LayerPlayer::Position to, float fade) {
  LayerPlayer& player = m_Layers[layer];
  const Node* from = std::exchange(player.entered, true) ? player.Current().state : nullptr;
  // Comes before MoveTo, while Current() still tells of the state being left.
  if (from) AnnounceExit(layer, player.Current(), *to.state);
  player.MoveTo(to, fade);
  AnnounceEntry(layer, from);
}

void Animator::AnnounceExit(int layer, const LayerPlayer::Position& from, const Node& to) {
  // Behaviours on the machines around a state hear of it too, innermost first.
  for (const Node* node = from.state; node; node = node->parent) {
    Announce(Notice::Kind::StateExit, *node, from.Snapshot(), layer);
  }
  // From Base.Combat.Slash to Base.Run this exits Combat but not Base. It ends at the latest at
  // the layer's own machine, which holds both states.
  for (const Node* machine = from.state->parent; !to.IsWithin(*machine); machine = machine->parent) {
    Announce(Notice::Kind::MachineExit, *machine, {.pathHash = machine->pathHash});
  }
}

void Animator::AnnounceEntry(int layer, const Node* from) {
  const LayerPlayer::Position& to = m_Layers[layer].Current();
  AnnounceMachineEntries(*to.state->parent, from);
  for (const Node* node = to.state; node; node = node->parent) {
    Announce(Notice::Kind::StateEnter, *node, to.Snapshot(), layer);
  }
}

void Animator::AnnounceMachineEntries(const Node& machine, const Node* from) {
  if (!machine.parent || (from && from->IsWithin(machine))) return;
  // Outer machines come first: from Base.Run to Base.Combat.Air.Dive, Combat is entered and then
  // Air. The layer's own machine has no parent and is never announced.
  AnnounceMachineEntries(*machine.parent, from);
  Announce(Notice::Kind::MachineEnter, machine, {.pathHash = machine.pathHash});
}

void Animator::Announce(Notice::Kind kind, const Node& carrier, const AnimatorState& state, int layer) {
  for (const size_t index : carrier.behaviours) m_Notices.push_back({kind, m_Behaviours[index], state, layer});
}

bool Animator::DeliverNotices() {
  const uint32_t restarts = m_Restarts;
  while (m_NextNotice < m_Notices.size()) {
    // Moved out before the call, as a handler's nested update may grow or empty the queue
    // meanwhile.
    const Notice notice = std::move(m_Notices[m_NextNotice++]);
    Guarded([&] { Deliver(notice); });
    if (restarts != m_Restarts || !Owner()) return false;
  }
  m_Notices.clear();
  m_NextNotice = 0;
  return true;
}

void Animator::Deliver(const Notice& notice) {
  switch (notice.kind) {
    case Notice::Kind::StateExit:
      return notice.behaviour->OnStateExit(*this, notice.state, notice.layer);
    case Notice::Kind::MachineExit:
      return notice.behaviour->OnMachineExit(*this, notice.state.pathHash);
    case Notice::Kind::MachineEnter:
      return notice.behaviour->OnMachineEnter(*this, notice.state.pathHash);
    case Notice::Kind::StateEnter:
      return notice.behaviour->OnStateEnter(*this, notice.state, notice.layer);
    case Notice::Kind::Event:
      return notice.cue->Send(Owner());
  }
}

}  // namespace display
