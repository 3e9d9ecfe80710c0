// The Clear screen's audit lists' tab and the record's field changes: the
// bank range reloads the list, each audit list's switch offers the last
// number it clears through (none: the switch is off), the registers' switch
// the registers, and the tab shown its controls.
#include "clear_screen.h"

#include <utility>

#include "QMBCTL/layout.h"
#include "QMPERR/layout.h"
#include "QMPJHD/layout.h"
#include "clear_screen_parts.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace core = host::core;
using ui::Value;
using namespace clear_parts;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMPERR = qm::setup::QMPERR;
namespace QMPJHD = qm::transactions::QMPJHD;

namespace {

// The posting sequence that both audit lists' views number their entries by.
constexpr const char* kPostSequence =
    (static_cast<void>(QMPERR::POSTSEQ), QM_FIELD(QMPJHD, POSTSEQ));

}  // namespace

void ClearScreen::FieldChanged(const std::string& field) {
  if (field == QM_FIELD(QMCLRE, BANKFROM) || field == QM_FIELD(QMCLRE, BANKTO)) {
    LoadBankSelection();
    control().SetFocus(*list_);
    desktop().DoEvents();
  } else if (field == QM_FIELD(QMCLRE, CLEARPJNL)) {
    LastNumber("dsQMPJHD", QM_FIELD(QMCLRE, CLEARPJNL), QM_FIELD(QMCLRE, THRPJNLSEQ));
  } else if (field == QM_FIELD(QMCLRE, CLEARPERR)) {
    LastNumber("dsQMPERR", QM_FIELD(QMCLRE, CLEARPERR), QM_FIELD(QMCLRE, THRPERRSEQ));
  } else if (field == QM_FIELD(QMCLRE, CLEARBATCH)) {
    LastBatch();
  } else if (field == QM_FIELD(QMCLRE, CLEARREG)) {
    RegisterSwitches();
  }
}

// The last posting sequence of `source` offered as the number; none (0):
// the switch is disabled.
void ClearScreen::LastNumber(const char* source, const char* switch_field, const char* number) {
  ui::DataSource& clearing = ds("dsQMCLRE");
  const bool on = clearing.FieldValue(switch_field).Int() != 0;
  try {
    clearing.Put(number, Value(0), true);
    if (on) {
      ui::DataSource& list = ds(source);
      list.Init();
      list.Browse("", true);
      if (list.GoBottom()) clearing.Put(number, list.FieldValue(kPostSequence), true);
      if (clearing.FieldValue(number).Int() == 0) {
        PutControl(Fec(switch_field).c_str(), Value(0));
        clearing.Put(switch_field, Value(0), true);
        Enable(Fec(switch_field).c_str(), false);
      }
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  Enable(Fec(number).c_str(), clearing.FieldValue(switch_field).Int() != 0);
}

void ClearScreen::LastBatch() {
  ui::DataSource& clearing = ds("dsQMCLRE");
  const bool on = clearing.FieldValue(QM_FIELD(QMCLRE, CLEARBATCH)).Int() != 0;
  try {
    clearing.Put(QM_FIELD(QMCLRE, THRBATCHID), Value("000000"), true);
    if (on) {
      ui::DataSource& batches = ds("dsQMBCTL");
      batches.Init();
      batches.Browse(clear_parts::ClearableBatchesFilter(), true);
      if (batches.GoBottom()) {
        clearing.Put(QM_FIELD(QMCLRE, THRBATCHID), batches.FieldValue(QM_FIELD(QMBCTL, BATCHID)),
                     true);
      } else {
        PutControl(Fec(QM_FIELD(QMCLRE, CLEARBATCH)).c_str(), Value(0));
        clearing.Put(QM_FIELD(QMCLRE, CLEARBATCH), Value(0), true);
        Enable(Fec(QM_FIELD(QMCLRE, CLEARBATCH)).c_str(), false);
      }
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  Enable(Fec(QM_FIELD(QMCLRE, THRBATCHID)).c_str(),
         clearing.FieldValue(QM_FIELD(QMCLRE, CLEARBATCH)).Int() != 0);
}

void ClearScreen::RegisterSwitches() {
  ui::DataSource& clearing = ds("dsQMCLRE");
  const bool on = clearing.FieldValue(QM_FIELD(QMCLRE, CLEARREG)).Int() != 0;
  for (const char* field : kRegisterSwitches) {
    if (!on) {
      PutControl(Fec(field).c_str(), Value(0));
      try {
        clearing.Put(field, Value(0), true);
      } catch (const ui::UiException&) {
        messages().ShowErrors();
      }
    }
    Enable(Fec(field).c_str(), on);
  }
}

void ClearScreen::TabChanged() {
  const int tab = control().Item("SSTab1").Get(ui::props::kTab).Int();
  for (const auto& [name, on] : {std::pair{"frameRange", tab == 0}, std::pair{"avlcQMCLRE", tab == 0},
                                 std::pair{"frameAuditLists", tab == 1}}) {
    // A control of another tab is off the page.
    control().Item(name).Set(ui::props::kVisible, on);
    control().Item(name).Set(ui::props::kEnabled, on);
  }
  control().SetFocus(control().Item(tab == 0 ? "frameRange" : "frameAuditLists"));
}

}  // namespace screens::clearing
