// The UI model's cost over the runtime's, in one run, on the bank view of
// a sample company: 10,000 values typed into a field edit control bound to a
// data source (the input queue, the changing and changed events with a
// handler on each, the put, the control showing the field again) beside the
// same 10,000 Puts through the view client.
//
// At the end the run prints the ratio typed / put.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/testing/company.h"
#include "host/ui/field_edit.h"
#include "made_once.h"
#include "ratio_reporter.h"
#include "modules/sample/sample_company.h"

namespace {

constexpr int kValues = 10000;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "ui_bench: %s failed\n", what);
    std::abort();
  }
}

// The sample company with source code VD, the bank view open through the
// client and through a data source on a form, both on a new bank record.
struct Screen {
  Screen() {
    host::client::View codes;
    Check(session->client.Open("QM0004", &codes).ok(), "open QM0004");
    Check(codes.Run(QM_OP_INIT).ok() && codes.Put("SRCECODE", "VD").ok() &&
              codes.Run(QM_OP_INSERT).ok(),
          "source code VD");
    Check(session->client.Open("QM0003", &view).ok(), "open QM0003");
    Check(view.Put("PROCESSCMD", "2").ok() && view.Run(QM_OP_PROCESS).ok() &&
              view.Run(QM_OP_INIT).ok(),
          "new bank through the client");
    banks.Set("ViewID", "QM0003");
    banks.SetSession(&session->client.session(), session->client.link());
    banks.Set("Active", true);
    banks.Put("PROCESSCMD", 2);
    banks.Process();
    banks.Init();
    name.Bind(&banks, "BANKNAME");
    banks.On("OnRecordChanging", [this](host::ui::Event&) { ++events; });
    banks.On("OnRecordChanged", [this](host::ui::Event&) { ++events; });
    form.Show();
  }

  host::testing::TestCompany company{MakeSampleCompany};
  std::unique_ptr<host::testing::SignedOn> session = company.SignOn();
  host::client::View view;
  host::ui::Desktop desktop;
  host::ui::Form& form = desktop.NewForm("frmBanks");
  host::ui::DataSource& banks = form.Make<host::ui::DataSource>("dsQMBANK", host::ui::kNoIndex, nullptr);
  host::ui::FieldEditControl& name =
      form.Make<host::ui::FieldEditControl>("fecBANKNAME", host::ui::kNoIndex, nullptr);
  long events = 0;
};

Screen& TheScreen() {
  return qm::bench::MadeOnce<Screen>();  // removed when the runs are over
}

std::string NameOf(int i) { return "Bank name " + std::to_string(i); }

void BM_TypedIntoFieldEditControl(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) {
      host::ui::Input in;
      in.kind = host::ui::Input::Kind::kType;
      in.control = "fecBANKNAME";
      in.text = NameOf(i);
      s.desktop.Post(std::move(in));
      s.desktop.DoEvents();
    }
  }
  Check(s.events > 0 && s.desktop.refused().empty(), "events raised");
}

void BM_PutThroughRuntime(benchmark::State& state) {
  Screen& s = TheScreen();
  for (auto _ : state) {
    for (int i = 0; i < kValues; ++i) Check(s.view.Put("BANKNAME", NameOf(i)).ok(), "put");
  }
}

BENCHMARK(BM_TypedIntoFieldEditControl)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PutThroughRuntime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return qm::bench::RunWithRatios(
      argc, argv,
      {{"10,000 typed / 10,000 Puts", "BM_TypedIntoFieldEditControl", "BM_PutThroughRuntime"}});
}
