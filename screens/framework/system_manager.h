// ACCPACSystemManager: the free functions every screen carries. The error
// handlers that end a failing screen routine, the text forms they use, the
// key and value list through which screens hand parameters to one another,
// and the readers of the layout lists a language library may carry.
//
// Nothing here keeps state. The "current error" is the screen's ErrorState
// (host/ui/error.h); to re-raise is to leave it current with a new
// description (a wrapper member never unwinds) or, for
// StdACCPACErrorHandler with resume off, to throw it again unchanged.
//
// Key and value lists are data: they are parsed and never run, and a key
// compares exactly (case counts).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/error_list.h"
#include "host/services/localizer.h"
#include "host/ui/desktop.h"
#include "host/ui/error.h"
#include "host/ui/value.h"

namespace screens::framework {

inline constexpr char kCrLf[] = "\r\n";
inline constexpr char kTwoLineBreaks[] = "\r\n\r\n";
inline constexpr char kNoResourcesText[] = "Localized resources aren't available.";

// Procedure kinds of failure texts.
enum ProcKind : std::int16_t {
  kProcFunction = 1,
  kProcPropertyGet = 2,
  kProcPropertyLet = 3,
  kProcPropertySet = 4,
  kProcSub = 5,
};
// "Function", "Property (Get)" ...; "UNKNOWN PROCEDURE TYPE" for any other.
std::string ProcTypeStr(std::int16_t kind);

// A value as failure texts show it: a text between double quotes, a number
// (or a boolean) as its text, "[WRONG TYPE: Variant is Empty]" for nothing.
std::string VariantToText(const host::ui::Value& value);

// True for a view return code above 0 that is not 10 (a warning).
bool IsFailureCode(std::int32_t code);

// What a screen offers the standard error handler: its current error, its
// desktop (boxes, the error display) and its splash screen.
class ErrorSite {
 public:
  virtual ~ErrorSite() = default;
  virtual host::ui::ErrorState& errors() = 0;
  virtual host::ui::Desktop& desktop() = 0;
  // Asks the screen to raise CloseSplashScreen (FireCloseSplash).
  virtual void FireCloseSplash() = 0;
};

// The standard error epilogue. `session_errors` is the session's pending
// error list (null: no session), `resources` the library whose texts 102 to
// 104 build the box (null: the "Localized resources aren't available." box).
// Shows the session's errors; when none were shown, an error is current and
// `show` is on, the error box. With resume on (or no error) the error is
// cleared and the caller goes on; otherwise it is thrown again unchanged.
void StdACCPACErrorHandler(ErrorSite& site, host::services::ErrorList* session_errors,
                           const host::services::Localizer* resources, bool show, bool resume);

// For errors inside a property procedure of the screen control: clears the
// current error; nothing is shown or raised.
void UIPropACCPACErrorHandler(host::ui::ErrorState& errors, std::string_view property,
                              std::int16_t kind, std::string_view extra = {});

// The wrapper classes whose failures are described.
enum class WrapperClass { kControl, kCustCtl, kDSControl };
// "Error #" + number + " - " + title + " (class) [" + kind + ": " + label +
// "]" + CR LF + two blanks + description [+ CR LF + two blanks + extra].
std::string WrapperErrorDescription(WrapperClass cls, const host::ui::UiError& error,
                                    std::string_view label, std::int16_t kind,
                                    std::string_view title, std::string_view extra);
// The three handlers: when an error is current, its description becomes the
// wrapper form (the custom-control handler never adds the extra line).
void CtlACCPACErrorHandler(host::ui::ErrorState& errors, std::string_view label,
                           std::int16_t kind, std::string_view title, std::string_view extra);
void CustACCPACErrorHandler(host::ui::ErrorState& errors, std::string_view label,
                            std::int16_t kind, std::string_view title);
// Also shows the data source's session errors first (`show_session`: the
// error display of the data source's desktop; null when there is none).
void DSACCPACErrorHandler(host::ui::ErrorState& errors,
                          const std::function<void()>& show_session, std::string_view label,
                          std::int16_t kind, std::string_view title, std::string_view extra);

// ---- Key and value lists: lines of key "=" value LF, the last included.
std::string EscapeKeyValue(std::string_view text);
std::string UnescapeKeyValue(std::string_view text);
std::string KVPair(std::string_view key, std::string_view value);
// Empty when the two lists differ in size (bounds) or are empty.
std::string KVBuildList(const std::vector<std::string>& keys,
                        const std::vector<std::string>& values);
// True and the unescaped value when the key is there; False and an empty
// value otherwise (an empty key included).
bool FindKeyValue(std::string_view list, std::string_view key, std::string* value);

// "%1" .. "%n" (n the element count, at most 9) replaced by the elements.
std::string SubstituteArgs(std::string_view text, const std::vector<std::string>& args);

// ---- Layout lists: raw data blocks (type 10) of a language library, read
// as UTF-16 text (or as single-byte text when not UTF-16) and split at CR LF.
bool ReadResourceLines(const host::services::Localizer* resources, std::int32_t list_id,
                       std::vector<std::string>* lines);
// The size and property lists of the control class `name` (case ignored).
bool GetLangLayoutIDs(std::string_view name, const host::services::Localizer* resources,
                      std::int32_t* size_list, std::int32_t* property_list);
// True when it changed the height or the width.
bool ApplySizeList(const host::services::Localizer* resources, std::int32_t list_id,
                   float* height, float* width);
// Applies "control,property,value[,index]" lines to the controls of `form`
// (a failing line is skipped), keeping every tab control on its tab; True
// when the list was read.
bool ApplyPropertyList(const host::services::Localizer* resources, host::ui::Form& form,
                       std::int32_t list_id);
// The font list (block 101 of the template library): "property,value"
// lines set members of the container's font (a failing line is skipped).
// When a line was applied and `propagate` is set, every contained control
// with a font takes the container's, a grid or view list also as its
// heading font. True when the list was read.
bool ApplyFontList(const host::services::Localizer* resources, host::ui::Form& container,
                   bool propagate);
// The number of the font list in the template library.
inline constexpr std::int32_t kFontListId = 101;

}  // namespace screens::framework
