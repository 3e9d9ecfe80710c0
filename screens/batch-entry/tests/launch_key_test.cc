// The launch keys of Batch Entry parsed as data, the framework's key forms
// for QM1200 read back the way they were written, and the four rows of the
// rate controls' arrangement.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screens/batch-entry/batch_entry_screen.h"
#include "screens/batch-entry/launch_key.h"
#include "screens/framework/startup.h"

namespace screens::batch_entry {
namespace {

TEST(LaunchKeys, EachFormParsesToItsBatchAndEntry) {
  struct Case {
    const char* key;
    LaunchKey parsed;
  };
  const Case cases[] = {
      {"P_QMBCTL000001", {LaunchKind::kBatch, "000001", ""}},
      {"p_qmbctl_new000041", {LaunchKind::kNewBatch, "000041", ""}},
      {"P_000041QMBCTL_NEW", {LaunchKind::kNewBatch, "000041", ""}},
      {"P_QMBANKZQ00012300007", {LaunchKind::kBankZq, "000123", "00007"}},
      {"P_00012300007sagedrll", {LaunchKind::kSageDrill, "000123", "00007"}},
      {"P_QMPLIN00000100002", {LaunchKind::kMatching, "000001", "00002"}},
      // Markers in table order: the batch marker wins over a later one.
      {"P_QMPLINQMBCTL000001", {LaunchKind::kBatch, "QMPLIN000001", ""}},
      {"P_QMBANKZQQMPLIN00000100002", {LaunchKind::kBankZq, "QMPLIN", "00002"}},
      // Parsed as data: a batch part naming no batch stays as it is, quotes
      // included; short keys give what they hold.
      {"P_QMBCTL00\"1 OR 1", {LaunchKind::kBatch, "00\"1 OR 1", ""}},
      {"P_QMPLIN123", {LaunchKind::kMatching, "123", "123"}},
      {"P_XYZ", {LaunchKind::kNothing, "", ""}},
      {"P_", {LaunchKind::kNothing, "", ""}},
      {"000000", {LaunchKind::kNoBatchKey, "000000", ""}},
      {"", {LaunchKind::kNoBatchKey, "000000", ""}},
      {"QMBCTL000001", {LaunchKind::kNoBatchKey, "000000", ""}},
  };
  for (const Case& c : cases) {
    const LaunchKey k = ParseLaunchKey(c.key);
    EXPECT_EQ(k.kind, c.parsed.kind) << c.key;
    EXPECT_EQ(k.batch, c.parsed.batch) << c.key;
    EXPECT_EQ(k.entry, c.parsed.entry) << c.key;
  }
}

// Every key form other screens open QM1200 with reads back as the batch and
// entry it was filled with.
TEST(LaunchKeys, TheFrameworksKeyFormsForBatchEntryReadBack) {
  const std::map<std::string, std::string> fields = {{"batch", "000123"}, {"entry", "00007"}};
  int forms = 0;
  for (const framework::ObjectKeyForm& form : framework::kObjectKeyForms) {
    if (std::string(form.target) != "QM1200") continue;
    ++forms;
    const std::string text = form.form;
    const LaunchKey k = ParseLaunchKey(framework::ObjectKey(text, fields));
    EXPECT_NE(k.kind, LaunchKind::kNothing) << text;
    EXPECT_EQ(k.batch, "000123") << text;
    EXPECT_EQ(k.entry, text.find("{entry}") != std::string::npos ? "00007" : "") << text;
    EXPECT_EQ(k.kind == LaunchKind::kNewBatch, text.find("_NEW") != std::string::npos) << text;
  }
  EXPECT_GT(forms, 0);
}

TEST(RateControls, TheFirstRowThatFitsArrangesTheRates) {
  struct Case {
    const char* what;
    const char *h, *s, *b, *bh;
    RateArrangement a;
  };
  const Case cases[] = {
      {"functional entry on a functional bank", "CAD", "CAD", "CAD", "CAD",
       {.entry_rate_shown = true, .entry_currency_follows = true}},
      {"functional entry on a foreign bank", "CAD", "CAD", "USD", "CAD",
       {.rate_type_enabled = true, .bank_rate_shown = true}},
      {"foreign entry in the bank's currency", "CAD", "USD", "USD", "CAD",
       {.rate_type_enabled = true, .entry_rate_shown = true, .entry_rate_enabled = true}},
      {"foreign entry on a bank in a third currency", "CAD", "USD", "EUR", "CAD",
       {.rate_type_enabled = true, .entry_rate_shown = true, .entry_rate_enabled = true,
        .bank_rate_shown = true}},
  };
  for (const Case& c : cases) EXPECT_EQ(ArrangeRates(c.h, c.s, c.b, c.bh), c.a) << c.what;
}

}  // namespace
}  // namespace screens::batch_entry
