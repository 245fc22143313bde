// The game's tables as the providers and decorators name them.
#pragma once

#include <string_view>

#include "project/common.h"
#include "tarnwick/table/config_table.h"

namespace project {

/// The rows of a game table by its class name ("ResourceTable"); none for a name that names no table. Every provider
/// and decorator that names a table shares this one cache: each name is resolved once for the run, a miss too, and
/// the cache is never emptied. For any thread.
ConfigTable* TableDelegate(std::string_view tableName);

}  // namespace project
