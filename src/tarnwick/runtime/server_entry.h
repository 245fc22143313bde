#pragma once

#include "orvanta/thread/work.h"
#include "tarnwick/common.h"

namespace tarnwick {

/// Runs `apply` on the worker: at once if that is the caller and has no transaction open. A requester that has merged
/// part of a message hands the rest over from there, and the next message must not get in between.
void DoAtNextChance(Ptr<RefCounted> owner, std::function<void()> apply, ProfilerTag tag);

/// Applies one entry of a server's message in a layer of its own, whole or not at all, so that a bad one costs the
/// others nothing. What `apply` throws is logged with the entry's kind and key. Worker thread.
void ApplyServerEntry(std::string_view what, int64_t key, const std::function<void()>& apply);

}  // namespace tarnwick
