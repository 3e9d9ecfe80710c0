// ACCPACDSControl: the published wrapper of a data source, with the table of
// the data-source members it forwards.
#include "wrappers.h"

#include "host/services/session.h"
#include "host/ui/form.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::DataSource;

namespace {

// Splits at commas without trimming: "A,B" gives two entries, "A,,B" gives three with an empty one
// in the middle, and a trailing comma adds an empty last entry. Empty text gives an empty list,
// not a list holding one empty text.
std::vector<std::string> Texts(const Value& v) {
  // A list of field IDs: a text of names separated by commas.
  std::vector<std::string> out;
  std::string t = v.Text();
  std::size_t start = 0;
  for (std::size_t at; (at = t.find(',', start)) != std::string::npos; start = at + 1) {
    out.push_back(t.substr(start, at - start));
  }
  // The loop stops at the last comma, so the tail is added here: for "A,B" the loop adds "A" and
  // leaves start at 2, and this adds "B". When the text ends in a comma, start equals its size,
  // which substr accepts and answers with empty text.
  if (!t.empty()) out.push_back(t.substr(start));
  return out;
}

// Lets the table entries read an argument by position without a bounds check: one the caller left
// out comes back as a default Value. Positions count from 0 here but from 1 in the {n} marks of
// the argument texts.
Value A(const std::vector<Value>& args, std::size_t i) {
  return i < args.size() ? args[i] : Value();
}

}  // namespace

// Builds a table entry whose call runs BODY as a statement and answers an empty Value. The
// preprocessor splits macro arguments at commas that stand outside parentheses, and braces do not
// protect them, so a BODY must keep its commas inside parentheses or string literals.
#define QM_DS_SUB(NAME, ARGS, BODY) \
  {NAME, kProcSub, ARGS, [](DataSource& ds, const std::vector<Value>& a) -> Value { \
     (void)a;                                                                        \
     BODY;                                                                           \
     return Value();                                                                 \
   }}
// Here BODY must be one expression that converts to Value. Entries that need several statements
// pass a lambda that is called on the spot, as BlkGet and GetComposedView do.
#define QM_DS_FN(NAME, ARGS, BODY) \
  {NAME, kProcFunction, ARGS, [](DataSource& ds, const std::vector<Value>& a) -> Value { \
     (void)a;                                                                             \
     return BODY;                                                                         \
   }}

// FindMember searches this table by name, and Invoke uses the kind and the argument text when a
// call fails. The {n} marks must follow the argument positions, so {3} goes with A(a, 2).
// Arguments marked (Variant) carry no mark and are named in the error text without their value.
const std::vector<DSMember> kDSMembers = {
    QM_DS_SUB("BlkPut", "Arguments: FieldIDs (Variant), pValues (Variant), Verify = {3}",
              ds.BlkPut(Texts(A(a, 0)),
                        [&] {
                          // The values arrive like the field IDs, as one comma-separated text, and
                          // each piece becomes a Value of its own. The lambda is called at once,
                          // so BlkPut receives the finished vector.
                          std::vector<Value> v;
                          for (const std::string& t : Texts(A(a, 1))) v.emplace_back(t);
                          return v;
                        }(),
                        A(a, 2).Bool())),
    QM_DS_SUB("Browse", "Arguments: bstrFilter = {1}, Ascending = {2}",
              ds.Browse(A(a, 0).Text(), A(a, 1).Bool())),
    QM_DS_SUB("Cancel", "", ds.Cancel()),
    QM_DS_SUB("Delete", "", ds.Delete()),
    QM_DS_SUB("FilterDelete", "Arguments: bstrFilter = {1}, strictness = {2}",
              ds.FilterDelete(A(a, 0).Text(), A(a, 1).Int())),
    QM_DS_SUB("FilterSelect",
              "Arguments: bstrFilter = {1},\r\n             Ascending = {2}, lOrder = {3}, "
              "Origin = {4}",
              ds.FilterSelect(A(a, 0).Text(), A(a, 1).Bool(), A(a, 2).Int(), A(a, 3).Int())),
    QM_DS_SUB("Init", "", ds.Init()),
    QM_DS_SUB("InitPrimaryKeyFields", "Argument: Bookmark (Variant)",
              ds.InitPrimaryKeyFields(A(a, 0))),
    QM_DS_SUB("Insert", "", ds.Insert()),
    QM_DS_SUB("Post", "", ds.Post()),
    QM_DS_SUB("Process", "", ds.Process()),
    QM_DS_SUB("RecordClear", "", ds.RecordClear()),
    QM_DS_SUB("RecordGenerate", "Argument: bInsert = {1}", ds.RecordGenerate(A(a, 0).Bool())),
    QM_DS_SUB("ResetRecordNumbers", "", ds.ResetRecordNumbers()),
    QM_DS_SUB("RevisionCancel", "Argument: level = {1}", ds.RevisionCancel(A(a, 0).Int())),
    QM_DS_SUB("RevisionPost", "Argument: level = {1}", ds.RevisionPost(A(a, 0).Int())),
    QM_DS_SUB("SetFireEvents", "Argument: FireEvents = {1}", ds.SetFireEvents(A(a, 0).Bool())),
    QM_DS_SUB("TableEmpty", "", ds.TableEmpty()),
    QM_DS_SUB("UnLockView", "", ds.UnLockView()),
    QM_DS_SUB("UnregisterLookup", "Argument: Cookie = {1}", ds.UnregisterLookup(A(a, 0).Int())),
    QM_DS_SUB("Update", "", ds.Update()),
    QM_DS_SUB("Verify", "", ds.Verify()),
    QM_DS_FN("BlkGet", "Argument: FieldIDs (Variant)", [&] {
      std::string joined;
      // Puts the values into the comma-separated form that Texts reads: values A and B give "A,B".
      // The comma is added once joined holds text, so the result does not begin with a separator.
      for (const Value& v : ds.BlkGet(Texts(A(a, 0)))) joined += (joined.empty() ? "" : ",") + v.Text();
      return Value(joined);
    }()),
    QM_DS_FN("CloneEx", "Argument: Activate = {1}", Value(ds.CloneEx(A(a, 0).Bool()).name())),
    QM_DS_FN("Clone", "", Value(ds.Clone().name())),
    QM_DS_FN("Fetch", "", Value(ds.Fetch())),
    QM_DS_FN("FetchLock", "", Value(ds.FetchLock())),
    QM_DS_FN("FilterCount", "Arguments: bstrFilter = {1}, lOrder = {2}",
             Value(ds.FilterCount(A(a, 0).Text(), A(a, 1).Int()))),
    QM_DS_FN("FilterFetch", "Argument: bLock = {1}", Value(ds.FilterFetch(A(a, 0).Bool()))),
    QM_DS_FN("GetComposedView", "Argument: bstrName = {1}", [&] {
      // The caller gets the view's name and not the object. A null pointer becomes an empty Value,
      // since name() could not be called on it.
      DataSource* c = ds.GetComposedView(A(a, 0).Text());
      return c != nullptr ? Value(c->name()) : Value();
    }()),
    QM_DS_FN("GetLookupValue", "Argument: Cookie = {1}", ds.GetLookupValue(A(a, 0).Int())),
    QM_DS_FN("GoBottom", "", Value(ds.GoBottom())),
    QM_DS_FN("GoNext", "", Value(ds.GoNext())),
    QM_DS_FN("GoPrev", "", Value(ds.GoPrev())),
    QM_DS_FN("GoTop", "", Value(ds.GoTop())),
    QM_DS_FN("GoToBookMark", "Argument: pBookMark (Variant)", Value(ds.GoToBookMark(A(a, 0)))),
    QM_DS_FN("GoToRecordNumber", "Argument: lRecordNumber = {1}",
             Value(ds.GoToRecordNumber(A(a, 0).Int()))),
    QM_DS_FN("Read", "", Value(ds.Read())),
    QM_DS_FN("ReadLock", "", Value(ds.ReadLock())),
    QM_DS_FN("RegisterLookup",
             "Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = {2},\r\n"
             "             TargetViewOrder = {3}, TargetDBLinkType = {4},\r\n"
             "             TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = {6}",
             Value(ds.RegisterLookup(Texts(A(a, 0)), A(a, 1).Text(), A(a, 2).Int(),
                                     Texts(A(a, 4)), A(a, 5).Text()))),
    QM_DS_FN("RegisterLookupInstance",
             "Arguments: SourceFieldIDOrArrayOfIDs (Variant), TargetViewID = {2},\r\n"
             "             TargetViewOrder = {3}, TargetDBLinkType = {4},\r\n"
             "             TargetFieldIDOrArrayOfIDs (Variant), TargetLookupFieldID = {6},\r\n"
             "             (Other Optional Arguments)",
             Value(ds.RegisterLookupInstance(Texts(A(a, 0)), A(a, 1).Text(), A(a, 2).Int(),
                                             Texts(A(a, 4)), A(a, 5).Text()))),
    QM_DS_FN("ReloadPropertyFilter", "", Value(ds.ReloadPropertyFilter())),
    QM_DS_FN("RevisionExists", "Argument: level = {1}", Value(ds.RevisionExists(A(a, 0).Int()))),
    QM_DS_FN("RevisionUnposted", "Argument: level = {1}",
             Value(ds.RevisionUnposted(A(a, 0).Int()))),
};

#undef QM_DS_SUB
#undef QM_DS_FN

// The entries are views of string literals, so they stay valid for the whole run. Let does not
// look in this list and passes the property name straight to the data source.
const std::vector<std::string_view> kDSLetProperties = {
    "Order", "FireOnKeyChanged", "FireOnKeyChanging", "FireOnRecordChanged",
    "FireOnRecordChanging", "ReferentialIntegrity", "SystemAccess"};

namespace {

// Fills the marks {1} to {9} with the texts of the arguments: "Argument: level = {1}" with the
// text 2 becomes "Argument: level = 2". The first occurrence of a mark is the one replaced, and a
// missing argument leaves empty text in its place.
std::string ArgumentText(const char* format, const std::vector<Value>& args) {
  std::string out = format;
  for (std::size_t i = 0; i < 9; ++i) {
    const std::string mark = "{" + std::to_string(i + 1) + "}";
    if (std::size_t at = out.find(mark); at != std::string::npos) {
      out.replace(at, mark.size(), A(args, i).Text());
    }
  }
  return out;
}

// The data source's session errors on its desktop's error display.
std::function<void()> ShowSessionErrors(DataSource* ds) {
  // The closure holds the bare pointer and reads the session's errors when it runs, not when it is
  // made, so the data source must still exist then. Without a session or a form it shows nothing.
  return [ds] {
    if (ds->session() != nullptr && ds->form() != nullptr) {
      ds->form()->desktop().ShowErrors(ds->session()->errors());
    }
  };
}

// Compares names without regard to case and returns the first match, as a pointer into the
// constant table. Null means the name is not a listed method, which Invoke takes as a property
// read.
const DSMember* FindMember(std::string_view name) {
  for (const DSMember& m : kDSMembers) {
    if (ui::Upper(m.name) == ui::Upper(name)) return &m;
  }
  return nullptr;
}

}  // namespace

void ACCPACDSControl::SetupInstance(DataSource* ds) {
  // The first data source given stays bound: later calls change nothing. A null argument leaves
  // the wrapper unbound, so a later call can still bind it.
  if (ds_ == nullptr) ds_ = ds;
}

std::string ACCPACDSControl::Name() { return ds_ != nullptr ? IndexedName(*ds_) : ""; }

// Runs a listed method, or reads the name as a property when the table lacks it. A failure is
// passed to the error handler and answered with an empty Value, the same answer an unbound wrapper
// gives, so the result alone does not tell a caller that the call failed.
Value ACCPACDSControl::Invoke(std::string_view member, const std::vector<Value>& args) {
  if (ds_ == nullptr) return Value();
  const DSMember* m = FindMember(member);
  try {
    if (m != nullptr) return m->call(*ds_, args);
    return ds_->Get(member);
  } catch (...) {
    // The exception has to be recorded first, because the handler is given errors_ to work from.
    // std::current_exception yields the exception only while it is being handled, so this must
    // stay inside the catch block.
    errors_->Catch(std::current_exception());
    // When the table has no entry, the failure is reported as a property read under the name the
    // caller used, with no argument text.
    DSACCPACErrorHandler(
        *errors_, ShowSessionErrors(ds_),
        m != nullptr ? m->name : member, m != nullptr ? m->kind : static_cast<std::int16_t>(kProcPropertyGet), ds_->name(),
        m != nullptr ? ArgumentText(m->argument_text, args) : std::string());
    return Value();
  }
}

// Sets a property, and does nothing while no data source is bound. A failure is reported as an
// assignment: setting Order to the text 1 is named "Order = 1" with the kind for a property let,
// and the argument text stays empty.
void ACCPACDSControl::Let(std::string_view property, const Value& value) {
  if (ds_ == nullptr) return;
  try {
    ds_->Set(property, value);
  } catch (...) {
    errors_->Catch(std::current_exception());
    DSACCPACErrorHandler(
        *errors_, ShowSessionErrors(ds_),
        std::string(property) + " = " + value.Text(), kProcPropertyLet, ds_->name(), {});
  }
}

// The handler is registered on the data source itself, so SetupInstance has to come first: a
// handler given to an unbound wrapper is dropped without notice.
void ACCPACDSControl::On(std::string event, ui::Handler handler) {
  if (ds_ != nullptr) ds_->Listen(std::move(event), std::move(handler));
}

}  // namespace screens::framework
