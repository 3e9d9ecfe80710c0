/*
 * Turns the text of a view script into checked steps without running anything. ParseScript cuts
 * the text into lines, SplitWords cuts a line into words, and ParseStep finds the verb in kVerbs
 * and checks its arguments, with ParseExpect and ParseSession for the lines that have several
 * forms. Rules that span lines, such as where an expect may stand and which sessions exist, are
 * kept by ParseScript itself. A bad line adds one error and parsing goes on, so a single pass
 * reports them all.
 */
#include "script.h"

#include <charconv>
#include <limits>
#include <set>

#include "host/runtime/request.h"

namespace {

// Counting '\r' as a blank lets lines that end in "\r\n" read like those that end in "\n".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The argument limits count the words after the verb, the view's name included.
struct Verb {
  std::string_view word;
  StepKind kind;
  std::int32_t operation;
  int min_args, max_args;
  const char* usage;
};

// The limit of 5 for op must agree with Step::words, which has room for three words after NAME and
// CODE. The 0 that op carries as its operation is replaced by the code on the line; for session,
// answer, say and fix it stays.
constexpr Verb kVerbs[] = {
    {"create", StepKind::kCreate, QM_OP_CREATE, 1, 1, "create ROTOID"},
    {"session", StepKind::kSession, 0, 1, 3, "session SESSION [--user ID]"},
    {"answer", StepKind::kAnswer, 0, 1, 1, "answer yes|no"},
    {"say", StepKind::kSay, 0, 1, 1, "say TEXT"},
    {"fix", StepKind::kFix, 0, 1, 1, "fix yes|no"},
    {"open", StepKind::kOpen, QM_OP_OPEN_EX, 2, 3, "open NAME ROTOID [SESSION]"},
    {"close", StepKind::kClose, QM_OP_CLOSE, 1, 1, "close NAME"},
    {"compose", StepKind::kCompose, QM_OP_COMPOSE, 2, 64, "compose NAME SLOT..."},
    {"put", StepKind::kPut, QM_OP_PUT, 3, 4, "put NAME FIELD VALUE [noverify]"},
    {"get", StepKind::kGet, QM_OP_GET, 2, 2, "get NAME FIELD"},
    {"init", StepKind::kPlain, QM_OP_INIT, 1, 1, "init NAME"},
    {"read", StepKind::kPlain, QM_OP_READ, 1, 1, "read NAME"},
    {"readlock", StepKind::kPlain, QM_OP_READ_LOCK, 1, 1, "readlock NAME"},
    {"insert", StepKind::kPlain, QM_OP_INSERT, 1, 1, "insert NAME"},
    {"update", StepKind::kPlain, QM_OP_UPDATE, 1, 1, "update NAME"},
    {"delete", StepKind::kPlain, QM_OP_DELETE, 1, 1, "delete NAME"},
    {"verify", StepKind::kPlain, QM_OP_VERIFY, 1, 1, "verify NAME"},
    {"post", StepKind::kPlain, QM_OP_POST, 1, 1, "post NAME"},
    {"cancel", StepKind::kPlain, QM_OP_CANCEL, 1, 1, "cancel NAME"},
    {"process", StepKind::kPlain, QM_OP_PROCESS, 1, 1, "process NAME"},
    {"fetch", StepKind::kPlain, QM_OP_FETCH, 1, 1, "fetch NAME"},
    {"unlock", StepKind::kPlain, QM_OP_UNLOCK, 1, 1, "unlock NAME"},
    {"order", StepKind::kOrder, QM_OP_ORDER, 2, 2, "order NAME KEY"},
    {"browse", StepKind::kBrowse, QM_OP_BROWSE, 2, 3, "browse NAME FILTER [asc|desc]"},
    {"op", StepKind::kOperation, 0, 2, 5, "op NAME CODE [WORD2 [WORD3 [WORD4]]]"},
};

// The whole word must be the number: 12x fails the end test, and from_chars takes no leading blank
// or plus sign. Reading into 64 bits lets 3000000000 be read and then refused by high. The limits
// must lie within 32 bits, or the cast would change the value.
bool ParseInt(std::string_view word, std::int64_t low, std::int64_t high, std::int32_t* out) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v < low || v > high) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// Two capitals and then four digits. The size is tested first, so the indexes stay inside the
// word.
bool IsRotoId(std::string_view id) {
  if (id.size() != 6) return false;
  for (int i = 0; i < 6; ++i)
    if (i < 2 ? (id[i] < 'A' || id[i] > 'Z') : (id[i] < '0' || id[i] > '9')) return false;
  return true;
}

// The checks of an expect line: the words after "expect".
bool ParseExpect(Step* step, std::string* why) {
  // The order of the branches decides between forms that look alike: error is tried before a
  // status number, and message before the general NAME FIELD VALUE. So "expect message 5 x" is a
  // check on the text of message 5.
  const auto& a = step->args;
  // A status must fit in 16 bits, so "expect 40000" is refused here, before the script runs.
  constexpr std::int64_t kStatusLow = std::numeric_limits<std::int16_t>::min();
  constexpr std::int64_t kStatusHigh = std::numeric_limits<std::int16_t>::max();
  if (a.size() == 1 && a[0] == "error") {
    step->kind = StepKind::kExpectError;
  } else if (a.size() == 1) {
    step->kind = StepKind::kExpectStatus;
    if (!ParseInt(a[0], kStatusLow, kStatusHigh, &step->number))
      return *why = "'" + a[0] + "' is no status", false;
  } else if (a.size() == 2 && a[0] == "no" && a[1] == "message") {
    step->kind = StepKind::kExpectNoMessage;
  } else if ((a.size() == 2 || a.size() == 3) && a[0] == "message") {
    // "message" leads a message check: a view the script names "message"
    // cannot be checked by field.
    step->kind = a.size() == 2 ? StepKind::kExpectMessage : StepKind::kExpectMessageText;
    if (!ParseInt(a[1], 0, std::numeric_limits<std::int32_t>::max(), &step->number))
      return *why = "'" + a[1] + "' is no message number", false;
  } else if (a.size() == 3) {
    step->kind = StepKind::kExpectField;
  } else {
    return *why =
               "expect STATUS | expect error | expect no message | expect message N [TEXT] | "
               "expect NAME FIELD VALUE",
           false;
  }
  return true;
}

// session SESSION [--user ID | --user=ID]: the name, and the user when given.
bool ParseSession(Step* step, std::string* why) {
  const auto& a = step->args;
  const std::string usage = "usage: session SESSION [--user ID]";
  // ParseStep has made sure that a[0] exists. Refusing a leading '-' keeps "session --user ADMIN",
  // where the name was forgotten, from signing on a session named --user.
  if (a[0].empty() || a[0][0] == '-') return *why = usage, false;
  if (a.size() == 1) return true;
  if (a.size() == 3 && a[1] == "--user") {
    step->user = a[2];
  } else if (a.size() == 2 && a[1].starts_with("--user=")) {
    step->user = a[1].substr(7);
  } else {
    return *why = usage, false;
  }
  // Both spellings can give an empty ID, as in "--user=". An empty Step::user stands for the run's
  // user, so letting it through would hide the mistake.
  if (step->user.empty()) return *why = "--user needs a value", false;
  return true;
}

// Needs at least one word; ParseScript skips blank lines before it calls this. On false the step
// may be half filled and is to be dropped.
bool ParseStep(Step* step, const std::vector<std::string>& words, std::string* why) {
  step->args.assign(words.begin() + 1, words.end());
  // Expect is not in kVerbs because its form depends on the words themselves and not just on their
  // number.
  if (words[0] == "expect") return ParseExpect(step, why);
  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs)
    if (v.word == words[0]) verb = &v;
  if (verb == nullptr) return *why = "unknown step '" + words[0] + "'", false;
  step->kind = verb->kind;
  step->operation = verb->operation;
  const auto& a = step->args;
  // From here on the code may index the arguments up to the verb's minimum without testing the
  // size again.
  if (static_cast<int>(a.size()) < verb->min_args || static_cast<int>(a.size()) > verb->max_args)
    return *why = std::string("usage: ") + verb->usage, false;
  if (verb->kind == StepKind::kSession) return ParseSession(step, why);
  if (verb->kind == StepKind::kAnswer || verb->kind == StepKind::kFix)
    return a[0] == "yes" || a[0] == "no" ? true : (*why = std::string("usage: ") + verb->usage, false);
  if (verb->kind == StepKind::kSay) return true;
  // Compose uses '-' for an empty slot, so a view of that name could not be told from one. Create
  // is left out because its argument is a roto ID, which has its own check.
  if (verb->kind != StepKind::kCreate && a[0] == "-")
    return *why = "'-' stands for an empty slot and names no view", false;
  switch (verb->kind) {
    case StepKind::kCreate:
    case StepKind::kOpen: {
      const std::string& id = a[verb->kind == StepKind::kCreate ? 0 : 1];
      if (!IsRotoId(id)) return *why = "'" + id + "' is no roto ID (like QM0403)", false;
      break;
    }
    case StepKind::kOrder:
      if (!ParseInt(a[1], std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max(), &step->number))
        return *why = "'" + a[1] + "' is no key number", false;
      break;
    case StepKind::kOperation: {
      constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
      constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
      // Overwrites the 0 taken from kVerbs with the code given on the line.
      if (!ParseInt(a[1], kLow, kHigh, &step->operation))
        return *why = "'" + a[1] + "' is no operation code", false;
      // These change which views are open: the console keeps that list.
      if (step->operation == QM_OP_OPEN || step->operation == QM_OP_OPEN_EX ||
          step->operation == QM_OP_CLOSE)
        return *why = "operation " + a[1] + " opens or closes a view: use open or close", false;
      // Request words left out keep the 0 that Step starts with: "op V 7 1 2" sets words to 1, 2
      // and 0.
      for (std::size_t i = 2; i < a.size(); ++i)
        if (!ParseInt(a[i], kLow, kHigh, &step->words[i - 2]))
          return *why = "'" + a[i] + "' is no request word", false;
      break;
    }
    case StepKind::kPut:
      if (a.size() == 4 && a[3] != "noverify")
        return *why = "a put ends with its value or noverify, not '" + a[3] + "'", false;
      // A fourth argument can only be noverify at this point, so the count alone decides.
      step->verify = a.size() < 4;
      break;
    case StepKind::kBrowse:
      if (a.size() == 3 && a[2] != "asc" && a[2] != "desc")
        return *why = "direction is asc or desc, not '" + a[2] + "'", false;
      step->ascending = a.size() < 3 || a[2] == "asc";
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// A blank or comment line gives true with no words. On false the words read before the error are
// still in *words.
bool SplitWords(std::string_view line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      // A backslash escapes only a quote or another backslash; before other characters it stands
      // for itself, so "a\b" keeps it. The loop ends on the closing quote, and an empty word is
      // still pushed below, which is how "" becomes an argument.
      for (++i;; ++i) {
        if (i >= line.size()) return *error = "a quote is not closed", false;
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
          ++i;
        word += line[i];
      }
      ++i;
      // Without this check, "a"b would silently become two words.
      if (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
        return *error = "a quoted word must end at a blank", false;
    } else {
      // A '#' ends the word even with no blank before it: ab#c gives the word ab and a comment.
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
        if (line[i] == '"') return *error = "a quote inside a word", false;
        word += line[i++];
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

// On false, *steps may still hold the lines that parsed, so the result must be tested before they
// are run.
bool ParseScript(std::string_view text, std::vector<Step>* steps,
                 std::vector<std::string>* errors) {
  steps->clear();
  errors->clear();
  bool operation_seen = false;
  const char* after_setting = nullptr;  // "a session" or "an answer": the step before set something
  std::set<std::string> sessions;  // the names session lines gave so far
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack its newline; end is then npos, the line takes all that is left and
    // the loop stops.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::vector<std::string> words;
    std::string why;
    Step step;
    step.line = number;
    if (!SplitWords(line, &words, &why)) {
      errors->push_back(std::to_string(number) + ": " + why);
      continue;
    }
    if (words.empty()) continue;
    if (!ParseStep(&step, words, &why)) {
      errors->push_back(std::to_string(number) + ": " + why);
      continue;
    }
    // For example, "get V F", "say done", "expect 0" is refused at the expect, because the line
    // just before it is no operation. Refused lines leave operation_seen and after_setting as they
    // were.
    if (step.IsCheck() && (!operation_seen || after_setting != nullptr)) {
      errors->push_back(std::to_string(number) +
                        (operation_seen ? std::string(": expect after ") + after_setting +
                                              " line, which is no operation"
                                        : std::string(": expect before any operation")));
      continue;
    }
    // The insert both tests the name and records it, so later opens can find it.
    if (step.kind == StepKind::kSession && !sessions.insert(step.args[0]).second) {
      errors->push_back(std::to_string(number) + ": a session named " + step.args[0] +
                        " is signed on already");
      continue;
    }
    // The set holds only the names from lines above this one, so an open that stands before its
    // session line is refused.
    if (step.kind == StepKind::kOpen && step.args.size() == 3 && !sessions.contains(step.args[2])) {
      errors->push_back(std::to_string(number) + ": no session named " + step.args[2] +
                        " (a session line before it signs one on)");
      continue;
    }
    // An expect line sets this to null as an operation does, which lets several expects follow one
    // operation.
    after_setting = step.kind == StepKind::kSession  ? "a session"
                    : step.kind == StepKind::kAnswer ? "an answer"
                    : step.kind == StepKind::kSay    ? "a say line"
                    : step.kind == StepKind::kFix    ? "a fix line"
                                                     : nullptr;
    // Must come after the assignment above, since it asks whether this very step was a setting.
    operation_seen = operation_seen || !(step.IsCheck() || after_setting != nullptr);
    // The source as written, without the comment: up to the last word's end.
    std::size_t from = line.find_first_not_of(" \t");
    std::size_t to = from;
    // The words have lost their quotes and escapes, so the line is scanned again. SplitWords has
    // accepted it, so its quotes are known to be closed. With to moved past each nonblank
    // character, "get V F  # note" gives "get V F".
    for (std::size_t i = from, in_quote = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && in_quote && i + 1 < line.size()) {
        // Skips the escaped character, since an escaped quote must not end the quoted part and
        // turn a later '#' in it into a comment.
        ++i;
      } else if (line[i] == '"') {
        in_quote = !in_quote;
      } else if (line[i] == '#' && !in_quote) {
        break;
      }
      if (!IsBlank(line[i])) to = i + 1;
    }
    step.source = std::string(line.substr(from, to - from));
    steps->push_back(std::move(step));
  }
  return errors->empty();
}
