// QMMain / YPMain: the shared start-up, the company profile and launching.
#include "startup.h"

#include "QMYPMISC/layout.h"
#include "field_names.h"
#include "host/services/session.h"
#include "host/ui/data_source.h"
#include "screen_table.h"
#include "system_manager.h"

namespace screens::framework {
namespace QMYPMISC = qm::setup::QMYPMISC;

namespace ui = host::ui;

namespace {
// A company read that fails raises this base plus the store's status.
constexpr std::int32_t kErrCompany = host::ui::kErrViewBase;
}  // namespace

// Opens the trace first so that each later step can write to it, then needs an open session, the
// company profile and the functional currency, in that order. A missing session or an unreadable
// currency shows a message and sets startup_failed_, which turns any later call into an immediate
// return.
void SharedModule::InitTarnwellBlocks() {
  if (startup_failed_) return;
  spy_ = std::make_unique<ui::clsSpy>(trace_);
  spy_->StartSpy("quillmark");
  const std::string label = session_ != nullptr ? session_->Identification() : std::string();
  spy_->StartIndentSpy(label, ui::Value(), ui::kSpyMessage);
  if (session_ == nullptr || !session_->IsOpened()) {
    std::string text;
    messages_.LoadMsgText(&text, 10149);
    site_.desktop().MsgBox(text, ui::kBoxOk | ui::kBoxCritical, kProductTitle);
    startup_failed_ = true;
    spy_->StopIndentSpy("mSession", ui::Value("Null"), ui::kSpyCloseBlock);
    spy_->EndSpy();
    return;
  }
  spy_->SpyMessage("ValidatedSession", ui::Value(session_->CompanyID()), ui::kSpyMessage);
  // Points at the session's own error list, which this module does not own; MainUnload sets the
  // pointer back to null.
  error_list_ = &session_->Errors();
  LoadCompanyProfile();  // a failure has shown 10161; the start-up goes on
  spy_->SpyMessage("InitTarnwellBlocks", ui::Value(1), ui::kSpyMessage);
  host::desktop::CurrencyObject currency;
  // The currency code comes from the company_ record that LoadCompanyProfile fills, so this lookup
  // has to follow it. If the profile could not be read, the code is whatever company_ held before.
  if (!session_->GetCurrency(company_.functional_currency, &currency)) {
    std::string text;
    messages_.LoadMsgText(&text, 10162);
    site_.desktop().MsgBox(text, ui::kBoxOk | ui::kBoxCritical, kProductTitle);
    startup_failed_ = true;
    // This also destroys spy_, so nothing after it may trace; the return keeps the SpyMessage
    // below from using a null pointer.
    MainUnload();
    return;
  }
  spy_->SpyMessage("FunctionalCurrencyBlock",
                   ui::Value(std::string(1, currency.decimal_separator) + " " +
                             std::string(1, currency.thousands_separator) + " " +
                             currency.description),
                   ui::kSpyMessage);
}

// Every failure raised here ends in the one handler at the bottom, which shows 10161 with the
// error's description and answers false. An exception that is not a UiException passes on to the
// caller.
bool SharedModule::LoadCompanyProfile() {
  try {
    if (session_ == nullptr || link_ == nullptr) {
      ui::Raise(91, "QMMain", "Object variable or With block variable not set");
    }
    std::string user, text2, text3;
    session_->SignOnInfo(&user, &text2, &text3);
    host::services::CompanyProfile profile;
    std::vector<host::services::Application> active;
    // Both reads go into locals and finish before the first member is written, so a failure of
    // either leaves company_ and applications_ as they were. A non-zero status counts as failure
    // and is added to the base: status 3 raises kErrCompany + 3.
    if (host::Status s = link_->Company(&profile)) {
      ui::Raise(kErrCompany + s, "QMMain", "The company could not be read.");
    }
    if (host::Status s = link_->ActiveApplications(&active)) {
      ui::Raise(kErrCompany + s, "QMMain", "The active applications could not be read.");
    }
    company_.name = profile.name;
    const host::services::CompanyProfile::Address& a = profile.address;
    company_.address[0] = a.line1;
    company_.address[1] = a.line2;
    company_.address[2] = a.line3;
    company_.address[3] = a.line4;
    company_.postal_code = a.postal_code;
    company_.state = a.state;
    company_.country = a.country;
    company_.city = a.city;
    company_.phone1 = a.phone;
    company_.fax = a.fax;
    company_.contact = a.contact;
    company_.session_date = session_->session().date();
    company_.multicurrency = profile.multicurrency;
    company_.functional_currency = profile.home_currency;
    company_.default_rate_type = profile.default_rate_type;
    company_.fiscal_periods = static_cast<std::int16_t>(profile.fiscal_periods);
    applications_.sign_on_text2 = text2;
    applications_.sign_on_text3 = text3;
    // The loop only raises flags and never lowers one, so a code missing from the list leaves its
    // flag at its former value.
    for (const host::services::Application& app : active) {
      // QMMain skips a version above its own ("67A" counts); YPMain takes
      // its own version only.
      const bool skip = form_ == MainModule::kQM ? app.version > kScreenVersion
                                                 : app.version != kScreenVersion;
      if (skip) continue;
      const std::string& id = app.code;
      if (id == "GL") applications_.gl = true;
      if (id == "AR") applications_.ar = true;
      if (id == "AP") applications_.ap = true;
      // Either of two application codes is enough to count payroll as active.
      if (id == "UP" || id == "CP") applications_.payroll = true;
      if (id == "PM") applications_.pm = true;
      if (id == "YP") applications_.yp = true;
      if (id == "PO") applications_.po = true;
      // The oe and zq flags are raised for QMMain only; under YPMain these two codes are passed
      // over even when the version matches.
      if (form_ == MainModule::kQM && id == "OE") applications_.oe = true;
      if (form_ == MainModule::kQM && id == "ZQ") applications_.zq = true;
    }
    applications_.own = true;
    applications_.security_on = session_->SecurityOn(text2);
    user_.user_id = user;
    user_.language = session_->Language();
    // Has to come after the loop, since it can only withdraw the flag set there. The view is tried
    // only when yp is active.
    if (applications_.yp && !link_->ViewOpens(QMYPMISC::kRotoId)) {
      // EFT without its bank view counts as not active, silently.
      applications_.yp = false;
      messages_.ClearErrors();
    }
    return true;
  } catch (const ui::UiException& e) {
    std::string text;
    messages_.LoadMsgText(&text, 10161, e.error().description);
    site_.desktop().MsgBox(text, ui::kBoxOk, kProductTitle);
    return false;
  }
}

// Answers nothing to the caller: a closed session, an unknown program, a missing launcher and a
// failed run all end silently. The three output strings must be real objects, since GetLaunchInfo
// is handed all of them and object_handle is read back for the launch.
void SharedModule::LaunchUI(std::string_view program_id, std::string_view object_key,
                            std::int32_t owner, std::string* object_handle,
                            std::string* code_base, std::string* target_class) {
  if (session_ == nullptr || !session_->IsOpened()) return;
  // GetLaunchInfo takes the class before the handle and the code base, an order different from
  // this method's own parameters. All three are strings, so the compiler would not notice a swap.
  if (!session_->GetLaunchInfo(program_id, object_key, target_class, object_handle, code_base)) {
    return;
  }
  host::desktop::Launcher* launcher = session_->desktop().launcher();
  if (launcher == nullptr) return;
  try {
    launcher->RunModal(*object_handle, owner);  // the return text is not used
  } catch (...) {
  }
}

// Closes the trace block under the same session label InitTarnwellBlocks opened it with. Resetting
// spy_ makes a second call skip the trace part.
void SharedModule::MainUnload() {
  if (spy_ != nullptr) {
    spy_->StopIndentSpy(session_ != nullptr ? session_->Identification() : std::string(),
                        ui::Value("Unload"), ui::kSpyCloseBlock);
    spy_->EndSpy();
    spy_.reset();
  }
  error_list_ = nullptr;
}

// Answers false only under QMMain when both dates are filled and the end lies before the start,
// after showing 20023. An empty date leaves the range open and passes, and so does a control whose
// value cannot be read.
bool SharedModule::CheckDateRange(const ui::Control& from, const ui::Control& to) {
  if (form_ != MainModule::kQM) return true;
  try {
    // Date pickers hold "YYYY-MM-DD": text order is date order.
    const std::string f = from.Get(ui::props::kValue).Text();
    const std::string t = to.Get(ui::props::kValue).Text();
    if (f.empty() || t.empty()) return true;
    // Equal dates pass: from "2024-03-10" to "2024-03-10" is accepted, while to "2024-03-09" is
    // refused.
    if (t < f) {
      messages_.ShowInfoMsg("", 20023);
      return false;
    }
  } catch (...) {
  }
  return true;
}

// Each row holds a program, the form of its key and a note on where that form is used. A program
// can have several rows, so its id alone does not pick a form. Text outside the braces, separators
// and line ends included, is part of the key: "P_{batch};{bank};1" with batch 000012 and bank CHK
// becomes "P_000012;CHK;1".
const std::vector<ObjectKeyForm> kObjectKeyForms = {
    {"QM1200", "P_QMBCTL{batch}", "QM1100"},
    {"QM1200", "P_QMBCTL_NEW{batch}", "QM1100"},
    {"QM1200", "P_QMPLIN{batch}{entry}", "QM6200, QM6207, QM6100 adjustments"},
    {"QM1100", "P_QMPLIN", "QM6200, QM6100 adjustments"},
    {"QM1500", "P_{batch};{bank};1", "QM1200, QM1100"},
    {"QM1500", "P_QMADJ_{batch}_{bank}", "QM6100 adjustments"},
    {"QM2200", "P_{batch};{batch};1", "QM1200, QM1100 (a batch other than 000000)"},
    {"QM2400", "P_{batch};{entry};{amount};{print}", "QM1200"},
    {"QM5100", "P_{batch};{batch};1", "QM1100"},
    {"QM5100", "P_E_{sequence};{sequence};1", "QM1100"},
    {"QM6600", "P_QMBTCH_{bank}_{batch}_{entry}_{reference}", "QM1200"},
    {"QM6600", "P_BANKZQ_{bank}_{reference}_{uniquifier}_{source}", "QM6100, QM6500, QM6200"},
    {"QM6600", "P_QMRECH_{bank}_{reference}_{uniquifier}", "QM6207"},
    {"QM6500", "P_BANKZQ_{bank}", "QM6100"},
    {"QM6500", "QMPLIN{bank}", "QM6200"},
    {"QM6400", "{bank}", "QM6200"},
    {"QM6400", "P_QMPLIN_{bank}_{default}", "QM6200"},
    {"QM6400", "P_QMRECHD_{bank}_{default}_{sequence}", "QM6207"},
    {"QM6206", "P_QMPLIN_{bank}", "QM6200"},
    {"QM6203", "{rules}", "QM6200, QM6207 (fixed 65 or 70 characters)"},
    {"QM6205", "P_ZQBKDT{bank}", "QM6201"},
    {"QM6410", "{shown},{held}", "QM6203"},
    {"QM4300", "{source}", "QM6200"},
    {"QM4400", "{distribution}", "QM6200"},
    {"QM7100", "P_{bank}", "QM6100"},
    {"QM7200", "{key}", "QM6500"},
    {"QM4920", "{key}", "setup and list screens"},
    {"QM2100", "{key}", "setup and list screens"},
    {"QM6200", "{key}", "QM6100, QM6500"},
    {"YP4100", "{key}", "YP1100, YP5100"},
    {"YP5100", "P_YPBANK{format}", "YP1100"},
    {"AR5020", "BATCH={batch}\r\nENTRY={entry}\r\nMODE=1", "QM1200"},
    {"AR3100", "BATCH={batch}\r\nENTRY={entry}\r\nMODE=1", "QM1200"},
    {"AP3100", "BATCH={batch}\r\nENTRY={entry}\r\nMODE=1", "QM1200"},
};

// Fills a key form in one pass from left to right. Inserted values are not scanned again, so a
// brace inside a value stays as it is.
std::string ObjectKey(std::string_view form, const std::map<std::string, std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '{') {
      const std::size_t end = form.find('}', i);
      if (end != std::string_view::npos) {
        auto it = fields.find(std::string(form.substr(i + 1, end - i - 1)));
        // A name missing from the map adds nothing and is not reported: "P_{bank}" without a bank
        // gives "P_".
        if (it != fields.end()) out += it->second;
        // Stops on the closing brace, which the loop's own increment then steps over.
        i = end;
        continue;
      }
    }
    // Also reached by an opening brace that is never closed, so "P_{bank" comes out unchanged.
    out += form[i];
  }
  return out;
}

}  // namespace screens::framework
