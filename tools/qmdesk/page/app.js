// The qmdesk page: draws the desktop's snapshots and sends the user's input.
// It holds no state of the screens: every change comes back in the next
// snapshot. Geometry is in twips, 15 to a pixel.
"use strict";

(function () {
  // The token lives in this page's memory only: it leaves the document and
  // the address (so neither the address bar nor the history keeps it).
  const tokenMeta = document.querySelector('meta[name="qm-token"]');
  const token = tokenMeta.content;
  tokenMeta.remove();
  history.replaceState(null, "", location.pathname);
  const root = document.getElementById("desktop");
  const TWIPS = 15;
  const BUTTONS = { 1: "OK", 2: "Cancel", 3: "Abort", 4: "Retry", 5: "Ignore", 6: "Yes", 7: "No" };
  let revision = 0;
  let current = null;          // the last snapshot drawn
  const windows = new Map();   // form ID -> window element
  const elements = new Map();  // control key -> element
  let openMenu = null;         // the key of the top-level menu dropped down

  function api(method, path, body) {
    const init = { method: method, headers: { "X-QM-Token": token } };
    if (body !== undefined) {
      init.headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    return fetch(path, init);
  }
  // The user's inputs reach the desktop in the order they were given: each
  // is sent once the one before it has been taken. Sent at once, two
  // requests travel on two connections, and the server's threads may take
  // the later one first (a click landing before the value typed just
  // before it).
  let inputs = Promise.resolve();
  function send(input) {
    // The snapshot the user acted on goes with the input: a grid whose rows
    // were numbered again since takes the row the user saw.
    const aimed = Object.assign({ revision: revision }, input);
    const sent = inputs.then(() => api("POST", "/api/input", aimed));
    inputs = sent.catch(() => {});
    return sent;
  }
  function answer(body) { return api("POST", "/api/answer", body); }

  function px(twips) { return Math.round(twips / TWIPS) + "px"; }
  function key(c) { return c.form + "/" + c.name + (c.index !== undefined ? "(" + c.index + ")" : ""); }
  function plain(caption) { return (caption || "").replace(/&(.)/g, "$1"); }
  function target(c) {
    const t = { form: c.form, control: c.name };
    if (c.index !== undefined) t.index = c.index;
    return t;
  }
  function make(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function tagControl(e, c) {
    e.dataset.control = c.name;
    if (c.index !== undefined) e.dataset.index = c.index;
  }

  // The control's font; none: the page's.
  function applyFont(e, f) {
    e.style.fontFamily = f ? '"' + f.name.replace(/["\\]/g, "") + '", sans-serif' : "";
    e.style.fontSize = f ? f.size + "pt" : "";
    e.style.fontWeight = f && f.bold ? "bold" : "";
    e.style.fontStyle = f && f.italic ? "italic" : "";
    e.style.textDecoration = f
      ? [f.underline ? "underline" : "", f.strike ? "line-through" : ""].join(" ").trim()
      : "";
  }

  // ---- Controls

  // A typed value is sent once: on Enter, or when the field is left
  // changed (not again for the value Enter already sent).
  function textInput(c) {
    const e = make("input", "qm-text");
    e.type = "text";
    let sent = null;
    const typed = () => {
      e.qmUnsent = false;
      if (e.value === sent) return;
      sent = e.value;
      send(Object.assign(target(c), { kind: "type", text: e.value }));
    };
    e.addEventListener("change", typed);
    e.addEventListener("keydown", (ev) => { if (ev.key === "Enter") typed(); });
    e.addEventListener("focus", () => { sent = null; });
    // A focused box the user has not typed into still shows what the
    // screen puts there (a screen fills its first field after it opens).
    e.addEventListener("input", () => { e.qmTyped = true; e.qmUnsent = true; });
    e.addEventListener("blur", () => { e.qmTyped = false; });
    return e;
  }

  // What the screen put into a box the user has not typed into. A focused
  // box whose text is selected whole (Ctrl+A, or an empty box) keeps it
  // so: the user's next keys replace the new text, never add to it.
  function refill(input, text) {
    if (input.value === text) return;
    const whole = document.activeElement === input && input.selectionStart === 0 &&
      input.selectionEnd === input.value.length;
    input.value = text;
    if (whole) input.select();
  }

  let labelIds = 0;  // ids that tie a field's label to its input

  function fieldEdit(c) {
    const e = make("div", "qm-field");
    const label = make("label", "qm-field-label");
    const input = textInput(c);
    input.id = "qm-input-" + (++labelIds);
    label.htmlFor = input.id;
    const finder = make("button", "qm-finder", "\u2026");
    finder.title = "Finder";
    finder.addEventListener("click", () => send(Object.assign(target(c), { kind: "button", key: 4 })));
    const add = make("button", "qm-new", "+");
    add.title = "New";
    add.addEventListener("click", () => send(Object.assign(target(c), { kind: "button", key: 5 })));
    const zoom = make("button", "qm-zoom", "\u2197");
    zoom.title = "Zoom";
    zoom.hidden = true;
    zoom.addEventListener("click", () => send(Object.assign(target(c), { kind: "button", key: 6 })));
    // A field drawn as a drop-down of its list or as a check box sends
    // the caption chosen, or "1" and "0".
    const list = make("select", "qm-list qm-field-list");
    list.hidden = true;
    list.addEventListener("change", () =>
      send(Object.assign(target(c), { kind: "type", text: list.value })));
    const check = make("input", "qm-field-check");
    check.type = "checkbox";
    check.hidden = true;
    check.addEventListener("click", (ev) => {
      ev.preventDefault();  // the next snapshot sets it
      send(Object.assign(target(c), { kind: "type", text: check.checked ? "1" : "0" }));
    });
    // The finder and zoom buttons are reached by the mouse (or the field's
    // own keys), not by Tab: Tab goes from field to field.
    finder.tabIndex = -1;
    zoom.tabIndex = -1;
    e.append(label, input, list, check, finder, add, zoom);
    e.qmInput = input;
    e.qmLabel = label;
    e.qmList = list;
    e.qmCheck = check;
    return e;
  }

  // The period picker: a year and a period (1 to 13), sent together as
  // "YYYY-PP" when either changes.
  function periodPicker(c) {
    const e = make("div", "qm-period");
    const year = make("input", "qm-year");
    year.type = "number";
    year.min = "1900";
    year.max = "9999";
    const period = make("select", "qm-period-number");
    for (let i = 1; i <= 13; i++) {
      const o = make("option", "", String(i).padStart(2, "0"));
      o.value = String(i);
      period.append(o);
    }
    const typed = () => send(Object.assign(target(c), {
      kind: "type",
      text: String(year.value).padStart(4, "0") + "-" + String(period.value).padStart(2, "0"),
    }));
    year.addEventListener("change", typed);
    period.addEventListener("change", typed);
    e.append(year, period);
    e.qmYear = year;
    e.qmPeriod = period;
    return e;
  }

  // A grid's cells as the snapshot carries them, from its top row: spacer
  // rows stand for the rows not carried, so the scroll bar spans every row
  // and, once the user stops scrolling, the first row in sight is sent as
  // the new top row. Headings are the captions; hidden columns are not
  // drawn. Cells are drawn in the format the snapshot gives (bold, colours
  // 0x00BBGGRR). A right click on a row cell goes to the grid as such; on a
  // heading it sends nothing. A column with a cell button draws one in each
  // cell. The space bar, Insert and Delete go to the grid as keys, and F9
  // (a grid's details).
  //
  // Editing is a spreadsheet's: a click selects a cell (the row goes to the
  // grid); a click on the selected cell, typing on it, F2 or Enter ask the
  // grid to open its editor, and a double click goes to the grid as such
  // (its DblClick first). The editor opens only where the snapshot then
  // names a cell in editing, holding the cell's text selected, so typing
  // replaces it. Enter sends the text and moves down, Tab across (the grid
  // finds the next cell that takes typing and opens it), Escape restores
  // the cell; leaving the editor otherwise sends its text. A value the grid
  // refuses comes back in editing with the typed text. Keys typed while the
  // grid has yet to answer wait and go to the editor that opens (none is
  // lost; a request the grid refuses drops them), and the focus stays on
  // the grid between editors, never on the page body.
  const GRID_KEYS = { " ": 32, "Insert": 45, "Delete": 46, "F9": 120 };
  function editCount(c) { return c && c.edit ? c.edit.count : 0; }
  // Asks the grid for an editor (action "edit" or "type", with a move);
  // the keys typed until it answers wait in e.qmKeys.
  function askEditor(e, input) {
    e.qmWaiting = true;
    e.qmWaitFrom = editCount(e.qmControl);
    send(Object.assign(target(e.qmControl), { kind: "cell" }, input));
  }
  function gridEvents(e) {
    if (e.qmBound) return;
    e.qmBound = true;
    e.tabIndex = 0;
    e.qmKeys = [];
    e.addEventListener("keydown", (ev) => {
      const c = e.qmControl;
      // The keys typed in a cell's read-only control are the grid's.
      const own = ev.target.tagName === "INPUT" && !ev.target.classList.contains("qm-cell-control");
      if (!c || own || ev.ctrlKey || ev.metaKey || ev.altKey) return;
      const typed = ev.key.length === 1 && ev.key !== " ";
      if (e.qmWaiting) {
        // The grid has yet to open the editor these keys belong to.
        if (ev.key.length === 1 || ["Tab", "Enter", "Escape", "Backspace"].includes(ev.key)) {
          ev.preventDefault();
          e.qmKeys.push(ev.key);
        }
        return;
      }
      const at = e.qmCursor;
      if (at && c.enabled && (typed || ev.key === "F2" || ev.key === "Enter")) {
        ev.preventDefault();
        if (typed) e.qmKeys.push(ev.key);
        askEditor(e, { action: "edit", row: at.row, col: at.col });
        return;
      }
      const code = GRID_KEYS[ev.key];
      if (code === undefined) return;
      ev.preventDefault();
      send(Object.assign(target(c), { kind: "key", key: code, shift: ev.shiftKey ? 1 : 0 }));
    });
    e.addEventListener("scroll", () => {
      clearTimeout(e.qmScrollTimer);
      e.qmScrollTimer = setTimeout(() => {
        const c = e.qmControl;
        if (!c || !c.rows) return;
        const first = Math.floor(e.scrollTop / (e.qmRowHeight || 18)) + 1;
        const top = Math.max(1, Math.min(first, c.rows));
        if (top !== c.toprow) send(Object.assign(target(c), { kind: "scroll", row: top }));
      }, 150);
    });
  }
  // A colour value 0x00BBGGRR as CSS.
  function bgr(v) {
    return "rgb(" + (v & 255) + "," + ((v >> 8) & 255) + "," + ((v >> 16) & 255) + ")";
  }
  function openEditor(e, td, c, cell, text) {
    const input = make("input", "qm-cell-edit");
    input.value = text;
    input.setAttribute("aria-label", td.dataset.caption || "");
    let done = false;
    // Closes the editor: `commit` sends the text (when changed, or always
    // with a move), `move` ("across", "down") asks for the next editor.
    const close = (commit, move) => {
      if (done) return;
      done = true;
      const changed = input.value !== text;
      if (commit && changed) {
        const typed = { action: "type", text: input.value, row: cell.row, col: cell.col };
        if (move) typed.move = move;
        if (move) askEditor(e, typed);
        else send(Object.assign(target(c), { kind: "cell" }, typed));
      } else if (commit && move) {
        askEditor(e, { action: "edit", move: move, row: cell.row, col: cell.col });
      } else if (!commit) {
        // Escape: the cell shows its record's value again (a refused
        // value typed before goes).
        send(Object.assign(target(c), { kind: "cell", action: "restore" }, cell));
      }
      // Editors the grid named while this one was open are not opened again.
      e.qmEditSeen = editCount(e.qmControl);
      // The focus stays on the grid, unless it is leaving for another
      // control.
      if (!leaving) e.focus({ preventScroll: true });
      input.remove();
      td.textContent = commit ? input.value : text;
      // Drawn again from the last snapshot, after a click that took the
      // focus away has been released (drawn at once, the cell it goes to
      // would be replaced between the button's press and its release).
      e.qmShown = "";
      e.qmClickAt = leaving || !move ? Date.now() : 0;
      drawGrid(e, e.qmControl);
    };
    let leaving = false;
    input.addEventListener("keydown", (ev) => {
      if (ev.key === "Enter") { ev.preventDefault(); close(true, "down"); }
      else if (ev.key === "Tab") { ev.preventDefault(); close(true, ev.shiftKey ? undefined : "across"); }
      else if (ev.key === "Escape") { ev.preventDefault(); ev.stopPropagation(); close(false); }
    });
    input.addEventListener("blur", (ev) => {
      leaving = ev.relatedTarget !== null && ev.relatedTarget !== e;
      close(true);
    });
    input.qmClose = close;
    td.replaceChildren(input);
    e.qmCursor = { row: cell.row, col: cell.col };
    input.focus({ preventScroll: true });
    input.select();
    // The keys typed while the grid answered: the first one typed replaces
    // the selected text.
    let fresh = true;
    while (e.qmKeys.length > 0 && !done) {
      const k = e.qmKeys.shift();
      if (k === "Enter" || k === "Tab") { close(true, k === "Tab" ? "across" : "down"); break; }
      if (k === "Escape") { close(false); break; }
      if (k === "Backspace") input.value = fresh ? "" : input.value.slice(0, -1);
      else input.value = (fresh ? "" : input.value) + k;
      fresh = false;
      input.setSelectionRange(input.value.length, input.value.length);
    }
  }
  // A list view in report view: a table whose headers sort (row -1 with
  // the column) and whose rows select (row from 0).
  function drawReportView(e, c) {
    const shown = JSON.stringify([c.headers, c.cells, c.row, c.enabled]);
    if (e.qmShown === shown) return;
    e.qmShown = shown;
    const table = make("table", "qm-grid-table");
    const head = make("tr");
    c.headers.forEach((h, col) => {
      const th = make("th", "qm-sortable", plain(h));
      th.addEventListener("click", () =>
        send(Object.assign(target(c), { kind: "cell", action: "click", row: -1, col: col + 1 })));
      head.append(th);
    });
    table.append(head);
    (c.cells || []).forEach((line, i) => {
      const tr = make("tr");
      tr.classList.toggle("qm-current-row", i === c.row);
      line.forEach((text) => tr.append(make("td", "", text)));
      tr.addEventListener("click", () =>
        send(Object.assign(target(c), { kind: "cell", action: "click", row: i, col: 1 })));
      table.append(tr);
    });
    e.replaceChildren(table);
  }

  // Closes the grid's open editor, sending its text (another cell was
  // clicked: the text typed is never lost).
  function closeEditor(e) {
    const open = e.querySelector("input.qm-cell-edit");
    if (open && open.qmClose) open.qmClose(true);
  }
  // The selected cell's mark, moved without drawing the grid again.
  function drawCursor(e) {
    for (const td of e.querySelectorAll("td.qm-cursor")) td.classList.remove("qm-cursor");
    const at = e.qmCursor;
    if (!at) return;
    const td = e.querySelector('td[data-row="' + at.row + '"][data-col="' + at.col + '"]');
    if (td) td.classList.add("qm-cursor");
  }

  // The current row moved since it was last in view (a list opening on
  // its last batch, a row the screen selected): it is brought into view
  // below the heading. A grid drawn before its window is on the page (a
  // screen that ended its start before the page's first snapshot) does so
  // in the next frame, once laid out; a draw that leaves the current row
  // where it was keeps the user's own scrolling.
  function keepCurrentInView(e, c) {
    if (e.clientHeight === 0) {
      if (!e.qmKeepLater) {
        e.qmKeepLater = true;
        requestAnimationFrame(() => {
          e.qmKeepLater = false;
          if (e.clientHeight > 0) keepCurrentInView(e, e.qmControl);
        });
      }
      return;
    }
    if (c.row > 0 && c.row !== e.qmRow) {
      const current = e.querySelector("tr.qm-current-row");
      const head = e.querySelector("th");
      if (current && head) {
        const box = e.getBoundingClientRect();
        const row = current.getBoundingClientRect();
        const above = head.getBoundingClientRect().bottom;
        const below = box.top + e.clientTop + e.clientHeight;
        if (row.top < above) e.scrollTop -= above - row.top;
        else if (row.bottom > below) e.scrollTop += row.bottom - below;
      }
    }
    e.qmRow = c.row;
  }
  function drawGrid(e, c) {
    gridEvents(e);
    e.qmControl = c;
    // Not redrawn under a cell being edited, nor between the two clicks of
    // a double click (the first one's snapshot would replace the cell).
    if (e.querySelector("input.qm-cell-edit")) return;
    const since = Date.now() - (e.qmClickAt || 0);
    if (since < 400) {
      clearTimeout(e.qmDrawTimer);
      e.qmDrawTimer = setTimeout(() => drawGrid(e, e.qmControl), 400 - since);
      return;
    }
    const shown = JSON.stringify([c.columns, c.captions, c.hidden, c.readonly, c.cells, c.row,
      c.toprow, c.rows, c.blank, c.enabled, c.formats, c.buttons, c.edit, c.aligns, c.control]);
    if (e.qmShown === shown) {
      keepCurrentInView(e, c);
      return;
    }
    e.qmShown = shown;
    const hidden = c.hidden || [];
    // A column's alignment: 0 left, 1 right, 2 centre.
    const align = (col) => ["", "right", "center"][(c.aligns || [])[col]] || "";
    const readonly = c.readonly || [];
    const formats = c.formats || [];
    const buttons = c.buttons || [];
    const top = c.toprow || 1;
    const cells = c.cells || [];
    const rh = e.qmRowHeight || 18;
    const table = make("table", "qm-grid-table");
    const head = make("tr");
    (c.columns || []).forEach((name, col) => {
      if (hidden[col]) return;
      const th = make("th", "", (c.captions || [])[col] || name);
      th.addEventListener("contextmenu", (ev) => {
        ev.preventDefault();
        ev.stopPropagation();
      });
      if ((c.widths || [])[col] > 0) th.style.width = px(c.widths[col]);
      th.style.textAlign = align(col);
      head.append(th);
    });
    table.append(head);
    const spacer = (rows) => {
      const tr = make("tr", "qm-grid-spacer");
      tr.style.height = rows * rh + "px";
      return tr;
    };
    if (top > 1) table.append(spacer(top - 1));
    let first = null;
    let editing = null;
    cells.forEach((line, i) => {
      const r = top + i;
      const tr = make("tr");
      if (!first) first = tr;
      tr.classList.toggle("qm-current-row", r === c.row);
      tr.classList.toggle("qm-blank-row", r === c.blank);
      tr.dataset.row = r;
      line.forEach((text, col) => {
        if (hidden[col]) return;
        const td = make("td", "", text);
        td.style.textAlign = align(col);
        td.dataset.row = r;
        td.dataset.col = col + 1;
        const cell = { row: r, col: col + 1 };
        td.dataset.caption = (c.captions || [])[col] || (c.columns || [])[col] || "";
        td.addEventListener("click", (ev) => {
          if (td.querySelector("input.qm-cell-edit")) return;  // a click in the editor
          closeEditor(e);
          const at = e.qmCursor;
          const selected = at && at.row === r && at.col === col + 1 && r === e.qmControl.row;
          e.qmCursor = cell;
          if (selected && ev.detail === 1 && !readonly[col] && !e.qmWaiting) {
            // A click on the selected cell opens its editor.
            askEditor(e, Object.assign({ action: "edit" }, cell));
            return;
          }
          if (ev.detail > 1) return;  // the double click goes as such
          e.qmClickAt = Date.now();
          e.qmKeys = [];
          send(Object.assign(target(c), { kind: "cell", action: "click" }, cell));
          drawCursor(e);
        });
        td.addEventListener("dblclick", () => {
          // In an open editor a double click selects a word, nothing more.
          if (td.querySelector("input.qm-cell-edit")) return;
          closeEditor(e);
          send(Object.assign(target(c), { kind: "cell", action: "dblclick" }, cell));
        });
        td.addEventListener("contextmenu", (ev) => {
          ev.preventDefault();
          ev.stopPropagation();
          send(Object.assign(target(c), { kind: "cell", action: "rightclick" }, cell));
        });
        const f = (formats[i] || [])[col];
        if (f) {
          if (f[0]) td.style.fontWeight = "bold";
          td.style.color = bgr(f[1]);
          // White is the plain back colour: the current row's stays.
          if (f[2] !== 0xFFFFFF) td.style.backgroundColor = bgr(f[2]);
        }
        if (buttons[col] && r !== c.blank) {
          const b = make("button", "qm-cell-button", "\u2026");
          b.addEventListener("click", (ev) => {
            ev.stopPropagation();
            send(Object.assign(target(c), { kind: "cell", action: "button" }, cell));
          });
          b.addEventListener("dblclick", (ev) => ev.stopPropagation());
          td.append(b);
        }
        // The current cell's control, where the screen gave it what to
        // show: an editor starts from its text; a cell that takes no typing
        // shows it in a read-only box (its text can be selected and copied).
        const control = c.control && c.control.row === r && c.control.col === col + 1 ? c.control : null;
        if (control && readonly[col]) {
          const box = make("input", "qm-cell-control");
          box.readOnly = true;
          box.value = control.text;
          box.setAttribute("aria-label", td.dataset.caption);
          td.replaceChildren(box, ...td.querySelectorAll("button"));
        }
        if (c.edit && c.edit.count !== e.qmEditSeen && c.edit.row === r && c.edit.col === col + 1) {
          editing = { td: td, cell: cell, text: control ? control.text : text };
        }
        if (e.qmCursor && e.qmCursor.row === r && e.qmCursor.col === col + 1) td.classList.add("qm-cursor");
        if (readonly[col]) td.classList.add("qm-read-only");
        tr.append(td);
      });
      table.append(tr);
    });
    const after = (c.rows || 0) - (top - 1) - cells.length;
    if (after > 0) table.append(spacer(after));
    if ((c.rows || 0) > cells.length || c.counting) {
      table.append(make("caption", "qm-grid-more",
                        cells.length + " of " + c.rows + (c.counting ? " or more" : "")));
    }
    const scroll = e.scrollTop;
    e.replaceChildren(table);
    e.scrollTop = scroll;
    // The rows the snapshot carries are in view: a grid whose top row moved
    // away from the rows the user had in view (a list opening on its last
    // page, a row selected far off) is scrolled to its top row; the user's
    // own scrolling, whose page holds the rows in view, stays.
    const seen = Math.floor(e.scrollTop / rh) + 1;
    if (cells.length > 0 && e.qmTop !== top && (seen < top || seen >= top + cells.length)) {
      e.scrollTop = (top - 1) * rh;
    }
    e.qmTop = top;
    keepCurrentInView(e, c);
    // The grid put a cell into editing since the last draw: its editor.
    // An answer that names no cell shown refuses the editor asked for: the
    // keys typed for it go.
    const answered = editCount(c) !== (e.qmWaiting ? e.qmWaitFrom : editCount(c));
    if (c.edit) e.qmEditSeen = c.edit.count;
    if (answered) e.qmWaiting = false;
    if (editing && c.enabled) {
      e.qmWaiting = false;
      openEditor(e, editing.td, c, editing.cell, editing.text);
    } else if (answered) {
      e.qmKeys = [];
    }
    // Spacers measure in the height rows take as drawn.
    if (first && first.offsetHeight > 0 && first.offsetHeight !== e.qmRowHeight) {
      e.qmRowHeight = first.offsetHeight;
      e.qmShown = "";
      drawGrid(e, c);
    }
  }

  // A control that takes a drag (a splitter panel): a bar follows the
  // pointer up and down inside the window and only the place where the
  // button was released is sent.
  function dragWith(e) {
    e.addEventListener("mousedown", (down) => {
      const c = e.qmControl;
      if (down.button !== 0 || !c || !c.enabled) return;
      down.preventDefault();
      const bar = make("div", "qm-drag-bar");
      bar.style.left = px(c.left);
      bar.style.width = px(c.width);
      bar.style.top = px(c.top);
      bar.style.height = px(c.height);
      e.parentNode.append(bar);
      const startY = down.clientY;
      const move = (ev) => { bar.style.top = px(c.top + (ev.clientY - startY) * TWIPS); };
      const up = (ev) => {
        document.removeEventListener("mousemove", move);
        document.removeEventListener("mouseup", up);
        bar.remove();
        const dy = (ev.clientY - startY) * TWIPS;
        send(Object.assign(target(c), {
          kind: "drag", x: c.left + c.width / 2, y: c.top + c.height / 2 + dy,
        }));
      };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
    });
  }

  // The finder's rows ("frmFinder", list "lstRows" under the headings of
  // "lblColumns", both joined by " | ") drawn as a table with a search box:
  // typing narrows the rows to those whose first column (or the column
  // sorted by a click on its heading) starts with the text; a click picks a
  // row, a double click or Enter in the box picks it and selects.
  function formName(id) {
    const f = current && current.forms.find((x) => x.id === id);
    return f ? f.name : "";
  }
  function isFinderList(c) { return c.name === "lstRows" && formName(c.form) === "frmFinder"; }
  function isFinderHeadings(c) { return c.name === "lblColumns" && formName(c.form) === "frmFinder"; }
  function finderList(c) {
    const e = make("div", "qm-finder-list");
    const search = make("input", "qm-text qm-finder-search");
    search.type = "search";
    search.placeholder = "Search";
    search.setAttribute("aria-label", "Search");
    const holder = make("div", "qm-finder-rows");
    e.append(search, holder);
    e.qmSearch = search;
    e.qmHolder = holder;
    e.qmSortCol = 0;
    const pick = (row) => send(Object.assign(target(e.qmControl), { kind: "cell", action: "click", row: row }));
    const select = () => {
      const ok = current.controls.find((x) => x.form === e.qmControl.form && x.name === "cmdSelect");
      if (ok) send(Object.assign(target(ok), { kind: "click" }));
    };
    e.qmPick = pick;
    e.qmSelect = select;
    search.addEventListener("input", () => { e.qmShown = ""; drawFinderList(e, e.qmControl, true); });
    search.addEventListener("keydown", (ev) => {
      if (ev.key !== "Enter") return;
      ev.preventDefault();
      ev.stopPropagation();
      const first = e.qmHolder.querySelector("tr[data-row]");
      if (!first) return;
      pick(Number(first.dataset.row));
      select();
    });
    return e;
  }
  function drawFinderList(e, c, narrowed) {
    const headings = current.controls.find((x) => x.form === c.form && isFinderHeadings(x));
    const names = headings && headings.caption ? headings.caption.split(" | ") : [];
    const items = c.items || [];
    const picked = items.indexOf(c.text);
    const shown = JSON.stringify([names, items, picked, e.qmSortCol, e.qmSearch.value]);
    if (e.qmShown === shown) return;
    e.qmShown = shown;
    const table = make("table", "qm-grid-table");
    const head = make("tr");
    names.forEach((h, col) => {
      const th = make("th", "qm-sortable", h);
      if (col === e.qmSortCol) th.classList.add("qm-sorted");
      th.addEventListener("click", () => { e.qmSortCol = col; e.qmShown = ""; drawFinderList(e, e.qmControl, true); });
      head.append(th);
    });
    table.append(head);
    const wanted = e.qmSearch.value.trim().toLowerCase();
    let lines = items.map((t, i) => ({ cells: t.split(" | "), row: i }));
    const sortCol = e.qmSortCol;
    if (sortCol > 0) {
      lines = lines.slice().sort((a, b) =>
        (a.cells[sortCol] || "").localeCompare(b.cells[sortCol] || "", undefined, { numeric: true }));
    }
    if (wanted) lines = lines.filter((l) => (l.cells[sortCol] || "").trim().toLowerCase().startsWith(wanted));
    let chosen = null;
    for (const l of lines) {
      const tr = make("tr");
      tr.dataset.row = l.row;
      if (l.row === picked) { tr.classList.add("qm-current-row"); chosen = tr; }
      l.cells.forEach((t, col) => {
        const td = make("td", "", t);
        // Amounts line up on the right.
        if (/^-?\d+\.\d+$/.test(t.trim())) td.classList.add("qm-amount");
        td.dataset.col = col + 1;
        tr.append(td);
      });
      tr.addEventListener("click", () => e.qmPick(l.row));
      tr.addEventListener("dblclick", () => { e.qmPick(l.row); e.qmSelect(); });
      table.append(tr);
    }
    e.qmHolder.replaceChildren(table);
    if (chosen && !narrowed) chosen.scrollIntoView({ block: "nearest" });
  }

  function createControl(c) {
    let e;
    switch (c.kind) {
      case "Label":
        e = make("span", "qm-label");
        break;
      case "TextBox":
      case "DTPicker":
        e = textInput(c);
        break;
      case "AccpacPeriodPicker":
        e = periodPicker(c);
        break;
      case "AccpacFieldEditControl":
        e = fieldEdit(c);
        break;
      case "CommandButton":
      case "AccpacGoButton":
        e = make("button", "qm-button");
        e.addEventListener("click", () => send(Object.assign(target(c), { kind: "click" })));
        break;
      case "CheckBox":
      case "OptionButton": {
        e = make("label", "qm-check");
        const box = make("input");
        box.type = c.kind === "CheckBox" ? "checkbox" : "radio";
        box.addEventListener("click", (ev) => {
          ev.preventDefault();  // the next snapshot sets it
          send(Object.assign(target(c), { kind: "click" }));
        });
        e.append(box, make("span"));
        e.qmBox = box;
        break;
      }
      case "Frame":
      case "AccpacFrame":
      case "PictureBox":
        e = make("div", "qm-frame");
        e.append(make("span", "qm-frame-caption"));
        break;
      case "ComboBox":
        // A pick (a click, the arrows, a first letter, Enter) is the item's
        // index, so the screen reads the item the box shows (ListIndex).
        e = make("select", "qm-list");
        e.addEventListener("change", () =>
          send(Object.assign(target(c), { kind: "cell", action: "click", row: e.selectedIndex })));
        break;
      case "ListBox":
        if (isFinderList(c)) {
          e = finderList(c);
          break;
        }
        // A list shows its rows; a pick is the row's index (its ListIndex).
        e = make("select", "qm-list qm-listbox");
        e.size = 2;
        e.addEventListener("change", () =>
          send(Object.assign(target(c), { kind: "cell", action: "click", row: e.selectedIndex })));
        break;
      case "SSTab":
      case "TabStrip":
        e = make("div", "qm-tabs");
        break;
      case "ProgressBar":
        e = make("progress", "qm-progress");
        break;
      case "TreeView":
      case "ListView":
        e = make("ul", "qm-tree");
        break;
      case "AccpacGrid":
      case "AccpacViewList":
      case "AccpacOptionalFieldGrid":
        e = make("div", "qm-grid");
        e.qmShown = "";
        break;
      case "Line":
      case "Shape":
        e = make("div", "qm-line");
        break;
      default:
        e = make("div", "qm-other");
    }
    tagControl(e, c);
    e.classList.add("qm-control");
    return e;
  }

  // A caption wider than its label is never cut: the label widens to hold
  // it (a label of several lines wraps within its width). Measured once
  // shown, and again only when the caption or the size changes.
  function fitLabel(e, c) {
    if (e.hidden || e.offsetParent === null) return;
    const seen = c.caption + "|" + c.width + "|" + c.height;
    if (e.qmFitted !== seen) {
      e.style.width = px(c.width);
      e.qmFitted = seen;
      e.qmWide = e.scrollWidth > e.clientWidth;
    }
    if (e.qmWide) e.style.width = "max-content";
  }

  // A list box shows its widest item whole: where the item is wider than
  // the box (beside its arrow), the box's font is made smaller to fit, to
  // no less than 11 px. Measured once shown, and again only when the items,
  // the size or the font change.
  const LIST_ARROW = 24;
  let measure = null;
  function fitList(e, c) {
    const seen = (c.items || []).join("\n") + "|" + c.width + "|" + JSON.stringify(c.font || null);
    if (e.qmListSeen !== seen && e.offsetParent !== null) {
      e.qmListSeen = seen;
      e.qmListSize = "";
      e.style.fontSize = c.font ? c.font.size + "pt" : "";
      if (!measure) measure = document.createElement("canvas").getContext("2d");
      const style = getComputedStyle(e);
      measure.font = style.font;
      const widest = Math.max(0, ...(c.items || []).map((t) => measure.measureText(t).width));
      const room = e.clientWidth - LIST_ARROW;
      if (room > 0 && widest > room) {
        e.qmListSize = Math.max(11, Math.floor(parseFloat(style.fontSize) * room / widest)) + "px";
      }
    }
    if (e.qmListSize) e.style.fontSize = e.qmListSize;
  }

  function updateControl(e, c) {
    e.style.left = px(c.left);
    e.style.top = px(c.top);
    e.style.width = px(c.width);
    e.style.height = px(c.height);
    // A label of several lines' height wraps its caption, as a word-wrapped
    // label does; a one-line label keeps its line.
    if (c.kind === "Label") e.classList.toggle("qm-label-wrap", c.height / TWIPS >= 34);
    e.hidden = !c.visible;
    e.classList.toggle("qm-disabled", !c.enabled);
    applyFont(e, c.font);
    e.qmControl = c;
    if (c.drag && !e.qmDrags) {
      e.qmDrags = true;
      e.classList.add("qm-draggable");
      dragWith(e);
    }
    const focused = document.activeElement;
    switch (c.kind) {
      case "Label":
        e.textContent = plain(c.caption);
        // An abbreviated caption carries its words as the tip.
        e.title = c.tooltip || plain(c.caption);
        if (isFinderHeadings(c)) e.hidden = true;  // the finder's table shows them
        fitLabel(e, c);
        break;
      case "TextBox":
      case "DTPicker":
        if (focused !== e || !e.qmTyped) refill(e, c.text);
        e.disabled = !c.enabled;
        if (c.caption) e.setAttribute("aria-label", plain(c.caption));
        break;
      case "AccpacPeriodPicker":
        if (focused !== e.qmYear) e.qmYear.value = c.year || "";
        if (focused !== e.qmPeriod) e.qmPeriod.value = String(c.period || 1);
        e.qmYear.disabled = e.qmPeriod.disabled = !c.enabled;
        break;
      case "AccpacGrid":
      case "AccpacViewList":
      case "AccpacOptionalFieldGrid":
        drawGrid(e, c);
        break;
      case "AccpacFieldEditControl": {
        if (focused !== e.qmInput || !e.qmInput.qmTyped) refill(e.qmInput, c.text);
        e.qmInput.disabled = !c.enabled;
        e.qmInput.hidden = c.style === "list" || c.style === "check" || c.style === "buttons";
        e.qmList.hidden = c.style !== "list";
        e.qmCheck.hidden = c.style !== "check";
        if (c.style === "list") {
          const items = c.items || [];
          if (e.qmList.options.length !== items.length ||
              items.some((t, i) => e.qmList.options[i].text !== t)) {
            e.qmList.replaceChildren(...items.map((t) => { const o = make("option", "", t); o.value = t; return o; }));
          }
          if (focused !== e.qmList) e.qmList.value = c.text;
          e.qmList.disabled = !c.enabled;
          fitList(e.qmList, c);
        }
        if (c.style === "check") {
          e.qmCheck.checked = c.text === "1" || c.text === "True";
          e.qmCheck.disabled = !c.enabled;
        }
        // A mask "%[-]N<kind>": at most N characters, digits only for D.
        // Any other mask is a picture of digits ("9") and the characters
        // between them, which the control puts in: at most as long as it.
        const m = /^%-?(\d+)([A-Za-z])/.exec(c.mask || "");
        if (m) {
          e.qmInput.maxLength = Number(m[1]);
          e.qmInput.inputMode = m[2] === "D" || m[2] === "d" ? "numeric" : "text";
        } else if (c.mask && c.mask[0] !== "%" && c.mask.includes("9")) {
          e.qmInput.maxLength = c.mask.length;
          e.qmInput.inputMode = "tel";
        } else {
          e.qmInput.removeAttribute("maxlength");
          e.qmInput.inputMode = "text";
        }
        e.qmLabel.textContent = plain(c.caption);
        // A caption width lines the boxes of a column of controls up; a
        // caption longer than it takes the room it needs from the box.
        e.qmLabel.style.flex = "0 0 auto";
        e.qmLabel.style.minWidth = c.labelwidth ? px(c.labelwidth) : "";
        e.title = plain(c.caption);  // a caption cut by its width shows whole on hover
        // Only the buttons the control draws: {finder, New, zoom}.
        e.querySelector(".qm-finder").hidden = c.buttons !== undefined && !c.buttons[0];
        e.querySelector(".qm-new").hidden = c.buttons !== undefined && !c.buttons[1];
        e.querySelector(".qm-zoom").hidden = c.buttons === undefined || !c.buttons[2];
        for (const b of e.querySelectorAll("button")) {
          b.disabled = !c.enabled;
          b.setAttribute("aria-label", b.title + " " + plain(c.caption));
        }
        // A zoom kept usable while the control is disabled (details to look at).
        if (c.zoomenabled) e.querySelector(".qm-zoom").disabled = false;
        e.qmList.setAttribute("aria-label", plain(c.caption));
        e.qmCheck.setAttribute("aria-label", plain(c.caption));
        break;
      }
      case "CommandButton":
      case "AccpacGoButton":
        e.textContent = plain(c.caption);
        e.disabled = !c.enabled;
        // A toolbar button held down (Value True) shows pressed, with its tip.
        e.classList.toggle("qm-pressed", c.value === "True");
        e.title = c.tooltip || "";
        break;
      case "CheckBox":
      case "OptionButton":
        e.qmBox.checked = c.value === "1" || c.value === "True" || c.value === "-1";
        e.qmBox.disabled = !c.enabled;
        e.lastChild.textContent = plain(c.caption);
        break;
      case "Frame":
      case "AccpacFrame":
      case "PictureBox":
        e.firstChild.textContent = plain(c.caption);
        // A caption sits on the frame's top edge; a frame at the top of its
        // window keeps it within the window.
        e.firstChild.style.top = px(-Math.min(8 * TWIPS, Math.max(0, c.top)));
        break;
      case "ListBox":
        if (e.qmSearch) {
          // The finder's table takes the headings' place above it too.
          const headings = current.controls.find((x) => x.form === c.form && isFinderHeadings(x));
          if (headings) {
            e.style.top = px(headings.top);
            e.style.height = px(c.top + c.height - headings.top);
          }
          drawFinderList(e, c, false);
          if (!e.qmFocused) {
            e.qmFocused = true;
            e.qmSearch.focus();
          }
          break;
        }
      // fall through: a plain list
      case "ComboBox": {
        const items = c.items || [];
        if (e.options.length !== items.length ||
            items.some((t, i) => e.options[i].text !== t)) {
          e.replaceChildren(...items.map((t) => { const o = make("option", "", t); o.value = t; return o; }));
        }
        if (focused !== e) e.value = c.text;
        e.disabled = !c.enabled;
        if (c.kind === "ComboBox") fitList(e, c);
        // A list has no caption: the label named "lbl" and its name is its.
        const label = current.controls.find((l) => l.form === c.form && l.name === "lbl" + c.name);
        if (label) e.setAttribute("aria-label", plain(label.caption));
        break;
      }
      case "SSTab":
      case "TabStrip": {
        const items = c.items || [];
        e.replaceChildren(...items.map((t, i) => {
          if (!t) return make("span", "qm-tab-hidden");  // a tab not shown
          const b = make("button", "qm-tab", plain(t));
          b.dataset.tab = i;
          b.classList.toggle("qm-selected", i === c.selected);
          b.disabled = !c.enabled;
          b.addEventListener("click", () =>
            send(Object.assign(target(c), { kind: "cell", action: "click", row: i })));
          return b;
        }));
        break;
      }
      case "ProgressBar":
        e.value = Number(c.value) || 0;
        break;
      case "ListView":
        if (c.headers) {
          drawReportView(e, c);
          break;
        }
      // fall through: a list view without headers draws as a tree does
      case "TreeView":
        e.replaceChildren(...(c.items || []).map((t, i) => {
          // A tree item indented by its level; its check box drawn when the
          // view has them (a click toggles it in the model).
          const li = make("li", "", t);
          li.style.paddingLeft = ((c.levels || [])[i] || 0) * 16 + "px";
          if (c.checkboxes) {
            const box = make("input", "qm-item-check");
            box.type = "checkbox";
            box.checked = Boolean((c.checked || [])[i]);
            box.disabled = !c.enabled;
            box.tabIndex = -1;
            li.prepend(box);
          }
          li.addEventListener("click", () =>
            send(Object.assign(target(c), { kind: "cell", action: "click", row: i })));
          return li;
        }));
        break;
      default:
        break;
    }
  }

  // ---- Menus: the form's top-level menus in a bar, their items dropped
  // down on a click; separators are items captioned "-".

  function menuItems(controls, form, container) {
    return controls.filter((c) => c.form === form && c.kind === "Menu" && c.container === container);
  }

  function menuList(controls, form, container) {
    const list = make("div", "qm-menu-list");
    for (const item of menuItems(controls, form, container)) {
      if (!item.visible) continue;
      if (item.caption === "-") {
        list.append(make("hr", "qm-menu-separator"));
        continue;
      }
      const b = make("button", "qm-menu-item", plain(item.caption));
      // A checked item shows its check mark before the caption.
      if (item.checked === true) b.prepend(make("span", "qm-menu-check", "\u2713"));
      tagControl(b, item);
      b.disabled = !item.enabled;
      const sub = menuItems(controls, form, item.name);
      if (sub.length > 0) {
        const holder = make("div", "qm-submenu");
        holder.append(b, menuList(controls, form, item.name));
        list.append(holder);
        continue;
      }
      b.addEventListener("click", () => {
        openMenu = null;
        send(Object.assign(target(item), { kind: "click" }));
        draw(current);
      });
      list.append(b);
    }
    return list;
  }

  function menuBar(controls, form) {
    const bar = make("div", "qm-menubar");
    for (const menu of menuItems(controls, form, "")) {
      if (!menu.visible || menu.name.startsWith("popmnu")) continue;
      const holder = make("div", "qm-menu");
      const b = make("button", "qm-menu-title", plain(menu.caption));
      tagControl(b, menu);
      b.disabled = !menu.enabled;
      const k = key(menu);
      b.addEventListener("click", () => {
        openMenu = openMenu === k ? null : k;
        draw(current);
      });
      holder.append(b);
      if (openMenu === k) holder.append(menuList(controls, form, menu.name));
      bar.append(holder);
    }
    return bar;
  }

  // ---- Windows

  // A form that offers a document (a printed report) shows Open in its
  // title: the file is fetched with the token and shown from a blob in a
  // tab of its own, so the token never enters an address. The tab is opened
  // at the click (a tab opened after the fetch would be taken for a popup);
  // where none may open, the file is saved instead.
  function openDocument(f) {
    const tab = window.open("", "_blank");
    api("GET", "/api/document/" + f.document).then(async (r) => {
      if (r.status !== 200) { if (tab) tab.close(); return; }
      const url = URL.createObjectURL(await r.blob());
      if (tab) {
        tab.location = url;
      } else {
        const a = make("a");
        a.href = url;
        a.download = f.document_name;
        a.click();
      }
    });
  }

  // Ordinary windows lie on the desk where they were placed: a new one
  // beside the desktop list when it fits in the visible width, else as far
  // left as it must (over the list), at the top of what is in view; it is
  // brought to the front and scrolled to. A window is moved by its title
  // and comes to the front when pressed; it never leaves the page.
  let frontmost = 1;
  function toFront(w) { w.style.zIndex = String(++frontmost); }
  function keepOnPage(w, left, top) {
    const width = document.documentElement.clientWidth;
    w.style.left = Math.round(Math.max(0, Math.min(left, width - 80))) + "px";
    w.style.top = Math.round(Math.max(0, top)) + "px";
  }
  function placeWindow(w) {
    w.qmPlaced = true;
    const desk = root.qmDesk.getBoundingClientRect();
    const list = [...windows.values()].find((x) => x.qmForm && x.qmForm.name === "frmDesktop");
    if (w === list) {
      keepOnPage(w, 0, 0);
      return;
    }
    const room = document.documentElement.clientWidth - desk.left - 8;
    const beside = list && list.qmPlaced ? list.offsetLeft + list.offsetWidth + 12 : 0;
    const left = Math.min(beside, room - w.offsetWidth);
    // Each further window a little lower, so none hides another's title.
    const open = [...root.qmDesk.children].filter((x) => x !== w && x !== list).length;
    keepOnPage(w, left, Math.max(0, -desk.top) + 24 * (open % 8));
    toFront(w);
    requestAnimationFrame(() => w.scrollIntoView({ block: "nearest", inline: "nearest" }));
  }
  // A screen opens with the focus on its first field (the one the screen
  // focused, else the first that takes input), unless the user is typing
  // elsewhere; the desktop list keeps no focus it was clicked for.
  function focusFirstField(w) {
    if (!w.qmForm || w.qmForm.name === "frmDesktop") { w.qmFocused = true; return; }
    const fields = [...w.qmBody.querySelectorAll("input, select, textarea")].filter((x) =>
      !x.disabled && !x.hidden && x.offsetParent !== null && x.type !== "checkbox" && x.type !== "radio");
    if (fields.length === 0) return;  // the controls come with a later snapshot
    w.qmFocused = true;
    const active = document.activeElement;
    const busy = active && active !== document.body && !active.closest('[data-form="frmDesktop"]') &&
      (active.tagName === "INPUT" || active.tagName === "SELECT" || active.tagName === "TEXTAREA");
    if (busy || w.contains(active)) return;
    let first = fields[0];
    const named = w.qmForm.focus && w.qmBody.querySelector('[data-control="' + CSS.escape(w.qmForm.focus.replace(/\(.*$/, "")) + '"]');
    if (named) first = named.matches("input, select") ? named : named.querySelector("input:not([hidden]), select:not([hidden])") || first;
    quietFocus(first);
  }
  // The page's own focus moves (a screen opening, a box answered, the
  // screen's move followed) are not sent back: the desktop has made them.
  let quiet = false;
  function quietFocus(e) {
    quiet = true;
    try { e.focus({ preventScroll: true }); } finally { quiet = false; }
  }
  // Where the screen moved its form's focus itself (Form::focus_moves
  // counted up), the page's focus goes there too, unless the user has
  // typed into the box they are in and not yet sent it, edits a cell, or
  // works in another window.
  function followFocus(w, name) {
    const m = /^(.*?)(?:\((\d+)\))?$/.exec(name || "");
    const e = m && m[1] && elements.get(w.qmForm.id + "/" + m[1] + (m[2] !== undefined ? "(" + m[2] + ")" : ""));
    if (!e || !e.isConnected || e.hidden || e.contains(document.activeElement)) return;
    const active = document.activeElement;
    if (active && active !== document.body && active.isConnected) {
      if (!w.contains(active)) return;
      if (active.qmUnsent || active.classList.contains("qm-cell-edit")) return;
    }
    const to = e.matches("input, select, textarea, button") ? e
      : e.querySelector("input:not([hidden]), select:not([hidden]), button:not([hidden])");
    if (to && !to.disabled) quietFocus(to);
  }
  // The desk is as large as its windows reach, so the page scrolls to each.
  function fitDesk() {
    let right = 0, bottom = 0;
    for (const w of root.qmDesk.children) {
      right = Math.max(right, w.offsetLeft + w.offsetWidth);
      bottom = Math.max(bottom, w.offsetTop + w.offsetHeight);
    }
    root.qmDesk.style.width = right + "px";
    root.qmDesk.style.height = bottom + "px";
  }
  function movable(w, title) {
    w.addEventListener("mousedown", () => toFront(w), true);
    title.addEventListener("mousedown", (down) => {
      if (down.button !== 0 || down.target.closest("button")) return;
      down.preventDefault();
      const startX = down.clientX - w.offsetLeft, startY = down.clientY - w.offsetTop;
      const move = (ev) => { keepOnPage(w, ev.clientX - startX, ev.clientY - startY); fitDesk(); };
      const up = () => {
        document.removeEventListener("mousemove", move);
        document.removeEventListener("mouseup", up);
      };
      document.addEventListener("mousemove", move);
      document.addEventListener("mouseup", up);
    });
  }

  function windowFor(f) {
    let w = windows.get(f.id);
    if (w) return w;
    w = make("section", "qm-window");
    w.dataset.form = f.name;
    const title = make("header", "qm-title");
    const caption = make("span", "qm-caption");
    const close = make("button", "qm-close", "\u00d7");
    close.title = "Close";
    close.addEventListener("click", () => send({ kind: "close", form: f.id }));
    const open = make("button", "qm-open", "Open");
    open.title = "Open in a new tab";
    open.hidden = true;
    open.addEventListener("click", () => { if (w.qmForm.document) openDocument(w.qmForm); });
    title.append(caption, open, close);
    w.qmOpen = open;
    const bar = make("div", "qm-menubar-holder");
    const body = make("div", "qm-body");
    body.addEventListener("contextmenu", (ev) => {
      ev.preventDefault();
      send({ kind: "key", form: f.id, key: 93 });
    });
    // F1: the help of the control with the focus, in a new tab (helpTabs).
    w.addEventListener("keydown", (ev) => {
      if (ev.key !== "F1") return;
      ev.preventDefault();
      send({ kind: "key", form: f.id, key: 112 });
    });
    // The keyboard focus put on a control (Tab, a click into it) is told to
    // the desktop, so the control it leaves sees its LostFocus now: a value
    // the view refused is reported as the user leaves its field, not when
    // another field is next typed into. Moving inside one control (a field's
    // box to its finder button, cell to cell) is no move.
    body.addEventListener("focusin", (ev) => {
      if (quiet) return;
      const e = ev.target.closest("[data-control]");
      const c = e && e.qmControl;
      if (!c || !c.enabled || !c.visible) return;
      const from = ev.relatedTarget && ev.relatedTarget.closest && ev.relatedTarget.closest("[data-control]");
      if (from === e) return;
      send(Object.assign(target(c), { kind: "focus" }));
    });
    w.append(title, bar, body);
    movable(w, title);
    w.qmCaption = caption;
    w.qmBar = bar;
    w.qmBody = body;
    windows.set(f.id, w);
    return w;
  }

  // A popup menu over a layer that covers the page: a press outside the
  // menu, or Escape, closes it with nothing chosen (and the press does
  // nothing else), as a desktop's popup menu does.
  function popup(s) {
    if (!s.popup) return null;
    const menu = s.controls.find((c) => c.name === s.popup);
    if (!menu) return null;
    const layer = make("div", "qm-popup-layer");
    const e = make("div", "qm-popup");
    e.append(menuList(s.controls, menu.form, menu.name));
    layer.append(e);
    const dismiss = () => send(Object.assign(target(menu), { kind: "key", key: 27, shift: 0 }));
    layer.addEventListener("mousedown", (ev) => {
      if (ev.target !== layer) return;
      ev.preventDefault();
      dismiss();
    });
    layer.addEventListener("contextmenu", (ev) => ev.preventDefault());
    layer.qmDismiss = dismiss;
    return layer;
  }
  document.addEventListener("keydown", (ev) => {
    const layer = root && root.qmExtra && root.qmExtra.querySelector(".qm-popup-layer");
    if (!layer || ev.key !== "Escape") return;
    ev.preventDefault();
    ev.stopPropagation();
    layer.qmDismiss();
  }, true);

  // A file dialog's folder: its subfolders and the files its chosen filter
  // matches ("*.txt;*.csv"); a click on a file puts it into the path box, a
  // click on a folder opens it (its listing comes with the answer; a folder
  // refused says why in `why`).
  function folderList(q, path, why) {
    const dialog = q.dialog;
    if (!dialog.folder || (dialog.entries || []).length === 0) return [];
    const filters = dialog.filters || [];
    const select = make("select", "qm-file-filter");
    filters.forEach((f, i) => {
      const o = make("option", "", f.description);
      o.value = String(i);
      select.append(o);
    });
    const list = make("ul", "qm-files");
    const glob = (pattern) => new RegExp("^(" + pattern.split(";").map((p) =>
      p.trim().replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".")).join("|") + ")$", "i");
    const fill = () => {
      const f = filters[Number(select.value)];
      const match = f ? glob(f.pattern) : null;
      list.replaceChildren(...(dialog.entries || []).filter((x) => x.folder || !match || match.test(x.name)).map((x) => {
        const li = make("li", x.folder ? "qm-file-folder" : "qm-file", x.name + (x.folder ? "/" : ""));
        li.addEventListener("click", () => {
          path.value = dialog.folder + "/" + x.name + (x.folder ? "/" : "");
          if (!x.folder) return;
          answer({ question: q.number, browse: dialog.folder + "/" + x.name }).then(async (r) => {
            const body = await r.json().catch(() => ({}));
            why.textContent = r.status === 200 ? "" : body.error || "";
            why.hidden = !why.textContent;
            if (r.status !== 200 || !body.dialog) return;
            dialog.folder = body.dialog.folder;
            dialog.entries = body.dialog.entries || [];
            path.value = dialog.folder + "/";
            fill();
          });
        });
        return li;
      }));
    };
    select.addEventListener("change", fill);
    fill();
    return filters.length > 0 ? [select, list] : [list];
  }

  // The box's buttons by what they do: Enter presses the first (the
  // default), Escape the one that cancels (Cancel, else No, else the only
  // one); the box takes the keyboard focus when it comes up.
  function boxKeys(box, buttons) {
    const all = [...buttons.querySelectorAll("button")];
    if (all.length === 0) return;
    const cancel = all.find((b) => b.dataset.answer === "2" || b.dataset.answer === "cancel") ||
      all.find((b) => b.dataset.answer === "7") || (all.length === 1 ? all[0] : null);
    box.tabIndex = -1;
    box.setAttribute("role", "alertdialog");
    box.addEventListener("keydown", (ev) => {
      if (ev.key === "Escape" && cancel) { ev.preventDefault(); cancel.click(); }
      if (ev.key === "Enter" && ev.target.tagName !== "BUTTON" && ev.target.tagName !== "INPUT") {
        ev.preventDefault();
        all[0].click();
      }
    });
    box.qmFocus = () => all[0].focus();
  }

  // The question's box, made once for each question: a redraw keeps it and
  // its focus.
  // When it is answered, the keyboard focus goes back to where it was when
  // the box came up (the cell editor it was in gone, to that editor's grid),
  // as a desktop's message box gives it back; not where the user has since
  // put it elsewhere. Where the screen moves its form's focus once the box
  // is answered (to the field whose value it refused), that move follows
  // (followFocus).
  let shownQuestion = null;
  function giveFocusBack(before) {
    if (!before) return;
    const active = document.activeElement;
    if (active && active !== document.body && active.isConnected && !active.closest(".qm-overlay")) return;
    const back = before.element.isConnected ? before.element : before.control;
    if (!back || !back.isConnected) return;
    const target = back.matches("input, select, textarea, button, [tabindex]") ? back
      : back.querySelector("input:not([hidden]), select:not([hidden])");
    if (target && !target.disabled) quietFocus(target);
  }
  function question(s) {
    const q = s.question;
    if (!q) {
      if (shownQuestion) giveFocusBack(shownQuestion.before);
      shownQuestion = null;
      return null;
    }
    if (shownQuestion && shownQuestion.number === q.number) return shownQuestion.overlay;
    const active = document.activeElement;
    const before = shownQuestion ? shownQuestion.before
      : active && active !== document.body && !active.closest(".qm-overlay")
        ? { element: active, control: active.closest(".qm-grid") || active.closest("[data-control]") }
        : null;

    const overlay = make("div", "qm-overlay");
    const box = make("div", "qm-box");
    box.dataset.question = q.kind;
    overlay.append(box);
    const buttons = make("div", "qm-box-buttons");
    if (q.kind === "box") {
      box.append(make("header", "qm-title", q.box.title));
      const prompt = make("p", "qm-prompt");
      prompt.textContent = q.box.prompt;
      box.append(prompt, buttons);
      for (const id of q.box.buttons) {
        const b = make("button", "qm-answer", BUTTONS[id] || String(id));
        b.dataset.answer = id;
        b.addEventListener("click", () => answer({ question: q.number, button: id }));
        buttons.append(b);
      }
    } else if (q.kind === "errors") {
      box.append(make("header", "qm-title", "Messages"));
      const list = make("ul", "qm-errors");
      for (const m of q.errors) list.append(make("li", "qm-priority-" + m.priority, m.text));
      const b = make("button", "qm-answer", "Close");
      b.dataset.answer = "close";
      b.addEventListener("click", () => answer({ question: q.number }));
      buttons.append(b);
      box.append(list, buttons);
    } else if (q.kind === "dialog") {
      box.append(make("header", "qm-title", q.dialog.title || q.dialog.kind));
      const path = make("input", "qm-text");
      path.type = "text";
      path.value = (q.dialog.folder ? q.dialog.folder + "/" : "") + (q.dialog.file || "");
      const ok = make("button", "qm-answer", "OK");
      ok.dataset.answer = "ok";
      // A path the desktop cannot take is refused with why; the dialog
      // stays for another.
      const why = make("p", "qm-dialog-why");
      why.hidden = true;
      ok.addEventListener("click", () =>
        answer({ question: q.number, confirmed: true, path: path.value }).then(async (r) => {
          if (r.status !== 409) return;
          const body = await r.json().catch(() => ({}));
          why.textContent = body.error || "";
          why.hidden = !why.textContent;
          path.focus();
        }));
      const cancel = make("button", "qm-answer", "Cancel");
      cancel.dataset.answer = "cancel";
      cancel.addEventListener("click", () => answer({ question: q.number, confirmed: false }));
      buttons.append(ok, cancel);
      if (q.dialog.kind === "open" || q.dialog.kind === "save") {
        box.append(path);
        box.append(...folderList(q, path, why));
        box.append(why);
      }
      box.append(buttons);
    }
    boxKeys(box, buttons);
    shownQuestion = { number: q.number, overlay: overlay, fresh: true, before: before };
    return overlay;
  }

  function draw(s) {
    if (!s) return;
    current = s;
    const modal = new Set(s.modal);
    const seen = new Set();
    const shown = [];
    for (const f of s.forms) {
      if (!f.visible) continue;
      const w = windowFor(f);
      w.qmCaption.textContent = plain(f.caption) || f.name;
      if (w.qmMoved !== undefined && w.qmMoved !== f.moved) w.qmFollow = true;
      w.qmMoved = f.moved;
      w.qmForm = f;
      w.qmOpen.hidden = !f.document;
      w.qmBody.style.width = px(f.width);
      w.qmBody.style.height = px(f.height);
      w.classList.toggle("qm-modal", modal.has(f.id));
      w.classList.toggle("qm-busy", f.starting);
      w.qmBar.replaceChildren(menuBar(s.controls, f.id));
      seen.add(f.id);
      shown.push(w);
    }
    for (const [id, w] of windows) {
      if (!seen.has(id)) { w.remove(); if (w.qmOverlay) w.qmOverlay.remove(); windows.delete(id); }
    }
    const alive = new Set();
    for (const c of s.controls) {
      if (c.kind === "Menu" || c.kind === "Timer" || c.kind === "AccpacDataSource" ||
          c.kind === "CommonDialog" || c.kind === "ImageList" || c.kind === "AccpacFieldGroup") continue;
      const w = windows.get(c.form);
      if (!w) continue;
      const k = key(c);
      alive.add(k);
      let e = elements.get(k);
      if (!e) { e = createControl(c); elements.set(k, e); }
      if (e.parentNode !== w.qmBody) w.qmBody.append(e);
      updateControl(e, c);
    }
    for (const [k, e] of elements) {
      if (!alive.has(k)) { e.remove(); elements.delete(k); }
    }
    // Ordinary windows side by side, modal forms over them; an element is
    // moved only when its place changes (moving it would take its focus).
    if (!root.qmDesk) {
      root.qmDesk = make("div", "qm-windows");
      root.qmModal = make("div", "qm-modals");
      root.qmExtra = make("div", "qm-extra");
      root.append(root.qmDesk, root.qmModal, root.qmExtra);
    }
    for (const w of shown) {
      let parent = root.qmDesk;
      if (w.classList.contains("qm-modal")) {
        if (!w.qmOverlay) w.qmOverlay = make("div", "qm-overlay");
        if (w.qmOverlay.parentNode !== root.qmModal) root.qmModal.append(w.qmOverlay);
        parent = w.qmOverlay;
      } else if (w.qmOverlay) {
        w.qmOverlay.remove();
        w.qmOverlay = null;
      }
      if (w.parentNode !== parent) parent.append(w);
      if (parent === root.qmDesk && !w.qmPlaced) placeWindow(w);
      if (!w.qmFocused) focusFirstField(w);
    }
    // Labels of windows put on the page by this draw are measured now.
    for (const e of elements.values()) {
      if (e.qmControl && e.qmControl.kind === "Label" && e.qmFitted === undefined) fitLabel(e, e.qmControl);
      if (e.qmControl && e.qmControl.kind === "ComboBox" && e.qmListSeen === undefined) fitList(e, e.qmControl);
      if (e.qmList && !e.qmList.hidden && e.qmList.qmListSeen === undefined) fitList(e.qmList, e.qmControl);
    }
    fitDesk();
    for (const o of [...root.qmModal.children]) {
      if (!o.firstChild || !o.firstChild.classList.contains("qm-modal")) o.remove();
    }
    const extra = [popup(s), question(s)].filter((x) => x);
    if (extra.length !== root.qmExtra.children.length ||
        extra.some((x, i) => root.qmExtra.children[i] !== x)) {
      root.qmExtra.replaceChildren(...extra);
    }
    // The screens' own focus moves, once no box holds the focus (after the
    // focus an answered box gave back).
    if (!shownQuestion) {
      for (const w of shown) {
        if (!w.qmFollow) continue;
        w.qmFollow = false;
        followFocus(w, w.qmForm.focus);
      }
    }
    if (shownQuestion && shownQuestion.fresh) {
      shownQuestion.fresh = false;
      const box = shownQuestion.overlay.firstChild;
      if (box.qmFocus) box.qmFocus();
    }
    root.classList.toggle("qm-busy", s.pointer === 11);
    helpTabs(s);
    document.body.dataset.revision = s.revision;
  }

  // Each help page the desktop asks for (Help > Contents, F1) opens in a
  // tab of its own, once; those asked before the page loaded are not.
  let helpSeen = -1;
  function helpTabs(s) {
    const h = s.help;
    if (!h) return;
    if (helpSeen >= 0 && h.count > helpSeen && h.page) {
      window.open("/help/" + encodeURI(h.page), "_blank", "noopener");
    }
    helpSeen = h.count;
  }

  async function poll() {
    for (;;) {
      try {
        const r = await api("GET", "/api/snapshot?after=" + revision);
        if (r.status !== 200) { await new Promise((ok) => setTimeout(ok, 1000)); continue; }
        const s = await r.json();
        if (s.revision !== revision) {
          revision = s.revision;
          draw(s);
        }
      } catch (e) {
        await new Promise((ok) => setTimeout(ok, 1000));
      }
    }
  }
  poll();
})();
