// The host's field edit control (a field of a data source shown and typed
// into, with finder, New and zoom buttons) and its finder (a modal pick
// list over a view).
//
// Typing puts the text into the bound field with verification: the data
// source raises reason 7 with that field. A put the view refuses, or a
// handler cancels, puts the field's value back into the control and raises
// the control's "Error" event (the screen shows the session's errors).
//
// The buttons raise "ButtonClick" (kind, cancel by reference): 4 before the
// finder opens, 5 New, 6 zoom. A handler that sets cancel to 1 stops the
// control's own action: the finder, for New an Init of the data source (a
// new record), for zoom nothing (there is no zoom target on this host).
// A pick from the finder is put into the field like typing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/field_type.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"

namespace host::ui {

inline constexpr std::int32_t kButtonFinder = 4;
inline constexpr std::int32_t kButtonNew = 5;
inline constexpr std::int32_t kButtonZoom = 6;

// "FIELD = " and the value quoted for the view filter language.
std::string FilterEquals(const std::string& field, const std::string& value);

// Why a field of `shape` cannot hold `text`, in the words a screen shows:
// "Payment Amount: 0.00250 has more than 2 decimals" (the caption, the
// text, the rule); empty when it can. Never names a data source or field.
std::string FieldRefuses(const std::string& caption, const core::FieldShape& shape,
                         const std::string& text);
// Reports such a refusal as a refused put is reported: on the session's
// error list (for the screen's error display) and as the form's current
// error (kErrViewBase + 30001, from `source`).
void ReportRefused(DataSource& data_source, Form* form, const std::string& source,
                   const std::string& why);

class Finder {
 public:
  std::string ViewID;  // the view listed; empty: the bound data source's
  std::string Filter;
  std::vector<std::int32_t> DisplayFieldIDs;
  std::int32_t InitKeyType = 0;  // 0: the list starts at its first row, else at InitKeyValue
  std::vector<Value> InitKeyValue;
  std::vector<std::int32_t> ReturnFieldIDs;
  std::int32_t Order = 0;
  std::int32_t MaxRows = 1000;
  // The window's caption, what is being found (the field edit control
  // gives its field's description); empty: the heading of the first column.
  std::string Caption;

  // Adds "FIELD = quoted value" to the filter (joined by AND).
  void FilterOn(const std::string& field, const std::string& value);

  // Lists the view's rows on a modal form "frmFinder" (list "lstRows"
  // under the column names "lblColumns", buttons "cmdSelect" (the default)
  // and "cmdCancel" (the cancel button); a double click on a row selects
  // it) and answers whether a row was picked; the picked row's
  // ReturnFieldIDs values are in returned(). Without DisplayFieldIDs the
  // columns are the Order key's fields and the view's description (its
  // first other field named ...DESC... or ...NAME...); without
  // ReturnFieldIDs a pick gives the key's first field.
  // The views' messages are not the screen's: the error list is kept.
  bool Show(Desktop& desktop, client::Client& client, const std::string& default_view);
  const std::vector<std::string>& returned() const { return returned_; }
  // The rows the last Show listed (display fields joined by " | ").
  const std::vector<std::string>& rows() const { return rows_; }
  // The column names of the last Show (joined by " | ").
  const std::string& columns() const { return columns_; }
  // The row the list started at (ListIndex), -1 for none.
  int start_row() const { return start_; }

 private:
  std::vector<std::string> returned_;
  std::vector<std::string> rows_;
  std::string columns_;
  int start_ = -1;
};

class FieldEditControl : public Control, public DataSource::Bound {
 public:
  FieldEditControl(Form* form, std::string name, int index, Control* container);
  ~FieldEditControl() override;

  void Bind(DataSource* data_source, std::string field);
  DataSource* data_source() const { return data_source_; }
  const std::string& field() const { return field_; }
  Finder& finder() { return finder_; }

  void Type(std::string_view text) override;
  void PressButton(std::int32_t kind);
  void Button(std::int32_t kind) override { PressButton(kind); }
  // The bound field's description ("" when unbound).
  std::string FieldDescription();
  // Shows an amount with `decimals` places, rounded half away from zero
  // (-1: as the field gives it); only an amount field takes decimals.
  void SetDecimals(int decimals);
  int decimals() const { return decimals_; }
  // Which buttons the control draws: the finder's only where the field has
  // one, New only on a key that starts a record (both by default).
  void ShowButtons(bool finder, bool add) {
    finder_button_ = finder;
    new_button_ = add;
  }
  bool finder_button() const { return finder_button_; }
  bool new_button() const { return new_button_; }
  // The width of the caption before the box, in twips (0: as wide as the
  // caption's text), so that the boxes of a column of controls line up.
  void set_label_width(double twips) { label_width_ = twips; }
  double label_width() const { return label_width_; }
  // The zoom button (kButtonZoom) is drawn only where the screen opens
  // something from it (none by default).
  void ShowZoomButton(bool zoom) { zoom_button_ = zoom; }
  bool zoom_button() const { return zoom_button_; }
  // The zoom button stays usable while the control is disabled (details
  // opened to be looked at); the box and its other buttons are not.
  void ZoomWhileDisabled(bool on) { zoom_while_disabled_ = on; }
  bool zoom_while_disabled() const { return zoom_while_disabled_; }
  // How the field is drawn: a box (the default), a drop-down of the
  // field's presentation list (the value's caption shown; a caption typed
  // puts its value) or a check box (typed "1" or "0").
  // kButtons draws the buttons alone (a zoom beside another control).
  enum class Style { kBox, kList, kCheck, kButtons };
  void ShowAs(Style style);
  Style style() const { return style_; }
  // The captions of the drop-down (kList), in the list's order.
  std::vector<std::string> ListCaptions();
  // An input mask "%[-]N<kind>": at most N characters are taken; kind 'D'
  // or 'd' takes digits only, 'C' upper-cases, 'c' takes any character.
  // Any other mask with a "9" is a picture: each "9" takes the next digit typed, and
  // every other character of the picture stands as itself between them
  // ("(999) 999-9999" takes "5551234567" as "(555) 123-4567"); what is not
  // a digit is dropped, and the picture ends with the digits typed. A
  // mask of neither form takes the typing as it is.
  // Typing drops what the mask does not take. Empty: no mask.
  void SetMask(std::string mask) { mask_ = std::move(mask); }
  const std::string& mask() const { return mask_; }
  // The typing as the mask takes it.
  std::string Masked(std::string_view text) const;
  // A put the view refuses leaves the typing in the box (the record keeps
  // its value) instead of showing the stored value again.
  void KeepRefusedTyping(bool keep) { keep_refused_ = keep; }
  void RecordShown() override;
  void DataSourceGone() override { data_source_ = nullptr; }

 private:
  DataSource* data_source_ = nullptr;
  std::string field_;
  Finder finder_;
  int decimals_ = -1;
  bool finder_button_ = true, new_button_ = true;
  double label_width_ = 0;
  bool zoom_button_ = false;
  Style style_ = Style::kBox;
  std::string mask_;
  bool keep_refused_ = false;
  bool zoom_while_disabled_ = false;
};

}  // namespace host::ui
