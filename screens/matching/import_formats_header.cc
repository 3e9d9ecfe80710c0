// The import formats screen's format header: its frames with their fields
// and the display masks what is typed or picked into them must fit.
#include <string>
#include <utility>
#include <vector>

#include "QMZQBK/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "host/core/mask.h"
#include "import_formats_parts.h"

namespace screens::matching::import_formats_parts {

namespace QMZQBK = qm::matching::QMZQBK;

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Order counts: the screen fills each frame column by column in field order and
// reaches frameFields as entry 1, so a frame put before it would change which fields a locked
// screen disables. With 27 fields in three columns, OFFDATE, SWAMTSIGN and ENDTRAN3 head the
// columns.
const std::vector<HeaderFrame>& HeaderFrames() {
  static const std::vector<HeaderFrame> frames = {
      {"frameVerify",
       kVerifyFrame,
       kMargin * 2,
       kHeaderTop + 240,
       kLeftWidth,
       1,
       {{QM_FIELD(QMZQBK, CHKFMTSKIP)},
        {QM_FIELD(QMZQBK, CHKFMTOFST)},
        {QM_FIELD(QMZQBK, CHKFMTLEN)},
        {QM_FIELD(QMZQBK, CHKFMTTYPE)},
        {QM_FIELD(QMZQBK, CHKFMTVALD), "fecQMZQBK_CHKFMTVALID"}}},
      {"frameFields",
       kFieldsFrame,
       kRightLeft,
       kHeaderTop + 240,
       kRightWidth,
       3,
       {{QM_FIELD(QMZQBK, OFFDATE)},    {QM_FIELD(QMZQBK, LENDATE)},
        {QM_FIELD(QMZQBK, FMTDATE)},    {QM_FIELD(QMZQBK, OFFAMOUNTD)},
        {QM_FIELD(QMZQBK, LENAMOUNTD)}, {QM_FIELD(QMZQBK, FMTAMOUNT)},
        {QM_FIELD(QMZQBK, CREDITSIGN)}, {QM_FIELD(QMZQBK, OFFAMOUNTC)},
        {QM_FIELD(QMZQBK, LENAMOUNTC)}, {QM_FIELD(QMZQBK, SWAMTSIGN)},
        {QM_FIELD(QMZQBK, OFFREF)},     {QM_FIELD(QMZQBK, LENREF)},
        {QM_FIELD(QMZQBK, FORMATREF)},  {QM_FIELD(QMZQBK, LENTRIMREF)},
        {QM_FIELD(QMZQBK, OFFTRANS)},   {QM_FIELD(QMZQBK, LENTRANS)},
        {QM_FIELD(QMZQBK, FORMATTRAN)}, {QM_FIELD(QMZQBK, LENTRIMTRN)},
        {QM_FIELD(QMZQBK, ENDTRAN3)},   {QM_FIELD(QMZQBK, OFFSTMTNO)},
        {QM_FIELD(QMZQBK, LENSTMTNO)},  {QM_FIELD(QMZQBK, OFFSIGN)},
        {QM_FIELD(QMZQBK, LENSIGN)},    {QM_FIELD(QMZQBK, OFFBANKNO)},
        {QM_FIELD(QMZQBK, LENBANKNO)},  {QM_FIELD(QMZQBK, OFFSTMYEAR)},
        {QM_FIELD(QMZQBK, LENSTMYEAR)}}},
      {"frameGeneral",
       kGeneralFrame,
       kMargin * 2,
       kHeaderTop + 3780,
       kRightLeft + kRightWidth - kMargin * 2,
       3,
       {{QM_FIELD(QMZQBK, HDRSTOSKIP), "fecQMZQDF_HDRSTOSKIP"},
        {QM_FIELD(QMZQBK, BANKACCT)},
        {QM_FIELD(QMZQBK, SWCHKDATE)},
        {QM_FIELD(QMZQBK, SWRECTYPES)},
        {QM_FIELD(QMZQBK, OFFIMPRECS)},
        {QM_FIELD(QMZQBK, TRNRECTYPE)},
        {QM_FIELD(QMZQBK, STARTTRAN1)},
        {QM_FIELD(QMZQBK, ENDTRAN1)},
        {QM_FIELD(QMZQBK, STARTTRAN2)},
        {QM_FIELD(QMZQBK, ENDTRAN2)}}},
  };
  return frames;
}

// The display masks of header fields: what is typed or picked into them
// must fit (the verify value any 30 characters, the negative ranges' codes
// at most four digits).
namespace {

// Keyed by field name, not by control name: the verify value is CHKFMTVALD here, while its control
// is fecQMZQBK_CHKFMTVALID.
constexpr std::pair<const char*, const char*> kHeaderMasks[] = {
    {QM_FIELD(QMZQBK, CHKFMTVALD), "%-30n"},
    {QM_FIELD(QMZQBK, STARTTRAN1), "%-4d"},
    {QM_FIELD(QMZQBK, ENDTRAN1), "%-4d"},
    {QM_FIELD(QMZQBK, STARTTRAN2), "%-4d"},
    {QM_FIELD(QMZQBK, ENDTRAN2), "%-4d"}};

}  // namespace

bool FitsMask(const std::string& field, const std::string& text) {
  for (const auto& [name, mask_text] : kHeaderMasks) {
    if (field != name) continue;
    host::core::Mask mask;
    // The mask has to parse before it can check anything; one that does not parse refuses every
    // text. The first row with the field's name decides.
    return host::core::Mask::Parse(mask_text, &mask) == 0 && mask.Check(text);
  }
  // A field without a row takes any text, as the offsets and lengths do.
  return true;
}

// Build names the header's controls through this and later lookups go through it too, so both
// sides agree: OFFDATE gives fecQMZQBK_OFFDATE, while HDRSTOSKIP carries its own name,
// fecQMZQDF_HDRSTOSKIP.
std::string ControlOf(const HeaderField& f) {
  return f.name != nullptr ? std::string(f.name) : "fecQMZQBK_" + std::string(f.field);
}

}  // namespace screens::matching::import_formats_parts
