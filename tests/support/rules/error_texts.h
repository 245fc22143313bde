#pragma once

#include "orvanta/localization/localization_manager.h"
#include "rules/common.h"
#include "rules/table/text.schema.h"
#include "support/tarnwick/tables.h"

namespace rules {

/// Describes SERVER_ERROR as "server error", LOGIN_ALREADY as "wait {0} {1}", LOGIN_OTHER as "elsewhere" and
/// NET_NO_ANSWER as "no answer".
inline void InstallErrorTexts() {
  InstallTable<table::ErrorTable>(R"({"1003001": {"tid": 1003001, "desc": 1}, "1004004": {"tid": 1004004, "desc": 2},
                                      "1004009": {"tid": 1004009, "desc": 3}, "1002003": {"tid": 1002003, "desc": 4}})");
  for (int id = 0; const char* text : {"server error", "wait {0} {1}", "elsewhere", "no answer"}) {
    LocalizationManager::Instance()->AddRawString(++id, text);
  }
}

}  // namespace rules
