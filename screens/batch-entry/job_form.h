// frmJob, "Project and Job Costing Apply Details": an amount split over
// contracts, projects, categories and resources, in one of two contexts
// decided from the current detail line (IsDetailJobContext):
//
// - the detail context: the job-cost lines of the detail line itself
//   (QM0015, the screen's dsQMBTPJDT), with the costing and billing
//   columns; opened by the screen's Jobs button;
// - the document context: the job split of the document the line applies
//   (QM0016, dsQMBTPJSD under the applied document dsQMBTSD), applied
//   amount and discount per job line; opened by the Apply Amounts form's
//   Jobs button.
//
// The views cost, bill and check the lines; the form binds, lays out and
// guards the grid. Which columns show and take typing is data
// (JobGridColumns by context and mode; JobCellLocked per row from the row's
// own charge code, billing switches and project lock), so each line of the
// grid keeps its own locks. A posted, locked or Ready To Post batch shows
// the split with nothing that changes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace screens::batch_entry {

class BatchEntryScreen;
class ApplyAmountsForm;
struct QmbtchGb;

// The detail context: the line is no allocation to documents
// (SWALLOCATE 0) or the entry is a miscellaneous one (type 0).
bool IsDetailJobContext(std::int32_t sw_allocate, std::int16_t entry_type);

// A column of the job grid: its field, whether it shows and whether it
// takes typing (before the row's own locks).
struct JobGridColumn {
  std::string field;
  bool visible = true;
  bool editable = true;
  bool operator==(const JobGridColumn&) const = default;
};
// The grid's columns in order, by context and the line's allocation mode
// (1 a prepayment: its job lines are typed; otherwise they come from the
// document). The fields the row's locks read follow, hidden.
std::vector<JobGridColumn> JobGridColumns(bool detail_context, std::int32_t mode);

// What a job line says about its own locks.
struct JobRowFacts {
  bool charge_code = false;  // CHARGECODE not blank
  bool billable = false;     // SWBILLABLE
  std::int16_t bill_type = 0;  // BILLTYPE (2: the billing amount is typed)
  bool not_tm = false;       // SWPNOTTM: the project takes no charge code
  bool lock_grid = false;    // SWLOCKGRID: the project keeps no categories
};
// True when the row's own facts lock `field` (a charge code locks the
// quantity, costs, rates and accounts; only billing type 2 takes a billing
// amount; a billing type only on a billable line; the project's lock takes
// category and resource).
bool JobCellLocked(const std::string& field, const JobRowFacts& row);

// A sub-form's size from the user's preferences `height` and `width` of
// the screen's program (numbers only; never below the minimum), and the
// size stored back.
void RestoreFormSize(BatchEntryScreen& screen, host::ui::Form& form, const char* height,
                     const char* width, double min_width = 0, double min_height = 0);
void SaveFormSize(BatchEntryScreen& screen, host::ui::Form& form, const char* height,
                  const char* width);

// Sets a list column's finder up from a job finder before it opens (the
// BeforeFinder event's view and filter); nothing for an empty view.
struct JobFinder;
void SetUpJobFinder(const JobFinder& f, host::ui::Finder& finder, host::ui::Event& e);

// The job form's geometry and help context.
inline constexpr double kJobMinWidth = 11055, kJobMinHeight = 8670;
inline constexpr std::int32_t kJobHelpContext = 2717;

class JobForm {
 public:
  // `apply` is the Apply Amounts form for the document context, null for
  // the detail context; `posted_document` the posted applied document its
  // list stands on (a posted or locked batch).
  JobForm(BatchEntryScreen& screen, ApplyAmountsForm* apply,
          host::ui::DataSource* posted_document = nullptr);
  ~JobForm();
  JobForm(const JobForm&) = delete;
  JobForm& operator=(const JobForm&) = delete;

  // True while the form is loaded and set up.
  bool LoadingBatchJob = false;

  // Loads the lines and shows the form modally; returns once it is closed.
  void Show();
  // Something was changed (the screen marks the entry changed).
  bool changed() const { return changed_; }
  bool detail_context() const { return detail_; }

  // The default split of the current applied document: the stored apply
  // method into the document's APPLYMETH, its split removed and made again
  // (commands 0 and 1), its totals into the document's row.
  void PJCApplyJob(bool apply, const std::string& document, std::int32_t payment);

 private:
  void Build();
  void BuildHeader();
  void BuildTotals();
  void SetupGrid();
  void BindTotals();
  void FillGrid();
  void Go();
  void Clear();
  void MarkChanged();
  void Closing(host::ui::Event& e);
  void Unloading();
  void Resize();
  void LineChanged(host::ui::Event& e);
  void BeforeFinder(host::ui::Event& e);
  bool CellLocked(int row, const std::string& field);
  bool ReadOnly() const;
  bool Negated() const;
  std::string Res(std::int32_t number, const std::string& fallback) const;
  void RefreshTotals();
  host::ui::ViewGrid& Grid();

  BatchEntryScreen& screen_;
  ApplyAmountsForm* apply_;
  QmbtchGb& gb_;
  bool detail_ = true;
  std::int32_t mode_ = 0;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* detail_ds_ = nullptr;
  host::ui::DataSource* sub_ = nullptr;
  host::ui::DataSource* documents_ = nullptr;
  host::ui::DataSource* lines_ = nullptr;   // dsQMBTPJDT or dsQMBTPJSD
  host::ui::DataSource* posted_ = nullptr;  // a posted document's split
  host::ui::DataSource* posted_document_ = nullptr;
  int listener_ = 0;
  bool changed_ = false;
  bool had_job_lines_ = false;
};

}  // namespace screens::batch_entry
