// frmAdj, the "Miscellaneous Adjustment Entry" form of an applied document:
// the G/L lines (QM0013, the screen's dsQMBTAD under the applied document
// dsQMBTSD) that adjust the balance of the document the current row of the
// Apply Amounts form stands for. Opened modally by that form's Adjust
// button.
//
// In a batch that may be changed the lines are the document's own, typed
// into the list (account, amount; the account's description beside it);
// the adjustment's reference (by default "QM" + batch + " - " + entry) and
// description are the applied document's. Closing with changes carries the
// adjustment into the document's row of the Apply Amounts list and enables
// Save; a document left without lines has its adjustment amount put to 0.
// A posted or locked batch shows the posted lines of the document
// (PostedAdjQuery) with nothing that changes them.
//
// The same form is frmJobAdj for a job-related document (Project and Job
// Costing active): each line also names the document's job line it adjusts
// (DOCLINE, its finder on AR0200 or AP0200), and choosing that line fills
// the line's contract, project, category and resource, which are never
// typed.
#pragma once

#include <map>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"

namespace screens::batch_entry {

class BatchEntryScreen;
class ApplyAmountsForm;
struct QmbtchGb;

// The reference a new adjustment starts with: "QM" + batch + " - " + entry.
std::string DefaultAdjustmentReference(const std::string& batch, const std::string& entry);

class AdjustmentForm {
 public:
  // `job`: frmJobAdj, the form of a job-related document.
  AdjustmentForm(BatchEntryScreen& screen, ApplyAmountsForm& apply, bool job = false);
  ~AdjustmentForm();
  AdjustmentForm(const AdjustmentForm&) = delete;
  AdjustmentForm& operator=(const AdjustmentForm&) = delete;

  // True while the Apply Amounts form prepares the form (LoadingBatchJA of
  // frmJobAdj).
  bool LoadingBatch = false;
  // The browse filter of the posted lines (posted or locked batch).
  std::string PostedAdjQuery;

  // The lines into the list (the posted ones for a posted or locked batch);
  // the default reference for a document without lines.
  void MoveToGrid();
  // Shows the form modally; returns once it is closed.
  void Show();

 private:
  void Build();
  void SetupAdjGrid();
  std::string AccountDescription(const std::string& account);
  // frmJobAdj: the job line of the document chosen on the current line.
  void ChooseDocumentLine();
  void BeforeFinder(host::ui::Event& e);
  void Closing(host::ui::Event& e);
  void Unloading();
  bool ReadOnly() const;
  host::ui::ViewGrid& List();

  BatchEntryScreen& screen_;
  ApplyAmountsForm& apply_;
  QmbtchGb& gb_;
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* sub_ = nullptr;
  host::ui::DataSource* lines_ = nullptr;     // dsQMBTAD
  host::ui::DataSource* documents_ = nullptr;
  host::ui::DataSource* posted_ = nullptr;    // dsQMBTAD_POSTED
  host::ui::DataSource* accounts_ = nullptr;  // the account descriptions
  host::ui::DataSource* invoice_lines_ = nullptr;  // dsAROBLJ (frmJobAdj)
  bool job_ = false;
  std::map<std::string, std::string> descriptions_;
  bool changed_ = false;
};

}  // namespace screens::batch_entry
