// A statement import format as the readers take it: the fields of one
// QMZQBK row (QM0049) and of its QMZQBKDT record-type rows (QM0062), held in
// memory. The readers work on a copy made for one import run, so that the
// changes a run makes (rotated date masks, shifted positions, capped lengths)
// never reach another run or the stored rows.
//
// Texts are Windows-1252 bytes, trailing blanks cut. Positions are as the
// rows store them: an offset (0-based field number of a delimited file, or
// character position of a fixed-width line) and a length; an item is
// present when its offset is 0 or more and its length above 0. Any value is
// accepted: a negative or huge position reads nothing, never outside a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::matching::statements {

// SWRECTYPES: the file kind.
enum class FileKind : std::int16_t {
  kSingleLayout = 0, kTypedRecords = 1, kBai2 = 2, kOfx = 3, kMt940 = 4,
};

// IMPRULES of a record-type row.
enum class RowRule : std::int16_t {
  kSkipByValue = 0, kSkipByCode = 1, kCodeRow = 2, kDefaultRow = 3, kValueRow = 4,
  kReferenceCodeRow = 5, kRecordTypePositions = 6,
};

// An item's place: offset and length.
struct Position {
  std::int16_t offset = 0;
  std::int16_t length = 0;
  bool Present() const { return offset >= 0 && length > 0; }
};

// The QMZQBK fields the readers use (QM0049 holds the rest for the screens).
struct StatementFormat {
  std::int16_t bankno = 0;
  std::int16_t format = 0;  // FORMAT: 1 delimited, other values fixed width
  std::int16_t hdrstoskip = 0;
  std::int16_t swrectypes = 0;
  std::int16_t offimprecs = 0;
  bool swamtsign = false;
  std::string fmtdate;  // 12
  std::int16_t fmtamount = 0;
  Position date, amountd, amountc, ref, desc, desc1, desc2, trans, stmtno, sign, bankacctpos;
  Position stmyear;
  std::string bankacct;    // 30
  std::string trnrectype;  // 20
  std::int16_t formatref = 0;
  std::int16_t formattran = 0;
  bool swchkdate = false;
  std::string creditsign;  // 2
  std::string starttran[3], endtran[3];  // 30 each
  std::int16_t lentrimtrn = 0;
  std::int16_t lentrimref = 0;
  // The format check of a file before its import: lines skipped, the
  // field or offset and length of the text checked, how (0 equal to the
  // value, 1 a date, 2 the value anywhere in a line) and the value.
  std::int16_t chkfmtskip = 0, chkfmtofst = 0, chkfmtlen = 0, chkfmttype = 0;
  std::string chkfmtvald;  // 30

  bool Delimited() const { return format == 1; }
  FileKind Kind() const { return static_cast<FileKind>(swrectypes); }
};

// The QMZQBKDT fields the readers use.
struct RecordTypeRow {
  std::int16_t bankno = 0;
  std::int32_t cntbank = 0;
  std::string transcode;   // 30, "N/A": any
  std::string recordtype;  // 20, "N/A": none
  Position skip;           // SKIPOFFSET, SKIPLENGTH
  std::string skipvalue;   // 30
  std::int16_t imprules = 0;
  Position ref, desc, desc1, desc2, trans;
  char midreffrom = ' ', midrefto = ' ';
  Position midref, middesc, middsc1, middsc2;  // windows within reference and descriptions
  Position date, amountd, amountc, stmtno, sign, bankacctpos;
  std::int16_t formatref = 0;
  bool swnegamt = false;
};

}  // namespace qm::matching::statements
