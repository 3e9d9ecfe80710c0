// QMfunctions, QMServer_Module and clsQMFunctions: text alignment,
// splitting, paths and the query text converters every screen carries.
// None keeps state; none raises.
//
// Paths: "/" is the separator, and a "\" in a path given to these routines
// is read as "/" (paths written with Windows separators still split and
// join). A path has a drive only when it begins with a letter followed by
// ":"; otherwise the drive is empty.
//
// The query converters are string functions: they turn query text of the
// screens' dialect into a server's dialect, and nothing here runs a query.
// Values never reach SQL through them: filters and queries bind values as
// parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/value.h"

namespace screens::framework {

// The trimmed text right-aligned in `width` characters; a longer text keeps
// its first `width`.
std::string RightAlign(std::string_view text, int width);
// RightAlign, then every blank of the field becomes "0".
std::string ZeroPad(std::string_view text, int width);
// A key of `width` digits typed short ("1"): the key it pads to ("000001").
// Any other text (blank, full width, not all digits) is given back as it is.
std::string PaddedNumberKey(std::string_view typed, int width);
// The prefix (trimmed) followed by the number zero-padded to 12 characters
// in all; without a prefix the number right-aligned in 12.
std::string PadNumber12(std::string_view prefix, std::string_view number);
// From the left, each "0" becomes a blank until the first other character.
std::string StripLeadingZeros(std::string_view text);
// True for an empty value, an empty text or a single blank.
bool IsBlank(const host::ui::Value& value);
// The parts between the delimiter characters: cells 1..n of *cells (cell 0
// empty); answers n.
int SplitText(std::string_view text, std::string_view delimiters, std::vector<std::string>* cells);
// The same from cell 0; answers the last cell's index.
int SplitText0(std::string_view text, std::string_view delimiters,
               std::vector<std::string>* cells);
// Folder and file (both trimmed) joined with exactly one "/".
std::string JoinPath(std::string_view folder, std::string_view file);
// Drive ("C" of "C:/DATA/F.TXT", empty without one), folder and file. No
// separator: the folder is `working_folder`, True. The only separator
// first: folder and file empty, False. A bare drive folder keeps its "/".
bool SplitPath(std::string_view path, std::string_view working_folder, std::string* drive,
               std::string* folder, std::string* file);
// Four columns, trimmed, each padded with tabs by its length (column 1:
// three up to 9 characters, two up to 16, else one; column 2, when not
// blank: three, two up to 17, one; column 3, when not blank: four, three up
// to 17, one, counted before trimming); column 4 last.
std::string TabAlignedLine(std::string_view a, std::string_view b, std::string_view c,
                           std::string_view d);

std::string ReplaceText(std::string_view text, std::string_view find,
                        std::string_view replacement);
std::string TextUpToNul(std::string_view text);
int CountChar(std::string_view text, char c);
std::string DoubleAmpersands(std::string_view text);
// Without "-", "/", "\", "*", "."; padded to 45; a longer result leaves the
// text as it was.
std::string StripSeparators45(std::string_view text);
// When the text holds "~": every "'" doubled, then every "~" a "'".
std::string QuoteTildes(std::string_view text);

// Query text of the screens' dialect for the target server: "*@IBMDB2&*"
// first names IBM DB2; any other text is for the other servers.
std::string ConvertSqlDialect(std::string_view query);
// The "~"-marked literals of a query turned into quoted literals.
std::string ConvertTildeLiterals(std::string_view query);

}  // namespace screens::framework

namespace host::ui {
class Control;
class ErrorState;
class FieldEditControl;
}  // namespace host::ui

namespace screens::framework {

class MessageModule;

// The value as the date number yyyymmdd: a date text ("2026-03-13",
// "2026/03/13", "20260313") or such a number; 19800101 for anything else.
std::int32_t DateToNumber(const host::ui::Value& value);
// The value's time of day as the number hhnnss00 ("13:45:12" gives
// 13451200); 0 when it holds none.
std::int32_t TimeToNumber(const host::ui::Value& value);
// False when either is empty; otherwise the trimmed texts compared
// character by character by "=", "<", ">", "<=" or ">="; another operator
// answers False.
bool CompareText(const host::ui::Value& a, const host::ui::Value& b, std::string_view op);
// Adds the texts to a list or combo box in order: cells 1 to the last when
// `one_based`, else 0 to the last but one. FillListFromArray stops at the
// first empty text; FillListFromArrayAll adds empty texts too.
void FillListFromArray(host::ui::Control& box, const std::vector<std::string>& texts,
                       bool one_based);
void FillListFromArrayAll(host::ui::Control& box, const std::vector<std::string>& texts,
                          bool one_based);
// A text shorter than 16 characters gets message `number`'s text appended;
// a longer one has its second-last character replaced by ".".
void AppendMsgToLabel(const MessageModule& messages, std::string* text, std::int16_t number);
// Message `number` split at the delimiters into cells 1 to `upper` of
// *cells (resized to upper + 1): the rest of the text goes whole into cell
// `upper`. Answers the last cell filled.
int SplitMsg(const MessageModule& messages, std::int16_t number, std::string_view delimiters,
             int upper, std::vector<std::string>* cells);
// True for an empty value, "", " ", a value that reads as the amount 0 and
// a value that does not read as an amount.
bool IsBlankOrZero(const host::ui::Value& value);
// The phone mask of an edit control: with `format` set, the picture
// kPhoneMask (an area code, then up to seventeen digits); without it, no
// picture and at most 20 characters. The control's text stays as it was.
inline constexpr char kPhoneMask[] = "(999) 999-99999999999999";
void SetPhoneMask(host::ui::FieldEditControl& edit, std::int16_t format);
// Creates each missing folder of the path (its drive, if any, left
// aside): True when all of them exist afterwards.
bool MakePath(std::string_view path);

// QMServer_Module: the pending error cleared; the hook the view access
// wrapper hands its error lines to (it keeps nothing); the module's list of
// numbers, reset to a single element.
void ClearError(host::ui::ErrorState& errors);
void LogErrorLine(std::string& line);
std::vector<std::int32_t>& ServerList();
void ResetServerList();

}  // namespace screens::framework
