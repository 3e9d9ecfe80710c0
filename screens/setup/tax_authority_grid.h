// TaxAuthorityGrid: the authorities of a tax group, one row each (at most
// five), with the record's tax class and tax-included switch for that
// authority's position. The record is any view with the fields
// SATXCLASS1..5, SATXINCL1..5 (sales) and PUTXCLASS1..5, PUTXINCL1..5
// (purchases): the bank, a source code, a distribution set's tax defaults.
//
// A row is three controls of control arrays, index 1 to 5: the label
// "lblTaxAuth" (the authority's description), the field edit control
// "fecTaxClass" bound to the record's class field of that position (typed
// or chosen with its finder over TX0001 of the authority, the class type
// and the grid's class axis; a class the view refuses is shown through the
// error list and the cell keeps its previous value) and the check box
// "chkTaxIncl" (Yes/No). A screen with two grids gives each a suffix that
// follows every control name. An authority that does not allow included
// taxes refuses the switch with the text naming its code; whether it does
// is taken when the grid is filled, so two grids may read their groups
// through one data source.
#pragma once

#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"
#include "host/ui/form.h"
#include "screens/framework/screen_messages.h"

namespace screens::setup {

// One authority of a tax group as the grids show it: its code, its
// description and whether it allows tax included in the price.
struct TaxAuthority {
  std::string code, description;
  bool includable = false;
};

// The lookups of a tax group's five authorities on TX0002 (description and
// included-tax permission), registered on a data source over TX0003, and
// the read of a group's authorities through them.
class TaxGroupLookups {
 public:
  static constexpr int kSlots = 5;
  // Once the group data source is active; again does nothing.
  void Register(host::ui::DataSource& groups);
  bool registered() const { return registered_; }
  // The authorities of `group` for class type 1 (sales) or 2 (purchases),
  // in order up to the first blank code; none when the group is not found.
  // Errors go to the session's error list unshown.
  std::vector<TaxAuthority> Read(host::ui::DataSource& groups, const std::string& group,
                                 std::int32_t class_type) const;

 private:
  std::int32_t description_[kSlots] = {};
  std::int32_t includable_[kSlots] = {};
  bool registered_ = false;
};

class TaxAuthorityGrid {
 public:
  static constexpr int kRows = 5;

  // `record`: the data source of the record; `groups`: a data source on
  // TX0003 the grid reads the group through (its lookups on TX0002 are
  // registered by Activate). The controls are made inside `container` from
  // (left, top), one row every `row_height` twips.
  // `suffix` follows each control's name; `axis` is the class axis the
  // class finder lists (1 the bank's, 2 item classes).
  TaxAuthorityGrid(host::ui::Form& form, host::ui::Control* container,
                   framework::MessageModule& messages, host::ui::DataSource& record,
                   host::ui::DataSource& groups, double left, double top, double width,
                   double row_height, std::string suffix = {}, std::int32_t axis = 1);

  // Registers the ten authority lookups once the group data source is active.
  void Activate();
  // Names the record's fields of another kind of record: the class of
  // position n is `class_base` + n, the tax-included switch
  // `included_base` + n; an empty `included_base` hides the switches (a
  // grid of classes alone). By default the fields follow the class type
  // (SATXCLASSn, SATXINCLn or PUTXCLASSn, PUTXINCLn).
  void SetFields(std::string class_base, std::string included_base);
  // The class finder starts at the cell's class instead of the first class
  // of the authority.
  void StartFinderAtClass(bool on) { finder_at_class_ = on; }
  // Reads the group of that class type (1 sales, 2 purchases) and shows a
  // row per authority, binding each class cell to the record's field.
  // Errors go to the session's error list unshown.
  void Fill(const std::string& group, std::int32_t class_type);
  // Shows a row per authority given (read before, e.g. by TaxGroupLookups).
  void Fill(const std::vector<TaxAuthority>& authorities, std::int32_t class_type);
  // Hides every row and forgets the group.
  void Clear();
  // Shows or hides (and enables) the headings and the rows filled.
  void Show(bool shown);
  // The three column headings.
  void SetHeadings(const std::string& authority, const std::string& tax_class,
                   const std::string& included);
  int RowCount() const { return rows_; }
  const std::string& Authority(int row) const { return authority_[row - 1]; }

 private:
  void IncludedClicked(int row);
  bool Sales() const { return class_type_ == 1; }  // else purchases
  std::string ClassField(int row) const;
  std::string IncludedField(int row) const;
  bool HasIncluded() const { return !named_ || !included_base_.empty(); }
  void ShowIncluded(int row);
  std::string Name(const char* base) const { return base + suffix_; }

  host::ui::Form& form_;
  framework::MessageModule& messages_;
  host::ui::DataSource& record_;
  host::ui::DataSource& groups_;
  TaxGroupLookups lookups_;
  bool includable_[kRows] = {};
  std::string suffix_;
  bool named_ = false;
  std::string class_base_, included_base_;
  std::int32_t axis_ = 1;
  bool finder_at_class_ = false;
  int rows_ = 0;
  std::int32_t class_type_ = 1;
  bool shown_ = false;
  bool showing_ = false;
  std::string authority_[kRows];
};

}  // namespace screens::setup
