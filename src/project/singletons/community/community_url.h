/*
 * Ties the shared page logic of WebPagesOf to two tables. Each class supplies the row type, the
 * preferences key and the way from a row to its task; the base does the tracking, and the
 * remaining members give its functions and events names of their own.
 */
#pragma once

#include "project/singletons/community/web_pages.h"
#include "rules/table/social.schema.h"

namespace project {

/// The community links of the publishing table, by link tid; several links may share a task.
class CommunityURL : public WebPagesOf<CommunityURL> {
  REFLECTED(CommunityURL);

 public:
  using Row = PublishingSNSTableTable;
  // The completed marks are stored under this text, so changing it would lose those already on a
  // device.
  static constexpr const char* kPrefsKey = "CommunityURL-m_CompletedCommunityURLList";
  static Tid TaskOf(const Row& row) { return row.task; }

  // References to the base's events, not new ones: a handler added under either name hears the
  // same announcements.
  static inline Event<Tid>& OnUrlUnlocked = OnUnlocked;
  static inline Event<Tid>& OnUrlCompleted = OnCompleted;
  static inline Event<Tid>& OnUrlOver = OnOver;

  static bool IsUrlLocking(Tid tid) { return IsLocking(tid); }
  static bool IsUrlUnlocked(Tid tid) { return IsUnlocked(tid); }
  static bool IsUrlCompleted(Tid tid) { return IsCompleted(tid); }
  static void MarkURLCompleted(Tid tid) { MarkCompleted(tid); }
  static bool IsAnyUrlUnlocked() { return IsAnyUnlocked(); }
};

/// The questionnaires, by the tid of their task.
class Questionnaire : public WebPagesOf<Questionnaire> {
  REFLECTED(Questionnaire);

 public:
  using Row = QuestionnaireInfoTable;
  static constexpr const char* kPrefsKey = "Questionnaire-m_CompletedQuestionnaireList";
  // Page and task share one tid here, whereas a link names its task in a column.
  static Tid TaskOf(const Row& row) { return row.tid; }

  static inline Event<Tid>& OnQuestionnaireUnlocked = OnUnlocked;
  static inline Event<Tid>& OnQuestionnaireCompleted = OnCompleted;
  static inline Event<Tid>& OnQuestionnaireOver = OnOver;

  static bool IsQuestionnaireLocking(Tid tid) { return IsLocking(tid); }
  static bool IsQuestionnaireUnlocked(Tid tid) { return IsUnlocked(tid); }
  static bool IsQuestionnaireCompleted(Tid tid) { return IsCompleted(tid); }
  static void MarkQuestionnaireCompleted(Tid tid) { MarkCompleted(tid); }
  static std::string GetQuestionnaireURL(Tid tid) { return GetURL(tid); }
  static bool IsAnyQuestionnaireUnlocked() { return IsAnyUnlocked(); }
};

}  // namespace project
