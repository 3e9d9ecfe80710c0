// qmXapi, the view access wrapper: one view opened by roto ID without a
// data source, for code that has no form (the lock routines open the
// clearing process view QM0092 through it).
//
// The views live in the screen instance's table of 301 entries (ViewTable,
// one per screen, shared by every ViewAccess of that screen); an object
// remembers the entry of its view in `xApiViewIndex`. Views are opened
// through the screen's company link, or, for Common Services views other
// than CS0001 and CS0002, through a system link the object opens for
// itself. A view keeps the link it was opened through alive until it is
// closed, so a link never goes while a view still works on it: when an
// object opens a second Common Services view, or is destroyed, it gives up
// its own hold on the previous system link, which closes with the last
// view opened through it.
//
// No member throws. A failing operation records the failure (description,
// number, the session's last distinct message in LastMessage), leaves the
// session's error list as the view left it for the screen to show, and
// answers its neutral value (False, 0, an empty value).
//
// Values are host::ui::Value. Filter and key values reach a view only
// through FilterQuote: GetViewKey builds its filter from the field and the
// value so, whatever the value holds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/db/database.h"
#include "host/desktop/session_manager.h"
#include "host/services/error_list.h"
#include "host/ui/value.h"
#include "screen_services.h"

namespace screens::framework {

// A link views are opened through, and the client on it (which leaves the
// session's error list alone: what a view posts stays for the screen).
struct ViewLink {
  ViewLink(host::services::Session& session, host::runtime::LinkHandle link,
           std::unique_ptr<host::desktop::DbLink> owned = nullptr)
      : owned_link(std::move(owned)),
        client(session, link, nullptr, host::client::ErrorListUse::kKeep) {}
  std::unique_ptr<host::desktop::DbLink> owned_link;  // a system link; null: the company link
  host::client::Client client;
};

// The screen instance's table of views opened through ViewAccess.
class ViewTable {
 public:
  static constexpr int kEntries = 301;
  struct Entry {
    std::shared_ptr<ViewLink> link;  // before the view: destroyed after it
    std::unique_ptr<host::client::View> view;
    std::string roto_id;
    host::client::OpenOptions options;  // how the view was opened
    std::int32_t system_access = 0;     // ViewSysAccess
  };
  ~ViewTable() { Clear(); }

  // The lowest empty entry; -1 when all are taken.
  int LowestFree() const;
  Entry* At(int index);
  // Closes every view (the session is about to close).
  void Clear();
  int OpenCount() const;
  // The client on the screen's company link, made on first use.
  std::shared_ptr<ViewLink> company_link;

 private:
  std::array<Entry, kEntries> entries_;
};

// How xApiViewOpenInstance opens its view (host/desktop/README.md: the
// open flags each one gives).
struct OpenInstanceOptions {
  bool ReadOnly = false;
  bool Unvalidated = false;
  bool Unrevisioned = false;
  bool Nonheritable = false;
  std::int32_t Prefetch = 0;
  bool RawPut = false;
  bool Noncascading = false;
};

// One field as ViewFieldAttributes describes it.
struct FieldAttributes {
  std::int32_t attributes = 0;
  std::string Description;
  std::string Name;
  std::int32_t precision = 0;
  std::string PresentationMask;
  std::int32_t size = 0;
  std::int32_t style = 0;  // kStyleNone, kStyleMask or kStyleList
  std::int32_t type = 0;   // the view's field type number
  host::ui::Value Value;
  std::string ViewName;
};
inline constexpr std::int32_t kStyleNone = 0, kStyleMask = 1, kStyleList = 2;

// A view cloned from a ViewAccess view: a view of its own, outside the
// table, on the same link (which it keeps alive).
struct ClonedView {
  std::shared_ptr<ViewLink> link;  // before the view: destroyed after it
  host::client::View view;
};

// Answers of ViewAccess members that name sets of constants.
inline constexpr std::int32_t kUserCanAdd = 1, kUserCanModify = 2, kUserCanDelete = 4,
                              kUserCanView = 8, kUserCanPost = 16;

// The published constant sets of the wrapper: system access values
// (ViewSysAccess) and database series (answers of SessionDBSeries; this
// host's SQLite answers kDBSeriesSQLite, a value the set leaves free).
inline constexpr std::int32_t SYSACCS_NORMAL = 0, SYSACCS_IMPORT = 1, SYSACCS_EXPORT = 2,
                              SYSACCS_INTEGRITY_CHECK = 3, SYSACCS_MACRO = 4,
                              SYSACCS_ACTIVATION = 5, SYSACCS_CONVERSION = 6,
                              SYSACCS_POSTING = 10;
inline constexpr std::int32_t ACCPAC_DB_PERVASIVE = 0, ACCPAC_DB_MS_SQLSERVER = 2,
                              ACCPAC_DB_IBMDB2 = 3, ACCPAC_DB_ORACLE = 4, ACCPAC_DB_INGRES = 5;

// One key of a view as ViewKeys lists it: its order, name and fields.
struct ViewKey {
  std::int32_t order = 0;
  std::string name;
  std::vector<std::string> fields;
};

class ViewAccess {
 public:
  explicit ViewAccess(const ScreenServices& services) : services_(services) {}
  ~ViewAccess() { SystemLinkClose(); }
  ViewAccess(const ViewAccess&) = delete;
  ViewAccess& operator=(const ViewAccess&) = delete;

  std::int16_t xApiViewIndex = 0;

  // Opening and closing. ViewOpen answers the view's field count less one
  // (0 on failure; 10 for "CX0000" of "CX", which opens nothing).
  std::int16_t ViewOpen(std::string_view view_id, std::string_view application_id);
  // ViewOpen with the open-instance options. When `Prefetch` is not zero,
  // *figure receives the opened view's instance word.
  std::int16_t xApiViewOpenInstance(std::string_view view_id, std::string_view application_id,
                                    std::int32_t* figure, const OpenInstanceOptions& options = {});
  void ViewClose();
  bool OpenSystemLink();
  void SystemLinkClose();
  bool system_link_open() const { return system_link_ != nullptr; }
  bool on_company_link() const { return on_company_link_; }
  // The link handle the current view was opened through (0: none).
  host::runtime::LinkHandle ViewLinkHandle();

  // Operations answering True on success.
  bool ViewCancel();
  bool ViewInit();
  bool ViewDelete();
  bool ViewPost();
  bool ViewProcess();
  bool ViewVerify();
  bool xApiViewRecordClear();
  bool ViewOrder(std::int32_t key);
  bool ViewBrowse(std::string_view filter, bool ascending);
  bool xApiViewDeleteFilter(std::string_view filter, std::int32_t strictness);
  bool xApiFilterCount(std::string_view filter, std::int32_t strictness, std::int32_t* count);
  bool ViewUpdate();
  bool ViewInsert();
  bool ViewPut(std::string_view field, const host::ui::Value& value);
  bool ViewPutWithoutVerification(std::string_view field, const host::ui::Value& value);
  bool ViewFetch(std::vector<host::ui::Value>& values);
  bool ViewFetchLock(std::vector<host::ui::Value>& values);
  bool GetViewKey(std::string_view view_id, std::string_view application_id,
                  std::string_view expression, std::vector<host::ui::Value>* values);

  // Operations answering what the view answers (neutral after a failure).
  bool ViewExists();
  bool ViewDirty();
  bool ViewRead();
  // Moving along the current browse (ViewBrowse's filter and direction),
  // whose records count from 1: True when the view stands on a record.
  bool MoveFirst();
  bool MoveLast();
  bool MoveNext();
  bool MovePrev();
  bool GoToRecordNumber(std::int32_t number);
  // The current record's number in the browse (0: none); a bookmark is
  // that number.
  std::int32_t GetCurrentRecordNumber();
  host::ui::Value GetRecordBookMark();
  bool GoToBookMark(const host::ui::Value& bookmark);
  // Counting starts again: the next MoveNext fetches the browse's first record.
  bool ResetRecordNumbers();
  void UseRecordNumbering(bool on);
  bool UseRecordNumbering() const { return record_numbering_; }

  // A level exists when it holds changes not yet posted.
  bool xApiRevisionExists(std::int32_t level);
  // The user's rights on the view (kUserCan... flags).
  std::int32_t UserSecurity();
  // The field at `index` (0 first, in the view's order).
  bool ViewFieldAttributes(std::int16_t index, FieldAttributes* out);
  std::int16_t xApiViewGetFieldType(std::string_view field);
  std::int32_t xApiViewGetFieldSize(std::string_view field);
  std::string xApiViewGetFieldName(std::string_view field);
  std::string xApiViewGetFieldOrd(std::string_view field);
  // A new view of the same ID on the same link, outside the table; null
  // after a failure.
  std::unique_ptr<ClonedView> xApiViewClone();
  host::ui::Value ViewGet(std::string_view field);
  std::int32_t xApiViewLastRetCode() const { return last_status_; }
  std::string SessionUserId();
  std::string SessionCompanyID();
  std::string SessionCompanyName();
  std::string SessionHelpPath();

  // Every record of the view's table deleted.
  bool xApiViewTableEmpty();
  // A new record (the view generates its key where it numbers records);
  // with `Sw` it is inserted at once.
  bool xApiViewRecordGenerate(bool Sw);
  // The filtered selection: the filter, the direction, the key and the
  // origin (0: from the first record); xApiViewFilterFetch goes to the
  // next selected record (with a lock when `lock`): True when it did.
  bool xApiViewFilterSelect(std::string_view filter, bool ascending, std::int32_t key,
                            std::int32_t origin);
  bool xApiViewFilterFetch(bool lock);
  // The read with a lock: True when the record was found.
  bool xApiViewReadLock();
  // The view's keys in order; empty without a view (failures ignored).
  std::vector<ViewKey> ViewKeys();
  // The view's system access (SYSACCS_...), kept with its table entry.
  bool ViewSysAccess(std::int32_t access);
  std::int32_t system_access();
  // The company's active application `id` (exact comparison): *active 1
  // and *version its version; 0 and empty when it is not active. The answer
  // itself is an empty value.
  host::ui::Value GetActiveApp(std::string_view id, std::int16_t* active, std::string* version);
  // True unless the screen's shared start-up failed.
  bool StartupOK();
  // Takes five arguments it does not use and answers 0.
  template <class... Unused>
  std::int16_t CreateObjectHandle(const Unused&...) {
    static_assert(sizeof...(Unused) == 5, "CreateObjectHandle takes five arguments");
    return 0;
  }
  // The bytes read as characters of the system's code page (Windows-1252),
  // into `vbStrng` (UTF-8).
  static void FromByteStr(const std::vector<std::uint8_t>& Buf, std::string& vbStrng);
  bool SessionIsRemote();
  // True while the screen's session is open (no failure recorded otherwise).
  bool SessionIsOpened();

  // Revisions of the view's levels.
  bool xApiRevisionCancel(std::int32_t level);
  bool xApiRevisionPost(std::int32_t level);
  // True when the level holds changes not yet posted.
  bool xApiRevisionUnposted(std::int32_t level);

  // Composition. ViewCompose composes the view with, for each view it
  // composes with, the first table entry holding an open view of that ID
  // (none: an empty position); False without recording anything when the
  // view composes with nothing. PostCompose composes with the views of the
  // entries given, 999 standing for an empty position.
  bool ViewCompose();
  bool PostCompose(const std::vector<std::int32_t>& entries);

  // The fields given by number: their values (emptied first), or put, with
  // verification when `verify`.
  bool xApiViewBlkGet(const std::vector<std::int32_t>& fields, std::vector<host::ui::Value>* values);
  bool xApiViewBlkPut(const std::vector<std::int32_t>& fields,
                      const std::vector<host::ui::Value>& values, bool verify);

  // Transactions of the company link's database: what the database
  // answers (0 when done).
  std::int32_t xApiTransactionBegin();
  std::int32_t xApiTransactionCommit();
  std::int32_t xApiTransactionRollback();
  // The company link's security check of the user for the resource.
  bool SecCheck(const std::string& resource);

  // Session facts that are the host's own values (host/desktop/README.md).
  static constexpr char kSessionVersion[] = "67A";
  static constexpr std::int32_t kProductSeries = 1;
  static constexpr std::int32_t kDBSeriesSQLite = 1;
  std::string SessionVersion();
  std::string SessionAppID();
  std::int32_t SessionProductSeries();
  std::int32_t SessionDBSeries();

  // Copies (True) or puts back (False) the session's error list.
  void SaveRestoreErrors(bool save);

  std::string LastMessage;
  const std::string& failure_description() const { return failure_description_; }
  std::int32_t failure_number() const { return failure_number_; }
  const std::string& failure_label() const { return failure_label_; }

 private:
  ViewTable::Entry* Current();
  host::services::ErrorList* Errors() const;
  // The screen's open session, or null after recording `label`'s failure.
  host::desktop::UiSession* OpenSession(std::string_view label);
  // Records the failure of the operation `label`; answers false.
  bool Fail(std::string_view label, std::string description, std::int32_t number = 0);
  // Runs a client call as the view's operation: the session's error list
  // keeps what it held and gains the call's messages; the status is kept.
  host::client::Outcome Call(const std::function<host::client::Outcome()>& call);
  // A view operation answering True on success.
  bool RunOp(std::int32_t operation, std::string_view label);
  bool SendOp(std::string_view label, QmRequest& request);
  bool Flag(std::int32_t operation, std::string_view label);
  bool Put(std::string_view field, const host::ui::Value& value, bool verify,
           std::string_view label);
  // True when the call succeeded, else the failure recorded.
  bool Answered(const host::client::Outcome& o, std::string_view label);
  // Opens `view_id` into *view through the link its application calls for.
  bool OpenInto(std::string_view view_id, std::string_view application_id,
                host::client::View* view, std::shared_ptr<ViewLink>* link, bool* company,
                const host::client::OpenOptions& options = {},
                std::string_view label = "ViewOpen");
  std::int16_t OpenEntry(std::string_view view_id, std::string_view application_id,
                         const host::client::OpenOptions& options, std::string_view label);
  // Browses again and fetches up to `number` records: True when the view
  // stands on record `number`.
  bool Walk(std::int32_t number, std::string_view label, bool* failed = nullptr);
  // Looks a field up by name or number; False after recording `label`.
  bool FieldOf(std::string_view field, host::client::Field* out, std::string_view label);
  // Runs a read: True when the record was found, False without a failure
  // when it is not there.
  bool Found(std::int32_t operation, std::string_view label);
  // Runs a fetch: True when a record was fetched.
  bool Fetched(std::int32_t operation, std::string_view label);
  bool Fetch(std::int32_t operation, std::string_view label, std::vector<host::ui::Value>& values);
  // True when the revision level holds changes not yet posted.
  bool RevisionDirty(std::int32_t level, std::string_view label);
  bool ComposeNames(std::vector<std::string>* names);
  bool Compose(const std::vector<QmViewHandle>& partners, std::string_view label);
  host::db::Database* CompanyDatabase(std::string_view label);
  std::int32_t Transaction(std::string_view label, host::Status (host::db::Database::*call)());


  ScreenServices services_;
  bool on_company_link_ = true;
  std::shared_ptr<ViewLink> system_link_;
  std::string failure_description_;
  std::string failure_label_;
  std::int32_t failure_number_ = 0;
  std::vector<host::services::PostedMessage> saved_errors_;
  bool saved_ = false;
  bool save_mode_ = false;
  std::int32_t last_status_ = 0;
  // The current browse and the current record's number in it.
  std::string browse_filter_;
  bool browse_ascending_ = true;
  std::int32_t record_number_ = 0;
  bool record_numbering_ = false;
};

}  // namespace screens::framework
