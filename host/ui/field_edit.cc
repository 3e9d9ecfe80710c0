// The field edit control and its finder.
#include "host/ui/field_edit.h"

#include <algorithm>

#include "host/core/decimal.h"
#include "host/core/field_text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/form.h"

namespace host::ui {
namespace {

// The two values in key order: numbers compare as numbers, texts as texts
// without trailing blanks.
int CompareKeyText(const std::string& a, const std::string& b) {
  const Value va(a), vb(b);
  if (va.is_numeric() && vb.is_numeric()) {
    return va.Number() < vb.Number() ? -1 : va.Number() > vb.Number() ? 1 : 0;
  }
  std::string ta = a, tb = b;
  while (!ta.empty() && ta.back() == ' ') ta.pop_back();
  while (!tb.empty() && tb.back() == ' ') tb.pop_back();
  return ta.compare(tb);
}

// The finder's window: a list over its buttons, in the form's units.
constexpr double kFinderWidth = 6000, kFinderHeight = 4200, kFinderInset = 120;
constexpr double kFinderButtonWidth = 1200, kFinderButtonHeight = 360, kFinderHeaderHeight = 300;

// The description column of a listed view: its first exposed field, not a
// key field, whose name speaks of a description or a name.
std::int32_t DescriptionField(client::View& view, const std::vector<std::int32_t>& key) {
  for (const auto& [name, number] : view.Fields()) {
    if (std::find(key.begin(), key.end(), number) != key.end()) continue;
    if (name.find("DESC") != std::string::npos || name.find("NAME") != std::string::npos)
      return number;
  }
  return 0;
}

std::string FieldNameOf(client::View& view, std::int32_t number) {
  for (const auto& [name, n] : view.Fields())
    if (n == number) return name;
  return std::to_string(number);
}

// A column's heading: the field's description as the view gives it, else
// its name.
std::string ColumnHeading(client::View& view, std::int32_t number) {
  std::string description;
  if (view.Describe(number, &description).ok() && !description.empty()) return description;
  return FieldNameOf(view, number);
}

}  // namespace

std::string FieldRefuses(const std::string& caption, const core::FieldShape& shape,
                         const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (core::FieldFromText(shape, text, &bytes, &why)) return {};
  // The host's rule as a sentence about the text typed.
  std::string said;
  if (why.starts_with("not ") || why.starts_with("too ")) {
    said = "is " + why;
  } else if (why.starts_with("more than ")) {
    said = "has " + why;
  } else if (why.find(" characters for a field of ") != std::string::npos) {
    said = "has more than " + std::to_string(shape.size) + " characters";
  } else {
    said = "cannot be taken: " + why;
  }
  return caption + ": " + text + " " + said;
}

void ReportRefused(DataSource& data_source, Form* form, const std::string& source,
                   const std::string& why) {
  if (data_source.session() != nullptr) {
    data_source.session()->errors().PostText(services::kPriorityError, why);
  }
  if (form == nullptr) return;
  UiError error;
  error.number = kErrViewBase + status::kInvalidValue;
  error.source = source;
  error.description = why;
  form->errors().Set(std::move(error));
}

std::string FilterEquals(const std::string& field, const std::string& value) {
  return field + " = " + db::FilterQuote(value);
}

void Finder::FilterOn(const std::string& field, const std::string& value) {
  const std::string term = FilterEquals(field, value);
  Filter = Filter.empty() ? term : "(" + Filter + ") AND " + term;
}

bool Finder::Show(Desktop& desktop, client::Client& client, const std::string& default_view) {
  returned_.clear();
  rows_.clear();
  start_ = -1;
  // What the finder's own calls post is dropped again.
  const std::size_t mark = client.Mark();
  std::vector<std::vector<std::string>> returns;
  std::string found_title;
  {
    client::View view;
    const std::string id = ViewID.empty() ? default_view : ViewID;
    bool ok = client.Open(id, &view, "finder").ok();
    QmRequest order{};
    order.operation = QM_OP_ORDER;
    order.word3 = Order;
    ok = ok && view.Send(order).ok();
    // The key's fields, to find the row of the initial key.
    const std::vector<std::int32_t> key =
        ok ? KeyFieldNumbers(view, Order) : std::vector<std::int32_t>();
    // Without columns of its own the list shows the key and the
    // description; without return fields a pick gives the key's first
    // field, the code the list is of.
    if (ok && DisplayFieldIDs.empty()) {
      DisplayFieldIDs = key;
      if (const std::int32_t d = DescriptionField(view, key); d != 0) DisplayFieldIDs.push_back(d);
    }
    if (ok && ReturnFieldIDs.empty() && !key.empty()) ReturnFieldIDs = {key.front()};
    columns_.clear();
    for (std::int32_t f : ok ? DisplayFieldIDs : std::vector<std::int32_t>())
      columns_ += (columns_.empty() ? "" : " | ") + ColumnHeading(view, f);
    // What names the list when the caller gave no caption: the first
    // column's description, else the view's; a field's name only when
    // neither is there.
    if (ok && !DisplayFieldIDs.empty())
      view.Describe(DisplayFieldIDs.front(), &found_title);
    if (ok && found_title.empty()) view.Describe(QM_FIELD_VIEW_NAME, &found_title);
    if (ok && found_title.empty() && !DisplayFieldIDs.empty())
      found_title = FieldNameOf(view, DisplayFieldIDs.front());
    ok = ok && view.Browse(Filter, true).ok();
    auto text_of = [&](std::int32_t field) {
      std::string t;
      view.Get(std::to_string(field), &t);
      return t;
    };
    while (ok && static_cast<std::int32_t>(rows_.size()) < MaxRows) {
      const client::Outcome o = view.Run(QM_OP_FETCH);
      if (!o.ok() || o.status != 0) break;
      std::string row;
      for (std::int32_t f : DisplayFieldIDs) row += (row.empty() ? "" : " | ") + text_of(f);
      std::vector<std::string> back;
      for (std::int32_t f : ReturnFieldIDs) back.push_back(text_of(f));
      if (start_ < 0 && InitKeyType != 0 && !InitKeyValue.empty()) {
        int c = 0;
        for (std::size_t i = 0; c == 0 && i < key.size() && i < InitKeyValue.size(); ++i) {
          c = CompareKeyText(text_of(key[i]), InitKeyValue[i].Text());
        }
        if (c >= 0) start_ = static_cast<int>(rows_.size());
      }
      rows_.push_back(std::move(row));
      returns.push_back(std::move(back));
    }
  }
  client.DropSince(mark);
  if (start_ < 0 && !rows_.empty() && (InitKeyType == 0 || InitKeyValue.empty())) start_ = 0;

  Form& form = desktop.NewForm("frmFinder");
  const std::string id = ViewID.empty() ? default_view : ViewID;
  // The title says what is being found: the field's caption, else the
  // description of the list's first column (the code listed) or of the
  // view; the view's ID only when nothing else names it.
  form.Set(props::kCaption, !Caption.empty() ? Caption : !found_title.empty() ? found_title : id);
  form.Move(0, 0, kFinderWidth, kFinderHeight);
  const double inner = kFinderWidth - 2 * kFinderInset;
  const double buttons_top = kFinderHeight - kFinderInset - kFinderButtonHeight;
  Control& header = form.Add(ControlKind::kLabel, "lblColumns");
  header.Set(props::kCaption, columns_);
  header.Move(kFinderInset, kFinderInset, inner, kFinderHeaderHeight);
  Control& list = form.Add(ControlKind::kListBox, "lstRows");
  list.items() = rows_;
  list.Set(props::kListIndex, start_);
  if (start_ >= 0) list.Set(props::kText, rows_[static_cast<std::size_t>(start_)]);
  list.Move(kFinderInset, kFinderInset + kFinderHeaderHeight, inner,
            buttons_top - 2 * kFinderInset - kFinderHeaderHeight);
  int picked = -1;
  Control& select = form.Add(ControlKind::kCommandButton, "cmdSelect");
  select.Set(props::kCaption, desktop.HostText(kTextOk));
  select.Set(props::kDefault, true);
  select.Move(kFinderWidth - 2 * (kFinderButtonWidth + kFinderInset), buttons_top,
              kFinderButtonWidth, kFinderButtonHeight);
  select.On(events::kClick, [&](Event&) {
    picked = list.Get(props::kListIndex).Int();
    form.Unload();
  });
  Control& cancel = form.Add(ControlKind::kCommandButton, "cmdCancel");
  cancel.Set(props::kCaption, desktop.HostText(kTextCancel));
  cancel.Set(props::kCancel, true);
  cancel.Move(kFinderWidth - kFinderButtonWidth - kFinderInset, buttons_top, kFinderButtonWidth,
              kFinderButtonHeight);
  cancel.On(events::kClick, [&](Event&) { form.Unload(); });
  // A double click on a row picks it, as Select does.
  list.On(events::kDblClick, [&](Event&) {
    picked = list.Get(props::kListIndex).Int();
    form.Unload();
  });
  form.Show(true, desktop.top_modal());
  desktop.DestroyForm(form);
  if (picked < 0 || static_cast<std::size_t>(picked) >= returns.size()) return false;
  returned_ = returns[static_cast<std::size_t>(picked)];
  return true;
}

FieldEditControl::FieldEditControl(Form* form, std::string name, int index, Control* container)
    : Control(form, ControlKind::kFieldEdit, std::move(name), index, container) {}

FieldEditControl::~FieldEditControl() {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
}

void FieldEditControl::Bind(DataSource* data_source, std::string field) {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
  data_source_ = data_source;
  field_ = std::move(field);
  SetQuietly("FieldName", field_);
  if (data_source_ != nullptr) data_source_->AddBound(this);
}

void FieldEditControl::RecordShown() {
  if (data_source_ == nullptr || !data_source_->active()) return;
  try {
    std::string text = data_source_->FieldValue(field_).Text();
    const std::string value = text;
    core::Decimal amount, shown;
    if (decimals_ >= 0 && core::Decimal::Parse(text, &amount) == 0 &&
        amount.Rescale(decimals_, &shown) == 0) {
      text = shown.ToString();
    }
    if (style_ == Style::kList) {
      const Value v(value);
      for (const auto& [number, caption] : data_source_->Presentation(field_).list) {
        if (v.is_numeric() && v.Number() == number) text = caption;
      }
    }
    SetQuietly(props::kText, text);
    SetQuietly(props::kValue, style_ == Style::kList ? value : Get(props::kText).Text());
  } catch (const UiException&) {
    // A field the view cannot show leaves the text as it was.
  }
}

void FieldEditControl::ShowAs(Style style) {
  style_ = style;
  RecordShown();
}

std::vector<std::string> FieldEditControl::ListCaptions() {
  std::vector<std::string> captions;
  if (style_ != Style::kList || data_source_ == nullptr || !data_source_->active()) return captions;
  try {
    for (const auto& item : data_source_->Presentation(field_).list) captions.push_back(item.second);
  } catch (const UiException&) {
  }
  return captions;
}

std::string FieldEditControl::Masked(std::string_view text) const {
  if (mask_.empty()) return std::string(text);
  if (mask_[0] != '%') {
    if (mask_.find('9') == std::string::npos) return std::string(text);
    std::string digits;
    for (const char ch : text) {
      if (ch >= '0' && ch <= '9') digits += ch;
    }
    std::string out;
    std::size_t next = 0;
    for (const char m : mask_) {
      if (next == digits.size()) break;
      out += m == '9' ? digits[next++] : m;
    }
    return out;
  }
  std::size_t at = 1;
  if (at < mask_.size() && mask_[at] == '-') ++at;
  std::size_t width = 0;
  while (at < mask_.size() && mask_[at] >= '0' && mask_[at] <= '9') width = width * 10 + (mask_[at++] - '0');
  const char kind = at < mask_.size() ? mask_[at] : 'c';
  std::string out;
  for (const char ch : text) {
    if (width > 0 && out.size() >= width) break;
    if ((kind == 'D' || kind == 'd') && (ch < '0' || ch > '9')) continue;
    out += kind == 'C' && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return out;
}

void FieldEditControl::Type(std::string_view typed) {
  std::string text = Masked(typed);
  SetQuietly(props::kText, text);
  if (data_source_ == nullptr) {
    Fire(events::kChange);
    return;
  }
  if (style_ == Style::kList) {
    // A caption of the list puts its value.
    try {
      for (const auto& [number, caption] : data_source_->Presentation(field_).list) {
        if (caption == text) text = std::to_string(number);
      }
    } catch (const UiException&) {
    }
  } else if (style_ == Style::kCheck) {
    const Value v(text);
    text = v.is_numeric() ? (v.Number() != 0 ? "1" : "0") : (text == "True" ? "1" : "0");
  }
  bool done = false;
  std::string refused;
  if (style_ == Style::kBox) {
    // A text the field cannot hold is refused in the control's caption and
    // words, before the view is asked (which would name the field).
    try {
      const DSField& f = data_source_->Field(field_);
      std::string caption = Has(props::kCaption) ? Get(props::kCaption).Text() : std::string();
      if (caption.empty()) caption = f.description.empty() ? field_ : f.description;
      refused = FieldRefuses(caption, {f.type, f.size, f.decimals}, text);
    } catch (const UiException&) {
    }
  }
  if (!refused.empty()) {
    ReportRefused(*data_source_, form(), name(), refused);
  } else {
    try {
      done = data_source_->Put(field_, text, true);
    } catch (const UiException& e) {
      if (form() != nullptr) form()->errors().Set(e.error());
    }
  }
  if (!done) {
    if (!keep_refused_) RecordShown();
    Fire(events::kError);
    return;
  }
  Fire(events::kChange);
}

void FieldEditControl::PressButton(std::int32_t kind) {
  if (Fire(events::kButtonClick, {kind, 0}).args[1].Int() != 0) return;
  if (data_source_ == nullptr || !data_source_->active()) return;
  if (kind == kButtonFinder) {
    if (form() == nullptr || data_source_->client() == nullptr) return;
    // A finder of the bound view itself gives back the bound field; one of
    // another view gives that view's key (Show's default).
    const std::string own_view = data_source_->Get(props::kViewID).Text();
    if (finder_.ReturnFieldIDs.empty() && (finder_.ViewID.empty() || finder_.ViewID == own_view))
      finder_.ReturnFieldIDs = {data_source_->Field(field_).id};
    if (finder_.Caption.empty()) finder_.Caption = data_source_->Field(field_).description;
    if (!finder_.Show(form()->desktop(), *data_source_->client(), own_view)) {
      return;
    }
    Type(finder_.returned().front());
  } else if (kind == kButtonNew) {
    data_source_->Init();
  }
}

void FieldEditControl::SetDecimals(int decimals) {
  if (decimals < -1) Raise(kErrInvalidCall, name());
  // A code of digits stays as typed.
  if (decimals >= 0 && (data_source_ == nullptr ||
                        data_source_->Field(field_).type != core::FieldType::kDecimal)) {
    Raise(kErrInvalidCall, name(), field_ + " shows no amount");
  }
  decimals_ = decimals;
  RecordShown();
}

std::string FieldEditControl::FieldDescription() {
  if (data_source_ == nullptr || !data_source_->active()) return {};
  return data_source_->Field(field_).description;
}

}  // namespace host::ui
