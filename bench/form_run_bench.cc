// A run of 1,000 cheques on Q/M Print Forms (QM2300) accepted in one
// answer, beside the same commands sent to the posting view QM0095 through
// the view client, in the same run.
//
// Untimed: the sample company is made and set up, one batch of 1,000
// payments (one line each) is made ready to post through the batch views in
// one transaction, and TDBANK's cheque location MAIN prints the declared
// specification QMRUNBENCH (one page of its parameters and formula); the
// file is kept and each round starts from it. Each round of the screen side
// also opens the screen (signed on, the default bank read); the client side
// signs on.
//
// Timed, in turn round by round (QM_BENCH_ROUNDS, default 3):
//   screen  the Print button: the location's lock, the reference check and
//           count, the page, the accept/reject dialog answered "accept all"
//           and the acceptance command that numbers the 1,000 cheques;
//   client  the reference check with the count, then the acceptance, each
//           a put of the same fields and a Process of QM0095.
// Both end with MAIN's next cheque at 2001 (checked, untimed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cash_book_setup.h"
#include "screens/batch-processing/form_run_screen.h"
#include "host/client/client.h"
#include "host/desktop/session_manager.h"
#include "host/desktop/desktop_meter.h"
#include "host/report/report.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"
#include "host/ui/script.h"
#include "made_once.h"
#include "ratio_reporter.h"
#include "screens/framework/screen_table.h"

namespace {

using host::client::View;
using qm::bench::Check;

constexpr int kCheques = 1000;

int Rounds() {
  const char* r = std::getenv("QM_BENCH_ROUNDS");
  return r != nullptr && std::atoi(r) > 0 ? std::atoi(r) : 3;
}

void Ok(const host::client::Outcome& o, const char* what) { Check(o.ok(), what); }

struct World {
  World() {
    qm::bench::CreateSetUpCompany(QM_PROGRAM, QM_SOURCE_DIR, path);
    {
      auto on = qm::bench::SignOnWithMeters(path, true);
      Check(on != nullptr, "sign-on");
      Check(on->on->database().Begin() == 0, "begin");
      host::client::Client& client = on->client;
      View batch, entry, detail, optional, payee, form;
      Ok(client.Open("QM0009", &batch), "QM0009");
      Ok(client.Open("QM0010", &entry), "QM0010");
      Ok(client.Open("QM0011", &detail), "QM0011");
      Ok(client.Open("QM0404", &optional), "QM0404");
      Ok(client.Open("QM0014", &payee), "QM0014");
      const QmViewHandle none{0, 0};
      const QmViewHandle to_batch[] = {entry.handle()};
      const QmViewHandle to_entry[] = {batch.handle(), detail.handle(), payee.handle(),
                                       optional.handle()};
      const QmViewHandle to_detail[] = {entry.handle(), none, none, none};
      const QmViewHandle to_header[] = {entry.handle()};
      Ok(batch.Compose(to_batch), "compose");
      Ok(entry.Compose(to_entry), "compose");
      Ok(detail.Compose(to_detail), "compose");
      Ok(optional.Compose(to_header), "compose");
      Ok(payee.Compose(to_header), "compose");
      Ok(batch.Put("BATCHID", "000000"), "batch");
      Ok(batch.Run(QM_OP_INIT), "batch init");
      Ok(batch.Run(QM_OP_UPDATE), "batch");
      for (int i = 1; i <= kCheques; ++i) {
        Ok(entry.Run(QM_OP_INIT), "entry init");
        Ok(entry.Put("MISCCODE", "1000", false), "MISCCODE");
        Ok(detail.Run(QM_OP_INIT), "detail init");
        Ok(detail.Put("SRCECODE", "PY"), "SRCECODE");
        Ok(detail.Put("ACCTID", "6100"), "ACCTID");
        Ok(detail.Put("CREDITAMT", std::to_string(i % 97 + 1)), "CREDITAMT");
        Ok(detail.Run(QM_OP_INSERT), "detail");
        Ok(entry.Run(QM_OP_INSERT), "entry");
        Ok(detail.Run(QM_OP_POST), "post lines");
      }
      Ok(batch.Put("SWTOPOST", "1"), "SWTOPOST");
      Ok(batch.Run(QM_OP_UPDATE), "ready");
      Ok(client.Open("QM0038", &form), "QM0038");
      Ok(form.Put("BANKCODE", "TDBANK"), "form");
      Ok(form.Put("RECORDTYPE", "C"), "form");
      Ok(form.Put("UNIQUIFIER", "1"), "form");
      Ok(form.Run(QM_OP_READ), "form read");
      Ok(form.Put("FMTFILENME", "QMRUNBENCH.RPT"), "FMTFILENME");
      Ok(form.Run(QM_OP_UPDATE), "form update");
      for (View* v : {&form, &payee, &optional, &detail, &entry, &batch}) v->Close();
      Check(on->on->database().Commit() == 0, "commit");
    }
    saved.Save(path);
    host::report::ReportDefinition d;
    d.id = "QMSPECS[QMRUNBENCH.rpt]";
    d.name = "QMRUNBENCH.RPT";
    d.parameters = {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON", "ADDR1", "ADDR2", "ADDR3",
                    "ADDR4", "POSTAL", "STATE", "CITY", "COUNTRY", "PHONE", "FAX", "CONTACT",
                    "BANKCODE", "DOCPREFIX", "NEXTDOCNO", "NODETAILLINES", "RANGEFROMTOBATCHES",
                    "RANGEFROMTOENTRIES", "ALIGNMNT"};
    host::report::Declare(d);
    desktop.set_idle([this] {
      const host::ui::Form* top = desktop.top_modal();
      if (top == nullptr) return false;
      if (top->name() == "frmPrintDestination") {
        user.Click("cmdOK");
        return true;
      }
      if (top->name() == "frmQMPrAutoQuery") {
        user.Click("APP_Save_Button");  // accept all
        return true;
      }
      return false;
    });
  }

  std::string NextCheque() {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    View form;
    std::string next;
    Ok(on->client.Open("QM0038", &form), "QM0038");
    Ok(form.Put("BANKCODE", "TDBANK"), "form");
    Ok(form.Put("RECORDTYPE", "C"), "form");
    Ok(form.Put("UNIQUIFIER", "1"), "form");
    Ok(form.Run(QM_OP_READ), "form read");
    Ok(form.Get("NEXTNO", &next), "NEXTNO");
    return next;
  }

  host::testing::TempDir dir{"qm-form-run-bench"};
  std::string path = (dir / "company.db").string();
  qm::bench::SavedFile saved;
  host::testing::TempDir out{"qm-form-run-pages"};
  host::services::LanguageLibraries libraries{QM_RESOURCES_DIR};
  host::ui::Desktop desktop;
  host::ui::ScriptedDriver user{desktop, [](const std::string& why) { Check(false, why.c_str()); }};
};

World& TheWorld() {
  return qm::bench::MadeOnce<World>();  // removed when the runs are over
}

void BM_ScreenRun(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    w.saved.Restore(w.path);
    {
      host::desktop::DesktopSettings settings;
      settings.company = w.path;
      settings.user = "ADMIN";
      settings.date = {20260302};
      settings.meters = host::meter::DesktopMeters(w.desktop);
      std::unique_ptr<host::desktop::DesktopSignOn> desk;
      std::string error;
      Check(host::desktop::DesktopSignOn::Open(settings, &desk, &error) == 0, error.c_str());
      auto screen = std::make_unique<screens::batch_processing::FormRunScreen>(
          *screens::framework::FindScreen("AccpacQM2300"), w.desktop, w.libraries);
      screen->SetSessionID(desk->id());
      screen->SetObjectHandle(desk->NewObjectHandle("QM2300", ""));
      screen->Show();
      Check(screen->UIAppIsOpen() && screen->bank_loaded(), "QM2300 open on TDBANK");
      screen->printer().SetPrintDirectory(w.out.path().string());
      screen->printer().SetPrintDestination(host::report::kToFile);
      state.ResumeTiming();
      w.user.Click("APP_Print_Button", host::ui::kNoIndex, screen->control().window());
      w.desktop.DoEvents();
      state.PauseTiming();
      Check(screen->documents() == kCheques, "the run counted its cheques");
      Check(screen->processed() == kCheques, "the answer numbered the run");
      screen->CloseUIApp();
    }
    Check(w.NextCheque() == std::to_string(1001 + kCheques), "next cheque after the screen");
    state.ResumeTiming();
  }
}

// The fields the screen puts, in its order, and a Process.
void Command(View& post, const char* status, const char* check, const char* end,
             const char* last) {
  Ok(post.Put("POSTTYPE", "2"), "POSTTYPE");
  Ok(post.Put("SWGETRANGE", "1", false), "SWGETRANGE");
  const std::pair<const char*, const char*> fields[] = {
      {"BANKCODEFR", "TDBANK"}, {"BANKCODETO", "TDBANK"}, {"BATCHIDFR", ""},
      {"BATCHIDTO", "999999"},  {"SWRECON", "0"},         {"POSTTYPE", "2"},
      {"CHKSTATUS", status},    {"CHKSOURCE", "VD"},      {"CHKSTARTNO", "1001"},
      {"CHKENDNO", end},        {"CHKLASTVAL", last},     {"CHKSTYLE", "0"},
      {"CHKLINES", "0"},        {"CHKPREFIX", ""},        {"UNIQUIFIER", "1"},
      {"SWCHKREF", check},      {"SWUNPOSTED", "1"},
  };
  for (const auto& [f, v] : fields) Ok(post.Put(f, v, false), f);
  Ok(post.Run(QM_OP_PROCESS), "Process");
}

void BM_ClientCommands(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    state.PauseTiming();
    w.saved.Restore(w.path);
    {
      auto on = qm::bench::SignOnWithMeters(w.path, true, {20260302});
      Check(on != nullptr, "sign-on");
      state.ResumeTiming();
      View post;
      Ok(on->client.Open("QM0095", &post), "QM0095");
      Command(post, "0", "1", "0", "0");
      std::string count;
      Ok(post.Get("CHKNOLINES", &count), "CHKNOLINES");
      post.Close();
      Ok(on->client.Open("QM0095", &post), "QM0095");
      Command(post, "2", "0", "2147483647", "2147483647");
      post.Close();
      state.PauseTiming();
      Check(count == std::to_string(kCheques), "the check counted the cheques");
    }
    Check(w.NextCheque() == std::to_string(1001 + kCheques), "next cheque after the client");
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = Rounds();
  qm::bench::RegisterRounds("BM_ScreenRun", BM_ScreenRun, "BM_ClientCommands", BM_ClientCommands,
                            rounds);
  return qm::bench::RunWithRatios(
      argc, argv, {{"screen run / client commands", "BM_ScreenRun", "BM_ClientCommands", rounds}});
}
