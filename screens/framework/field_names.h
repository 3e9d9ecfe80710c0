// A view's field named by a screen through the view's layout.h:
// QM_FIELD(qm::setup::QMSRCE, SRCECODE) is "SRCECODE". The constant must
// exist, so a misspelt or removed field fails the build rather than the
// screen at run time; the view's layout test checks that each constant's
// name is the name the running view gives its number, so the text is the
// one the data source, its events and the control names answer to.
#pragma once

#include <string>
#include <string_view>

#define QM_FIELD(layout, field) (static_cast<void>(layout::field), #field)

// The n-th field of a family the layout numbers from 1 (TAXCLASS1 ...
// TAXCLASS5, TXAU1DESC ... TXAU5DESC, ENDDATE1 ... ENDDATE13): the stem,
// the number and the tail, QM_FIELD_N(QMBTHD, TXAU, DESC, n). The family's
// first field must be in the layout, as QM_FIELD's field must.
#define QM_FIELD_N(layout, stem, tail, n) \
  (static_cast<void>(layout::stem##1##tail), ::screens::framework::NumberedField(#stem, n, #tail))

// A family's stem, for a callee that puts the number after it itself:
// QM_FIELD_STEM(QMZQDF, TAXCLASS) is "TAXCLASS" when TAXCLASS1 is a field.
#define QM_FIELD_STEM(layout, stem) (static_cast<void>(layout::stem##1), #stem)

// A field's name split after a block's prefix, for a name a screen puts
// together from a block it chooses at run time: the entry header's rate
// blocks BK2GL, BT2GL and MS2GL each have CURHM, RTTYP, ... RATE.
// QM_FIELD_TAIL(QMBTHD, BT2GL, RATE) is "RATE" and QM_FIELD_HEAD(QMBTHD,
// BT2GL, RATE) is "BT2GL", each when BT2GLRATE is in the layout.
#define QM_FIELD_TAIL(layout, head, tail) (static_cast<void>(layout::head##tail), #tail)
#define QM_FIELD_HEAD(layout, head, tail) (static_cast<void>(layout::head##tail), #head)

// A view's field as a report's formula names it, by the view's table:
// QM_REPORT_FIELD(QMTRHD, BANKCODE) is "{QMTRHD.BANKCODE}". The layout is
// named by its table's name (QMTRHD, not an alias such as Trhd): the build
// fails when the two differ. ReportField names a field of a table chosen at
// run time.
#define QM_REPORT_FIELD(layout, field)                                                   \
  (static_cast<void>(layout::field),                                                     \
   static_cast<void>(::screens::framework::SameName(layout::kTable, #layout)), "{" #layout \
   "." #field "}")

namespace screens::framework {

// Whether the layout's table is the name it is spelt by (a constant
// expression only when it is).
consteval bool SameName(const char* table, const char* spelt) {
  for (; *table != '\0' || *spelt != '\0'; ++table, ++spelt) {
    if (*table != *spelt) throw "a report field's layout is not spelt as its table";
  }
  return true;
}

inline std::string ReportField(std::string_view table, std::string_view field) {
  std::string name = "{";
  name += table;
  name += '.';
  name += field;
  name += '}';
  return name;
}

inline std::string NumberedField(std::string_view stem, int n, std::string_view tail) {
  std::string name(stem);
  name += std::to_string(n);
  name += tail;
  return name;
}

}  // namespace screens::framework
