// The data sources of Batch Entry: their activation in order with the
// description lookups, the start-up that activates the optional
// applications' sources and composes the batch views, and the composed
// views' handles handed on to the forms that need them.
#include <string>

#include "QMBANK/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/cs_layout.h"
#include "modules/gl_layout.h"
#include "modules/pm_layout.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

// Field ids are numbers in the layouts, while RegisterLookup and the lookup helpers here take them
// as decimal text.
std::string N(std::int32_t field) { return std::to_string(field); }

// A lookup: source fields of the data source, the target view, its key
// fields and the field returned.
struct Lookup {
  // Paired by position with target_key, so both lists need the same length and order: {home, type}
  // is matched with {HOMECUR, RATETYPE}.
  std::vector<std::int32_t> source;
  const char* view;
  std::vector<std::int32_t> target_key;
  // One lookup returns one field, so a view that must yield three fields needs three rows with the
  // same keys.
  std::int32_t returned;
};

namespace H = qm::batch::QMBTHD;
namespace M = host::modules;
namespace Bank = qm::setup::QMBANK;
namespace Misc = qm::setup::QMMISC;
namespace Dist = qm::setup::QMDISTH;

// The entry header's lookups, in the order they are registered.
const std::vector<Lookup>& HeaderLookups() {
  // Built on the first call and kept for the life of the program. OpenDataSources uses the size of
  // this list to find its cookies again, so it must not change between calls.
  static const std::vector<Lookup> lookups = [] {
    // These two rows must stay first and in this order, because OpenDataSources picks misc_cookie_
    // and bank_cookie_ by their position.
    std::vector<Lookup> l = {
        {{H::MISCCODE}, Misc::kRotoId, {Misc::MISCCODE}, Misc::MISCNAME},
        {{H::MISCCODE}, Bank::kRotoId, {Bank::BANKCODE}, Bank::BANKNAME},
    };
    for (std::int32_t f : {H::MS2GLCURHM, H::BT2GLCURSR, H::BK2GLCURSR, H::MS2GLCURSR, H::CODECURNRC}) {
      l.push_back({{f}, M::CS0003::kRotoId, {M::CS0003::CURID}, M::CS0003::CURNAME});
    }
    for (std::int32_t f : {H::RATETYPERC, H::MS2GLRTTYP, H::BT2GLRTTYP, H::BK2GLRTTYP}) {
      l.push_back({{f}, M::CS0004::kRotoId, {M::CS0004::RATETYPE}, M::CS0004::DESC});
    }
    // Each block pairs a home currency field with the rate type field that belongs to it. Three
    // blocks with three returned fields give nine lookups, which brings the whole list to 2 + 5 +
    // 4 + 9 + 1 = 21.
    const std::pair<std::int32_t, std::int32_t> blocks[] = {{H::MS2GLCURHM, H::MS2GLRTTYP},
                                                            {H::BT2GLCURHM, H::BT2GLRTTYP},
                                                            {H::BK2GLCURHM, H::BK2GLRTTYP}};
    for (const auto& [home, type] : blocks) {
      for (std::int32_t r : {M::CS0005::SOURCECUR, M::CS0005::RATEOPER, M::CS0005::DATEMATCH}) {
        l.push_back({{home, type}, M::CS0005::kRotoId, {M::CS0005::HOMECUR, M::CS0005::RATETYPE}, r});
      }
    }
    l.push_back({{H::DISTCODE}, Dist::kRotoId, {Dist::DISTCODE}, Dist::DISTDESC});
    return l;
  }();
  return lookups;
}

// Turns one table row into the text form the data source expects and hands back its cookie. The
// caller must keep the cookie, as it is the only link to the registered lookup.
std::int32_t Register(ui::DataSource& d, const Lookup& l) {
  std::vector<std::string> source, target;
  for (std::int32_t f : l.source) source.push_back(N(f));
  for (std::int32_t f : l.target_key) target.push_back(N(f));
  return d.RegisterLookup(source, l.view, 0, target, N(l.returned));
}

}  // namespace

// Activates the base sources one by one, registers each one's lookups right after its activation,
// then publishes the sources through gb_ and binds the line grid. Any exception on the way runs
// CleanUpFailedOpen and goes on to the caller.
void BatchEntryScreen::OpenDataSources() {
  try {
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    UISession()->RegisterSessionWindow(control().window(), "QMBTCH");
    // The loop further down skips sources that are already active, so these eight get their
    // program name here in either case.
    for (const char* name : {"dsQMBTDT", "dsQMBCTL", "dsQMBTHD", "dsQMBTMS", "dsQMBTSD",
                             "dsQMBTAD", "dsQMBTDTO", "dsQMBTHDO"}) {
      ds(name).Set(ui::props::kProgramName, row().program_id);
    }
    const char* const order[] = {"dsQMOPTIO", "dsQMBCTL", "dsQMBCTL_MU", "dsQMBTDT",
                                 "dsQMBTDT_Search", "dsQMBTDTO", "dsQMBTHD", "dsQMBTHDO",
                                 "dsQMBTMS", "dsQMBTSD", "dsQMBTAD", "dsQMDISTH"};
    for (const char* name : order) {
      ui::DataSource& d = ds(name);
      // Skipping an active source also skips its lookups, so running this again does not register
      // them twice or add their cookies to lookups_ a second time.
      if (d.active()) continue;
      d.Set(ui::props::kProgramName, row().program_id);
      // Program name and session are set before the source is made active; StartUIApp keeps the
      // same order for the optional sources.
      d.SetSession(&UISession()->session(), company_link()->handle());
      d.Set(ui::props::kActive, true);
      const std::string n = name;
      if (n == "dsQMOPTIO") {
        d.GoTop();
      } else if (n == "dsQMBCTL") {
        // This cookie is kept in gb_ only and is not added to lookups_, so code that walks
        // lookups_ will not meet it.
        gb_.BankLookupCookie = d.RegisterLookup({N(qm::batch::QMBCTL::BANKCODE)}, Bank::kRotoId,
                                                0, {N(Bank::BANKCODE)}, N(Bank::BANKNAME));
      } else if (n == "dsQMBCTL_MU") {
        // Field items are counted from 1, hence the inclusive upper bound.
        for (std::int32_t i = 1, count = d.Fields().Count(); i <= count; ++i) {
          d.Fields().Item(Value(i)).notify = true;
        }
      } else if (n == "dsQMBTDT") {
        lookups_.push_back(d.RegisterLookup({N(qm::batch::QMBTDT::ACCTID)},
                                            M::GL0001::kRotoId, 0, {N(M::GL0001::ACCTID)},
                                            N(M::GL0001::ACCTDESC)));
      } else if (n == "dsQMBTHD") {
        for (const Lookup& l : HeaderLookups()) lookups_.push_back(Register(d, l));
        // The first two name the payee code: a miscellaneous code, a bank.
        misc_cookie_ = lookups_[lookups_.size() - HeaderLookups().size()];
        // Counting back from the end makes the position independent of what was registered
        // earlier. If lookups_ was empty at the start, the line source adds one cookie and the
        // header 21, so the size is 22 and these are items 1 and 2.
        bank_cookie_ = lookups_[lookups_.size() - HeaderLookups().size() + 1];
      } else if (n == "dsQMBTAD") {
        lookups_.push_back(d.RegisterLookup({N(qm::batch::QMBTAD::ACCTID)},
                                            M::GL0001::kRotoId, 0, {N(M::GL0001::ACCTID)},
                                            N(M::GL0001::ACCTDESC)));
      }
    }
    // Set outside the loop so that the pointers are filled for sources that were already active
    // too.
    gb_.BatchDS = &ds("dsQMBCTL");
    gb_.HeaderDS = &ds("dsQMBTHD");
    gb_.PayeeDS = &ds("dsQMBTMS");
    gb_.DetailOptDS = &ds("dsQMBTDTO");
    gb_.HeaderOptDS = &ds("dsQMBTHDO");
    gb_.SubDetailDS = &ds("dsQMBTSD");
    gb_.AdjustmentDS = &ds("dsQMBTAD");
    gb_.DetailSearchDS = &ds("dsQMBTDT_Search");
    gb_.DetailDS = &ds("dsQMBTDT");
    auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
    // Needs gb_.DetailDS from just above. DetailGridFields supplies the fields in column order,
    // and SetupDetailColumns later adjusts the columns made from them.
    grid.Bind(gb_.DetailDS, DetailGridFields());
  } catch (...) {
    // What opened is closed again before the error goes to the open.
    CleanUpFailedOpen();
    throw;
  }
}

// Runs the second half of the opening, in user mode only: optional sources first, then
// composition, labels, grid and events, and at last the first record. An exception is reported and
// closes the screen instead of reaching the caller.
void BatchEntryScreen::StartUIApp() {
  if (!user_mode()) return;
  main().InitTarnwellBlocks();
  // This way out closes the screen without the message box that the catch block below shows.
  if (main().startup_failed() || !UIAppIsOpen()) {
    CloseUIApp();
    return;
  }
  try {
    const framework::ActiveApplications& apps = main().applications();
    // Unlike the loop in OpenDataSources, this sets program name and session even on an active
    // source; only the activation itself is conditional.
    auto activate = [this](const char* name) {
      ui::DataSource& d = ds(name);
      d.Set(ui::props::kProgramName, row().program_id);
      d.SetSession(&UISession()->session(), company_link()->handle());
      if (!d.active()) d.Set(ui::props::kActive, true);
      return &d;
    };
    ui::DataSource& header = ds("dsQMBTHD");
    if (apps.ar) {
      activate("dsAROBS");
      // MISCCODE already carries the miscellaneous code and bank lookups, and the vendor lookup
      // may follow. The separate cookies tell the up to four descriptions of this one field apart.
      customer_cookie_ = header.RegisterLookup({N(H::MISCCODE)}, M::AR0024::kRotoId, 0,
                                               {N(M::AR0024::IDCUST)}, N(M::AR0024::NAMECUST));
      lookups_.push_back(customer_cookie_);
    }
    if (apps.ap) {
      activate("dsAPOBS");
      vendor_cookie_ = header.RegisterLookup({N(H::MISCCODE)}, M::AP0015::kRotoId, 0,
                                             {N(M::AP0015::VENDORID)}, N(M::AP0015::VENDNAME));
      lookups_.push_back(vendor_cookie_);
    }
    if (apps.pm) {
      gb_.JobSubDetailDS = activate("dsQMBTPJSD");
      gb_.JobDetailDS = activate("dsQMBTPJDT");
      // TYPE is the key of the title lookups below, so it must hold its value before
      // GetLookupValue is called.
      gb_.JobDetailDS->Put(QM_FIELD(QMBTPJDT, TYPE), Value(0), false);
      const std::int32_t titles[] = {M::PM0003::CONTTITLE, M::PM0003::PROJTITLE,
                                     M::PM0003::CATTITLE};
      for (std::size_t i = 0; i < 3; ++i) {
        const std::int32_t cookie = gb_.JobDetailDS->RegisterLookup(
            {N(qm::batch::QMBTPJDT::TYPE)}, M::PM0003::kRotoId, 0, {N(M::PM0003::TYPE)},
            N(titles[i]));
        gb_.JobColumnTitles[i] = gb_.JobDetailDS->GetLookupValue(cookie).Text();
        // The lookup serves only to read one title. The text stays in gb_.JobColumnTitles, while
        // the cookie is dropped and never enters lookups_.
        gb_.JobDetailDS->UnregisterLookup(cookie);
      }
    }
    // Must follow the activations above, since composing reads the view ids of the optional
    // sources as well. The listeners are attached before header.Init(), so they are in place when
    // the first record is set up.
    Compose();
    LabelControls();
    SetupDetailColumns();
    ListenToEntrySources();
    header.Init();
    messages().ShowErrors();
    ApplyLaunchKey();
    if (gb_.OpenedForBatch && !gb_.NewEntryOnOpen && !gb_.BatchLockNotHeld &&
        !gb_.BatchViewOnly && !gb_.BatchReadyToPost && ds("dsQMBCTL").Exists()) {
      // A next entry number of 1 or less means the batch has no entry yet, so a new one is
      // started. With 4, for example, the header goes to its last entry and shows it; if GoBottom
      // finds none, nothing is shown.
      if (BatchValue(QM_FIELD(QMBCTL, NEXTENTRY)).Int() <= 1) {
        Enable("fecQMBTHD_ENTRYTYPE", true);
        NewEntry();
      } else if (header.GoBottom()) {
        ShowEntry();
      }
    }
    if (gb_.NewEntryOnOpen) NewEntry();
  } catch (...) {
    errors().Catch(std::current_exception());
    errors().Clear();
    messages().ShowErrors();
    desktop().MsgBox("Error Activating Data Sources.", ui::kBoxOk, UIName());
    messages().ShowErrors();
    CloseUIApp();
  }
}

// Links each view with its partners and records the same links by view id in compositions_. The
// partners' order matters: an absent job view is passed as a null pointer, so dsQMBTDTO stays the
// fourth partner of dsQMBTDT with or without PM.
void BatchEntryScreen::Compose() {
  const bool jobs = main().applications().pm;
  ui::DataSource* none = nullptr;
  struct Row {
    const char* name;
    std::vector<ui::DataSource*> partners;
  };
  std::vector<Row> rows = {
      {"dsQMBCTL", {&ds("dsQMBTHD")}},
      {"dsQMBTHD", {&ds("dsQMBCTL"), &ds("dsQMBTDT"), &ds("dsQMBTMS"), &ds("dsQMBTHDO")}},
      {"dsQMBTDT", {&ds("dsQMBTHD"), &ds("dsQMBTSD"), jobs ? &ds("dsQMBTPJDT") : none,
                    &ds("dsQMBTDTO"), &ds("dsQMBCTL")}},
      {"dsQMBTSD", {&ds("dsQMBTDT"), &ds("dsQMBTAD"), jobs ? &ds("dsQMBTPJSD") : none}},
  };
  if (jobs) {
    rows.push_back({"dsQMBTPJDT", {&ds("dsQMBTDT")}});
    rows.push_back({"dsQMBTPJSD", {&ds("dsQMBTSD")}});
  }
  rows.push_back({"dsQMBTMS", {&ds("dsQMBTHD")}});
  rows.push_back({"dsQMBTHDO", {&ds("dsQMBTHD")}});
  rows.push_back({"dsQMBTDTO", {&ds("dsQMBTDT")}});
  rows.push_back({"dsQMBTAD", {&ds("dsQMBTSD")}});
  // Emptied first so that a repeated call replaces the record and does not append to it.
  compositions_.clear();
  for (const Row& r : rows) {
    ds(r.name).Compose(r.partners);
    std::vector<std::string> views;
    for (const ui::DataSource* p : r.partners) {
      // An empty text keeps the place of a null partner, so the ids line up with the partners by
      // position.
      views.push_back(p == nullptr ? "" : p->Get(ui::props::kViewID).Text());
    }
    compositions_.push_back({r.name, std::move(views)});
  }
}

// Lists sources whether or not they are active, including those of optional applications and
// dsQMPOST, which neither start-up step here activates. Callers must check active() before using
// one.
std::vector<ui::DataSource*> BatchEntryScreen::AllDataSources() const {
  std::vector<ui::DataSource*> out;
  for (const char* name : {"dsQMOPTIO", "dsQMBCTL", "dsQMBCTL_MU", "dsQMBTDT", "dsQMBTDT_Search",
                           "dsQMBTDTO", "dsQMBTHD", "dsQMBTHDO", "dsQMBTMS", "dsQMBTSD",
                           "dsQMBTAD", "dsQMDISTH", "dsQMPOST", "dsAROBS", "dsAPOBS",
                           "dsQMBTPJSD", "dsQMBTPJDT"}) {
    out.push_back(&ds(name));
  }
  return out;
}

void BatchEntryScreen::ShareBatchViewHandles(ui::DataSource& open_documents) {
  // Null, inactive and failing sources all read as 0, so a missing handle never stops the
  // hand-over.
  auto get = [](ui::DataSource* d, const char* field) -> Value {
    try {
      return d != nullptr && d->active() ? d->FieldValue(field) : Value(0);
    } catch (...) {
      return Value(0);
    }
  };
  // Each field is written on its own, so one refused field does not keep the others from being
  // set.
  auto put = [](ui::DataSource& d, const char* field, const Value& v) {
    try {
      d.Put(field, v, false);
    } catch (...) {
    }
  };
  auto process = [](ui::DataSource& d) {
    try {
      d.Process();
    } catch (...) {
    }
  };
  ui::DataSource& detail = ds("dsQMBTDT");
  ui::DataSource& header = ds("dsQMBTHD");
  ui::DataSource& sub = ds("dsQMBTSD");
  ui::DataSource& additional = ds("dsQMBTAD");
  // All eight values are read before anything is written. The loop below uses the first two rows
  // by index, so they must stay in front.
  const std::pair<const char*, Value> handles[] = {
      {QM_FIELD(QMALLOC, QMBTHDRVH), get(&detail, QM_FIELD(QMBTDT, QMBTHDRVH))},
      {QM_FIELD(QMALLOC, QMBTHDVW), get(&detail, QM_FIELD(QMBTDT, QMBTHDVW))},
      {QM_FIELD(QMALLOC, QMBTDTRVH), get(&header, QM_FIELD(QMBTHD, QMBTDTRVH))},
      {QM_FIELD(QMALLOC, QMBTDTVW), get(&header, QM_FIELD(QMBTHD, QMBTDTVW))},
      {QM_FIELD(QMALLOC, QMBTSDRVH), get(&detail, QM_FIELD(QMBTDT, QMBTSDRVH))},
      {QM_FIELD(QMALLOC, QMBTSDVW), get(&detail, QM_FIELD(QMBTDT, QMBTSDVW))},
      {QM_FIELD(QMALLOC, QMBTADRVH), get(&sub, QM_FIELD(QMBTSD, QMBTADRVH))},
      {QM_FIELD(QMALLOC, QMBTADVW), get(&sub, QM_FIELD(QMBTSD, QMBTADVW))}};
  // Gives the additional source the header's handles and processes it, at most twice. The loop
  // ends early once the handle reads back as nonzero; if it is still 0 after the second round, the
  // hand-over goes on regardless.
  for (int attempt = 0; attempt < 2; ++attempt) {
    put(additional, QM_FIELD(QMBTAD, QMBTHDRVH), handles[0].second);
    put(additional, QM_FIELD(QMBTAD, QMBTHDVW), handles[1].second);
    process(additional);
    if (get(&additional, QM_FIELD(QMBTAD, QMBTHDRVH)).Int() != 0) break;
  }
  // Handles that could not be read are passed on as 0. The target is processed once, after all
  // eight fields are set.
  for (const auto& [field, value] : handles) put(open_documents, field, value);
  process(open_documents);
}

}  // namespace screens::batch_entry
