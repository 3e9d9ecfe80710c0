// What the two screens that print on form locations share: the cheque
// screen of one entry (QM2400) and the form runs (QM2300). Both list the
// bank's form locations, where only digits reach the next number and a
// specification file is a catalogued report, chosen or typed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/text.h"
#include "host/services/localizer.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/screen_messages.h"

namespace screens::batch_processing {

// Only the digits of a typed next number.
std::string DigitsOnly(std::string_view text);
// The keys the next number's column takes: the digits (main keys and the
// numeric pad), Backspace, Tab, the four arrows and Delete.
bool NextNumberKey(std::int32_t key);

// The form-location lock through QM0038 (RESTOLOCK `name`, PROCESSCMD 1
// takes it, 2 gives it back): true when the view answered 0. A refusal's
// error state is cleared; the view's messages stay in the session's list.
bool RunFormLock(host::ui::DataSource& forms, const std::string& name, std::int32_t command,
                 host::ui::ErrorState& errors);

// The texts the session's error list holds, joined with blanks, and the
// list emptied (a refusal's reasons taken for a message of the screen's
// own, or dropped).
std::string TakePending(framework::MessageModule& messages);

// The specification report of a base name: "QMSPECS[" + base + ".rpt]".
std::string SpecificationReport(std::string_view base);
// The base name of a specification file (upper case, without folder or
// ".RPT") when it names a catalogued report; false for an empty name, one
// holding "[" or "]", and one no report answers to.
bool CataloguedSpecification(std::string_view file, std::string* base);
// A specification chosen or typed, as it is stored: trimmed and in
// capitals. An empty name is taken (none chosen); one that is not
// catalogued shows 21760 and answers false.
bool TakeSpecification(framework::MessageModule& messages, std::string_view chosen,
                       std::string* stored);
// The file dialog over the report folder, titled by message `title`,
// starting at `current` ("*.rpt" when empty): the path chosen, trimmed, or
// empty when cancelled.
std::string ChooseSpecificationFile(host::ui::Desktop& desktop, framework::MessageModule& messages,
                                    std::int32_t title, std::string_view current,
                                    std::int32_t owner);

// The form-location list's control, a list of QMFORM rows.
inline constexpr char kFormList[] = "avlcQMFORM";
// A column of the form-location list that a screen captions from its own
// texts: its QMFORM field and the caption numbers for cheques and for
// receipts.
struct FormCaption {
  const char* field;
  std::int32_t cheque, receipt;
};
// The list's fields, in its order: location, description, next number,
// prefix, report style, report format, lines per page, specification.
std::vector<std::string> FormColumnFields();
// The list laid out for cheques or for receipts: each column captioned by
// `caption` (number, heading), the number the screen's `captions` give it
// (0 where they name none) and the heading shown where that gives no text,
// the prefix shown for receipts alone, the report style and format for
// cheques alone, location and description read-only. The headings for
// cheques: "Location", "Description", "Next Cheque Number", "Prefix",
// "Report Style", "Report Format", "Advice Lines Per Page" and the screen's
// `cheque_specification`; for receipts the same but "Next Receipt Number",
// "Lines Per Page" and "Receipt Specification".
void ArrangeFormColumns(host::ui::ViewGrid& list, std::span<const FormCaption> captions,
                        bool cheques, const char* cheque_specification,
                        const std::function<std::string(std::int32_t, const char*)>& caption);

// The Print button's caption: the template library's 1029, "&Print"
// without one.
void CaptionPrintButton(host::ui::Form& form, const host::services::Localizer* library);

// The rules of a location list, wired to its events: keys other than
// NextNumberKey are swallowed in the `number` column and a typed text keeps
// its digits (nothing left: nothing put); a `spec` value is taken by
// TakeSpecification (refused: nothing put); the finder of the `spec`
// column runs `choose` instead; the view's refusals are shown. `typed`
// hears every cell put as it will be stored (field, value).
void WireLocationList(host::ui::ViewGrid& list, framework::MessageModule& messages,
                      const char* number, const char* spec, std::function<void()> choose,
                      std::function<void(int row, int col, const std::string& field,
                                         const std::string& value)>
                          typed = {});

}  // namespace screens::batch_processing
