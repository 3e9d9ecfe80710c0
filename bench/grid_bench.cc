// A grid over the 10,000 detail lines of one entry (made untimed through the
// batch views on the sample company set up by modules/sample/setup.qms),
// beside the view client reading the same rows and columns:
// - page load: the data source browses the entry's lines, the grid loads
//   them (each row's bookmark) and the first snapshot is published and
//   turned into the JSON qmdesk serves;
// - scrolling to the end: a "scroll" input 100 rows further at a time, each
//   dispatched and its snapshot turned into that JSON, from the top to the
//   last row;
// - the client: Browse of the entry's lines, Fetch of the first page's rows
//   or of every row, and Get of each of the grid's columns.
// The run prints page load against the client reading the first page (the
// rows shown) and all rows (the rows the grid loads), and scrolling to the
// end against the client reading all rows.
// The same grid over an entry of 10,000 and one of 100,000 lines, each side
// measured in alternated rounds (QM_BENCH_ROUNDS, 3 by default): its opening
// (the browse, the load, the first snapshot served) against the client
// reading the first page, and its scrolling to the last page against the
// client reading every line; the opening should cost the same at both sizes.
// The Bank Reconciliation screen's grid over a bank of 50,000 transactions
// in its period (written untimed through the transaction header view):
// - opening the bank: the bank code typed into the screen, the bank read,
//   its rows selected and loaded, and the first screenful drawn (each shown
//   cell's text and format as the screen answers them);
// - scrolling to the last row a screenful at a time, each screenful drawn;
// - the client: Browse of the bank's period, Fetch of the first screenful or
//   of every row, and Get of each field the grid reads.
// The Batch List over 10,000 batches (made untimed through the batch view):
// - page load: the list's load as its buttons run it (the "QMPOST" test,
//   the browse, the load, the newest batch current) and the first snapshot
//   turned into the JSON qmdesk serves;
// - scrolling to the end: a "scroll" input 100 rows further at a time, each
//   dispatched and its snapshot turned into that JSON;
// - the client: Browse with the list's filter, Fetch of the first page or
//   of every batch, and Get of each of the list's 18 columns.
// Batch Entry's Apply Amounts list over a customer with 10,000 open
// documents, on the document source the form uses (the receipt allocation
// view QM0047 attached to a receipt line of 1,000,000.00, so that Auto
// applies every document), under the form's own filter and key:
// - page load: the browse, the list's load and the first snapshot served;
// - scrolling to the end, as for the other grids;
// - Auto: every row chosen by its bookmark, SWAPPLY 1 put and the row read
//   again, as the form's Auto does until the line is applied;
// - the client: the same browse with the same columns read (first page or
//   all rows), and the same SWAPPLY puts over a fetch of every row.
// Batch Entry's detail grid on the same entry of 10,000 lines:
// - opening the entry: the screen opened on the batch and entry (the lines
//   query, ScanEntryLines) and its first snapshot served with the screen's
//   cell texts; the first opening on a new desktop, and an opening after
//   the screen was opened and closed once there (its session's connections
//   are those the closed one gave back); that reopening with the count the
//   desktop takes when idle after it; and the entry shown again inside the
//   open screen (the grid's own opening, without the screen's start-up);
// - scrolling to the last line as the other grids scroll;
// - the client: the entry's lines and the grid's shown columns read.
// The matching editor's statement grid over 10,000 imported lines (a
// generated statement file imported untimed through statement matching,
// QM0096, as the screen imports it):
// - opening the editor on "All" from the statement matching screen: its
//   start-up (data sources, bank totals, lists, the lines selected and
//   loaded) and the first screenful drawn with the editor's computed texts
//   and styles;
// - scrolling to the last line a screenful at a time, each drawn;
// - the client: Browse of the bank's lines under the editor's filter, Fetch
//   of the first screenful or of every line, and Get of each field the
//   grid reads.
// Later screens add their own grids here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/db/database.h"
#include "host/desktop/desktop_host.h"
#include "screens/reconciliation/tests/reconciliation_company.h"
#include "screens/batch-entry/apply_form.h"
#include "screens/batch-entry/batch_entry_screen.h"
#include "screens/batch-processing/batch_list_screen.h"
#include "screens/matching/matching_editor.h"
#include "screens/matching/statement_matching_screen.h"
#include "screens/reconciliation/reconciliation_screen.h"
#include "modules/sample/sample_company.h"
#include "modules/sample/statement_setup.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "cash_book_setup.h"
#include "made_once.h"
#include "ratio_reporter.h"
#include "tools/qmdesk/snapshot_json.h"

namespace {

namespace fs = std::filesystem;
using qm::bench::Check;
using qm::bench::Put;

constexpr int kLines = 10000;
// The larger entry the plain grid opens beside the first: its opening
// should cost what the smaller one's does.
constexpr int kManyLines = 100000;
constexpr int kStep = host::ui::kMaxSnapshotRows;
const std::vector<std::string> kColumns = {"DETAILNO", "SRCECODE", "ACCTID", "TEXTDESC",
                                           "DTLAMOUNT"};
constexpr const char* kEntryFilter = "BATCHID = \"000001\" AND ENTRYNO = \"00001\"";

// The companies the benchmarks made, each made once at its first use and
// removed with its temporary folder when the run ends.
template <typename C>
C& Made() {
  return qm::bench::MadeOnce<C>();
}

// The set-up company with batch 000001 holding one entry of kCount lines.
template <int kCount>
struct Company {
  host::testing::TempDir dir{"qm-grid-bench"};
  std::string path = (dir / "company.db").string();

  Company() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path);
    auto on = host::testing::SignOnTo(path, "ADMIN", false);
    host::client::Client& client = on->client;
    host::client::View c, h, d;
    Check(client.Open("QM0009", &c).ok() && client.Open("QM0010", &h).ok() &&
              client.Open("QM0011", &d).ok(),
          "open");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_c[] = {h.handle()};
    const QmViewHandle to_h[] = {c.handle(), d.handle(), none, none};
    const QmViewHandle to_d[] = {h.handle(), none, none, none};
    Check(c.Compose(to_c).ok() && h.Compose(to_h).ok() && d.Compose(to_d).ok(), "compose");
    Check(on->on->database().Begin() == 0, "begin");
    Put(c, "BATCHID", "000000");
    Check(c.Run(QM_OP_INIT).ok(), "batch init");
    Check(h.Run(QM_OP_INIT).ok(), "entry init");
    Put(h, "MISCCODE", "1000", false);
    for (int i = 0; i < kCount; ++i) {
      Check(d.Run(QM_OP_INIT).ok(), "line init");
      Put(d, "SRCECODE", "RC");
      Put(d, "ACCTID", "4000");
      Put(d, "DTLAMOUNT", std::to_string(1 + i % 500));
      Check(d.Run(QM_OP_INSERT).ok(), "line insert");
    }
    Check(h.Run(QM_OP_INSERT).ok(), "entry insert");
    Check(d.Run(QM_OP_POST).ok(), "line post");
    Check(on->on->database().Commit() == 0, "commit");
  }
};

Company<kLines>& Shared() {
  return Made<Company<kLines>>();
}

// The company of an entry of `lines` lines (kLines or kManyLines).
const std::string& LinesCompany(int lines) {
  return lines == kManyLines ? Made<Company<kManyLines>>().path : Shared().path;
}

// A form with a data source on the detail view and a grid of kColumns over
// it, signed on to the company.
struct Screen {
  explicit Screen(const std::string& company = Shared().path)
      : on(host::testing::SignOnTo(company, "ADMIN", false)) {
    lines.Set(host::ui::props::kViewID, "QM0011");
    lines.SetSession(&on->client.session(), on->client.link());
    lines.Set(host::ui::props::kActive, true);
    grid.Move(150, 150, 8400, 4200);
    grid.Bind(&lines, kColumns);
    form.Show();
  }

  // The grid's load and its first snapshot as served; answers the JSON's size.
  std::size_t Load() {
    lines.Browse(kEntryFilter, true);
    grid.Refresh();
    desktop.Publish();
    return Served();
  }

  std::size_t Served() const {
    return qmdesk::SnapshotText(*desktop.snapshot(), qmdesk::Question{}).size();
  }

  std::unique_ptr<host::testing::SignedOn> on;
  host::ui::Desktop desktop;
  host::ui::Form& form = desktop.NewForm("frmLines");
  host::ui::DataSource& lines =
      form.Make<host::ui::DataSource>("dsLines", host::ui::kNoIndex, nullptr);
  host::ui::ViewGrid& grid = form.Make<host::ui::ViewGrid>("grdLines", host::ui::kNoIndex, nullptr);
};

// The desktop's snapshot published and turned into the JSON qmdesk serves;
// answers its size.
std::size_t PublishedJson(host::ui::Desktop& desktop) {
  desktop.Publish();
  return qmdesk::SnapshotText(*desktop.snapshot(), qmdesk::Question{}).size();
}

// The snapshot last published turned into the JSON qmdesk serves; answers
// its size.
std::size_t ServedJson(const host::ui::Desktop& desktop) {
  return qmdesk::SnapshotText(*desktop.snapshot(), qmdesk::Question{}).size();
}

// "scroll" inputs to the grid `control` of `form`, 100 rows further at a
// time from the top until its last page of `rows`, each dispatched (the
// dispatch publishes its snapshot) and that snapshot served as qmdesk
// serves it; answers the snapshots served.
int ScrollToEnd(host::ui::Desktop& desktop, std::int32_t form, const std::string& control,
                int rows) {
  int snapshots = 0;
  for (int top = 1 + kStep; top <= rows; top += kStep) {
    host::ui::Input in;
    in.kind = host::ui::Input::Kind::kScroll;
    in.form = form;
    in.control = control;
    in.row = top;
    desktop.Post(in);
    desktop.DoEvents();
    benchmark::DoNotOptimize(ServedJson(desktop));
    ++snapshots;
  }
  return snapshots;
}

void BM_GridPageLoad(benchmark::State& state) {
  Screen s;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = s.Load();
  Check(s.grid.RowCount() >= kLines, "grid rows");
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}

void BM_GridScrollToEnd(benchmark::State& state) {
  Screen s;
  s.Load();
  int snapshots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Check(s.grid.ScrollTo(1), "back to the top");
    state.ResumeTiming();
    snapshots += ScrollToEnd(s.desktop, s.form.window(), "grdLines", kLines);
  }
  Check(s.grid.top_row() == kLines - kStep + 1, "scrolled to the end");
  state.counters["snapshots"] =
      static_cast<double>(snapshots) / static_cast<double>(state.iterations());
}

// The first `wanted` rows of a browse of `view_id` through the view client,
// each of `columns` read: what a grid over the same rows reads.
void ClientRead(benchmark::State& state, const std::string& company, const char* view_id,
                const char* filter, const std::vector<std::string>& columns, int wanted) {
  auto on = host::testing::SignOnTo(company, "ADMIN", false);
  host::client::View view;
  Check(on->client.Open(view_id, &view).ok(), "open");
  std::vector<host::client::Field> fields(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Check(view.FindField(columns[i], &fields[i]).ok(), "field");
  }
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    Check(view.Browse(filter, true).ok(), "browse");
    while (rows < wanted && view.Run(QM_OP_FETCH).ok()) {
      ++rows;
      for (const host::client::Field& f : fields) {
        std::string text;
        view.Get(f, &text);
        benchmark::DoNotOptimize(text);
      }
    }
  }
  Check(rows == wanted, "client rows");
}

// The first state.range(0) lines of the entry: the first page (the rows
// the page load shows) or all of them (the rows the scrolling shows).
void BM_ClientRead(benchmark::State& state) {
  ClientRead(state, Shared().path, "QM0011", kEntryFilter, kColumns,
             static_cast<int>(state.range(0)));
}

// ---- The plain grid at two sizes, measured in alternated rounds

// Rounds of each side (QM_BENCH_ROUNDS, 3 by default).
int Rounds() {
  const char* r = std::getenv("QM_BENCH_ROUNDS");
  return r != nullptr && std::atoi(r) > 0 ? std::atoi(r) : 3;
}

// The grid's opening of the entry of `lines` lines: the browse, the load
// and the first snapshot served.
std::function<void(benchmark::State&)> GridOpen(int lines) {
  return [lines](benchmark::State& state) {
    Screen s(LinesCompany(lines));
    for (auto _ : state) benchmark::DoNotOptimize(s.Load());
    Check(s.grid.RowCount() == lines, "grid rows");
  };
}

// The opening, then the count the desktop takes when it is idle after
// showing the first page (the snapshot published again with it).
std::function<void(benchmark::State&)> GridOpenCounted(int lines) {
  return [lines](benchmark::State& state) {
    Screen s(LinesCompany(lines));
    for (auto _ : state) {
      benchmark::DoNotOptimize(s.Load());
      s.desktop.DoEvents();
      benchmark::DoNotOptimize(ServedJson(s.desktop));
    }
    Check(!s.grid.counting() && s.grid.RowCount() == lines, "grid counted");
  };
}

// The grid opened, then scrolled from the top to its last page.
std::function<void(benchmark::State&)> GridScroll(int lines) {
  return [lines](benchmark::State& state) {
    Screen s(LinesCompany(lines));
    s.Load();
    for (auto _ : state) {
      ScrollToEnd(s.desktop, s.form.window(), "grdLines", lines);
    }
    Check(s.grid.top_row() == lines - kStep + 1, "scrolled to the end");
  };
}

// The client reading the first `wanted` lines of the entry of `lines`.
std::function<void(benchmark::State&)> LinesRead(int lines, int wanted) {
  return [lines, wanted](benchmark::State& state) {
    ClientRead(state, LinesCompany(lines), "QM0011", kEntryFilter, kColumns, wanted);
  };
}

void RegisterSizes(int rounds) {
  for (int lines : {kLines, kManyLines}) {
    const std::string n = std::to_string(lines);
    qm::bench::RegisterRounds("BM_GridOpen/" + n, GridOpen(lines), "BM_LinesFirstPage/" + n,
                              LinesRead(lines, kStep), rounds);
    qm::bench::RegisterRounds("BM_GridOpenCounted/" + n, GridOpenCounted(lines),
                              "BM_LinesFirstPage/" + n + "/again", LinesRead(lines, kStep),
                              rounds);
    qm::bench::RegisterRounds("BM_GridScroll/" + n, GridScroll(lines), "BM_LinesAll/" + n,
                              LinesRead(lines, lines), rounds);
  }
}

// ---- The reconciliation grid

constexpr int kBankRows = 50000;
constexpr const char* kBankFilter =
    "BANKCODE = \"SAVINGS     \" AND  DATE >= 20240301 AND DATE <= 20240331";
// The fields the reconciliation grid reads of each row.
const std::vector<std::string> kBankColumns = {
    "REFERENCE", "DATE",   "TEXTDESC",   "BANKAMOUNT", "RECONCILED", "RECONAMNT", "VARIANCE",
    "COMMENTS",  "SWMARKED", "UNIQUIFIER", "SWTRLOCKED", "SWPLIN",   "SWZQSTATUS", "ZQIMPSTAT",
    "UNFMTREF"};

struct BankCompany {
  host::testing::TestCompany company{MakeSampleCompany};
  BankCompany() {
    namespace t = screens::reconciliation::testing;
    std::string why;
    auto on = host::testing::SignOnTo(company.path(), "ADMIN", false);
    Check(t::AddSourcesAndTdBank(on->client, &why), "TDBANK");
    Check(t::CopyRecord(on->on->database(), "QMBANK", t::MarchBank("SAVINGS"), &why), "SAVINGS");
    Check(t::WriteEntries(*on, t::ManyEntries("SAVINGS", kBankRows), &why), "transactions");
  }
};

BankCompany& SharedBank() {
  return Made<BankCompany>();
}

// The screen signed on to the bank company, no bank open.
struct BankScreen {
  BankScreen() {
    host::desktop::DesktopSettings settings;
    settings.company = SharedBank().company.path();
    settings.user = "ADMIN";
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error) == 0, "sign-on");
    screen = std::make_unique<screens::reconciliation::ReconciliationScreen>(
        *screens::framework::FindScreen("AccpacQM6100"), desktop, libraries);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle("QM6100", ""));
    screen->Show();
    Check(screen->UIAppIsOpen(), "open");
  }
  ~BankScreen() { screen->CloseUIApp(); }

  // Draws the rows shown: each cell's text and format.
  void Draw() {
    benchmark::DoNotOptimize(screen->grid().ShownCells());
    benchmark::DoNotOptimize(screen->grid().ShownFormats());
  }

  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
  std::unique_ptr<screens::reconciliation::ReconciliationScreen> screen;
};

void BM_BankOpen(benchmark::State& state) {
  BankScreen s;
  auto& code = static_cast<host::ui::FieldEditControl&>(
      s.screen->control().Item("fecQMBANK_BANKCODE"));
  for (auto _ : state) {
    state.PauseTiming();
    s.screen->CloseBank();
    state.ResumeTiming();
    code.Type("SAVINGS");
    s.Draw();
  }
  Check(s.screen->grid().RowCount() == kBankRows, "bank rows");
}

void BM_BankScrollToEnd(benchmark::State& state) {
  BankScreen s;
  static_cast<host::ui::FieldEditControl&>(s.screen->control().Item("fecQMBANK_BANKCODE"))
      .Type("SAVINGS");
  host::ui::ViewGrid& grid = s.screen->grid();
  for (auto _ : state) {
    state.PauseTiming();
    Check(grid.ScrollTo(1), "back to the top");
    state.ResumeTiming();
    for (int top = 1 + kStep; top <= kBankRows; top += kStep) {
      grid.ScrollTo(top);
      s.Draw();
    }
  }
  Check(grid.top_row() == kBankRows - kStep + 1, "scrolled to the end");
}

// The bank's first screenful or all its rows.
void BM_BankClientRead(benchmark::State& state) {
  ClientRead(state, SharedBank().company.path(), "QM0018", kBankFilter, kBankColumns,
             static_cast<int>(state.range(0)));
}

// ---- The Batch List

constexpr int kBatches = 10000;
// The list's columns, as it binds them.
const std::vector<std::string> kBatchColumns = {
    "BATCHID",  "BANKCODE",   "TEXTDESC", "SWTOPOST", "BATCHTYPE",  "STATUS",
    "CNTERROR", "ENTRYTYPE",  "TOTDEBIT", "TOTCREDIT", "CNTENTRY",  "POSTSEQ",
    "DATECREATE", "DATEEDITED", "SWPRINTDEP", "SINGLEREF", "SRCELEDGER", "EFTPRODATE"};

// The larger list the Batch List opens beside the first.
constexpr int kManyBatches = 100000;

// The set-up company with batches 000001 to kCount on TDBANK.
template <int kCount>
struct BatchCompanyOf {
  host::testing::TempDir dir{"qm-batch-list-bench"};
  std::string path = (dir / "company.db").string();

  BatchCompanyOf() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path);
    auto on = host::testing::SignOnTo(path, "ADMIN", false);
    host::client::View c;
    Check(on->client.Open("QM0009", &c).ok(), "open");
    Check(on->on->database().Begin() == 0, "begin");
    for (int i = 0; i < kCount; ++i) {
      Put(c, "NEWBANK", "TDBANK");
      Put(c, "BATCHID", "000000");
      Check(c.Run(QM_OP_INIT).ok(), "batch init");
      Put(c, "TEXTDESC", "Batch " + std::to_string(i + 1));
      Check(c.Run(QM_OP_UPDATE).ok(), "batch update");
    }
    Check(on->on->database().Commit() == 0, "commit");
  }
};

using BatchCompany = BatchCompanyOf<kBatches>;

BatchCompany& SharedBatches() {
  return Made<BatchCompany>();
}

// The company of `batches` batches (kBatches or kManyBatches).
const std::string& BatchesCompany(int batches) {
  return batches == kManyBatches ? Made<BatchCompanyOf<kManyBatches>>().path
                                 : SharedBatches().path;
}

// The Batch List signed on to a batch company, loaded once by its start
// (Open; the constructor opens it unless told not to).
struct ListScreen {
  explicit ListScreen(const std::string& company = SharedBatches().path, bool open = true) {
    host::desktop::DesktopSettings settings;
    settings.company = company;
    settings.user = "ADMIN";
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error) == 0, "sign-on");
    if (open) Open();
  }
  ~ListScreen() { Close(); }

  // The screen made and shown: its start-up loads the list.
  void Open() {
    screen = std::make_unique<screens::batch_processing::BatchListScreen>(
        *screens::framework::FindScreen("AccpacQM1100"), desktop, libraries);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle("QM1100", ""));
    screen->Show();
    Check(screen->UIAppIsOpen(), "open");
  }
  void Close() {
    if (screen != nullptr) screen->CloseUIApp();
    screen.reset();
  }

  std::size_t Served() { return PublishedJson(desktop); }

  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
  std::unique_ptr<screens::batch_processing::BatchListScreen> screen;
};

void BM_BatchListLoad(benchmark::State& state) {
  ListScreen s;
  std::size_t bytes = 0;
  for (auto _ : state) {
    s.screen->LoadList();
    bytes = s.Served();
  }
  Check(s.screen->list().RowCount() == kBatches, "list rows");
  Check(s.screen->batches().FieldValue("BATCHID").Text() == "010000", "newest current");
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}

void BM_BatchListScrollToEnd(benchmark::State& state) {
  ListScreen s;
  host::ui::ViewGrid& list = s.screen->list();
  for (auto _ : state) {
    state.PauseTiming();
    Check(list.ScrollTo(1), "back to the top");
    state.ResumeTiming();
    ScrollToEnd(s.desktop, s.screen->control().window(), list.name(), kBatches);
  }
  Check(list.top_row() == kBatches - kStep + 1, "scrolled to the end");
}

// The list's first page or all its batches, under the list's own filter.
void BM_BatchClientRead(benchmark::State& state) {
  const auto filter = screens::batch_processing::BatchListFilter(false, false, "");
  ClientRead(state, SharedBatches().path, "QM0009", filter.filter.c_str(), kBatchColumns,
             static_cast<int>(state.range(0)));
}

// Batch `n`'s number as the batch view gives it ("010000").
std::string BatchNumber(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", n);
  return text;
}

// The Batch List over `batches` batches, in alternated rounds: the list's
// load as its buttons run it (and with the count the desktop takes when
// idle after it), and the screen opened (its start-up, the list loaded on
// the newest batch, the first snapshot served), each against the client
// reading the list's first page; its scrolling from the top to the last
// page against the client reading every batch.
void RegisterBatchListSizes(int rounds) {
  for (int batches : {kBatches, kManyBatches}) {
    const std::string n = std::to_string(batches);
    const auto client = [batches](int wanted) {
      return [batches, wanted](benchmark::State& state) {
        const auto filter = screens::batch_processing::BatchListFilter(false, false, "");
        ClientRead(state, BatchesCompany(batches), "QM0009", filter.filter.c_str(),
                   kBatchColumns, wanted);
      };
    };
    qm::bench::RegisterRounds(
        "BM_ListLoad/" + n,
        [batches](benchmark::State& state) {
          ListScreen s(BatchesCompany(batches));
          for (auto _ : state) {
            s.screen->LoadList();
            benchmark::DoNotOptimize(s.Served());
          }
          Check(s.screen->batches().FieldValue("BATCHID").Text() == BatchNumber(batches),
                "newest current");
        },
        "BM_ListLoadFirstPage/" + n, client(kStep), rounds);
    qm::bench::RegisterRounds(
        "BM_ListLoadCounted/" + n,
        [batches](benchmark::State& state) {
          ListScreen s(BatchesCompany(batches));
          for (auto _ : state) {
            s.screen->LoadList();
            benchmark::DoNotOptimize(s.Served());
            s.desktop.DoEvents();
            benchmark::DoNotOptimize(ServedJson(s.desktop));
          }
          Check(!s.screen->list().counting() && s.screen->list().RowCount() == batches,
                "list counted");
        },
        "BM_ListLoadFirstPage/" + n + "/again", client(kStep), rounds);
    qm::bench::RegisterRounds(
        "BM_ListOpen/" + n,
        [batches](benchmark::State& state) {
          ListScreen s(BatchesCompany(batches), false);
          for (auto _ : state) {
            s.Open();
            benchmark::DoNotOptimize(s.Served());
            state.PauseTiming();
            Check(s.screen->batches().FieldValue("BATCHID").Text() == BatchNumber(batches),
                  "newest current");
            s.Close();
            state.ResumeTiming();
          }
        },
        "BM_ListFirstPage/" + n, client(kStep), rounds);
    qm::bench::RegisterRounds(
        "BM_ListScroll/" + n,
        [batches](benchmark::State& state) {
          ListScreen s(BatchesCompany(batches));
          host::ui::ViewGrid& list = s.screen->list();
          for (auto _ : state) {
            state.PauseTiming();
            Check(list.ScrollTo(1), "back to the top");
            state.ResumeTiming();
            ScrollToEnd(s.desktop, s.screen->control().window(), list.name(), batches);
          }
          Check(list.top_row() == batches - kStep + 1, "scrolled to the end");
        },
        "BM_ListAll/" + n, client(batches), rounds);
  }
}

// ---- The Apply Amounts list

constexpr int kDocuments = 10000;
constexpr const char* kApplyCustomer = "1400";
const std::vector<std::string> kApplyColumns = {
    "SWAPPLY",    "TXTTRXTYPE", "IDCUST",   "IDINVC",     "DATEINVC",  "APPLAMOUNT",
    "DISCOUNT",   "AMTREMAIN",  "AMTPYMRMTC", "ADJAMOUNT", "AMTDSCRMTC", "DATEDUE",
    "DATEDISC",   "CNTPAYM",    "PENDAMOUNT", "PENDDISC",  "PNDADJAMT",  "IDCUSTPO",
    "IDORDRNBR",  "SWJOB"};

// A client view's field as text ("" when it cannot be read).
std::string Text(host::client::View& v, const std::string& field) {
  std::string text;
  v.Get(field, &text);
  return text;
}

// The client view browsed in the list's key order with the list's filter.
bool BrowseLikeTheList(host::client::View& v, const screens::batch_entry::DocumentSelection& s) {
  QmRequest order{};
  order.operation = QM_OP_ORDER;
  order.word3 = s.key;
  return v.Send(order).ok() && v.Browse(s.filter, true).ok();
}

screens::batch_entry::DocumentSelection ApplySelection() {
  screens::batch_entry::SelectionFacts facts;
  facts.payer = kApplyCustomer;
  return *screens::batch_entry::SelectDocuments(facts);
}

// The larger list of documents the Apply list opens beside the first.
constexpr int kManyDocuments = 100000;

// The set-up company with kCount open invoices of 100.00 of customer
// kApplyCustomer.
template <int kCount>
struct DocumentCompanyOf {
  host::testing::TempDir dir{"qm-apply-bench"};
  std::string path = (dir / "company.db").string();

  DocumentCompanyOf() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path);
    auto on = host::testing::SignOnTo(path, "ADMIN", false);
    host::client::View customers, documents;
    Check(on->client.Open("AR0024", &customers).ok() && on->client.Open("AR0037", &documents).ok(),
          "open");
    Check(customers.Run(QM_OP_INIT).ok(), "customer init");
    Put(customers, "IDCUST", kApplyCustomer);
    Put(customers, "NAMECUST", "Harbour Foods Ltd.");
    Put(customers, "CODECURN", "CAD");
    Check(customers.Run(QM_OP_INSERT).ok(), "customer insert");
    Check(on->on->database().Begin() == 0, "begin");
    for (int i = 0; i < kCount; ++i) {
      Check(documents.Run(QM_OP_INIT).ok(), "document init");
      Put(documents, "IDCUST", kApplyCustomer);
      const std::string number = std::to_string(100000 + i);
      Put(documents, "IDINVC", "IN-" + number);
      Put(documents, "TXTTRXTYPE", "1");
      Put(documents, "AMTDUETC", "100");
      Put(documents, "AMTPYMRMTC", "100");
      Put(documents, "IDCUSTPO", "PO-" + number);
      Check(documents.Run(QM_OP_INSERT).ok(), "document insert");
    }
    Check(on->on->database().Commit() == 0, "commit");
  }
};

using DocumentCompany = DocumentCompanyOf<kDocuments>;

DocumentCompany& SharedDocuments() {
  return Made<DocumentCompany>();
}

// The company of `documents` open documents (kDocuments or kManyDocuments).
const std::string& DocumentsCompany(int documents) {
  return documents == kManyDocuments ? Made<DocumentCompanyOf<kManyDocuments>>().path
                                     : SharedDocuments().path;
}

// A receipt line of customer kApplyCustomer (not saved) in the views of a
// sign-on, and an allocation view of that sign-on attached to it through
// the handles the screen shares.
struct ReceiptLine {
  explicit ReceiptLine(host::client::Client& client) {
    Check(client.Open("QM0009", &c).ok() && client.Open("QM0010", &h).ok() &&
              client.Open("QM0011", &d).ok() && client.Open("QM0012", &sd).ok(),
          "open");
    const QmViewHandle none{0, 0};
    const QmViewHandle to_c[] = {h.handle()};
    const QmViewHandle to_h[] = {c.handle(), d.handle(), none, none};
    const QmViewHandle to_d[] = {h.handle(), sd.handle(), none, none, none};
    const QmViewHandle to_sd[] = {d.handle(), none, none};
    Check(c.Compose(to_c).ok() && h.Compose(to_h).ok() && d.Compose(to_d).ok() &&
              sd.Compose(to_sd).ok(),
          "compose");
    Put(c, "BATCHID", "000000");
    Check(c.Run(QM_OP_INIT).ok() && h.Run(QM_OP_INIT).ok(), "entry init");
    Put(h, "ENTRYTYPE", "2");
    Put(h, "MISCCODE", kApplyCustomer, false);
    Check(d.Run(QM_OP_INIT).ok(), "line init");
    Put(d, "SRCECODE", "RC");
    Put(d, "DTLAMOUNT", std::to_string(kDocuments * 100));
  }
  // Puts the line's handles into an allocation view (a client view or the
  // data source's) and attaches it.
  template <typename PutField, typename Process>
  void Attach(const PutField& put, const Process& process) {
    put("QMBTHDRVH", h.handle().library);
    put("QMBTHDVW", h.handle().instance);
    put("QMBTDTRVH", d.handle().library);
    put("QMBTDTVW", d.handle().instance);
    put("QMBTSDRVH", sd.handle().library);
    put("QMBTSDVW", sd.handle().instance);
    process();
  }
  host::client::View c, h, d, sd;
};

// The list as the form lays it out: a data source on QM0047 attached to a
// receipt line, and a list of the form's columns over it.
struct ApplyScreen {
  explicit ApplyScreen(const std::string& company = SharedDocuments().path)
      : on(host::testing::SignOnTo(company, "ADMIN", false)) {
    documents.Set(host::ui::props::kViewID, "QM0047");
    documents.SetSession(&on->client.session(), on->client.link());
    documents.Set(host::ui::props::kActive, true);
    line.Attach([&](const char* f, std::uint32_t v) {
      documents.Put(f, host::ui::Value(static_cast<std::int32_t>(v)), false);
    }, [&] { documents.Process(); });
    list.Move(150, 150, 11000, 4200);
    list.Bind(&documents, kApplyColumns);
    form.Show();
  }
  std::size_t Load() {
    const auto selection = ApplySelection();
    documents.Set(host::ui::props::kOrder, selection.key);
    documents.Browse(selection.filter, true);
    list.Refresh();
    return Served();
  }
  std::size_t Served() {
    desktop.Publish();
    return qmdesk::SnapshotText(*desktop.snapshot(), qmdesk::Question{}).size();
  }
  // The form's Auto: from the first row until the line is applied.
  int Auto() {
    int applied = 0;
    for (int row = 1; row <= list.RowCount(); ++row) {
      if (Text(line.d, "TOTAPPLAMT") == Text(line.d, "MISCAMOUNT")) break;
      Check(list.SelectRow(row), "row chosen");
      documents.Put("SWAPPLY", host::ui::Value(1), true);
      list.ReadRow(row);
      ++applied;
    }
    return applied;
  }

  std::unique_ptr<host::testing::SignedOn> on;
  ReceiptLine line{on->client};
  host::ui::Desktop desktop;
  host::ui::Form& form = desktop.NewForm("frmBtchARAP");
  host::ui::DataSource& documents =
      form.Make<host::ui::DataSource>("dsAROBS", host::ui::kNoIndex, nullptr);
  host::ui::ViewGrid& list =
      form.Make<host::ui::ViewGrid>("avlcQMBTSD", host::ui::kNoIndex, nullptr);
};

void BM_ApplyListLoad(benchmark::State& state) {
  ApplyScreen s;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = s.Load();
  Check(s.list.RowCount() == kDocuments, "list rows");
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}

void BM_ApplyListScrollToEnd(benchmark::State& state) {
  ApplyScreen s;
  s.Load();
  for (auto _ : state) {
    state.PauseTiming();
    Check(s.list.ScrollTo(1), "back to the top");
    state.ResumeTiming();
    ScrollToEnd(s.desktop, s.form.window(), "avlcQMBTSD", kDocuments);
  }
  Check(s.list.top_row() == kDocuments - kStep + 1, "scrolled to the end");
}

void BM_ApplyListAuto(benchmark::State& state) {
  int applied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ApplyScreen s;
    s.Load();
    state.ResumeTiming();
    applied = s.Auto();
  }
  Check(applied == kDocuments, "every document applied");
}

// The client over the same attached view: the first `wanted` rows with the
// list's columns read.
void ApplyClientRead(benchmark::State& state, const std::string& company, int wanted) {
  auto on = host::testing::SignOnTo(company, "ADMIN", false);
  ReceiptLine line(on->client);
  host::client::View allocation;
  Check(on->client.Open("QM0047", &allocation).ok(), "open");
  line.Attach([&](const char* f, std::uint32_t v) { Put(allocation, f, std::to_string(v)); },
              [&] { Check(allocation.Run(QM_OP_PROCESS).ok(), "attach"); });
  const auto selection = ApplySelection();
  int rows = 0;
  for (auto _ : state) {
    rows = 0;
    Check(BrowseLikeTheList(allocation, selection), "browse");
    while (rows < wanted && allocation.Run(QM_OP_FETCH).ok()) {
      ++rows;
      for (const std::string& f : kApplyColumns) benchmark::DoNotOptimize(Text(allocation, f));
    }
  }
  Check(rows == wanted, "client rows");
}

// The first page or all rows of the 10,000 documents.
void BM_ApplyClientRead(benchmark::State& state) {
  ApplyClientRead(state, SharedDocuments().path, static_cast<int>(state.range(0)));
}

// The Apply list over `documents` documents, in alternated rounds: its load
// (the browse, the first page, the first snapshot served), and the load
// with the count the desktop takes when idle after it (the snapshot served
// again), each against the client reading the first page.
void RegisterApplySizes(int rounds) {
  for (int documents : {kDocuments, kManyDocuments}) {
    const std::string n = std::to_string(documents);
    const auto first_page = [documents](benchmark::State& state) {
      ApplyClientRead(state, DocumentsCompany(documents), kStep);
    };
    qm::bench::RegisterRounds(
        "BM_ApplyLoad/" + n,
        [documents](benchmark::State& state) {
          ApplyScreen s(DocumentsCompany(documents));
          for (auto _ : state) benchmark::DoNotOptimize(s.Load());
        },
        "BM_ApplyFirstPage/" + n, first_page, rounds);
    qm::bench::RegisterRounds(
        "BM_ApplyLoadCounted/" + n,
        [documents](benchmark::State& state) {
          ApplyScreen s(DocumentsCompany(documents));
          for (auto _ : state) {
            benchmark::DoNotOptimize(s.Load());
            s.desktop.DoEvents();
            benchmark::DoNotOptimize(ServedJson(s.desktop));
          }
          Check(!s.list.counting() && s.list.RowCount() == documents, "list counted");
        },
        "BM_ApplyFirstPage/" + n + "/again", first_page, rounds);
  }
}

// The client's Auto: every row fetched and SWAPPLY 1 put.
void BM_ApplyClientAuto(benchmark::State& state) {
  int applied = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto on = host::testing::SignOnTo(SharedDocuments().path, "ADMIN", false);
    ReceiptLine line(on->client);
    host::client::View allocation;
    Check(on->client.Open("QM0047", &allocation).ok(), "open");
    line.Attach([&](const char* f, std::uint32_t v) { Put(allocation, f, std::to_string(v)); },
                [&] { Check(allocation.Run(QM_OP_PROCESS).ok(), "attach"); });
    const auto selection = ApplySelection();
    Check(BrowseLikeTheList(allocation, selection), "browse");
    state.ResumeTiming();
    applied = 0;
    while (allocation.Run(QM_OP_FETCH).ok()) {
      Put(allocation, "SWAPPLY", "1");
      ++applied;
    }
  }
  Check(applied == kDocuments, "every document applied");
}

// ---- Batch Entry's detail grid

// The Batch Entry screen signed on to the lines company through a desktop
// host, as qmdesk opens it.
struct EntryScreen {
  explicit EntryScreen(const std::string& company = Shared().path) {
    host::desktop::DesktopSettings settings;
    settings.company = company;
    settings.user = "ADMIN";
    settings.date = {20260302};
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error) == 0, "sign-on");
    desk = std::make_unique<host::desktop::DesktopHost>(desktop, *sign_on);
    const screens::framework::ScreenRow* row = screens::framework::FindScreen("AccpacQM1200");
    desk->Register("QM1200", [this, row](host::ui::Desktop& d) {
      return row->make(*row, d, libraries);
    });
  }
  ~EntryScreen() { Close(); }

  // Opened on entry 00001 of batch 000001, as a drill-down opens it.
  void Open() {
    screen = dynamic_cast<screens::batch_entry::BatchEntryScreen*>(
        desk->Open("QM1200", "P_QMBANKZQ00000100001"));
    Check(screen != nullptr && screen->UIAppIsOpen(), "open");
  }
  void Close() {
    if (screen != nullptr) screen->CloseUIApp();
    screen = nullptr;
  }
  host::ui::ViewGrid& grid() const {
    return static_cast<host::ui::ViewGrid&>(screen->control().Item("avlcQMBTDT"));
  }
  std::size_t Served() { return PublishedJson(desktop); }

  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
  std::unique_ptr<host::desktop::DesktopHost> desk;
  screens::batch_entry::BatchEntryScreen* screen = nullptr;
};

void BM_BatchEntryOpen(benchmark::State& state) {
  EntryScreen s;
  std::size_t bytes = 0;
  for (auto _ : state) {
    s.Open();
    bytes = s.Served();
    state.PauseTiming();
    Check(s.grid().RowCount() >= kLines, "entry lines");
    s.Close();
    state.ResumeTiming();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(bytes);
}

void BM_BatchEntryScrollToEnd(benchmark::State& state) {
  EntryScreen s;
  s.Open();
  s.Served();
  const int rows = s.grid().RowCount();
  for (auto _ : state) {
    state.PauseTiming();
    Check(s.grid().ScrollTo(1), "back to the top");
    state.ResumeTiming();
    ScrollToEnd(s.desktop, s.screen->control().window(), "avlcQMBTDT", rows);
  }
  Check(s.grid().top_row() > rows - kStep, "scrolled to the end");
}

// The entry's lines with the columns the screen's grid shows.
void BM_BatchEntryClientRead(benchmark::State& state) {
  std::vector<std::string> shown;
  {
    EntryScreen s;
    s.Open();
    for (const std::string& field : s.grid().columns()) {
      if (s.grid().Column(field).visible) shown.push_back(field);
    }
  }
  ClientRead(state, Shared().path, "QM0011", kEntryFilter, shown,
             static_cast<int>(state.range(0)));
}

// Batch Entry's grid on the entry of `lines` lines, in alternated rounds:
// its opening against the client reading the grid's shown columns of the
// first page, its scrolling to the end against the client reading them of
// every line.
std::vector<std::string> EntryShownColumns() {
  std::vector<std::string> shown;
  EntryScreen s;
  s.Open();
  for (const std::string& field : s.grid().columns()) {
    if (s.grid().Column(field).visible) shown.push_back(field);
  }
  return shown;
}

void RegisterEntrySizes(int rounds) {
  for (int lines : {kLines, kManyLines}) {
    const std::string n = std::to_string(lines);
    const auto client = [lines](int wanted) {
      return [lines, wanted](benchmark::State& state) {
        ClientRead(state, LinesCompany(lines), "QM0011", kEntryFilter, EntryShownColumns(),
                   wanted);
      };
    };
    // Its openings: the first on a new desktop, or (`again`) one on a
    // desktop that opened and closed it once before, whose session's
    // connections are those the closed screen gave back; with `counted`,
    // then the count the desktop takes when it is idle after showing the
    // first page (the snapshot published again with it).
    const auto opening = [lines](bool again, bool counted) {
      return [lines, again, counted](benchmark::State& state) {
        EntryScreen s(LinesCompany(lines));
        if (again) {
          s.Open();
          s.Close();
        }
        for (auto _ : state) {
          s.Open();
          benchmark::DoNotOptimize(s.Served());
          if (counted) {
            s.desktop.DoEvents();
            benchmark::DoNotOptimize(ServedJson(s.desktop));
          }
          state.PauseTiming();
          Check(!counted || !s.grid().counting(), "lines counted");
          s.Close();
          state.ResumeTiming();
        }
      };
    };
    qm::bench::RegisterRounds("BM_EntryOpen/" + n, opening(false, false),
                              "BM_EntryFirstPage/" + n, client(kStep), rounds);
    qm::bench::RegisterRounds("BM_EntryReopen/" + n, opening(true, false),
                              "BM_EntryFirstPage/" + n + "/again", client(kStep), rounds);
    qm::bench::RegisterRounds("BM_EntryReopenCounted/" + n, opening(true, true),
                              "BM_EntryFirstPage/" + n + "/counted", client(kStep), rounds);
    // A side run on the screen opened once on the entry, its first snapshot
    // served: `each` at every iteration, then `done` checked.
    const auto on_open_screen = [lines](std::function<void(EntryScreen&)> each,
                                        std::function<bool(const EntryScreen&)> done,
                                        const char* what) {
      return [lines, each, done, what](benchmark::State& state) {
        EntryScreen s(LinesCompany(lines));
        s.Open();
        s.Served();
        for (auto _ : state) each(s);
        Check(done(s), what);
      };
    };
    // The grid's own opening inside the open screen: the entry shown again
    // as after it was reached (its lines queried, the lines that decide
    // read, the display's other steps, the first page and the snapshot
    // served), without the screen's start-up.
    qm::bench::RegisterRounds(
        "BM_EntryShown/" + n,
        on_open_screen(
            [](EntryScreen& s) {
              s.screen->RefreshEntryDisplay();
              benchmark::DoNotOptimize(s.Served());
            },
            [](const EntryScreen& s) { return s.grid().top_row() == 1; }, "the first page shown"),
        "BM_EntryFirstPage/" + n + "/shown", client(kStep), rounds);
    qm::bench::RegisterRounds(
        "BM_EntryScroll/" + n,
        on_open_screen(
            [lines](EntryScreen& s) {
              ScrollToEnd(s.desktop, s.screen->control().window(), "avlcQMBTDT", lines);
            },
            [lines](const EntryScreen& s) { return s.grid().top_row() > lines - kStep; },
            "scrolled to the end"),
        "BM_EntryAll/" + n, client(lines), rounds);
  }
}

// ---- The matching editor

constexpr int kStatementLines = 10000;
constexpr const char* kStatementFilter = "BANKCODE = \"TDBANK\" AND COUNTER < 2000000 ";

// The set-up company with kStatementLines statement lines imported into
// TDBANK (format 301, rules template GENERIC).
struct StatementCompany {
  host::testing::TempDir dir{"qm-matching-editor-bench"};
  std::string path = (dir / "company.db").string();

  StatementCompany() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path);
    const std::string file = (dir / "statement.csv").string();
    {
      std::ofstream out(file);
      out << "Date,Reference,Description,Debit,Credit,Code\n";
      for (int i = 1; i <= kStatementLines; ++i) {
        const std::string amount = std::to_string(1 + i % 500) + ".25";
        out << "2026-03-02,L" << 100000 + i << ",Line " << i << ","
            << (i % 2 == 0 ? amount + "," : "," + amount) << "," << (i % 2 == 0 ? "CHQ" : "DEP")
            << "\n";
      }
    }
    const std::string script =
        qm::sample::StatementMatchingSetupScript() +
        "init d\nput d DFAULTCODE GENERIC\nput d BANKNO 301\nput d CATEGORY OTHER\n"
        "put d TRANSCODE DEFAULTCODE\nput d DFAULTDESC \"Generic\"\ninsert d\nexpect 0\npost d\n"
        "expect 0\nopen p QM0096\nput p BANKCODE TDBANK\nput p DFAULTCODE GENERIC\n"
        "put p IMPORTFILE \"" + file + "\"\nverify p\nput p PROCESSCMD 14\nprocess p\n"
        "put p PROCESSCMD 15\nprocess p\nexpect 0\n";
    const std::string script_file = (dir / "import.qms").string();
    std::ofstream(script_file) << script;
    using host::testing::ShellQuote;
    Check(host::testing::Shell(ShellQuote(QM_PROGRAM) + " run " + ShellQuote(script_file) +
                               " --company " + ShellQuote(path) +
                               " --user ADMIN --date 2026-03-02").exit == 0,
          "statement import");
  }
};

StatementCompany& SharedStatement() {
  return Made<StatementCompany>();
}

// The statement matching screen on TDBANK and GENERIC; `Editor` runs its
// body with the screen ready to open the editor (the Pairline button's
// state set).
struct MatchingScreen {
  MatchingScreen() {
    host::desktop::DesktopSettings settings;
    settings.company = SharedStatement().path;
    settings.user = "ADMIN";
    settings.date = {20260302};
    std::string error;
    Check(host::desktop::DesktopSignOn::Open(settings, &sign_on, &error) == 0, "sign-on");
    const screens::framework::ScreenRow& row = *screens::framework::FindScreen("AccpacQM6200");
    screen = std::make_unique<screens::matching::StatementMatchingScreen>(row, desktop, libraries);
    screen->SetSessionID(sign_on->id());
    screen->SetObjectHandle(sign_on->NewObjectHandle(row.program_id, "P_TDBANK;GENERIC"));
    screen->SetObjectKey("P_TDBANK;GENERIC");
    screen->Show();
    Check(screen->UIAppIsOpen(), "open");
  }
  ~MatchingScreen() { screen->CloseUIApp(); }

  void Editor(const std::function<void(screens::matching::StatementMatchingScreen&)>& body) {
    screen->show_editor = body;
    screen->OpenEditor();
  }
  static void Draw(host::ui::ViewGrid& grid) {
    benchmark::DoNotOptimize(grid.ShownCells());
    benchmark::DoNotOptimize(grid.ShownFormats());
  }

  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  std::unique_ptr<host::desktop::DesktopSignOn> sign_on;
  std::unique_ptr<screens::matching::StatementMatchingScreen> screen;
};

void BM_EditorOpen(benchmark::State& state) {
  MatchingScreen s;
  s.Editor([&](screens::matching::StatementMatchingScreen& screen) {
    for (auto _ : state) {
      auto editor = std::make_unique<screens::matching::MatchingEditor>(screen);
      Check(editor->Load(), "editor load");
      MatchingScreen::Draw(editor->lines());
      state.PauseTiming();
      Check(editor->lines().RowCount() == kStatementLines, "statement lines");
      editor.reset();
      state.ResumeTiming();
    }
  });
}

void BM_EditorScrollToEnd(benchmark::State& state) {
  MatchingScreen s;
  s.Editor([&](screens::matching::StatementMatchingScreen& screen) {
    screens::matching::MatchingEditor editor(screen);
    Check(editor.Load(), "editor load");
    host::ui::ViewGrid& grid = editor.lines();
    for (auto _ : state) {
      state.PauseTiming();
      Check(grid.ScrollTo(1), "back to the top");
      state.ResumeTiming();
      for (int top = 1 + kStep; top <= kStatementLines; top += kStep) {
        grid.ScrollTo(top);
        MatchingScreen::Draw(grid);
      }
    }
    Check(grid.top_row() == kStatementLines - kStep + 1, "scrolled to the end");
  });
}

// The bank's first screenful of lines or all of them, with every field the
// statement grid reads.
void BM_EditorClientRead(benchmark::State& state) {
  std::vector<std::string> fields;
  {
    MatchingScreen s;
    s.Editor([&](screens::matching::StatementMatchingScreen& screen) {
      screens::matching::MatchingEditor editor(screen);
      Check(editor.Load(), "editor load");
      for (const host::ui::GridColumn& c : editor.lines().column_list()) {
        if (!c.computed) fields.push_back(c.field);
      }
    });
  }
  ClientRead(state, SharedStatement().path, "QM0042", kStatementFilter, fields,
             static_cast<int>(state.range(0)));
}

BENCHMARK(BM_GridPageLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientRead)->Arg(kStep)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BankOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BankScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BankClientRead)->Arg(kStep)->Arg(kBankRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchEntryOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchEntryScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchEntryClientRead)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchListScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchClientRead)->Arg(kStep)->Arg(kBatches)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyListScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyListAuto)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ApplyClientRead)->Arg(kStep)->Arg(kDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ApplyClientAuto)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditorClientRead)->Arg(kStep)->Arg(kStatementLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const int rounds = Rounds();
  RegisterSizes(rounds);
  RegisterEntrySizes(rounds);
  RegisterBatchListSizes(rounds);
  RegisterApplySizes(rounds);
  const int status = qm::bench::RunWithRatios(
      argc, argv,
      {{"Grid open 10000 / client first page", "BM_GridOpen/10000", "BM_LinesFirstPage/10000",
        rounds},
       {"Grid open 100000 / client first page", "BM_GridOpen/100000", "BM_LinesFirstPage/100000",
        rounds},
       {"Grid open and idle count 10000 / client first page", "BM_GridOpenCounted/10000",
        "BM_LinesFirstPage/10000/again", rounds},
       {"Grid open and idle count 100000 / client first page", "BM_GridOpenCounted/100000",
        "BM_LinesFirstPage/100000/again", rounds},
       {"Grid scroll 10000 / client all rows", "BM_GridScroll/10000", "BM_LinesAll/10000", rounds},
       {"Grid scroll 100000 / client all rows", "BM_GridScroll/100000", "BM_LinesAll/100000",
        rounds},
       {"Batch Entry open 10000 / client first page", "BM_EntryOpen/10000",
        "BM_EntryFirstPage/10000", rounds},
       {"Batch Entry open 100000 / client first page", "BM_EntryOpen/100000",
        "BM_EntryFirstPage/100000", rounds},
       {"Batch Entry reopen 10000 / client first page", "BM_EntryReopen/10000",
        "BM_EntryFirstPage/10000/again", rounds},
       {"Batch Entry reopen 100000 / client first page", "BM_EntryReopen/100000",
        "BM_EntryFirstPage/100000/again", rounds},
       {"Batch Entry reopen and idle count 10000 / client first page",
        "BM_EntryReopenCounted/10000", "BM_EntryFirstPage/10000/counted", rounds},
       {"Batch Entry reopen and idle count 100000 / client first page",
        "BM_EntryReopenCounted/100000", "BM_EntryFirstPage/100000/counted", rounds},
       {"Batch Entry entry shown again 10000 / client first page", "BM_EntryShown/10000",
        "BM_EntryFirstPage/10000/shown", rounds},
       {"Batch Entry entry shown again 100000 / client first page", "BM_EntryShown/100000",
        "BM_EntryFirstPage/100000/shown", rounds},
       {"Batch Entry scroll 10000 / client all lines", "BM_EntryScroll/10000",
        "BM_EntryAll/10000", rounds},
       {"Batch Entry scroll 100000 / client all lines", "BM_EntryScroll/100000",
        "BM_EntryAll/100000", rounds},
       {"Batch List load 10000 / client first page", "BM_ListLoad/10000",
        "BM_ListLoadFirstPage/10000", rounds},
       {"Batch List load 100000 / client first page", "BM_ListLoad/100000",
        "BM_ListLoadFirstPage/100000", rounds},
       {"Batch List load and idle count 10000 / client first page", "BM_ListLoadCounted/10000",
        "BM_ListLoadFirstPage/10000/again", rounds},
       {"Batch List load and idle count 100000 / client first page",
        "BM_ListLoadCounted/100000", "BM_ListLoadFirstPage/100000/again", rounds},
       {"Batch List open 10000 / client first page", "BM_ListOpen/10000",
        "BM_ListFirstPage/10000", rounds},
       {"Batch List open 100000 / client first page", "BM_ListOpen/100000",
        "BM_ListFirstPage/100000", rounds},
       {"Batch List scroll 10000 / client all rows", "BM_ListScroll/10000", "BM_ListAll/10000",
        rounds},
       {"Batch List scroll 100000 / client all rows", "BM_ListScroll/100000",
        "BM_ListAll/100000", rounds},
       {"Apply list load 10000 / client first page", "BM_ApplyLoad/10000",
        "BM_ApplyFirstPage/10000", rounds},
       {"Apply list load 100000 / client first page", "BM_ApplyLoad/100000",
        "BM_ApplyFirstPage/100000", rounds},
       {"Apply list load and idle count 10000 / client first page", "BM_ApplyLoadCounted/10000",
        "BM_ApplyFirstPage/10000/again", rounds},
       {"Apply list load and idle count 100000 / client first page",
        "BM_ApplyLoadCounted/100000", "BM_ApplyFirstPage/100000/again", rounds},
       {"Page load / client first page", "BM_GridPageLoad", "BM_ClientRead/100"},
       {"Page load / client all rows", "BM_GridPageLoad", "BM_ClientRead/10000"},
       {"Scroll to end / client all rows", "BM_GridScrollToEnd", "BM_ClientRead/10000"},
       {"Bank open / client first page", "BM_BankOpen", "BM_BankClientRead/100"},
       {"Bank open / client all rows", "BM_BankOpen", "BM_BankClientRead/50000"},
       {"Bank scroll to end / client all rows", "BM_BankScrollToEnd", "BM_BankClientRead/50000"},
       {"Batch List load / client first page", "BM_BatchListLoad", "BM_BatchClientRead/100"},
       {"Batch List load / client all rows", "BM_BatchListLoad", "BM_BatchClientRead/10000"},
       {"Batch List scroll to end / client all rows", "BM_BatchListScrollToEnd",
        "BM_BatchClientRead/10000"},
       {"Apply list load / client first page", "BM_ApplyListLoad", "BM_ApplyClientRead/100"},
       {"Apply list load / client all rows", "BM_ApplyListLoad", "BM_ApplyClientRead/10000"},
       {"Apply list scroll to end / client all rows", "BM_ApplyListScrollToEnd",
        "BM_ApplyClientRead/10000"},
       {"Apply Auto / client puts", "BM_ApplyListAuto", "BM_ApplyClientAuto"},
       {"Batch Entry open / client all lines", "BM_BatchEntryOpen", "BM_BatchEntryClientRead/10000"},
       {"Batch Entry scroll to end / client all lines", "BM_BatchEntryScrollToEnd",
        "BM_BatchEntryClientRead/10000"},
       {"Matching editor open / client first screenful", "BM_EditorOpen", "BM_EditorClientRead/100"},
       {"Matching editor open / client all lines", "BM_EditorOpen", "BM_EditorClientRead/10000"},
       {"Matching editor scroll to end / client all lines", "BM_EditorScrollToEnd",
        "BM_EditorClientRead/10000"}});
  return status;
}
