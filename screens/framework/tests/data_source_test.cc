// The host UI model's data source on the bank view QM0003 of a sample
// company, the field edit control bound to it and its finder, driven by the
// scripted user: the model over the views the screens stand on.
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cstdlib>
#include <functional>

#include "host/db/stored_company_data.h"
#include "host/services/session.h"
#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/script.h"
#include "modules/sample/testing/company_copies.h"

namespace {

using namespace host::ui;

// The number of the error `call` raised; 0 when it raised none.
std::int32_t RaisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const UiException& e) {
    return e.error().number;
  }
  return 0;
}

struct Noted {
  std::string event;
  std::int32_t reason;
  std::string field;
};

class BankSource : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::unsetenv("QM_COMPANY");
    ::unsetenv("QM_VIEW_REGISTRY");
  }

  void SetUp() override {
    host::client::View codes;
    ASSERT_TRUE(session_->client.Open("QM0004", &codes).ok());
    ASSERT_TRUE(codes.Run(QM_OP_INIT).ok());
    ASSERT_TRUE(codes.Put("SRCECODE", "VD").ok());
    ASSERT_TRUE(codes.Run(QM_OP_INSERT).ok());
    ASSERT_TRUE(codes.Run(QM_OP_POST).ok());

    banks_.Set("ViewID", "QM0003");
    banks_.Set("ProgramName", "QM1000");
    banks_.SetSession(&session_->client.session(), session_->client.link());
    banks_.Set("Active", true);
    code_.Bind(&banks_, "BANKCODE");
    name_.Bind(&banks_, "BANKNAME");
    for (const char* e : {"OnKeyChanging", "OnRecordChanging"}) {
      banks_.On(e, [this, e](Event& ev) {
        noted_.push_back({e, ev.args[0].Int(), ev.args[2].Text()});
        if (ev.args[0].Int() == cancel_reason_) ev.args[1] = 1;
      });
    }
    for (const char* e : {"OnKeyChanged", "OnRecordChanged"}) {
      banks_.On(e, [this, e](Event& ev) {
        noted_.push_back({e, ev.args[0].Int(), ev.args[1].Text()});
      });
    }
    form_.Show();
  }

  // A new bank record: the view takes the bank's defaults from Bank
  // Services (PROCESSCMD 2) before Init.
  void NewBank() {
    banks_.Put("PROCESSCMD", 2);
    banks_.Process();
    banks_.Init();
  }

  // The sample company's Bank Services banks are TDBANK and USBANK.
  void AddBank(const std::string& code, const std::string& bank_name) {
    NewBank();
    user_.Type("fecBANKCODE", code);
    user_.Type("fecBANKNAME", bank_name);
    desktop_.DoEvents();
    banks_.Put("GLSOURCE", "BK");
    banks_.Put("VDSOURCE", "VD");
    banks_.Insert();
    banks_.Post();  // the bank view holds its inserts until Post
  }

  // The reasons of the changed events noted since the last call.
  std::vector<std::int32_t> RecordChangedReasons() {
    std::vector<std::int32_t> r;
    for (const Noted& n : noted_) {
      if (n.event == "OnRecordChanged") r.push_back(n.reason);
    }
    noted_.clear();
    return r;
  }

  // The sample company with two more currencies, of 0 and 3 decimals.
  static host::Status MakeCompany(const std::string& path, std::string* error) {
    if (host::Status s = SampleCompanyCopy(path, error)) return s;
    std::unique_ptr<host::db::StoredCompanyData> data;
    if (host::Status s = host::db::StoredCompanyData::Open(path, &data, error)) return s;
    for (const host::services::Currency& c :
         {host::services::Currency{"JPY", "Yen", 0},
          host::services::Currency{"BHD", "Bahraini Dinar", 3}}) {
      if (host::Status s = data->AddCurrency(c)) return s;
    }
    return 0;
  }

  host::testing::TestCompany company_{MakeCompany};
  std::unique_ptr<host::testing::SignedOn> session_ = company_.SignOn();
  Desktop desktop_;
  ScriptedDriver user_{desktop_, [](const std::string& why) { ADD_FAILURE() << why; }};
  Form& form_ = desktop_.NewForm("frmBanks");
  DataSource& banks_ = form_.Make<DataSource>("dsQMBANK", kNoIndex, nullptr);
  FieldEditControl& code_ = form_.Make<FieldEditControl>("fecBANKCODE", kNoIndex, nullptr);
  FieldEditControl& name_ = form_.Make<FieldEditControl>("fecBANKNAME", kNoIndex, nullptr);
  std::vector<Noted> noted_;
  std::int32_t cancel_reason_ = -1;
};

TEST_F(BankSource, TypingIntoABoundControlRaisesReason7WithThatFieldAndInsertRaises1) {
  NewBank();
  noted_.clear();
  user_.Type("fecBANKNAME", "Toronto Dominion");
  desktop_.DoEvents();
  ASSERT_EQ(noted_.size(), 2u);  // not a key field: no key events
  EXPECT_EQ(noted_[0].event, "OnRecordChanging");
  EXPECT_EQ(noted_[0].reason, kReasonField);
  EXPECT_EQ(noted_[0].field, "BANKNAME");
  EXPECT_EQ(noted_[1].event, "OnRecordChanged");
  EXPECT_EQ(banks_.FieldValue("BANKNAME").Text(), "Toronto Dominion");

  noted_.clear();
  user_.Type("fecBANKCODE", "TDBANK");
  desktop_.DoEvents();
  ASSERT_EQ(noted_.size(), 4u);  // a key field: key and record events
  EXPECT_EQ(noted_[0].event, "OnKeyChanging");
  EXPECT_EQ(noted_[0].field, "BANKCODE");

  banks_.Put("GLSOURCE", "BK");
  banks_.Put("VDSOURCE", "VD");
  noted_.clear();
  banks_.Insert();
  EXPECT_EQ(RecordChangedReasons(), std::vector<std::int32_t>{kReasonInsert});
  EXPECT_EQ(banks_.LastReturnCode(), 0);
}

TEST_F(BankSource, AChangingHandlerSettingPStatusCancelsTheOperation) {
  AddBank("TDBANK", "Toronto Dominion");
  cancel_reason_ = kReasonDelete;
  noted_.clear();
  banks_.Delete();
  EXPECT_EQ(RecordChangedReasons(), std::vector<std::int32_t>{});  // no changed event
  banks_.Init();
  banks_.Put("BANKCODE", "TDBANK");
  EXPECT_TRUE(banks_.Read());  // still there

  cancel_reason_ = kReasonField;
  user_.Type("fecBANKNAME", "Changed");
  desktop_.DoEvents();
  EXPECT_EQ(banks_.FieldValue("BANKNAME").Text(), "Toronto Dominion");
  EXPECT_EQ(name_.Get("Text").Text(), "Toronto Dominion");  // the control shows the field again
}

// Which operation raises which reason, and which of them are key changes.
TEST_F(BankSource, ReasonOfEachOperation) {
  AddBank("TDBANK", "First");
  AddBank("USBANK", "Second");
  const struct {
    const char* operation;
    std::function<void()> run;
    std::int32_t reason;
    bool key;
  } cases[] = {
      {"Init", [&] { banks_.Init(); }, 0, true},
      {"RecordClear", [&] { banks_.RecordClear(); }, 0, true},
      {"Put", [&] { banks_.Put("BANKCODE", "USBANK"); }, 7, true},
      {"Read", [&] { EXPECT_TRUE(banks_.Read()); }, 5, true},
      {"Put", [&] { banks_.Put("BANKNAME", "Second bank"); }, 7, false},
      {"Update", [&] { banks_.Update(); }, 3, false},
      {"Browse", [&] { banks_.Browse("", true); }, 19, false},
      {"Fetch", [&] { EXPECT_TRUE(banks_.Fetch()); }, 6, true},
      {"GoTop", [&] { EXPECT_TRUE(banks_.GoTop()); }, 11, true},
      {"GoNext", [&] { EXPECT_TRUE(banks_.GoNext()); }, 6, true},
      {"GoBottom", [&] { EXPECT_TRUE(banks_.GoBottom()); }, 11, true},
      {"GoPrev", [&] { EXPECT_TRUE(banks_.GoPrev()); }, 9, true},
      {"GoToRecordNumber", [&] { EXPECT_TRUE(banks_.GoToRecordNumber(2)); }, 13, true},
      {"GoToBookMark", [&] { EXPECT_TRUE(banks_.GoToBookMark(1)); }, 13, true},
      {"BlkPut", [&] { banks_.BlkPut({"BANKNAME", "CONTACT"}, {"A", "B"}, true); }, 10, false},
      {"Process", [&] { banks_.Put("PROCESSCMD", 0, false); noted_.clear(); banks_.Process(); }, 14,
       false},
      {"Delete", [&] { banks_.Delete(); }, 2, false},
  };
  for (const auto& c : cases) {
    noted_.clear();
    c.run();
    bool key = false;
    std::vector<std::int32_t> reasons;
    for (const Noted& n : noted_) {
      if (n.event == "OnRecordChanged") reasons.push_back(n.reason);
      if (n.event == "OnKeyChanged") key = true;
    }
    EXPECT_EQ(reasons, std::vector<std::int32_t>{c.reason}) << c.operation;
    EXPECT_EQ(key, c.key) << c.operation;
    EXPECT_EQ(ReasonOf(c.operation), c.reason) << c.operation;
  }
  EXPECT_EQ(banks_.RecordNumber(), 1);
  EXPECT_EQ(banks_.FieldValue("BANKCODE").Text(), "TDBANK");
}

TEST_F(BankSource, NavigationWalksTheBrowseInKeyOrder) {
  AddBank("TDBANK", "First");
  AddBank("USBANK", "Second");
  banks_.Browse("", true);
  std::vector<std::string> seen;
  for (bool more = banks_.GoTop(); more; more = banks_.GoNext()) {
    seen.push_back(banks_.FieldValue("BANKCODE").Text());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"TDBANK", "USBANK"}));
  EXPECT_FALSE(banks_.GoNext());
  EXPECT_TRUE(banks_.GoBottom());
  EXPECT_EQ(code_.Get("Text").Text(), "USBANK");  // the bound control follows the record
  EXPECT_EQ(banks_.Get("RecordNumber").Int(), 2);
  EXPECT_TRUE(banks_.GoPrev());
  EXPECT_EQ(code_.Get("Text").Text(), "TDBANK");
  EXPECT_FALSE(banks_.GoPrev());
  // The record's number and the last status are read as they stand now,
  // and cannot be set.
  EXPECT_EQ(banks_.Get("RecordNumber").Int(), 1);
  // A bookmark is the record's key: going back to it reads that record.
  const Value mark = banks_.Get("RecordBookMark");
  EXPECT_TRUE(banks_.GoBottom());
  EXPECT_TRUE(banks_.GoToBookMark(mark));
  EXPECT_EQ(banks_.FieldValue("BANKCODE").Text(), "TDBANK");
  EXPECT_EQ(banks_.Get("LastReturnCode").Int(), banks_.LastReturnCode());
  for (const char* p : {"RecordNumber", "RecordBookMark", "LastReturnCode", "ComposeViewIDs",
                        "Exists", "Dirty"}) {
    const std::int32_t raised = RaisedBy([&] { banks_.Set(p, 7); });
    EXPECT_EQ(raised, 383) << p;
  }
  banks_.Browse(FilterEquals("BANKCODE", "USBANK"), true);
  EXPECT_TRUE(banks_.Fetch());
  EXPECT_FALSE(banks_.Fetch());
  // Exists and Dirty are read from the view as properties too.
  ASSERT_TRUE(banks_.GoTop());
  EXPECT_TRUE(banks_.Get("Exists").Bool());
  EXPECT_FALSE(banks_.Get("Dirty").Bool());
  banks_.Put("BANKNAME", "Renamed");
  EXPECT_TRUE(banks_.Get("Dirty").Bool());
  NewBank();
  EXPECT_FALSE(banks_.Get("Exists").Bool());
}

// View errors land on the session's error list for the screen to show; a
// refused text raises and is posted there as well.
TEST_F(BankSource, ViewErrorsGoToTheSessionErrorListAndRaise) {
  banks_.Init();
  auto& errors = session_->client.session().errors();
  errors.PostText(1, "kept from before");
  const std::int32_t raised = RaisedBy([&] { banks_.Insert(); });  // no bank code
  EXPECT_LT(raised, kErrViewBase + 100000);
  EXPECT_NE(raised, 0);
  ASSERT_GE(errors.messages().size(), 2u);
  EXPECT_EQ(errors.messages()[0].text, "kept from before");
  EXPECT_TRUE(desktop_.ShowErrors(errors));
  EXPECT_TRUE(errors.empty());

  const std::int32_t refused = RaisedBy([&] { banks_.Put("NOSUCHFIELD", "x"); });
  EXPECT_EQ(refused, kErrViewBase + 30001);
  EXPECT_FALSE(errors.empty());
  // The field's description and its presentation come from the view.
  EXPECT_FALSE(banks_.Field("BANKNAME").description.empty());
  EXPECT_EQ(banks_.Field("bankname").size, 50);
  EXPECT_EQ(banks_.KeyFields(0), std::vector<std::string>{"BANKCODE"});
}

// A field is looked up once while the data source is active: after that a
// get is the one request to the view, and a put its one request besides the
// gets of the two bound controls showing the record again.
TEST_F(BankSource, AFieldLookedUpOnceCostsOneRequestAGetOrPut) {
  NewBank();
  banks_.FieldValue("BANKNAME");
  banks_.FieldValue("BANKCODE");
  banks_.KeyFields();
  const struct {
    const char* what;
    std::function<void()> call;
    std::uint64_t requests;
  } cases[] = {
      {"get", [&] { banks_.FieldValue("BANKNAME"); }, 1},
      {"get in another case", [&] { banks_.FieldValue("bankName"); }, 1},
      {"put", [&] { banks_.Put("BANKNAME", "Northern"); }, 3},
      {"put of two", [&] { banks_.BlkPut({"BANKNAME", "BANKCODE"}, {"Southern", "SB"}, true); }, 4},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = host::client::RequestCount();
    c.call();
    EXPECT_EQ(host::client::RequestCount() - before, c.requests) << c.what;
  }
  EXPECT_EQ(banks_.FieldValue("BANKNAME").Text(), "Southern");
}

// Fields and Keys are collections: every way of reaching a field answers
// the one field object (a switch set through one is seen through another),
// a position out of range or an unknown key raises kErrNoSuchItem.
TEST_F(BankSource, FieldAndKeyCollections) {
  DSFields fields = banks_.Fields();
  DSField& name = banks_.Field("BANKNAME");
  const auto& exposed = banks_.view().Fields();
  ASSERT_GT(fields.Count(), 1);
  EXPECT_EQ(fields.Count(), static_cast<std::int32_t>(exposed.size()));
  EXPECT_EQ(fields.Item(1).name, exposed.front().first);
  EXPECT_EQ(fields.Item(fields.Count()).id, exposed.back().second);

  struct Reach {
    const char* how;
    DSField* field;
  };
  const std::vector<Reach> reaches = {
      {"Item by name, any case", &fields.Item("bankName")},
      {"Item by number text", &fields.Item(std::to_string(name.id))},
      {"Field by number", &banks_.Field(std::to_string(name.id))},
      {"BlkGetFields", banks_.BlkGetFields({"BANKCODE", "BANKNAME"})[1]},
  };
  name.notify = true;
  for (const Reach& r : reaches) {
    EXPECT_EQ(r.field, &name) << r.how;
    EXPECT_TRUE(r.field->notify) << r.how;
  }
  EXPECT_EQ(banks_.BlkGetFields({"BANKCODE", "BANKNAME"})[0]->name, "BANKCODE");
  // By 0-based position the audit fields do not count: BANKNAME follows
  // BANKCODE, and each position is the field's one object.
  const std::pair<std::int32_t, const char*> positions[] = {
      {0, "BANKCODE"}, {1, "BANKNAME"}, {2, "ADDRESS1"}};
  for (const auto& [position, field] : positions) {
    EXPECT_EQ(banks_.FieldAt(position).name, field) << position;
  }
  EXPECT_EQ(&banks_.FieldAt(1), &name);
  const auto audit = std::count_if(exposed.begin(), exposed.end(), [](const auto& f) {
    return f.first == "AUDTDATE" || f.first == "AUDTTIME" || f.first == "AUDTUSER" ||
           f.first == "AUDTORG";
  });
  const std::int32_t last = fields.Count() - 1 - static_cast<std::int32_t>(audit);

  DSKeys keys = banks_.Keys();
  ASSERT_GE(keys.Count(), 1);
  const DSKey& first = keys.Item(1);
  EXPECT_EQ(first.order, 0);
  EXPECT_EQ(first.fields, std::vector<std::string>{"BANKCODE"});
  EXPECT_FALSE(first.name.empty());
  std::string lower = first.name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(&keys.Item(lower), &first);
  EXPECT_EQ(banks_.KeyFields(0), first.fields);

  struct Missing {
    const char* how;
    std::function<void()> call;
  };
  const std::vector<Missing> missing = {
      {"field position 0", [&] { fields.Item(0); }},
      {"field position past the end", [&] { fields.Item(fields.Count() + 1); }},
      {"field by an empty index", [&] { fields.Item(Value()); }},
      {"key position 0", [&] { keys.Item(0); }},
      {"key position past the end", [&] { keys.Item(keys.Count() + 1); }},
      {"key by an unknown name", [&] { keys.Item("NO SUCH KEY"); }},
      {"field at position -1", [&] { banks_.FieldAt(-1); }},
      {"field at the position after the last", [&] { banks_.FieldAt(last + 1); }},
  };
  EXPECT_EQ(banks_.FieldAt(last).id, exposed.back().second);
  for (const Missing& m : missing) {
    EXPECT_EQ(RaisedBy(m.call), kErrNoSuchItem) << m.how;
  }
}

// Composition: the view names the partners its slots take; the composed
// partners are answered one to a slot, and by view ID in any case. The view
// is none once the data source is inactive.
TEST_F(BankSource, CompositionNamesAndComposedViews) {
  auto open = [&](const char* name, const char* view) -> DataSource& {
    DataSource& ds = form_.Make<DataSource>(name, kNoIndex, nullptr);
    ds.Set("ViewID", view);
    ds.Set("ProgramName", "QM1000");
    ds.SetSession(&session_->client.session(), session_->client.link());
    ds.Set("Active", true);
    return ds;
  };
  DataSource& formats = open("dsFormats", "QM0049");
  DataSource& rows = open("dsRows", "QM0062");
  DataSource& codes = open("dsCodes", "QM0050");
  const std::vector<std::string> slots = formats.CompositeNames();
  ASSERT_EQ(slots, (std::vector<std::string>{"QM0062", "QM0050"}));
  EXPECT_TRUE(codes.CompositeNames().empty());

  formats.Compose({&rows, nullptr});
  EXPECT_EQ(formats.ComposeViewIDsArray(), (std::vector<std::string>{"QM0062", ""}));
  EXPECT_EQ(formats.Get("ComposeViewIDs").Text(), "QM0062,");
  EXPECT_EQ(formats.GetComposedView("qm0062"), &rows);
  EXPECT_EQ(formats.GetComposedView("QM0050"), nullptr);

  EXPECT_EQ(codes.ActiveView(), &codes.view());
  codes.Set("Active", false);
  EXPECT_EQ(codes.ActiveView(), nullptr);
}

// An amount field shown with a currency's decimals; a field that holds no
// amount and a currency the company lacks are refused.
TEST_F(BankSource, AmountsShownWithACurrencysDecimals) {
  NewBank();
  struct Case {
    const char* stored;
    const char* currency;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"1234.565", "USD", "1234.57"},  // half away from zero
      {"1234.565", "JPY", "1235"},
      {"1234.565", "BHD", "1234.565"},
      {"-0.005", "CAD", "-0.01"},
      {"0.4", "JPY", "0"},
      {"7", "BHD", "7.000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(banks_.Put("AMTOVRDRFT", c.stored, false));
    EXPECT_EQ(banks_.FormatAmount("AMTOVRDRFT", c.currency), c.shown)
        << c.stored << " in " << c.currency;
  }
  for (const auto& [field, currency] :
       std::vector<std::pair<const char*, const char*>>{{"BANKNAME", "USD"},
                                                        {"AMTOVRDRFT", "XXX"}}) {
    const std::int32_t raised = RaisedBy([&] { banks_.FormatAmount(field, currency); });
    EXPECT_EQ(raised, kErrInvalidCall) << field << " " << currency;
  }
}

// A field edit control shows an amount with the decimals it is given and
// draws only the buttons it is given; a code takes no decimals.
TEST_F(BankSource, AFieldEditShowsItsDecimalsAndOnlyItsButtons) {
  NewBank();
  auto& amount = form_.Make<FieldEditControl>("fecAMTOVRDRFT", kNoIndex, nullptr);
  amount.Bind(&banks_, "AMTOVRDRFT");
  amount.ShowButtons(false, false);
  code_.ShowButtons(true, false);
  struct Case {
    const char* stored;
    int decimals;
    const char* shown;
  };
  const Case cases[] = {
      {"1234.565", 2, "1234.57"}, {"-75.5", 2, "-75.50"}, {"0.4", 0, "0"}, {"7", 3, "7.000"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(banks_.Put("AMTOVRDRFT", c.stored, false));
    amount.SetDecimals(c.decimals);
    EXPECT_EQ(amount.Get(props::kText).Text(), c.shown) << c.stored << " " << c.decimals;
  }
  EXPECT_EQ(RaisedBy([&] { code_.SetDecimals(2); }), kErrInvalidCall);
  // {finder, New, zoom}: the zoom only where the screen asks for it.
  name_.ShowZoomButton(true);
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const std::pair<const char*, std::vector<bool>> buttons[] = {{"fecAMTOVRDRFT", {false, false, false}},
                                                               {"fecBANKCODE", {true, false, false}},
                                                               {"fecBANKNAME", {true, true, true}}};
  for (const auto& [name, shown] : buttons) {
    const auto c = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                [&](const ControlSnapshot& s) { return s.name == name; });
    ASSERT_NE(c, snapshot->controls.end()) << name;
    EXPECT_EQ(c->buttons, shown) << name;
  }
}

// A field edit control drawn as a drop-down shows its value's caption and
// puts the value of a caption typed; a check box puts 1 or 0; a mask cuts
// and filters the typing; a refused put keeps the typing only when asked.
TEST_F(BankSource, AFieldEditAsAListACheckBoxAndThroughAMask) {
  auto Trim = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  NewBank();
  std::string listed, flag;
  for (std::int32_t i = 1, n = banks_.Fields().Count(); i <= n; ++i) {
    const DSField& f = banks_.Fields().Item(Value(i));
    if (listed.empty() && banks_.Presentation(f.name).list.size() >= 2) listed = f.name;
    if (flag.empty() && f.type == host::core::FieldType::kBool) flag = f.name;
  }
  ASSERT_FALSE(listed.empty());
  ASSERT_FALSE(flag.empty());
  const auto list = banks_.Presentation(listed).list;
  auto& choice = form_.Make<FieldEditControl>("fecList", kNoIndex, nullptr);
  choice.Bind(&banks_, listed);
  choice.ShowAs(FieldEditControl::Style::kList);
  ASSERT_TRUE(banks_.Put(listed, Value(static_cast<std::int32_t>(list[0].first)), false));
  EXPECT_EQ(choice.Get(props::kText).Text(), list[0].second);
  user_.Type("fecList", list[1].second);
  desktop_.DoEvents();
  EXPECT_EQ(banks_.FieldValue(listed).Int(), list[1].first);
  EXPECT_EQ(choice.Get(props::kText).Text(), list[1].second);

  auto& check = form_.Make<FieldEditControl>("fecCheck", kNoIndex, nullptr);
  check.Bind(&banks_, flag);
  check.ShowAs(FieldEditControl::Style::kCheck);
  for (const auto& [typed, stored] : std::vector<std::pair<const char*, std::int32_t>>{
           {"1", 1}, {"0", 0}, {"True", 1}, {"False", 0}}) {
    user_.Type("fecCheck", typed);
    desktop_.DoEvents();
    EXPECT_EQ(banks_.FieldValue(flag).Int(), stored) << typed;
  }
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  for (const auto& [name, style] : std::vector<std::pair<const char*, const char*>>{
           {"fecList", "list"}, {"fecCheck", "check"}, {"fecBANKCODE", ""}}) {
    const auto c = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                [&](const ControlSnapshot& s) { return s.name == name; });
    ASSERT_NE(c, snapshot->controls.end()) << name;
    EXPECT_EQ(c->style, style) << name;
    if (std::string(style) == "list") EXPECT_EQ(c->items.size(), list.size());
  }

  struct Masked {
    const char* mask;
    const char* typed;
    const char* taken;
  };
  const Masked masks[] = {{"%-9D", "12a34567890", "123456789"},
                          {"%-12c", "ref 1234567890", "ref 12345678"},
                          {"%-4C", "ab1", "AB1"},
                          {"(999) 999-9999", "5551234567", "(555) 123-4567"},
                          {"(999) 999-9999", "(555) 123-4567", "(555) 123-4567"},
                          {"(999) 999-9999", "555-12", "(555) 12"},
                          {"(999) 999-9999", "555 1234 5678 9", "(555) 123-4567"},
                          {"(999) 999-9999", "call me", ""},
                          {"AAA-AAA", "no picture", "no picture"},
                          {"", "as typed", "as typed"}};
  for (const Masked& m : masks) {
    code_.SetMask(m.mask);
    EXPECT_EQ(code_.Masked(m.typed), m.taken) << m.mask;
  }
  code_.SetMask("%-9D");
  user_.Type("fecBANKCODE", "12X3");
  desktop_.DoEvents();
  EXPECT_EQ(Trim(banks_.FieldValue("BANKCODE").Text()), "123");
  code_.SetMask("");

  // A refused put: the stored value comes back, or the typing stays.
  ASSERT_TRUE(banks_.Put("BANKCODE", "KEPT", false));
  const std::string refused;  // an empty bank code is refused
  user_.Type("fecBANKCODE", refused);
  desktop_.DoEvents();
  EXPECT_EQ(Trim(code_.Get(props::kText).Text()), "KEPT");
  code_.KeepRefusedTyping(true);
  user_.Type("fecBANKCODE", refused);
  desktop_.DoEvents();
  EXPECT_EQ(code_.Get(props::kText).Text(), refused);
  EXPECT_EQ(Trim(banks_.FieldValue("BANKCODE").Text()), "KEPT");

  // A disabled control takes its zoom only when asked, and nothing else.
  std::vector<std::int32_t> pressed;
  name_.On(events::kButtonClick, [&](Event& e) { pressed.push_back(e.args[0].Int()); });
  name_.ShowZoomButton(true);
  name_.Set(props::kEnabled, false);
  const std::size_t refused_before = desktop_.refused().size();
  user_.Button("fecBANKNAME", kButtonZoom);
  desktop_.DoEvents();
  name_.ZoomWhileDisabled(true);
  for (const std::int32_t kind : {kButtonZoom, kButtonFinder, kButtonNew}) {
    user_.Button("fecBANKNAME", kind);
    desktop_.DoEvents();
  }
  EXPECT_EQ(pressed, std::vector<std::int32_t>{kButtonZoom});
  EXPECT_EQ(desktop_.refused().size(), refused_before + 3);
  desktop_.Publish();
  const auto shown = desktop_.snapshot();
  const auto c = std::find_if(shown->controls.begin(), shown->controls.end(),
                              [](const ControlSnapshot& s) { return s.name == "fecBANKNAME"; });
  ASSERT_NE(c, shown->controls.end());
  EXPECT_TRUE(c->zoom_enabled);
  EXPECT_FALSE(c->enabled);
}

TEST_F(BankSource, AFinderStartedAtAnInitialKeyPutsThePickBackIntoTheField) {
  AddBank("TDBANK", "First");
  AddBank("USBANK", "Second");
  NewBank();
  std::vector<std::int32_t> buttons;
  code_.On("ButtonClick", [&](Event& e) { buttons.push_back(e.args[0].Int()); });
  Finder& finder = code_.finder();
  finder.DisplayFieldIDs = {banks_.Field("BANKCODE").id, banks_.Field("BANKNAME").id};
  finder.InitKeyType = 1;
  finder.InitKeyValue = {"U"};
  noted_.clear();
  user_.Button("fecBANKCODE", kButtonFinder);
  user_.Click("cmdSelect");  // on the finder's modal form
  desktop_.DoEvents();
  EXPECT_EQ(buttons, std::vector<std::int32_t>{kButtonFinder});
  ASSERT_EQ(finder.rows().size(), 2u);
  EXPECT_EQ(finder.rows()[1], "USBANK | Second");
  EXPECT_EQ(finder.start_row(), 1);
  EXPECT_EQ(banks_.FieldValue("BANKCODE").Text(), "USBANK");
  EXPECT_EQ(code_.Get("Text").Text(), "USBANK");
  EXPECT_EQ(RecordChangedReasons(), std::vector<std::int32_t>{kReasonField});

  // A finder filter built from a value is quoted: the value cannot widen it.
  finder.Filter.clear();
  finder.FilterOn("BANKCODE", "X\" OR BANKCODE >= \"");
  user_.Button("fecBANKCODE", kButtonFinder);
  user_.Click("cmdCancel");
  desktop_.DoEvents();
  EXPECT_TRUE(finder.rows().empty());
  EXPECT_EQ(banks_.FieldValue("BANKCODE").Text(), "USBANK");

  // A handler that cancels the New button stops the control's own Init.
  code_.On("ButtonClick", [&](Event& e) { e.args[1] = 1; });
  noted_.clear();
  user_.Button("fecBANKCODE", kButtonNew);
  desktop_.DoEvents();
  EXPECT_TRUE(noted_.empty());
}

// A finder given no columns lists the key and the description, under their
// descriptions, and a pick gives back the key; one of another view gives back that
// view's key, not the bound field's number in it.
TEST_F(BankSource, AFinderWithoutColumnsShowsTheKeyAndTheDescription) {
  AddBank("TDBANK", "First");
  AddBank("USBANK", "Second");
  NewBank();
  Finder& finder = code_.finder();
  user_.Button("fecBANKCODE", kButtonFinder);
  user_.Click("cmdSelect");
  desktop_.DoEvents();
  ASSERT_EQ(finder.rows().size(), 2u);
  EXPECT_EQ(finder.rows()[0].rfind("TDBANK | ", 0), 0u) << finder.rows()[0];
  EXPECT_NE(finder.rows()[1].find("Second"), std::string::npos) << finder.rows()[1];
  // Headed by the fields' descriptions, not their names.
  EXPECT_EQ(finder.columns().rfind("Bank code | ", 0), 0u) << finder.columns();
  EXPECT_EQ(banks_.FieldValue("BANKCODE").Text(), "TDBANK");
}

// A control bound to a data source outlives it harmlessly, whichever was
// made first.
TEST(BoundControls, ADataSourceDestroyedFirstIsForgotten) {
  Desktop desktop;
  Form& f = desktop.NewForm("frmOrder");
  auto& early = f.Make<FieldEditControl>("fecEarly", kNoIndex, nullptr);
  auto ds = std::make_unique<DataSource>(&f, "dsLoose", kNoIndex, nullptr);
  early.Bind(ds.get(), "BANKCODE");
  ds.reset();
  EXPECT_EQ(early.data_source(), nullptr);
  early.Type("x");  // unbound: only the control's own Change
  EXPECT_EQ(early.Get("Text").Text(), "x");
}

TEST_F(BankSource, LookupsAndActivation) {
  AddBank("TDBANK", "Toronto Dominion");
  // The source code's description through a lookup on QM0004.
  const std::int32_t cookie =
      banks_.RegisterLookup({"VDSOURCE"}, "QM0004", 0, {"SRCECODE"}, "SRCECODE");
  EXPECT_EQ(banks_.GetLookupValue(cookie).Text(), "VD");
  banks_.Put("VDSOURCE", "ZZ", false);
  EXPECT_TRUE(banks_.GetLookupValue(cookie).empty());
  banks_.UnregisterLookup(cookie);

  std::vector<bool> activations;
  banks_.On("OnActivate", [&](Event& e) { activations.push_back(e.args[0].Bool()); });
  banks_.Set("Active", false);
  EXPECT_FALSE(banks_.active());
  const std::int32_t raised = RaisedBy([&] { banks_.Read(); });
  EXPECT_EQ(raised, kErrInvalidCall);
  banks_.Set("ViewID", "QM9999");
  try {
    banks_.Set("Active", true);
  } catch (const UiException&) {
  }
  EXPECT_FALSE(banks_.Get("Active").Bool());
  banks_.Set("ViewID", "QM0003");
  banks_.Set("Active", true);
  EXPECT_EQ(activations, (std::vector<bool>{false, true}));

  // A clone reads the same bank on its own instance; InitPrimaryKeyFields
  // keeps the key and clears the rest.
  DataSource& clone = banks_.CloneEx(true);
  clone.Put("BANKCODE", "TDBANK");
  ASSERT_TRUE(clone.Read());
  EXPECT_EQ(clone.FieldValue("BANKNAME").Text(), "Toronto Dominion");
  noted_.clear();
  clone.InitPrimaryKeyFields({});
  EXPECT_EQ(clone.FieldValue("BANKCODE").Text(), "TDBANK");
  EXPECT_EQ(clone.FieldValue("BANKNAME").Text(), "");
  EXPECT_TRUE(noted_.empty());  // the clone's events are its own
}

}  // namespace

namespace {

// An amount column shows its amounts with the decimals the screen gives
// it, and the snapshot carries each shown row's formats as CellFormat
// answers them: a negative overdraft limit in red.
TEST_F(BankSource, AnAmountColumnShowsItsDecimalsAndItsColours) {
  const std::pair<const char*, const char*> banks[] = {{"TDBANK", "1234.565"},
                                                       {"USBANK", "-12.5"}};
  for (const auto& [bank, stored] : banks) {
    AddBank(bank, bank);
    banks_.Put("BANKCODE", bank);
    ASSERT_TRUE(banks_.Read());
    ASSERT_TRUE(banks_.Put("AMTOVRDRFT", stored, false));
    banks_.Update();
    banks_.Post();
  }
  auto& grid = form_.Make<ViewGrid>("grdAmounts", kNoIndex, nullptr);
  grid.Bind(&banks_, {"BANKCODE", "AMTOVRDRFT"});
  grid.On("CellFormat", [&grid](Event& e) {
    if (e.args[1].Int() == 2 && grid.FieldText(e.args[0].Int(), 2).front() == '-') {
      e.args[3] = 0x0000FF;
    }
  });
  banks_.Browse("", true);
  grid.Refresh();
  EXPECT_EQ(RaisedBy([&] { grid.SetColumnDecimals(1, 2); }), kErrInvalidCall);  // a code
  struct Case {
    int row, decimals;
    const char* shown;
  };
  const Case cases[] = {
      {1, 2, "1234.57"},  // half away from zero
      {1, 0, "1235"},
      {2, 2, "-12.50"},
      {2, 0, "-13"},
  };
  for (const Case& c : cases) {
    grid.SetColumnDecimals(2, c.decimals);
    EXPECT_EQ(grid.CellText(c.row, 2), c.shown) << c.row << " " << c.decimals;
  }
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                  [](const ControlSnapshot& c) { return c.name == "grdAmounts"; });
  ASSERT_NE(shown, snapshot->controls.end());
  EXPECT_EQ(shown->cells, (std::vector<std::vector<std::string>>{{"TDBANK", "1235"},
                                                                 {"USBANK", "-13"}}));
  ASSERT_EQ(shown->formats.size(), 2u);
  for (std::size_t row = 0; row < 2; ++row) {
    ASSERT_EQ(shown->formats[row].size(), 2u);
    EXPECT_EQ(shown->formats[row][0], CellFormat{}) << row;
    EXPECT_EQ(shown->formats[row][1].fore, row == 1 ? 0x0000FF : 0) << row;
  }
}

// The grid over the bank view: rows in key order, a click moves the data
// source (reason 13), an edited cell is put (7) and saved (3); a filter
// built from a value is quoted.
TEST_F(BankSource, GridRowsFollowTheDataSource) {
  AddBank("TDBANK", "First");
  AddBank("USBANK", "Second");
  auto& grid = form_.Make<ViewGrid>("grdBanks", kNoIndex, nullptr);
  grid.Bind(&banks_, {"BANKCODE", "BANKNAME"});
  grid.On("CellText", [](Event& e) {
    if (e.args[1].Int() == 2) e.args[2] = "<" + e.args[2].Text() + ">";
  });
  std::vector<int> clicked;
  grid.On("CellClick", [&](Event& e) { clicked.push_back(e.args[0].Int()); });
  banks_.Browse("", true);
  grid.Refresh();
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.CellText(2, 2), "<Second>");
  EXPECT_EQ(grid.Format(1, 1).back, 0xFFFFFF);

  noted_.clear();
  user_.Cell("grdBanks", CellAction::kClick, 2, 1);
  user_.Cell("grdBanks", CellAction::kType, 2, 2, "Second bank");
  desktop_.DoEvents();
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(RecordChangedReasons(), (std::vector<std::int32_t>{kReasonPosition, kReasonField,
                                                               kReasonUpdate}));
  EXPECT_EQ(grid.FieldText(2, 2), "Second bank");
  // The snapshot carries the cells as they show, for the page to draw.
  desktop_.Publish();
  const auto snapshot = desktop_.snapshot();
  const auto shown = std::find_if(snapshot->controls.begin(), snapshot->controls.end(),
                                  [](const ControlSnapshot& c) { return c.name == "grdBanks"; });
  ASSERT_NE(shown, snapshot->controls.end());
  EXPECT_EQ(shown->columns, (std::vector<std::string>{"BANKCODE", "BANKNAME"}));
  EXPECT_EQ(shown->cells, (std::vector<std::vector<std::string>>{{"TDBANK", "<First>"},
                                                                 {"USBANK", "<Second bank>"}}));
  EXPECT_EQ(shown->row, 2);
  EXPECT_EQ(shown->rows, 2);
  banks_.Init();
  banks_.Put("BANKCODE", "USBANK");
  ASSERT_TRUE(banks_.Read());
  EXPECT_EQ(banks_.FieldValue("BANKNAME").Text(), "Second bank");

  grid.FilterOn("BANKCODE", "USBANK\" OR BANKCODE = \"TDBANK");
  EXPECT_EQ(grid.RowCount(), 0);
  grid.FilterOn("BANKCODE", "TDBANK");
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_THROW(grid.CellText(3, 1), UiException);
}

}  // namespace
