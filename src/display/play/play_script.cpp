/*
 * Parses a play script line by line into declarations and steps. Parse gives each line a
 * WordReader, offers it to ReadDeclaration first and then to ReadStep, whose helpers consume words
 * from left to right. Accept and its relatives leave the reader untouched when they do not match,
 * so alternatives are tried in turn. Errors are thrown without a position, and Parse adds the
 * script's name and line number.
 */
#include "display/play/play_script.h"

#include "base/system/clock_offset.h"
#include "base/text/text.h"

namespace display {
namespace {

/// Reads the words of one line. A word in double quotes may hold anything, and is never a keyword.
class WordReader {
 public:
  // Holds a view, so the line must outlive the reader. `m_Rest` never starts with a blank, here or
  // after Skip, and the other methods count on that.
  explicit WordReader(std::string_view line) : m_Rest(Trim(line)) {}

  // A # starts a comment only at the beginning of a word: `a#b` is one word, and a quoted "#b" is
  // a word as well.
  bool AtEnd() const { return m_Rest.empty() || m_Rest.front() == '#'; }

  bool Accept(std::string_view keyword) {
    // Compares the whole word, so `texts` does not match `text`. A quoted word still has its quote
    // in front here and matches no keyword.
    if (BareWord() != keyword) return false;
    Skip(keyword.size());
    return true;
  }

  // `what` names the missing part in the error. A quoted word may be empty, which is not the same
  // as missing.
  std::string Word(std::string_view what) {
    if (AtEnd()) throw Error(Format("{0} is missing", what));
    if (m_Rest.front() == '"') return QuotedWord();
    const std::string word(BareWord());
    Skip(word.size());
    return word;
  }

  float Number(std::string_view what) {
    const std::string word = Word(what);
    const std::optional<float> number = ParseFloat(word);
    // Infinity and not-a-number are refused even where ParseFloat takes them.
    if (!number || !std::isfinite(*number)) throw Error(Format("{0} must be a number, not \"{1}\"", what, word));
    return *number;
  }

  // Braces fix the order of evaluation, so x is read before y.
  Vec2 Pair() { return {Number("x"), Number("y")}; }

  /// "12 px high": a number, then those two words.
  std::optional<float> AcceptHeight() {
    // Reads ahead on a copy, which replaces this reader only once all three words fit. `12`
    // without `px` stays unread, while `12 px` without `high` is an error.
    WordReader ahead = *this;
    const std::optional<float> number = ParseFloat(ahead.BareWord());
    if (!number || !std::isfinite(*number)) return std::nullopt;
    ahead.Skip(ahead.BareWord().size());
    if (!ahead.Accept("px")) return std::nullopt;
    if (!ahead.Accept("high")) throw Error("\"px\" is to be followed by \"high\"");
    *this = ahead;
    return *number;
  }

  /// "1st", "2nd", "3rd", "4th" and so on.
  std::optional<int> AcceptOrdinal() {
    const std::string_view word = BareWord();
    const size_t digits = word.find_first_not_of("0123456789");
    // No digits in front, or nothing after them, means it is no ordinal. Plain `2` is therefore
    // left for others to read.
    if (digits == 0 || digits == std::string_view::npos) return std::nullopt;
    const std::optional<int32_t> number = ParseInt32(word.substr(0, digits));
    // The ending must suit the number: `22nd` gives 22, while `22th` and `0th` stay unread and can
    // still be taken as a path.
    if (!number || *number < 1 || word.substr(digits) != OrdinalEnding(*number)) return std::nullopt;
    Skip(word.size());
    return *number;
  }

 private:
  std::string_view BareWord() const { return m_Rest.substr(0, m_Rest.find_first_of(" \t")); }

  static std::string_view OrdinalEnding(int number) {
    // The tens digit is 1 for 11 to 19, and for 111 to 119: 112 % 100 / 10 is 1, so `112th`.
    if (number % 100 / 10 == 1) return "th";
    switch (number % 10) {
      case 1:
        return "st";
      case 2:
        return "nd";
      case 3:
        return "rd";
      default:
        return "th";
    }
  }
  void Skip(size_t length) { m_Rest = TrimStart(m_Rest.substr(length)); }

  std::string QuotedWord() {
    std::string word;
    for (size_t i = 1; i < m_Rest.size(); ++i) {
      if (m_Rest[i] == '"') {
        Skip(i + 1);
        return word;
      }
      if (m_Rest[i] == '\\' && i + 1 < m_Rest.size()) ++i;
      word += m_Rest[i];
    }
    throw Error("a quote is not closed");
  }

  std::string_view m_Rest;
};

/// `in row "TEXT"`, or `in [ORDINAL] PATH`.
void ReadWithin(WordReader& words, PlayTarget& target) {
  if (!words.Accept("in")) return;
  if (words.Accept("row")) {
    target.row = words.Word("the text of the row");
    return;
  }
  // 0 when no ordinal is given. ReadShownTarget and ReadEveryText use that to tell `in PATH` from
  // `in 2nd PATH`.
  target.withinNth = words.AcceptOrdinal().value_or(0);
  target.within = words.Word("the object");
}

PlayTarget ReadShownTarget(WordReader& words) {
  using enum PlayTarget::Kind;
  PlayTarget target;
  if (words.Accept("over")) {
    target = {.kind = Over, .path = words.Word("the object")};
  } else if (words.Accept("text")) {
    target = {.kind = Text, .text = words.Word("the text")};
  } else {
    // Anything that is no keyword is a path, so an object called `text` or `over` has to be
    // quoted.
    target = {.kind = Object, .path = words.Word("the object")};
  }
  // `text "Sell" in Shop` ends up with `path` Shop, while `in 2nd Shop` keeps it in `within`, with
  // `withinNth` 2.
  ReadWithin(words, target);
  // As it always was: a text in an object that is no n-th is one below that path.
  if (target.kind == Text && target.withinNth == 0) target.path = std::exchange(target.within, {});
  // Only a text takes a height. After other targets the words stay unread.
  if (target.kind == Text) {
    if (const std::optional<float> height = words.AcceptHeight()) target.minLetterHeight = *height;
  }
  return target;
}

PlayTarget ReadTarget(WordReader& words) {
  if (words.Accept("at")) return {.kind = PlayTarget::Kind::Point, .point = words.Pair()};
  // The ordinal stands before the kind, as in `2nd text "Sell"`, so it is read first and stored
  // once the target has been built.
  const std::optional<int> nth = words.AcceptOrdinal();
  PlayTarget target = ReadShownTarget(words);
  target.nth = nth.value_or(0);
  return target;
}

/// `every text [in PATH] 9 px high`: no text on the screen stands lower.
PlayStep ReadEveryText(PlayStep::Verb verb, WordReader& words) {
  if (!words.Accept("text")) throw Error("\"every\" is to be followed by \"text\"");
  PlayStep step{.verb = verb, .target = {.kind = PlayTarget::Kind::Text}, .every = true};
  ReadWithin(words, step.target);
  // The same move as in ReadShownTarget: without an ordinal the object goes into `path`.
  if (step.target.withinNth == 0) step.target.path = std::exchange(step.target.within, {});
  const std::optional<float> height = words.AcceptHeight();
  // The height is required here, since it is all that this check measures.
  if (!height) throw Error("\"every text\" is to be followed by how high, such as \"9 px high\"");
  step.target.minLetterHeight = *height;
  return step;
}

PlayStep ReadCheck(PlayStep::Verb verb, WordReader& words) {
  if (words.Accept("every")) return ReadEveryText(verb, words);
  // `gone` comes before the target. The conditions after the target each need it to be there, so
  // they refuse `gone`.
  const bool gone = words.Accept("gone");
  PlayStep step{.verb = verb, .target = ReadTarget(words), .gone = gone};
  if (words.Accept("covers")) {
    if (gone) throw Error("what is gone covers nothing");
    if (!words.Accept("the") || !words.Accept("screen")) throw Error("\"covers\" is to be followed by \"the screen\"");
    step.covers = true;
    return step;
  }
  if (words.Accept("drawn")) {
    if (gone) throw Error("what is gone is drawn over nothing");
    if (!words.Accept("over")) throw Error("\"drawn\" is to be followed by \"over\"");
    step.drawnOver = true;
    step.destination = ReadTarget(words);
    return step;
  }
  // At most one condition is read, as the branches above return. Whatever follows is left for
  // Parse to refuse.
  if (!words.Accept("clear")) return step;
  if (gone) throw Error("what is gone lies clear of everything");
  if (!words.Accept("of")) throw Error("\"clear\" is to be followed by \"of\"");
  step.clear = true;
  step.destination = ReadTarget(words);
  return step;
}

PlayStep ReadWait(WordReader& words) {
  using enum PlayStep::Verb;
  // `frames` and `seconds` are tried before targets, so an object with such a name has to be
  // quoted.
  if (words.Accept("frames")) return {.verb = WaitFrames, .number = words.Number("the count")};
  if (words.Accept("seconds")) return {.verb = WaitSeconds, .number = words.Number("the time")};
  return ReadCheck(Wait, words);
}

PlayStep ReadExpect(WordReader& words) {
  if (words.Accept("error")) return {.verb = PlayStep::Verb::ExpectError, .text = words.Word("the text")};
  return ReadCheck(PlayStep::Verb::Expect, words);
}

PlayStep ReadDrag(WordReader& words) {
  using enum PlayStep::Verb;
  const PlayTarget from = ReadTarget(words);
  // `from` has to be read beforehand, because `to` or `by` stands between it and what follows.
  if (words.Accept("to")) return {.verb = DragTo, .target = from, .destination = ReadTarget(words)};
  if (words.Accept("by")) return {.verb = DragBy, .target = from, .vector = words.Pair()};
  throw Error("\"to\" or \"by\" is missing");
}

PlayStep ReadKey(WordReader& words) {
  const std::string name = words.Word("the key");
  const Key key = KeyNamed(name);
  if (key == Key::None) throw Error(Format("there is no key \"{0}\"", name));
  // The time is optional: `key` with just a name gives 0.
  return {.verb = PlayStep::Verb::Key, .number = words.AtEnd() ? 0 : words.Number("the time"), .key = key};
}

PlayStep ReadStep(WordReader& words) {
  using enum PlayStep::Verb;
  if (words.Accept("timeout")) return {.verb = Timeout, .number = words.Number("the time")};
  if (words.Accept("wait")) return ReadWait(words);
  if (words.Accept("expect")) return ReadExpect(words);
  if (words.Accept("click")) {
    PlayStep step{.verb = Click, .target = ReadTarget(words)};
    // Read after the target, where it stands on the line: `click Shop now`.
    step.now = words.Accept("now");
    return step;
  }
  // Members in braces are evaluated in order, so the target is read before the time, as on the
  // line.
  if (words.Accept("hold")) return {.verb = Hold, .target = ReadTarget(words), .number = words.Number("the time")};
  if (words.Accept("drag")) return ReadDrag(words);
  if (words.Accept("wheel")) return {.verb = Wheel, .target = ReadTarget(words), .number = words.Number("the turn")};
  if (words.Accept("type")) return {.verb = Type, .text = words.Word("the text")};
  if (words.Accept("key")) return ReadKey(words);
  if (words.Accept("resize")) return {.verb = Resize, .vector = words.Pair()};
  if (words.Accept("screenshot")) return {.verb = Screenshot, .text = words.Word("the file")};
  if (words.Accept("quit")) return {.verb = Quit};
  throw Error(Format("there is no step \"{0}\"", words.Word("the step")));
}

/// A declaration, not a step: it holds for the whole script, wherever it stands, and is made once.
void ReadClockOffset(PlayScript& script, WordReader& words) {
  const std::string text = words.Word("the time");
  if (!words.AtEnd()) throw Error(Format("\"{0}\" is one word too many", words.Word("")));
  if (script.clockOffset) throw Error("the clock offset is declared twice");
  script.clockOffset = base::ParseClockOffset(text);
  if (!script.clockOffset) throw Error(Format("\"{0}\" is not a time such as 8h, 90m or 1h30m", text));
}

/// The declarations that only whoever starts the game reads. False when the line is none of them.
bool ReadDeclaration(PlayScript& script, WordReader& words) {
  const auto once = [&](std::string& field, std::string_view name, std::string_view what) {
    // An empty field means not declared yet.
    if (!field.empty()) throw Error(Format("{0} is declared twice", name));
    field = words.Word(what);
  };
  if (words.Accept("clock-offset")) {
    ReadClockOffset(script, words);
    // Returns at once, since ReadClockOffset has checked the end of the line itself.
    return true;
  }
  if (words.Accept("after")) {
    once(script.after, "the script to go on from", "the script");
  } else if (words.Accept("device")) {
    once(script.device, "the device", "the device's name");
    // The name must be a single folder name: `friend` passes, `a/b` and `.friend` do not.
    if (script.device.find_first_of("/\\") != std::string::npos || script.device.starts_with('.')) {
      throw Error(Format("\"{0}\" is no name for a data folder", script.device));
    }
  } else if (words.Accept("locale")) {
    once(script.locale, "the locale", "the locale");
  } else if (words.Accept("restart-server")) {
    if (script.restartsServer) throw Error("the server's restart is declared twice");
    script.restartsServer = true;
  } else {
    // Nothing has been consumed at this point, so ReadStep can read the same words from the start.
    return false;
  }
  if (!words.AtEnd()) throw Error(Format("\"{0}\" is one word too many", words.Word("")));
  return true;
}

}  // namespace

PlayScript PlayScript::Parse(std::string name, std::string_view text) {
  PlayScript script{.name = std::move(name)};
  int number = 0;
  // A byte order mark would stick to the first word and keep it from matching a keyword.
  for (const std::string& line : SplitLines(WithoutBom(text))) {
    // Counted before blank and comment lines are skipped, so the numbers agree with the file.
    ++number;
    WordReader words(line);
    if (words.AtEnd()) continue;
    try {
      if (ReadDeclaration(script, words)) continue;
      PlayStep& step = script.steps.emplace_back(ReadStep(words));
      // A step reads just the words it knows; anything left over is an error, not ignored.
      if (!words.AtEnd()) throw Error(Format("\"{0}\" is one word too many", words.Word("")));
      step.line = number;
      // The whole trimmed line, with any comment at its end.
      step.source = Trim(line);
    } catch (const Error& error) {
      // Gives, for example, `a.play:3: the object is missing`. Parsing stops there, and the steps
      // read so far are dropped.
      throw Error(Format("{0}:{1}: {2}", script.name, number, error.what()));
    }
  }
  return script;
}

}  // namespace display
