// The desktop: forms, the UI thread's input queue and loops, boxes and
// dialogs, and the published snapshot.
#include "host/ui/desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

#include "host/ui/grid.h"

namespace host::ui {

std::vector<int> BoxButtons(int style) {
  switch (style & 7) {
    case kBoxOkCancel: return {kAnswerOk, kAnswerCancel};
    case kBoxYesNoCancel: return {kAnswerYes, kAnswerNo, kAnswerCancel};
    case kBoxYesNo: return {kAnswerYes, kAnswerNo};
    case kBoxRetryCancel: return {kAnswerRetry, kAnswerCancel};
    default: return {kAnswerOk};
  }
}

const TickClock& SteadyTickClock() {
  class Steady final : public TickClock {
   public:
    std::int64_t Milliseconds() const override {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    }
  };
  static const Steady steady;
  return steady;
}

Desktop::Desktop(const core::Clock& clock, const TickClock& ticks) : clock_(clock), ticks_(ticks) {
  Publish();
}

Desktop::~Desktop() {
  for (auto& f : forms_) f->Terminate();
}

std::int32_t Desktop::NewWindowId() { return next_window_++; }

Form& Desktop::NewForm(std::string name, ControlKind kind) {
  forms_.push_back(std::make_unique<Form>(this, std::move(name), kind));
  return *forms_.back();
}

void Desktop::DestroyForm(Form& form) {
  auto it = std::find_if(forms_.begin(), forms_.end(),
                         [&](const std::unique_ptr<Form>& f) { return f.get() == &form; });
  if (it == forms_.end()) return;
  std::unique_ptr<Form> owned = std::move(*it);
  forms_.erase(it);
  for (Control* c : owned->Controls()) timer_last_.erase(c);
  offered_.erase(owned->window());
  owned->Terminate();
  Publish();
}

Form* Desktop::FindForm(std::int32_t id) const {
  for (const auto& f : forms_) {
    if (f->window() == id) return f.get();
  }
  return nullptr;
}

Form* Desktop::top_modal() const { return modal_.empty() ? nullptr : FindForm(modal_.back()); }

void Desktop::Post(Input input) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(input));
  }
  ready_.notify_one();
}

std::shared_ptr<const Snapshot> Desktop::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return snapshot_;
}

bool Desktop::TakeOne(bool wait, std::int64_t wait_ms) {
  Input input;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (queue_.empty()) {
      if (!wait) return false;
      // Idle: what waited for it runs before the wait.
      lock.unlock();
      CountGrids();
      lock.lock();
    }
    if (queue_.empty()) {
      auto ready = [this] { return !queue_.empty(); };
      if (wait_ms < 0) {
        ready_.wait(lock, ready);
      } else if (!ready_.wait_for(lock, std::chrono::milliseconds(wait_ms), ready)) {
        return false;
      }
    }
    input = std::move(queue_.front());
    queue_.pop_front();
  }
  if (Hold(input)) return true;
  Dispatch(input);
  Publish();
  return true;
}

std::shared_ptr<const Snapshot> Desktop::WaitSnapshot(std::uint64_t after,
                                                      std::int64_t ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  published_.wait_for(lock, std::chrono::milliseconds(ms),
                      [&] { return snapshot_ != nullptr && snapshot_->revision > after; });
  return snapshot_;
}

int Desktop::WaitEvents(std::int64_t ms) {
  const std::int64_t due = NextTimerDue();
  const std::int64_t wait = due >= 0 && due < ms ? due : ms;
  const int n = TakeOne(true, wait) ? 1 : 0;
  return n + DoEvents();
}

int Desktop::DoEvents() {
  int n = 0;
  while (TakeOne(false)) ++n;
  n += FireTimers();
  CountGrids();
  return n;
}

void Desktop::CountGrids() {
  // A grid shows its first page before its browse is counted; the count
  // comes when nothing else is queued, and the snapshot then shows it. A
  // form still starting (a screen's open sequence running DoEvents on its
  // way) has shown no page yet: its grids count once it has started.
  bool counted = false;
  for (const auto& f : forms_) {
    if (!f->loaded() || starting(*f)) continue;
    for (Control* c : f->Controls()) {
      auto* grid = dynamic_cast<ViewGrid*>(c);
      if (grid == nullptr || !grid->counting()) continue;
      try {
        counted = grid->CountPending() || counted;
      } catch (...) {
        f->errors().Catch(std::current_exception());
        unhandled_.push_back(f->errors().current());
        counted = true;
      }
    }
  }
  if (counted) Publish();
}

std::int64_t Desktop::NextTimerDue() const {
  const std::int64_t now = ticks_.Milliseconds();
  std::int64_t next = -1;
  for (const auto& [c, last] : timer_last_) {
    const std::int64_t left = std::max<std::int64_t>(0, last + c->Get(props::kInterval).Int() - now);
    if (next < 0 || left < next) next = left;
  }
  return next;
}

int Desktop::FireTimers() {
  const std::int64_t now = ticks_.Milliseconds();
  std::vector<Control*> due;
  for (const auto& f : forms_) {
    if (!f->loaded()) continue;
    for (Control* c : f->Controls()) {
      if (c->kind() != ControlKind::kTimer) continue;
      const std::int32_t interval = c->Get(props::kInterval).Int();
      if (!c->Get(props::kEnabled).Bool() || interval <= 0) {
        timer_last_.erase(c);
        continue;
      }
      auto [it, first] = timer_last_.try_emplace(c, now);
      if (!first && now - it->second >= interval) {
        it->second = now;
        due.push_back(c);
      }
    }
  }
  for (Control* c : due) c->Fire(events::kTimer);
  if (!due.empty()) Publish();
  return static_cast<int>(due.size());
}

void Desktop::BeginModal(Form& form) {
  modal_.push_back(form.window());
  // A starting form handed to a modal loop is the user's now: what was
  // held for it reaches the loop first.
  Release(form.window());
  Publish();
}

void Desktop::EndModal(Form& form) {
  auto it = std::find(modal_.rbegin(), modal_.rend(), form.window());
  if (it != modal_.rend()) modal_.erase(std::next(it).base());
  Publish();
}

void Desktop::BeginStart(std::int32_t window) { ++starting_[window]; }

void Desktop::EndStart(std::int32_t window) {
  auto it = starting_.find(window);
  if (it == starting_.end() || --it->second > 0) return;
  starting_.erase(it);
  // A snapshot that showed the window starting is followed by one that
  // does not, so the front end's busy pointer goes.
  bool shown_starting = false;
  if (std::shared_ptr<const Snapshot> s = snapshot()) {
    for (const FormSnapshot& f : s->forms) shown_starting = shown_starting || (f.id == window && f.starting);
  }
  if (shown_starting) Publish();
  Release(window);
}

void Desktop::Release(std::int32_t window) {
  std::deque<Input> released;
  for (auto h = held_.begin(); h != held_.end();) {
    if (h->form == window) {
      released.push_back(std::move(*h));
      h = held_.erase(h);
    } else {
      ++h;
    }
  }
  if (released.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.insert(queue_.begin(), std::make_move_iterator(released.begin()),
                std::make_move_iterator(released.end()));
}

bool Desktop::Hold(Input& input) {
  // A popup the start opened takes its items' clicks like a modal form.
  if (starting_.empty() || input.kind == Input::Kind::kCall || popup_ != nullptr) return false;
  const Form* form = Aimed(input);
  if (form == nullptr || !starting(*form)) return false;
  // A form on the modal stack takes (or refuses) its input as ever: its
  // loop waits for it, start or none.
  if (std::find(modal_.begin(), modal_.end(), form->window()) != modal_.end()) return false;
  // Held for the form it is aimed at now, whatever is shown by its turn.
  input.form = form->window();
  held_.push_back(std::move(input));
  return true;
}

void Desktop::RunModal(Form& form) {
  BeginModal(form);
  while (form.shown()) {
    // A timer that came due fires between two inputs.
    const bool took = TakeOne(false);
    if (FireTimers() > 0 || took) continue;
    if (idle_ && idle_()) {
      // A running timer bounds the wait, so it fires on time.
      TakeOne(true, NextTimerDue());
      continue;
    }
    // Nothing will come: end the loop rather than hang.
    if (stall_) stall_("modal form " + form.name() + " waits for input and none is queued");
    form.Hide();
  }
  EndModal(form);
}

Control* Desktop::PopupMenu(Control& menu) {
  popup_ = &menu;
  chosen_ = nullptr;
  Publish();
  while (popup_ != nullptr) {
    if (TakeOne(false)) continue;
    if (idle_ && idle_()) {
      TakeOne(true);
      continue;
    }
    popup_ = nullptr;  // nothing chosen: the popup closes
  }
  Publish();
  return chosen_;
}

namespace {
// A grid takes cells, typing and scrolls only where it has them.
// The zoom button of a disabled field edit control that keeps it usable,
// while what holds the control is enabled.
bool ZoomOfDisabled(const Input& input, const Control* c) {
  const auto* edit = dynamic_cast<const FieldEditControl*>(c);
  if (edit == nullptr || input.kind != Input::Kind::kButton || input.key != kButtonZoom ||
      !edit->zoom_while_disabled() || !edit->zoom_button()) {
    return false;
  }
  const Control* holder = c->container();
  return holder != nullptr ? holder->EffectiveEnabled()
                           : c->form() == nullptr || c->form()->Get(props::kEnabled).Bool();
}

std::string GridRefuses(const Input& input, Control* c) {
  auto* grid = dynamic_cast<ViewGrid*>(c);
  if (input.kind == Input::Kind::kScroll) {
    if (grid == nullptr) return "control has no rows to scroll";
    if (input.row < 1 || input.row > grid->RowCount()) return "no such row";
    return {};
  }
  if (grid == nullptr || input.kind != Input::Kind::kCell) return {};
  const int cols = static_cast<int>(grid->column_list().size());
  if (input.row < 1 || input.row > grid->RowCount() || input.col < 1 || input.col > cols) {
    return "no such cell";
  }
  const GridColumn& column = grid->column_list()[input.col - 1];
  if (!column.visible) return "column is hidden";
  if (CellTyping(input.action) && !column.editable) return "column is read-only";
  if (CellTyping(input.action) && grid->Get(props::kReadOnly).Bool()) {
    return "list is read-only";
  }
  if (input.action == CellAction::kButton && !column.button) return "column has no cell button";
  return {};
}
}  // namespace

Form* Desktop::Aimed(const Input& input) const {
  if (input.form != 0) return FindForm(input.form);
  if (!modal_.empty()) return top_modal();
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->shown()) return it->get();
  }
  return nullptr;
}

std::string Desktop::Check(const Input& input, Control** target) {
  Form* form = Aimed(input);
  if (form == nullptr || !form->shown()) return "no shown form";
  if (!modal_.empty() && form != top_modal()) return "not on the top modal form";
  Control* c = nullptr;
  if (input.control.empty()) {
    c = input.kind == Input::Kind::kKey && form->active_control() != nullptr
            ? form->active_control()
            : form;
  } else {
    c = form->Find(input.control, input.index);
  }
  if (c == nullptr) return "no control " + input.control;
  if (popup_ != nullptr) {
    // While a popup is open only its items take input; its own (hidden)
    // menu flag does not hide them.
    bool inside = false;
    for (Control* p = c->container(); p != nullptr && !inside; p = p->container()) {
      inside = p == popup_;
    }
    if (!inside) return "a popup menu is open";
    if (!c->Get(props::kVisible).Bool()) return "control is hidden";
    if (!c->EffectiveEnabled()) return "control is disabled";
    *target = c;
    return {};
  }
  if (!c->EffectiveVisible()) return "control is hidden";
  if (!c->EffectiveEnabled() && !ZoomOfDisabled(input, c)) return "control is disabled";
  if (std::string why = GridRefuses(input, c); !why.empty()) return why;
  *target = c;
  return {};
}

void Desktop::Dispatch(Input& input) {
  if (input.kind == Input::Kind::kCall) {
    if (input.call) {
      try {
        input.call();
      } catch (...) {
        ErrorState e;
        e.Catch(std::current_exception());
        unhandled_.push_back(e.current());
      }
    }
    return;
  }
  if (popup_ != nullptr && input.kind == Input::Kind::kKey && input.key == kKeyEscape) {
    popup_ = nullptr;  // the popup closes with nothing chosen
    chosen_ = nullptr;
    return;
  }
  Control* target = nullptr;
  std::string why = Check(input, &target);
  if (!why.empty()) {
    // A focus the form cannot follow is no refused input: the page moves
    // its focus by itself, and the next click or typing is checked anyway.
    if (input.kind != Input::Kind::kFocus) refused_.push_back({std::move(input), std::move(why)});
    return;
  }
  if (auto* grid = dynamic_cast<ViewGrid*>(target);
      grid != nullptr && (input.kind == Input::Kind::kCell || input.kind == Input::Kind::kScroll)) {
    // A row aimed at in a snapshot from before the grid's count numbered
    // its rows is taken by its number now (Check counted it).
    input.row = grid->RowNow(input.row, input.revision);
  }
  Form& form = *target->form();
  try {
    switch (input.kind) {
      case Input::Kind::kClick:
        if (popup_ != nullptr) {
          chosen_ = target;
          popup_ = nullptr;
          target->Click();
          break;
        }
        if (target != &form && target->window() != 0 && target->CanTakeFocus()) {
          form.SetFocus(*target, true);
        }
        target->Click();
        break;
      case Input::Kind::kType:
        if (target != &form && target->CanTakeFocus()) form.SetFocus(*target, true);
        target->Type(input.text);
        break;
      case Input::Kind::kKey: {
        if (input.key == kKeyF1) {
          Help(*target);
          break;
        }
        const bool tab = input.key == kKeyTab || (input.key == kKeyEnter && form.enter_as_tab);
        if (tab) {
          Control* next = form.NextTabStop(form.active_control(), (input.shift & kShiftMask) != 0);
          if (next != nullptr) form.SetFocus(*next);
        } else {
          target->Key(input.key, input.shift);
        }
        break;
      }
      case Input::Kind::kClose:
        form.Unload(kUnloadCloseBox);
        break;
      case Input::Kind::kButton:
        target->Button(input.key);
        break;
      case Input::Kind::kCell:
        target->Cell(input.action, input.row, input.col, input.text);
        break;
      case Input::Kind::kWindow:
        if (input.key < kWindowNormal || input.key > kWindowMaximized) {
          Raise(kErrInvalidCall, form.name());
        }
        form.window_state = input.key;
        // The window's client area is the form (its scale size follows).
        if (input.width > 0 && input.height > 0) {
          form.Move(form.Left(), form.Top(), input.width, input.height);
        }
        break;
      case Input::Kind::kDrag: {
        if (!HasGeometry(target->kind())) Raise(kErrUnknownProperty, target->name());
        auto at = [this](double x, double y) {
          pixels_.x = static_cast<int>(std::lround(x / kTwipsPerPixel));
          pixels_.y = static_cast<int>(std::lround(y / kTwipsPerPixel));
          return std::vector<Value>{1, 0, x, y};
        };
        const double cx = target->Left() + target->Width() / 2;
        const double cy = target->Top() + target->Height() / 2;
        target->Fire(events::kMouseDown, at(cx, cy));
        target->Fire(events::kMouseMove, at(input.x, input.y));
        target->Fire(events::kMouseUp, at(input.x, input.y));
        break;
      }
      case Input::Kind::kScroll:
        static_cast<ViewGrid*>(target)->ScrollTo(input.row);
        break;
      case Input::Kind::kFocus:
        if (target != &form && target->CanTakeFocus()) form.SetFocus(*target, true);
        break;
      case Input::Kind::kCall:
        break;
    }
  } catch (...) {
    form.errors().Catch(std::current_exception());
    unhandled_.push_back(form.errors().current());
  }
}

void Desktop::Publish() {
  auto s = std::make_shared<Snapshot>();
  s->help_pages = help_pages_.size();
  if (!help_pages_.empty()) s->help_page = help_pages_.back();
  for (const auto& f : forms_) {
    if (!f->loaded()) continue;
    FormSnapshot fs;
    fs.id = f->window();
    fs.name = f->name();
    fs.caption = f->Has(props::kCaption) ? f->Get(props::kCaption).Text() : f->window_title;
    fs.visible = f->shown();
    fs.left = f->Left();
    fs.top = f->Top();
    fs.width = f->Width();
    fs.height = f->Height();
    fs.window_state = f->window_state;
    fs.starting = starting(*f);
    if (auto d = offered_.find(f->window()); d != offered_.end()) {
      fs.document = d->second.id;
      fs.document_name = std::filesystem::path(d->second.path).filename().string();
    }
    fs.focus_moves = f->focus_moves();
    if (Control* a = f->active_control()) {
      fs.focus = a->index() == kNoIndex ? a->name()
                                        : a->name() + "(" + std::to_string(a->index()) + ")";
    }
    s->forms.push_back(std::move(fs));
    const std::vector<Control*> controls = f->Controls();
    s->controls.reserve(s->controls.size() + controls.size());
    for (Control* c : controls) {
      ControlSnapshot& cs = s->controls.emplace_back();
      cs.form = f->window();
      cs.name = c->name();
      cs.index = c->index();
      cs.kind = std::string(KindName(c->kind()));
      if (HasGeometry(c->kind())) {
        cs.left = c->Left();
        cs.top = c->Top();
        cs.width = c->Width();
        cs.height = c->Height();
      } else if (c->kind() == ControlKind::kLine) {
        cs.left = c->Get("X1").Number();
        cs.top = c->Get("Y1").Number();
        cs.width = c->Get("X2").Number() - cs.left;
        cs.height = c->Get("Y2").Number() - cs.top;
      }
      if (c->container() != nullptr) cs.container = c->container()->name();
      cs.items = c->items();
      if (c->kind() == ControlKind::kTabControl) {
        cs.selected = c->Get(props::kTab).Int();
        // Tabs without captions are numbered; an empty caption in a list
        // the screen set marks a tab it does not show.
        if (cs.items.empty()) {
          for (int i = 1; i <= c->Get(props::kTabs).Int(); ++i) cs.items.push_back(std::to_string(i));
        }
      } else if (c->kind() == ControlKind::kTabStrip) {
        cs.selected = c->Get("SelectedItem").Int();
      }
      cs.visible = c->EffectiveVisible();
      cs.enabled = c->EffectiveEnabled();
      Value property;
      if (c->TryGet(props::kCaption, &property)) cs.caption = property.Text();
      const bool has_text = c->TryGet(props::kText, &property);
      if (has_text) cs.text = property.Text();
      if (c->TryGet(props::kValue, &property)) {
        cs.value = property.Text();
        if (!has_text) cs.text = cs.value;
      }
      if (c->TryGet(props::kToolTipText, &property)) cs.tooltip = property.Text();
      // A grid's presses reach it as cell actions (a right press fires its
      // MouseDown), so a grid that handles MouseDown is no splitter: dragged
      // in the page, its clicks would neither take the focus nor type.
      cs.drag = HasGeometry(c->kind()) && c->Handles(events::kMouseDown) &&
                dynamic_cast<ViewGrid*>(c) == nullptr;
      if (const Font* font = c->font(); font != nullptr) {
        cs.has_font = true;
        cs.font = *font;
      }
      if (auto* grid = dynamic_cast<ViewGrid*>(c); grid != nullptr) {
        const bool read_only = grid->Get(props::kReadOnly).Bool();
        for (const GridColumn& col : grid->column_list()) {
          cs.columns.push_back(col.field);
          cs.captions.push_back(col.caption);
          cs.hidden.push_back(!col.visible);
          cs.read_only.push_back(read_only || !col.editable);
          cs.widths.push_back(col.width);
          cs.alignments.push_back(col.alignment);
          cs.buttons.push_back(col.button);
        }
        cs.rows = grid->KnownRows();
        cs.counting = grid->counting();
        cs.row = grid->current_row();
        cs.top_row = grid->top_row();
        // The blank row while the count is to come is none of the rows
        // shown (counting it would cost the opening a count of the
        // browse); known once the page's read reaches the browse's end.
        cs.blank_row = grid->KnownBlankRow();
        cs.cells = grid->ShownCells();
        if (cs.counting && !grid->counting()) cs.blank_row = grid->blank_row();
        cs.formats = grid->ShownFormats();
        cs.edit_row = grid->edit_row();
        cs.edit_col = grid->edit_col();
        cs.edit_count = grid->edit_count();
        if (const CellControl& cell = grid->cell_control(); cell.refreshed() && cell.row() != 0) {
          cs.control_row = cell.row();
          cs.control_col = cell.col();
          cs.control_text = cell.text();
        }
        grid->Published(revision_ + 1);  // the revision this snapshot takes below
      } else if (auto* edit = dynamic_cast<FieldEditControl*>(c); edit != nullptr) {
        cs.buttons = {edit->finder_button(), edit->new_button(), edit->zoom_button()};
        cs.zoom_enabled = edit->zoom_while_disabled() && edit->zoom_button();
        cs.label_width = edit->label_width();
        if (edit->style() == FieldEditControl::Style::kList) {
          cs.style = "list";
          cs.items = edit->ListCaptions();
        } else if (edit->style() == FieldEditControl::Style::kCheck) {
          cs.style = "check";
        } else if (edit->style() == FieldEditControl::Style::kButtons) {
          cs.style = "buttons";
        }
        cs.mask = edit->mask();
      } else if (auto* view = dynamic_cast<ItemView*>(c); view != nullptr) {
        cs.checkboxes = c->Get(props::kCheckboxes).Bool();
        for (const ItemView::Item& item : view->item_list()) {
          int level = 0;
          for (const ItemView::Item* up = view->FindItem(item.parent); up != nullptr;
               up = view->FindItem(up->parent)) {
            ++level;
          }
          cs.items.push_back(item.text);
          cs.levels.push_back(level);
          cs.checked.push_back(item.checked);
        }
        // A report view: its headers and each item's line of columns.
        cs.headers = view->headers();
        if (!cs.headers.empty()) {
          for (int r = 0; r < static_cast<int>(view->item_list().size()); ++r) {
            std::vector<std::string> line;
            for (int col = 1; col <= static_cast<int>(cs.headers.size()); ++col)
              line.push_back(view->ColumnText(r, col));
            cs.cells.push_back(std::move(line));
          }
          cs.row = view->selected();
        }
      } else if (c->kind() == ControlKind::kPeriodPicker) {
        cs.year = c->Get("Year").Int();
        cs.period = c->Get("Period").Int();
      } else if (c->kind() == ControlKind::kMenu) {
        // A menu item carries its check mark as the one element of `checked`.
        cs.checked = {c->Get(props::kChecked).Bool()};
      }
    }
  }
  s->modal_stack = modal_;
  s->boxes = boxes_;
  s->mouse_pointer = mouse_pointer;
  if (popup_ != nullptr) s->popup = popup_->name();
  std::lock_guard<std::mutex> lock(mutex_);
  s->revision = ++revision_;
  snapshot_ = std::move(s);
  published_.notify_all();
}

int Desktop::MsgBox(const std::string& prompt, int style, const std::string& title) {
  BoxRequest request;
  request.prompt = prompt;
  request.title = title;
  request.style = style;
  return MsgBox(request);
}

int Desktop::MsgBox(const BoxRequest& request) {
  const int style = request.style;
  if (answerer_ == nullptr) return kAnswerNone;
  boxes_.push_back(request);
  Publish();
  const int answer = answerer_->MessageBox(boxes_.back());
  boxes_.pop_back();
  Publish();
  const std::vector<int> buttons = BoxButtons(style);
  if (answer != kAnswerNone && std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
    if (stall_) stall_("answer " + std::to_string(answer) + " is no button of the box");
    return kAnswerNone;
  }
  return answer;
}

bool Desktop::ShowErrors(services::ErrorList& errors) {
  if (errors.empty() || answerer_ == nullptr) return false;
  const std::vector<services::PostedMessage> shown = errors.messages();
  errors.Clear();
  answerer_->ShowErrors(shown);
  return true;
}

DialogAnswer Desktop::Dialog(const DialogRequest& request) {
  if (answerer_ == nullptr) return {};
  DialogAnswer answer = answerer_->Dialog(request);
  const bool file = request.kind == DialogKind::kOpen || request.kind == DialogKind::kSave;
  if (answer.confirmed && file && !InFileFolders(answer.path)) {
    if (stall_) stall_("path " + answer.path + " is outside the desktop's folders");
    return {};
  }
  return answer;
}

namespace {

// `p` (normalised) lies strictly inside `folder`; *relative is the rest.
bool InsideFolder(const std::string& folder, const std::filesystem::path& p,
                  std::filesystem::path* relative = nullptr) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::path(folder), ec);
  if (ec || folder.empty()) return false;
  if (!root.has_filename()) root = root.parent_path();
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  if (r != root.end() || q == p.end()) return false;
  if (relative != nullptr) *relative = p.lexically_relative(root);
  return true;
}

}  // namespace

bool Desktop::InFileFolders(const std::string& path) const {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  if (ec) return false;
  for (const std::string& folder : folders_)
    if (InsideFolder(folder, p)) return true;
  return false;
}

bool Desktop::OpenHelpPage(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::path(path), ec);
  fs::path relative;
  if (ec || !fs::is_regular_file(p, ec) || !InsideFolder(help_folder_, p, &relative)) return false;
  help_pages_.push_back(relative.generic_string());
  return true;
}

void Desktop::Help(Control& target) {
  std::int32_t context = 0;
  for (Control* c = &target; c != nullptr && context == 0; c = c->container()) {
    if (c->Has(props::kHelpContextID)) context = c->Get(props::kHelpContextID).Int();
  }
  Form* form = target.form();
  if (context == 0 && form->Has(props::kHelpContextID))
    context = form->Get(props::kHelpContextID).Int();
  for (Form* f = form; f != nullptr; f = f->owner()) {
    if (f->on_help) {
      f->on_help(context);
      return;
    }
  }
}

std::string Desktop::OfferDocument(const Form& form, std::string path) {
  // std::random_device reads the kernel's generator here; the ID names a
  // document and is no secret (the front end's own guards stay in force),
  // but it must not be guessed from another one.
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = random();
    for (int j = 0; j < 8; ++j, word >>= 4) id.push_back(kHex[word & 15]);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    documents_[id] = path;
  }
  offered_[form.window()] = {id, std::move(path)};
  return id;
}

bool Desktop::OfferedDocument(const std::string& id, std::string* path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = documents_.find(id);
  if (it == documents_.end()) return false;
  *path = it->second;
  return true;
}

}  // namespace host::ui
