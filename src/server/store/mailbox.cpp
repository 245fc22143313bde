/*
 * Keeps letters as rows of the shared file from Post until Remove. For only reads, so a letter
 * comes back on each call until it is removed, and those beyond the first kMostAtOnce are reached
 * only as earlier ones go.
 */
#include "server/store/mailbox.h"

#include "base/text/text.h"

namespace server {
namespace {

constexpr char kMailboxTable[] = R"(
  CREATE TABLE IF NOT EXISTS mailbox (
    sender INTEGER NOT NULL,
    number INTEGER NOT NULL,
    addressee INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    time INTEGER NOT NULL,
    PRIMARY KEY (sender, number)))";
constexpr char kMailboxIndex[] = "CREATE INDEX IF NOT EXISTS mailbox_addressee ON mailbox (addressee, time)";

int64_t MailNumber(const std::string& text) { return ParseInt64(text).value_or(0); }

}  // namespace

// A Like to role 7 written at 5000 gives "7 3 5000", which FromText splits at the spaces.
std::string Letter::Text() const { return Format("{0} {1} {2}", to, static_cast<int64_t>(kind), time); }

std::optional<Letter> Letter::FromText(Uid from, int64_t number, std::string_view text) {
  const std::vector<std::string> parts = Split(text, ' ');
  if (parts.size() != 3) return std::nullopt;
  const auto to = ParseInt64(parts[0]);
  const auto kind = ParseInt64(parts[1]);
  const auto time = ParseInt64(parts[2]);
  // The range is checked before the cast: "7 5 5000" gives nothing. A kind added after Deletion
  // needs this bound moved.
  if (!to || !kind || !time || *kind < 1 || *kind > static_cast<int64_t>(Kind::Deletion)) return std::nullopt;
  return Letter{*to, static_cast<Kind>(*kind), from, *time, number};
}

Mailbox::Mailbox(StoreFile& shared) : m_Shared(shared) {
  m_Shared.Query(kMailboxTable);
  m_Shared.Query(kMailboxIndex);
}

void Mailbox::Post(const Letter& letter) {
  m_Shared.Query("INSERT OR IGNORE INTO mailbox VALUES (?, ?, ?, ?, ?)", letter.from, letter.number, letter.to,
                 static_cast<int64_t>(letter.kind), letter.time);
}

std::vector<Letter> Mailbox::For(Uid roleId) {
  std::vector<Letter> letters;
  // Among equal times, number keeps one sender's letters in order: the addressee remembers only
  // the highest number taken, so a lower one coming later would count as taken already.
  const auto rows = m_Shared.Query(
      "SELECT sender, number, kind, time FROM mailbox WHERE addressee = ? ORDER BY time, sender, number LIMIT ?",
      roleId, static_cast<int64_t>(kMostAtOnce));
  for (const auto& row : rows) {
    letters.push_back({roleId, static_cast<Letter::Kind>(MailNumber(row[2])), MailNumber(row[0]), MailNumber(row[3]),
                       MailNumber(row[1])});
  }
  return letters;
}

void Mailbox::Remove(const Letter& letter) {
  m_Shared.Query("DELETE FROM mailbox WHERE sender = ? AND number = ?", letter.from, letter.number);
}

}  // namespace server
