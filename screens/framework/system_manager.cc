// ACCPACSystemManager: error handlers, key and value lists, layout lists.
#include "system_manager.h"

#include <cctype>
#include <charconv>
#include <map>
#include <utility>

#include "host/core/text.h"
#include "host/ui/form.h"

namespace screens::framework {

using host::ui::ErrorState;
using host::ui::UiError;
using host::ui::UiException;
using host::ui::Value;

// The kind comes in as a plain 16-bit number, so a value outside ProcKind is legal here and ends
// in the default text instead of failing.
std::string ProcTypeStr(std::int16_t kind) {
  switch (kind) {
    case kProcFunction: return "Function";
    case kProcPropertyGet: return "Property (Get)";
    case kProcPropertyLet: return "Property (Let)";
    case kProcPropertySet: return "Property (Set)";
    case kProcSub: return "Sub";
    default: return "UNKNOWN PROCEDURE TYPE";
  }
}

// Emptiness is tested first, so an empty value is never put between quotes. Quotes inside a text
// are passed through unchanged, which makes the result fit for messages but not for parsing back.
std::string VariantToText(const Value& value) {
  if (value.empty()) return "[WRONG TYPE: Variant is Empty]";
  if (value.is_text()) return "\"" + value.Text() + "\"";
  return value.Text();
}

// Zero and negative codes count as no failure, as does 10. For example 1 and 11 give true, while
// 10, 0 and -1 give false.
bool IsFailureCode(std::int32_t code) { return code > 0 && code != 10; }

// The work runs in three steps: keep the error, try to show something, then either clear or raise.
// The last step depends only on the kept error and `resume`, so a failure while showing cannot
// change what the caller gets.
void StdACCPACErrorHandler(ErrorSite& site, host::services::ErrorList* session_errors,
                           const host::services::Localizer* resources, bool show, bool resume) {
  // The copy is taken before the splash and desktop calls, because those may touch the screen's
  // current error. The box and the final raise both use this copy.
  const UiError captured = site.errors().current();
  // With no current error there is nothing to raise, so the handler returns normally even when
  // `resume` is off.
  const bool quiet = !captured.set() || resume;
  try {
    site.FireCloseSplash();
    bool shown = false;
    // Pending session errors are offered to the desktop whatever `show` says; `show` governs only
    // the box below. When the desktop reports that it displayed them, the box is left out so the
    // user does not see two messages for one failure.
    if (session_errors != nullptr) shown = site.desktop().ShowErrors(*session_errors);
    if (captured.set() && !shown && show) {
      host::ui::BoxRequest box;
      if (resources == nullptr) {
        box.prompt = kNoResourcesText;
        box.title = "Error";
        box.style = host::ui::kBoxOk | host::ui::kBoxCritical;
      } else {
        // Resource strings arrive in Windows-1252 and the box takes UTF-8, so each text is
        // converted before it is joined with the others.
        auto text = [&](std::int32_t id) {
          return host::core::Cp1252ToUtf8(resources->GetResString(id));
        };
        box.title = text(102);
        // Texts 103 and 104 enclose the error number, so any spacing around the number must come
        // from the texts themselves.
        box.prompt = text(103) + std::to_string(captured.number) + text(104) + kTwoLineBreaks +
                     captured.description;
        box.style = host::ui::kBoxOk | host::ui::kBoxCritical | host::ui::kBoxHelpButton;
        box.help_file = captured.help_file;
        box.help_context = captured.help_context;
      }
      // The splash is asked to close again right before the modal box, since the desktop call
      // above ran in between.
      site.FireCloseSplash();
      site.desktop().MsgBox(box);
    }
  } catch (...) {
    // The handler's own failure never hides the caller's error.
  }
  if (quiet) {
    site.errors().Clear();
    return;
  }
  site.errors().Raise(captured);
}

// Only the error state is used; the property, kind and extra text are accepted so that the call
// has the form of the other handlers.
void UIPropACCPACErrorHandler(ErrorState& errors, std::string_view, std::int16_t,
                              std::string_view) {
  errors.Clear();
}

// For a kControl error 5 with title "T", kind 5, label "Load" and description "Bad", the result is
// "Error #5 - T (ACCPACControl) [Sub: Load]", then a new line with two blanks and "Bad".
std::string WrapperErrorDescription(WrapperClass cls, const UiError& error,
                                    std::string_view label, std::int16_t kind,
                                    std::string_view title, std::string_view extra) {
  const char* name = cls == WrapperClass::kControl   ? " (ACCPACControl) ["
                     : cls == WrapperClass::kCustCtl ? " (ACCPACCustCtl) ["
                                                     : " (ACCPACDSControl) [";
  std::string d = "Error #" + std::to_string(error.number) + " - " + std::string(title) + name +
                  ProcTypeStr(kind) + ": " + std::string(label) + "]" + kCrLf + "  " +
                  error.description;
  // The assignments group from the right: `extra` is first appended to the temporary holding the
  // line break and blanks, and the finished piece is then added to `d`.
  if (!extra.empty() && cls != WrapperClass::kCustCtl) d += kCrLf + std::string("  ") += extra;
  return d;
}

namespace {

// Only the description is replaced; the number and help data of the error stay. The new text
// contains the old one, so when an error passes through two wrapper members the inner description
// ends up nested in the outer.
void Decorate(ErrorState& errors, WrapperClass cls, std::string_view label, std::int16_t kind,
              std::string_view title, std::string_view extra) {
  if (!errors.current().set()) return;
  UiError e = errors.current();
  e.description = WrapperErrorDescription(cls, e, label, kind, title, extra);
  errors.Set(std::move(e));
}

}  // namespace

void CtlACCPACErrorHandler(ErrorState& errors, std::string_view label, std::int16_t kind,
                           std::string_view title, std::string_view extra) {
  Decorate(errors, WrapperClass::kControl, label, kind, title, extra);
}

void CustACCPACErrorHandler(ErrorState& errors, std::string_view label, std::int16_t kind,
                            std::string_view title) {
  Decorate(errors, WrapperClass::kCustCtl, label, kind, title, {});
}

// Without a current error it returns at once, and the session's errors are not shown either.
void DSACCPACErrorHandler(ErrorState& errors, const std::function<void()>& show_session,
                          std::string_view label, std::int16_t kind, std::string_view title,
                          std::string_view extra) {
  if (!errors.current().set()) return;
  if (show_session) {
    // Showing the session errors may run code that changes or clears the current error. The copy
    // is put back afterwards, also when the display throws, so that the description is built from
    // the original failure.
    const UiError kept = errors.current();
    try {
      show_session();
    } catch (...) {
    }
    errors.Set(kept);
  }
  Decorate(errors, WrapperClass::kDSControl, label, kind, title, extra);
}

// ---- Key and value lists

std::string EscapeKeyValue(std::string_view text) {
  // After escaping, a text holds no "=" and no line feed, which is what lets those two characters
  // separate keys, values and lines. The backslash is doubled so that a literal "\eq" in the input
  // survives the round trip. For example "a=b" becomes "a\eqb".
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '=') {
      out += "\\eq";
    } else if (c == '\n') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeKeyValue(std::string_view text) {
  std::string out;
  // One pass from left to right consumes each escape whole, so a doubled backslash followed by
  // "eq" gives "\eq" and not "\=". Separate replacements over the whole text would get this wrong.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      const std::string_view rest = text.substr(i + 1);
      if (rest.starts_with("eq")) {
        out += '=';
        // The loop's own increment adds one more, so three characters are consumed for "\eq" and
        // two for the other escapes.
        i += 2;
        continue;
      }
      if (rest.starts_with("0")) {
        out += '\n';
        i += 1;
        continue;
      }
      if (rest.starts_with("\\")) {
        out += '\\';
        i += 1;
        continue;
      }
    }
    // A backslash that starts no known escape, or that ends the text, is kept as it is.
    out += text[i];
  }
  return out;
}

std::string KVPair(std::string_view key, std::string_view value) {
  return EscapeKeyValue(key) + "=" + EscapeKeyValue(value) + "\n";
}

// Duplicate keys are written as given, and FindKeyValue then returns the first of them. An empty
// result can also mean that the two lists did not match in size.
std::string KVBuildList(const std::vector<std::string>& keys,
                        const std::vector<std::string>& values) {
  if (keys.empty() || values.empty() || keys.size() != values.size()) return {};
  std::string list;
  for (std::size_t i = 0; i < keys.size(); ++i) list += KVPair(keys[i], values[i]);
  return list;
}

// The output is cleared before the list is read, so `value` must not be the string that `list` or
// `key` refers to.
bool FindKeyValue(std::string_view list, std::string_view key, std::string* value) {
  value->clear();
  if (key.empty()) return false;
  // The key is escaped before the search because the list holds escaped keys; a raw key containing
  // "=" would never match.
  const std::string pattern = EscapeKeyValue(key) + "=";
  std::size_t start;
  if (list.starts_with(pattern)) {
    start = pattern.size();
  } else {
    // The leading line feed ties the match to the start of a line, so looking for "ID" does not
    // hit "USERID=". The first line has no line feed before it and is tested above.
    const std::size_t at = list.find("\n" + pattern);
    if (at == std::string_view::npos) return false;
    start = at + 1 + pattern.size();
  }
  std::size_t end = list.find('\n', start);
  // A last line without its closing line feed is still accepted and runs to the end of the list.
  if (end == std::string_view::npos) end = list.size();
  *value = UnescapeKeyValue(list.substr(start, end - start));
  return true;
}

std::string SubstituteArgs(std::string_view text, const std::vector<std::string>& args) {
  std::string out(text);
  // Marks have one digit, so at most nine elements are used, and "%10" is read as "%1" followed by
  // "0".
  const std::size_t n = args.size() < 9 ? args.size() : 9;
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string mark = "%" + std::to_string(i);
    // The search resumes behind the inserted text, so an element that contains its own mark is not
    // expanded again and cannot loop forever.
    for (std::size_t at = out.find(mark); at != std::string::npos;
         at = out.find(mark, at + args[i - 1].size())) {
      out.replace(at, mark.size(), args[i - 1]);
    }
  }
  return out;
}

// ---- Layout lists

namespace {

// Empty parts are kept and at least one part is always returned: "a,,b" gives three parts and an
// empty line gives one. The callers rely on these counts to reject malformed lines.
std::vector<std::string> Split(std::string_view line, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(separator, start)) != std::string_view::npos;
       start = at + 1) {
    parts.emplace_back(line.substr(start, at - start));
  }
  parts.emplace_back(line.substr(start));
  return parts;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return host::ui::Upper(a) == host::ui::Upper(b);
}

// The block as text: UTF-16LE when it has a byte-order mark or zero high
// bytes throughout, else the bytes themselves.
std::string BlockText(const std::vector<std::uint8_t>& bytes) {
  std::size_t start = 0;
  bool utf16 = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (utf16) {
    start = 2;
  } else if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
    // Without a byte-order mark, an even-sized block counts as UTF-16 only when every second byte
    // is zero. The bytes 41 00 42 00 give "AB"; a single nonzero high byte makes the whole block
    // single-byte text.
    utf16 = true;
    for (std::size_t i = 1; i < bytes.size(); i += 2) utf16 = utf16 && bytes[i] == 0;
  }
  std::string text;
  if (!utf16) return std::string(bytes.begin(), bytes.end());
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char>(bytes[i]);  // the layout lists are ASCII
  }
  return text;
}

// The whole text must be a number apart from surrounding blanks, so "12x" fails. The parser
// ignores the locale, so the decimal sign is always a point.
bool ParseFloat(std::string_view text, float* out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

// "a", CR LF, "b", CR LF gives two lines, as a closing line break adds no empty one. Empty lines
// in between are kept and are dropped later by the callers' part counts.
bool ReadResourceLines(const host::services::Localizer* resources, std::int32_t list_id,
                       std::vector<std::string>* lines) {
  lines->clear();
  if (resources == nullptr) return false;
  const std::string text =
      BlockText(resources->GetResData(list_id, host::services::kRawDataType));
  if (text.empty()) return false;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(kCrLf, start)) != std::string::npos; start = at + 2) {
    lines->push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines->push_back(text.substr(start));
  return !lines->empty();
}

// A line "name=200" yields 200 for the size list and 201 for the property list, so the two blocks
// must be numbered in sequence. The outputs are untouched when false is returned.
bool GetLangLayoutIDs(std::string_view name, const host::services::Localizer* resources,
                      std::int32_t* size_list, std::int32_t* property_list) {
  std::vector<std::string> lines;
  if (!ReadResourceLines(resources, 101, &lines)) return false;
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line, '=');
    if (parts.size() != 2 || !EqualNoCase(parts[0], name)) continue;
    float n = 0;
    // The first line with the right name decides: an unreadable number there ends the search, and
    // later lines are not tried.
    if (!ParseFloat(parts[1], &n)) return false;
    *size_list = static_cast<std::int32_t>(n);
    *property_list = *size_list + 1;
    return true;
  }
  return false;
}

// Unknown names, unreadable numbers and values not above zero are skipped, leaving the caller's
// sizes as they were. A value equal to the present one does not count as a change.
bool ApplySizeList(const host::services::Localizer* resources, std::int32_t list_id,
                   float* height, float* width) {
  std::vector<std::string> lines;
  if (!ReadResourceLines(resources, list_id, &lines)) return false;
  bool changed = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line, ',');
    float v = 0;
    if (parts.size() != 2 || !ParseFloat(parts[1], &v) || v <= 0) continue;
    float* target = EqualNoCase(parts[0], "ScaleHeight")  ? height
                    : EqualNoCase(parts[0], "ScaleWidth") ? width
                                                          : nullptr;
    if (target != nullptr && v != *target) {
      *target = v;
      changed = true;
    }
  }
  return changed;
}

bool ApplyPropertyList(const host::services::Localizer* resources, host::ui::Form& form,
                       std::int32_t list_id) {
  std::vector<std::string> lines;
  if (!ReadResourceLines(resources, list_id, &lines)) return false;
  // CollectTabStates: a property list must not leave a tab control on
  // another tab than the one the user saw.
  std::map<host::ui::Control*, Value> tabs;
  for (host::ui::Control* c : form.Controls()) {
    if (c->kind() == host::ui::ControlKind::kTabControl) tabs[c] = c->Get(host::ui::props::kTab);
  }
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line, ',');
    if (parts.size() != 3 && parts.size() != 4) continue;
    try {
      // A fourth part is the index of a control in a control array; without it the control is
      // looked up by name alone.
      host::ui::Control& c = parts.size() == 4 ? form.Item(parts[0], Value(parts[3]).Int())
                                                : form.Item(parts[0]);
      const Value current = c.Get(parts[1]);
      Value v(parts[2]);
      // The list holds only text, so the value is converted to the type the property has now: text
      // stays text, a boolean is read as one, and anything else as a number.
      if (!current.is_text()) {
        v = current.is_bool() ? Value(Value(parts[2]).Bool()) : Value(Value(parts[2]).Number());
      }
      c.Set(parts[1], v);
    } catch (...) {
      // A failing line is skipped.
    }
  }
  // Tabs are restored after all lines have run, each on its own, so one failing tab control does
  // not keep the others from being put back.
  for (auto& [c, tab] : tabs) {
    try {
      c->Set(host::ui::props::kTab, tab);
    } catch (...) {
    }
  }
  return true;
}

// Block 101 is read here as "property,value" lines, while GetLangLayoutIDs reads block 101 as
// "name=number" lines, so the two need different libraries.
bool ApplyFontList(const host::services::Localizer* resources, host::ui::Form& container,
                   bool propagate) {
  std::vector<std::string> lines;
  if (!ReadResourceLines(resources, kFontListId, &lines)) return false;
  const host::ui::Font* own = container.font();
  if (own == nullptr) return true;
  // Lines change a copy, and the container receives the finished font once, so it never shows a
  // half-applied one.
  host::ui::Font font = *own;
  bool applied = false;
  for (const std::string& line : lines) {
    const std::vector<std::string> parts = Split(line, ',');
    if (parts.size() != 2) continue;
    try {
      font.Set(parts[0], Value(parts[1]));
      applied = true;
    } catch (...) {
      // A failing line is skipped.
    }
  }
  if (!applied) return true;
  container.SetFont(font);
  if (propagate) {
    for (host::ui::Control* c : container.Controls()) {
      // Controls without a font of their own are left alone, and the heading font is tested
      // separately because not every control has one.
      if (c->font() != nullptr) c->SetFont(font);
      if (c->header_font() != nullptr) c->SetHeaderFont(font);
    }
  }
  return true;
}

}  // namespace screens::framework
