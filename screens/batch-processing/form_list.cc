// The form-location rules the cheque screen and the form runs share.
#include "form_list.h"

#include "QMFORM/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/report/report.h"
#include "host/ui/common_dialog.h"
#include "host/ui/names.h"
#include "screens/framework/print.h"

namespace screens::batch_processing {

namespace ui = host::ui;
namespace QMFORM = qm::setup::QMFORM;

namespace {

constexpr std::int32_t kNotSpecification = 21760, kReportFilter = 10026;
// Virtual key codes, not characters. The four arrows are the contiguous codes 37 to 40, so
// NextNumberKey tests them as one range from kKeyLeft to kKeyDown.
constexpr std::int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyLeft = 37, kKeyDown = 40;
constexpr std::int32_t kPadZero = 96, kPadNine = 105;

// The form-location list's columns: field, heading for cheques, heading for
// receipts (the last column's cheque heading is given by each screen).
struct FormColumn {
  // The QMFORM field name, which is also the key ArrangeFormColumns uses to find the grid column
  // and the screen's caption number.
  const char* field;
  // Null means the heading differs by screen; ArrangeFormColumns then uses its
  // cheque_specification argument.
  const char* cheque;
  const char* receipt;
};
// Row order matters: FormColumnFields returns the fields in this order.
constexpr FormColumn kFormColumns[] = {
    {QM_FIELD(QMFORM, LOCATION), "Location", "Location"},
    {QM_FIELD(QMFORM, TEXTDESC), "Description", "Description"},
    {QM_FIELD(QMFORM, NEXTNO), "Next Cheque Number", "Next Receipt Number"},
    {QM_FIELD(QMFORM, PREFIX), "Prefix", "Prefix"},
    {QM_FIELD(QMFORM, REPSTYLE), "Report Style", "Report Style"},
    {QM_FIELD(QMFORM, REPFORMAT), "Report Format", "Report Format"},
    {QM_FIELD(QMFORM, LINESPPAGE), "Advice Lines Per Page", "Lines Per Page"},
    {QM_FIELD(QMFORM, FMTFILENME), nullptr, "Receipt Specification"},
};

}  // namespace

// Reading is destructive: the list is cleared once its texts are joined, so a second call returns
// an empty string. Without an error list the result is empty too.
std::string TakePending(framework::MessageModule& messages) {
  std::string text;
  if (host::services::ErrorList* list = messages.error_list()) {
    for (const auto& m : list->messages()) text += (text.empty() ? "" : " ") + m.text;
    list->Clear();
  }
  return text;
}


// Drops everything but digits and keeps leading zeros, so "00-12a" becomes "0012". Text without a
// digit gives an empty string, which WireLocationList treats as a refusal.
std::string DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool NextNumberKey(std::int32_t k) {
  return k == kKeyBackspace || k == kKeyTab || (k >= kKeyLeft && k <= kKeyDown) ||
         k == ui::kKeyDelete || (k >= '0' && k <= '9') || (k >= kPadZero && k <= kPadNine);
}

// The name and the command must both be put before Process, which acts on them. A non-zero return
// code and a UiException both answer false, but only the exception clears the error state.
bool RunFormLock(ui::DataSource& forms, const std::string& name, std::int32_t command,
                 ui::ErrorState& errors) {
  try {
    forms.Put(QM_FIELD(QMFORM, RESTOLOCK), ui::Value(name), false);
    forms.Put(QM_FIELD(QMFORM, PROCESSCMD), ui::Value(command), false);
    forms.Process();
    return forms.LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    errors.Clear();
    return false;
  }
}

std::string SpecificationReport(std::string_view base) {
  return "QMSPECS[" + std::string(base) + ".rpt]";
}

bool CataloguedSpecification(std::string_view file, std::string* base) {
  const std::string name = host::core::TrimmedBlanksBothEnds(file);
  // Brackets are refused because SpecificationReport puts the base name between brackets of its
  // own.
  if (name.empty() || name.find_first_of("[]") != std::string::npos) return false;
  const std::string b = framework::PrintModule::ReportBaseName(name);
  if (b.empty()) return false;
  std::string error;
  // Selecting the report serves purely as an existence test: the result is compared with null and
  // the error text is dropped. The caller's base is written after this succeeds, so a refusal
  // leaves it unchanged.
  if (host::report::Report::Select(SpecificationReport(b), "", "", &error) == nullptr) return false;
  if (base != nullptr) *base = b;
  return true;
}

bool TakeSpecification(framework::MessageModule& messages, std::string_view chosen,
                       std::string* stored) {
  // The stored name keeps any folder and extension, since the base name is used for the catalogue
  // test alone. On refusal the caller's string stays untouched.
  const std::string name = ui::Upper(host::core::TrimmedBlanksBothEnds(chosen));
  if (!name.empty() && !CataloguedSpecification(name, nullptr)) {
    messages.ShowErrorMsg("", kNotSpecification, ui::Value(name));
    return false;
  }
  *stored = name;
  return true;
}

std::string ChooseSpecificationFile(ui::Desktop& desktop, framework::MessageModule& messages,
                                    std::int32_t title, std::string_view current,
                                    std::int32_t owner) {
  std::string name = current.empty() ? std::string("*.rpt") : std::string(current), folder;
  // Either slash separates the folder: "D:\FORMS\chq.rpt" opens in "D:\FORMS" with "chq.rpt"
  // proposed. A bare name leaves the folder empty, and the report folder takes its place.
  if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    folder = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  if (folder.empty()) folder = host::report::ReportFolder();
  // Read-only box hidden, keep the folder, path and file must exist,
  // share-aware, long names.
  constexpr std::int32_t kFlags = 0x1 | 0x4 | 0x8 | 0x800 | 0x1000 | 0x4000 | 0x200000;
  return host::core::TrimmedBlanksBothEnds(ui::OpenFileDialog(desktop, messages.GetMsg(title), folder, name,
                                     messages.GetMsg(kReportFilter), kFlags, owner));
}

// The handlers keep the number and spec pointers and the address of messages, so all three must
// outlive the list's event wiring.
void WireLocationList(ui::ViewGrid& list, framework::MessageModule& messages, const char* number,
                      const char* spec, std::function<void()> choose,
                      std::function<void(int, int, const std::string&, const std::string&)> typed) {
  list.On(ui::events::kKeyPress, [number](ui::Event& e) {
    if (e.args.size() < 4 || e.args[3].Text() != number) return;
    // Replacing the key code with 0 swallows the key.
    if (!NextNumberKey(e.args[0].Int())) e.args[0] = ui::Value(0);
  });
  framework::MessageModule* m = &messages;
  list.On(ui::events::kValueChanging, [m, number, spec, typed](ui::Event& e) {
    if (e.args.size() < 5) return;
    const std::string field = e.args[2].Text();
    std::string value = e.args[3].Text();
    if (field == number) {
      value = DigitsOnly(value);
      if (value.empty()) {
        // Setting the last argument refuses the change. Returning here also keeps the typed
        // callback from hearing a value that is not put.
        e.args[4] = ui::Value(true);
        return;
      }
    } else if (field == spec) {
      std::string stored;
      if (!TakeSpecification(*m, value, &stored)) {
        e.args[4] = ui::Value(true);
        return;
      }
      value = stored;
    }
    // The cleaned value goes back into the event before the callback runs, so "12-34" in the
    // number column is put, and reported, as "1234". Columns other than number and spec pass
    // through unchanged.
    e.args[3] = ui::Value(value);
    if (typed) typed(e.args[0].Int(), e.args[1].Int(), field, value);
  });
  list.On(ui::events::kBeforeFinder, [spec, choose](ui::Event& e) {
    if (e.args.size() < 5 || e.args[4].Text() != spec) return;
    // The specification column's finder is the file dialog.
    e.args[3] = ui::Value(true);
    if (choose) choose();
  });
  list.On(ui::events::kError, [m](ui::Event&) { m->ShowErrors(); });
}

void CaptionPrintButton(ui::Form& form, const host::services::Localizer* library) {
  const std::string print = library != nullptr ? library->GetResString(1029) : std::string();
  // A library that returns an empty text is treated like no library, so the button does not end up
  // blank.
  form.Item("APP_Print_Button").Set(ui::props::kCaption, print.empty() ? std::string("&Print") : print);
}

std::vector<std::string> FormColumnFields() {
  std::vector<std::string> fields;
  for (const FormColumn& c : kFormColumns) fields.emplace_back(c.field);
  return fields;
}

// Visibility is set both ways on each call, so the same list can be laid out again for the other
// kind of document.
void ArrangeFormColumns(ui::ViewGrid& list, std::span<const FormCaption> captions, bool cheques,
                        const char* cheque_specification,
                        const std::function<std::string(std::int32_t, const char*)>& caption) {
  for (const FormColumn& c : kFormColumns) {
    std::int32_t number = 0;
    for (const FormCaption& given : captions) {
      // Fields are compared by content, not by pointer. The scan runs to the end, so the last of
      // several captions for one field wins; with no match the number stays 0.
      if (std::string_view(given.field) == c.field) number = cheques ? given.cheque : given.receipt;
    }
    // For cheques, FMTFILENME has no heading in the table and takes cheque_specification; for
    // receipts it shows "Receipt Specification".
    const char* heading = !cheques           ? c.receipt
                          : c.cheque != nullptr ? c.cheque
                                                : cheque_specification;
    list.Column(c.field).caption = caption(number, heading);
  }
  list.Column(QM_FIELD(QMFORM, PREFIX)).visible = !cheques;
  list.Column(QM_FIELD(QMFORM, REPSTYLE)).visible = cheques;
  list.Column(QM_FIELD(QMFORM, REPFORMAT)).visible = cheques;
  for (const char* ro : {QM_FIELD(QMFORM, LOCATION), QM_FIELD(QMFORM, TEXTDESC)})
    list.Column(ro).editable = false;
}

}  // namespace screens::batch_processing
