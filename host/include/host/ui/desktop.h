// The desktop: the forms of one user, their UI thread and its input queue.
//
// One thread, the UI thread (the one that made the desktop), runs every
// handler: it dispatches queued input (DoEvents, and the nested loop of a
// modal form), shows boxes and dialogs through the DialogAnswerer, and after
// each dispatch publishes a snapshot of what a renderer draws. Any other
// thread may only Post input and read the last snapshot; the snapshot names
// no toolkit, and its revision grows with every publication.
//
// Input for a control that is not effectively enabled and visible, or that
// is not on the top modal form while a modal form is shown, is refused
// (counted and kept in refused()), whoever sent it.
//
// A modal loop that finds the queue empty asks the idle hook: true waits
// for input from another thread; false (the default, and the scripted
// driver's) is a stall: the stall hook is told, and the modal form is
// hidden so that the loop ends at once instead of hanging.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/ui/dialogs.h"
#include "host/ui/form.h"
#include "host/ui/layout.h"
#include "host/ui/texts.h"

namespace host::ui {

inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

// Keys the model gives a meaning to.
inline constexpr int kKeyTab = 9;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyEscape = 27;
// Help: the desktop asks the focused control's form for the help of the
// control's help context (Form::on_help) instead of passing the key on.
inline constexpr int kKeyF1 = 112;
inline constexpr int kShiftMask = 1;

// The clock of the UI thread's timers, in milliseconds; tests move one by
// hand.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual std::int64_t Milliseconds() const = 0;
};
const TickClock& SteadyTickClock();
class ManualTickClock final : public TickClock {
 public:
  std::int64_t Milliseconds() const override { return now_; }
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_ = 0;
};

struct Input {
  // kFocus: the user put the keyboard focus on the control (a click or Tab
  // into it, in the page): the form's focus moves there, so the control it
  // leaves sees LostFocus at once, not only when another control is typed
  // into or clicked. A control that cannot take the focus is passed over.
  enum class Kind { kClick, kType, kKey, kClose, kButton, kCell, kWindow, kDrag, kCall, kScroll, kFocus };
  Kind kind = Kind::kClick;
  std::int32_t form = 0;  // form ID; 0: the top modal form, else the active one
  std::string control;    // empty: the form itself (kClose) or the focused control (kKey)
  int index = kNoIndex;
  std::string text;       // kType
  int key = 0;            // kKey; kButton: the button's kind
  int shift = 0;
  CellAction action = CellAction::kClick;  // kCell
  int row = 0, col = 0;                    // kCell; kScroll: `row` is the new top row
  // The snapshot the input was aimed at (0: the latest): a grid whose rows
  // were numbered again since takes `row` by its number now.
  std::uint64_t revision = 0;
  // kWindow: the host window of the form was resized (the new size in
  // twips, when both are above 0) and is in `key`'s state (kWindowNormal,
  // kWindowMinimized, kWindowMaximized).
  double width = 0, height = 0;
  // kDrag: the control was pressed with the left button and released at
  // (x, y), twips in the form's client area, with nothing sent between (a
  // splitter panel dragged in the page). The control sees MouseDown at its
  // own centre, one MouseMove and MouseUp at (x, y); each gets (button,
  // shift, x, y) and the pointer stands at that place for the desktop's
  // ScreenPixels.
  double x = 0, y = 0;
  // kCall: runs on the UI thread. For code in this process (tests); a
  // remote client's input is never turned into a call.
  std::function<void()> call;
};

struct ControlSnapshot {
  std::int32_t form = 0;
  std::string name;
  int index = kNoIndex;
  std::string kind;
  double left = 0, top = 0, width = 0, height = 0;
  bool visible = false, enabled = false;
  std::string caption, text;
  std::string container;           // the container's name; empty: on the form
  std::string value;               // Value as text, for a kind that has one
  std::string tooltip;             // ToolTipText, for a kind that has one
  std::vector<std::string> items;  // list items, tab captions
  int selected = 0;                // the tab on show (tab control, tab strip)
  bool has_font = false;
  Font font;                       // a kind with a font
  // A grid or view list: its columns (field names) with their captions,
  // hidden and read-only flags, widths (twips, 0: the renderer's own) and
  // alignments (kAlignLeft, kAlignRight, kAlignCenter),
  // the cells of up to kMaxSnapshotRows rows from row `top_row` as they show
  // (after CellText), the current row (from 1; 0 none), the number of rows
  // and the blank row a user types a new line into (0: none).
  std::vector<std::string> columns;
  std::vector<std::string> captions;
  std::vector<bool> hidden, read_only;
  std::vector<double> widths;
  std::vector<int> alignments;
  std::vector<std::vector<std::string>> cells;
  int row = 0, rows = 0, top_row = 0, blank_row = 0;
  // The grid's browse is not counted yet: `rows` are the rows read so far
  // and more follow.
  bool counting = false;
  // The format of each cell carried (as CellFormat answers it), the
  // columns that carry a cell button, and the cell in editing (from 1; 0
  // none) with the number of times editing began, so the page opens its
  // editor once per start. A read-only list shows every column read-only.
  // A field edit control's buttons are {finder, New}: those it draws.
  std::vector<std::vector<CellFormat>> formats;
  std::vector<bool> buttons;
  double label_width = 0;  // a field edit control's caption width (twips; 0: its text's)
  // A field edit control drawn as "list" (its captions in `items`),
  // "check" or "buttons" (its buttons alone); empty: a box. Its input mask, empty for none.
  std::string style, mask;
  bool zoom_enabled = false;  // its zoom button usable while the control is disabled
  int edit_row = 0, edit_col = 0, edit_count = 0;
  // The current cell's control, where the screen refreshed it (from 1; 0
  // none), and the text it shows.
  int control_row = 0, control_col = 0;
  std::string control_text;
  std::int32_t year = 0, period = 0;  // a period picker
  // A tree or list view: its items' texts go in `items`, with each item's
  // level below the top (a tree's nesting; 0 in a list) and its check box,
  // drawn when `checkboxes` is on.
  std::vector<int> levels;
  std::vector<bool> checked;
  bool checkboxes = false;
  // A list view in report view: its column headers; each item's columns
  // go in `cells` and the selected item (from 0; -1 none) in `row`.
  std::vector<std::string> headers;
  // The control handles MouseDown: the page lets it be dragged (a splitter
  // panel) and sends where it was released (Input::Kind::kDrag).
  bool drag = false;
};
inline constexpr int kMaxSnapshotRows = 100;
struct FormSnapshot {
  std::int32_t id = 0;
  std::string name, caption;
  bool visible = false;
  double left = 0, top = 0, width = 0, height = 0;
  std::string focus;  // the focused control's name ("NAME(i)" in an array)
  std::uint64_t focus_moves = 0;  // Form::focus_moves
  int window_state = 0;
  bool starting = false;  // its start runs: input for it waits (a busy pointer on it)
  // The document the form offers to open (OfferDocument): its ID and the
  // file's name without its folder; empty: none.
  std::string document, document_name;
};
struct Snapshot {
  std::uint64_t revision = 0;
  std::vector<FormSnapshot> forms;
  std::vector<ControlSnapshot> controls;
  std::vector<std::int32_t> modal_stack;  // bottom first
  std::vector<BoxRequest> boxes;          // boxes open now, bottom first
  int mouse_pointer = kPointerDefault;
  std::string popup;  // the open popup menu's name
  // The help pages asked for so far (a front end opens each as its count
  // grows) and the last of them, relative to the help folder, "/"-separated.
  std::uint64_t help_pages = 0;
  std::string help_page;
};

struct RefusedInput {
  Input input;
  std::string why;
};

class Desktop {
 public:
  // `clock`: today's date for the controls that show one; `ticks`: the
  // timers' clock.
  explicit Desktop(const core::Clock& clock = core::SystemClock(),
                   const TickClock& ticks = SteadyTickClock());
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  const core::Clock& clock() const { return clock_; }

  // Forms: owned by the desktop; IDs count from 1 and are window handles.
  Form& NewForm(std::string name, ControlKind kind = ControlKind::kForm);
  // Unloads (without asking) and destroys the form: Terminate.
  void DestroyForm(Form& form);
  Form* FindForm(std::int32_t id) const;
  std::int32_t NewWindowId();

  // Any thread.
  void Post(Input input);
  std::shared_ptr<const Snapshot> snapshot() const;
  // Any thread: waits at most `ms` for a snapshot with a revision above
  // `after` and answers the last one (it may be older on a timeout).
  std::shared_ptr<const Snapshot> WaitSnapshot(std::uint64_t after, std::int64_t ms) const;

  // The template texts of the host's own controls (null: none), kept
  // alive by the desktop until replaced.
  void set_texts(std::shared_ptr<const TextSource> texts) { texts_ = std::move(texts); }
  const TextSource* texts() const { return texts_.get(); }
  std::string HostText(std::int32_t number) const {
    return texts_ != nullptr ? texts_->Text(number) : std::string();
  }

  // UI thread. Dispatches what is queued now, then fires the Timer event of
  // every enabled timer of a loaded form whose Interval (ms, above 0) has
  // passed since it last fired (or was first seen); answers how many
  // inputs and timer events ran.
  int DoEvents();
  // Waits at most `ms` for input from another thread (a due timer ends the
  // wait sooner), then runs DoEvents; answers what it ran.
  int WaitEvents(std::int64_t ms);
  // The nested loop of a modal form (Form::Show calls it).
  void RunModal(Form& form);
  const std::vector<std::int32_t>& modal_stack() const { return modal_; }
  // A popup menu: its items take clicks until one is chosen, Escape closes
  // it (or nothing is queued: it closes); answers the item chosen, or null.
  Control* PopupMenu(Control& menu);
  Control* open_popup() const { return popup_; }

  // A form that takes input as the top modal form while the UI thread runs
  // on (the progress form of a long run) instead of a nested loop.
  void BeginModal(Form& form);
  void EndModal(Form& form);
  Form* top_modal() const;

  // A form's start: from its Show until what showed it has ended its start
  // (a hosted screen's open sequence), nested by count. Input aimed at a
  // starting form or its controls that its start takes (DoEvents, a loop)
  // is held in order and queued again, ahead of the rest, when the start
  // ends: a person typing into a window that just appeared never meets it
  // half started. Input for other forms, for a modal form or popup the
  // start shows, and calls are taken as ever; so is input for a starting
  // form on the modal stack (shown modally, or a loop of its own as the
  // top modal form), which first gets what was held for it.
  void BeginStart(std::int32_t window);
  void EndStart(std::int32_t window);
  bool starting(const Form& form) const { return starting_.count(form.window()) != 0; }
  // A start for the guard's scope (by window: the form may go meanwhile).
  class Start {
   public:
    Start(Desktop& desktop, const Form& form) : desktop_(desktop), window_(form.window()) {
      desktop_.BeginStart(window_);
    }
    ~Start() { desktop_.EndStart(window_); }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

   private:
    Desktop& desktop_;
    std::int32_t window_;
  };

  void set_idle(std::function<bool()> idle) { idle_ = std::move(idle); }
  void set_stall(std::function<void(const std::string&)> stall) { stall_ = std::move(stall); }
  void set_answerer(DialogAnswerer* answerer) { answerer_ = answerer; }
  DialogAnswerer* answerer() const { return answerer_; }

  // A message box; 0 when no answerer is set (not shown).
  int MsgBox(const std::string& prompt, int style = kBoxOk, const std::string& title = {});
  // The same with everything the box carries (its help file and context).
  int MsgBox(const BoxRequest& request);
  // The error display: shows the list modally and clears it; false when it
  // was empty (nothing shown).
  bool ShowErrors(services::ErrorList& errors);
  // A dialog; unconfirmed when no answerer is set.
  DialogAnswer Dialog(const DialogRequest& request);

  // The folders file dialogs may answer paths in (open and save).
  void set_file_folders(std::vector<std::string> folders) { folders_ = std::move(folders); }
  const std::vector<std::string>& file_folders() const { return folders_; }
  // True when `path` lies inside one of them (after normalising "..").
  bool InFileFolders(const std::string& path) const;

  // Documents a form offers to open (a printed report's file in its
  // viewer). The desktop answers an ID of 128 random bits as 32 hex digits;
  // a front end serves a document only by an ID issued so, never by a path
  // it is given. The form's snapshot carries the ID while the form is
  // loaded; the ID stays valid for the desktop's life.
  std::string OfferDocument(const Form& form, std::string path);
  // The file of an issued ID into *path; false for any other text. Safe
  // from any thread.
  bool OfferedDocument(const std::string& id, std::string* path) const;

  // The help the product ships: the folder its help books lie in. A page
  // is shown only from a file inside it; a front end serves the folder's
  // files (read-only) to show them.
  void set_help_folder(std::string folder) { help_folder_ = std::move(folder); }
  const std::string& help_folder() const { return help_folder_; }
  // Asks the front end to show the help page at `path` (qmdesk: in a new
  // browser tab); false, and nothing asked, when it is no file inside the
  // help folder.
  bool OpenHelpPage(const std::string& path);
  // The pages asked for, in order, relative to the help folder.
  const std::vector<std::string>& help_pages() const { return help_pages_; }

  int mouse_pointer = kPointerDefault;

  // Where the pointer stands for the splitter bar: the place of the last
  // drag input, in pixels of its form's client area (every form's client
  // area has its origin at 0, 0).
  const ScreenPixels& pixels() const { return pixels_; }

  const std::vector<RefusedInput>& refused() const { return refused_; }
  // Errors handlers let escape (they stay inside Control::Fire).
  const std::vector<UiError>& unhandled() const { return unhandled_; }
  void NoteUnhandled(const UiError& error) { unhandled_.push_back(error); }

  // Publishes a snapshot now (the UI thread does after each dispatch).
  void Publish();

 private:
  void Dispatch(Input& input);
  // F1 on `target`: the first help context up its containers, handed to
  // the first form up the owners that takes help.
  void Help(Control& target);
  std::string Check(const Input& input, Control** target);
  // The form input is aimed at: its own, else the top modal form, else the
  // last shown form (null: none).
  Form* Aimed(const Input& input) const;
  // Holds `input` when it is aimed at a starting form (true: held).
  bool Hold(Input& input);
  // Queues what is held for `window` again, in order, ahead of the rest.
  void Release(std::int32_t window);
  // Takes one input and dispatches it; `wait`: waits for one, at most
  // `wait_ms` when that is not negative. False when none was taken.
  bool TakeOne(bool wait, std::int64_t wait_ms = -1);
  // Milliseconds until the next timer is due; -1 when no timer runs.
  std::int64_t NextTimerDue() const;

  int FireTimers();
  // Counts the browse of every grid whose count is still to come (after
  // its first page was shown), publishing again when one counted.
  void CountGrids();

  const core::Clock& clock_;
  const TickClock& ticks_;
  std::map<const Control*, std::int64_t> timer_last_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::int32_t next_window_ = 1;
  std::vector<std::int32_t> modal_;
  std::map<std::int32_t, int> starting_;  // window -> starts running
  std::deque<Input> held_;                // for starting forms, in order (form set)
  std::vector<BoxRequest> boxes_;
  std::function<bool()> idle_;
  std::function<void(const std::string&)> stall_;
  DialogAnswerer* answerer_ = nullptr;
  class PointerPixels final : public ScreenPixels {
   public:
    int CursorX() const override { return x; }
    int CursorY() const override { return y; }
    int ClientOriginX(const Form&) const override { return 0; }
    int ClientOriginY(const Form&) const override { return 0; }
    int x = 0, y = 0;
  };
  PointerPixels pixels_;
  std::shared_ptr<const TextSource> texts_;
  Control* popup_ = nullptr;
  Control* chosen_ = nullptr;
  std::vector<std::string> folders_;
  std::string help_folder_;
  std::vector<std::string> help_pages_;
  struct Document {
    std::string id, path;
  };
  std::map<std::int32_t, Document> offered_;     // by form window: the UI thread's
  std::map<std::string, std::string> documents_;  // ID -> path, under mutex_
  std::vector<RefusedInput> refused_;
  std::vector<UiError> unhandled_;

  mutable std::mutex mutex_;  // guards queue_, snapshot_, documents_
  std::condition_variable ready_;
  mutable std::condition_variable published_;
  std::deque<Input> queue_;
  std::shared_ptr<const Snapshot> snapshot_;
  std::uint64_t revision_ = 0;
};

}  // namespace host::ui
