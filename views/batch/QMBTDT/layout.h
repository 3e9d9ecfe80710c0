// QM0011 entry detail lines (table QMBTDT): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields; the computed
// fields follow them (from 154).
#pragma once

#include <cstdint>

namespace qm::batch {

// Fields 93 to 150: the recoverable, expensed and allocated tax amounts an
// entry detail line carries, number for number those of the history detail
// lines QM0024 too (QMHSDT/layout.h).
namespace detail_tax_share_fields {
// The block continues from PROCESSCMD, 92, and REVUNIQ resumes at 151, so a field inserted or
// dropped here shifts the later stored fields and the computed ones too. Tax slot n of a run of
// five is the run's first number plus n - 1: slot 3 here is 93 + 2 = 95.
inline constexpr std::int32_t AMTTAXREC1 = 93;
inline constexpr std::int32_t AMTTAXREC2 = 94;
inline constexpr std::int32_t AMTTAXREC3 = 95;
inline constexpr std::int32_t AMTTAXREC4 = 96;
inline constexpr std::int32_t AMTTAXREC5 = 97;
inline constexpr std::int32_t AMTTAXEXP1 = 98;
inline constexpr std::int32_t AMTTAXEXP2 = 99;
inline constexpr std::int32_t AMTTAXEXP3 = 100;
inline constexpr std::int32_t AMTTAXEXP4 = 101;
inline constexpr std::int32_t AMTTAXEXP5 = 102;
// A single field between two runs of five. From here on the distance between runs is not always
// five, so a slot number must be worked out from its own run's first constant.
inline constexpr std::int32_t AMTTAXTOBE = 103;
// Easily confused with AMTTAX1 (59) and AMTTAXREC1 (93). All are plain std::int32_t, so the
// compiler does not notice when one is used for another.
inline constexpr std::int32_t TXAMT1RC = 104;
inline constexpr std::int32_t TXAMT2RC = 105;
inline constexpr std::int32_t TXAMT3RC = 106;
inline constexpr std::int32_t TXAMT4RC = 107;
inline constexpr std::int32_t TXAMT5RC = 108;
inline constexpr std::int32_t TXTOTRC = 109;
inline constexpr std::int32_t TXALLRC = 110;
// In the RC fields the EXP run comes before the REC run, the reverse of 93 to 102 above and of the
// HC fields below. Code that steps from REC to EXP by adding five works there, but not here.
inline constexpr std::int32_t TXEXP1RC = 111;
inline constexpr std::int32_t TXEXP2RC = 112;
inline constexpr std::int32_t TXEXP3RC = 113;
inline constexpr std::int32_t TXEXP4RC = 114;
inline constexpr std::int32_t TXEXP5RC = 115;
inline constexpr std::int32_t TXREC1RC = 116;
inline constexpr std::int32_t TXREC2RC = 117;
inline constexpr std::int32_t TXREC3RC = 118;
inline constexpr std::int32_t TXREC4RC = 119;
inline constexpr std::int32_t TXREC5RC = 120;
inline constexpr std::int32_t TXBSE1HC = 121;
inline constexpr std::int32_t TXBSE2HC = 122;
inline constexpr std::int32_t TXBSE3HC = 123;
inline constexpr std::int32_t TXBSE4HC = 124;
inline constexpr std::int32_t TXBSE5HC = 125;
inline constexpr std::int32_t TXREC1HC = 126;
inline constexpr std::int32_t TXREC2HC = 127;
inline constexpr std::int32_t TXREC3HC = 128;
inline constexpr std::int32_t TXREC4HC = 129;
inline constexpr std::int32_t TXREC5HC = 130;
inline constexpr std::int32_t TXEXP1HC = 131;
inline constexpr std::int32_t TXEXP2HC = 132;
inline constexpr std::int32_t TXEXP3HC = 133;
inline constexpr std::int32_t TXEXP4HC = 134;
inline constexpr std::int32_t TXEXP5HC = 135;
// The field without a slot digit comes first and its five slots follow, so slot n is 136 + n:
// TXALL4HC is 140. The RC fields have only the undigited one (TXALLRC), the TC fields only the
// five slots.
inline constexpr std::int32_t TXALLHC = 136;
inline constexpr std::int32_t TXALL1HC = 137;
inline constexpr std::int32_t TXALL2HC = 138;
inline constexpr std::int32_t TXALL3HC = 139;
inline constexpr std::int32_t TXALL4HC = 140;
inline constexpr std::int32_t TXALL5HC = 141;
inline constexpr std::int32_t TXALL1TC = 142;
inline constexpr std::int32_t TXALL2TC = 143;
inline constexpr std::int32_t TXALL3TC = 144;
inline constexpr std::int32_t TXALL4TC = 145;
inline constexpr std::int32_t TXALL5TC = 146;
// Four single fields told apart by their last two letters, not by a tax slot; adding to 147 moves
// to another suffix.
inline constexpr std::int32_t TXEXCLTC = 147;
inline constexpr std::int32_t TXEXCLHC = 148;
inline constexpr std::int32_t TXEXCLBC = 149;
inline constexpr std::int32_t TXEXCLMC = 150;
}  // namespace detail_tax_share_fields

namespace QMBTDT {

// A pointer to characters: compare the text, since == on two such pointers compares addresses.
inline constexpr const char* kRotoId = "QM0011";
inline constexpr const char* kTable = "QMBTDT";

// The first three numbers are the same in the optional-field values of a line (QMBTDTO), which
// declares its own constants for them and passes its DETAILNO to optional_value_stored.
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
inline constexpr std::int32_t SRCECODE = 4;
inline constexpr std::int32_t TEXTDESC = 5;
inline constexpr std::int32_t ACCTID = 6;
inline constexpr std::int32_t TAXCODE = 7;
inline constexpr std::int32_t TAXTYPE = 8;
inline constexpr std::int32_t TAXPERCNT = 9;
inline constexpr std::int32_t TAXAMOUNT = 10;
inline constexpr std::int32_t DTLAMOUNT = 11;
inline constexpr std::int32_t QUANTITY = 12;
inline constexpr std::int32_t COMMENTS = 13;
inline constexpr std::int32_t RCPTNO = 14;
inline constexpr std::int32_t SWCASH = 15;
inline constexpr std::int32_t RCPTDESC = 16;
inline constexpr std::int32_t MISCCODE = 17;
inline constexpr std::int32_t MISCBKLINE = 18;
inline constexpr std::int32_t RCPTENTRY = 19;
inline constexpr std::int32_t ACCTIDUF = 20;
// The header's ValidNoDetails reads this from the first line as a 16-bit integer and refuses a
// count above 1 when it is kAllocationOutsideTotals.
inline constexpr std::int32_t ALLOCMODE = 21;
inline constexpr std::int32_t ACCTDESC = 22;
inline constexpr std::int32_t ACCTQTYSW = 23;
inline constexpr std::int32_t ACCTTAX = 24;
inline constexpr std::int32_t ACCTTAXUF = 25;
inline constexpr std::int32_t TAXDESC = 26;
inline constexpr std::int32_t TAXQTYSW = 27;
inline constexpr std::int32_t ADJAMOUNT = 28;
inline constexpr std::int32_t SWJOB = 29;
// FirstDetailOf in the header reads this and CREDITAMT as 10-byte packed decimals with three
// places. A line is a receipt only when the credit is not zero and the debit is: debit 0 with
// credit 125.500 is one, amounts on both sides are not.
inline constexpr std::int32_t DEBITAMT = 30;
inline constexpr std::int32_t CREDITAMT = 31;
// ValidEntryType in the header puts 1 here for an A/P or A/R entry with at most one line, after it
// has put ENTRYTYPE. The order of the puts is therefore not the order of the numbers.
inline constexpr std::int32_t SWALLOCATE = 32;
inline constexpr std::int32_t PJCAMT = 33;
inline constexpr std::int32_t PJCDISC = 34;
inline constexpr std::int32_t ENTRYTYPE = 35;
inline constexpr std::int32_t DOCNUMBER = 36;
inline constexpr std::int32_t TOTTAX = 37;
inline constexpr std::int32_t SWMANLTX = 38;
// Eight runs of five start here and end at 78, without a gap. Slot n of run k, counting k from 0,
// is 39 + 5k + (n - 1): RATETAX is run 3, so RATETAX2 is 39 + 15 + 1 = 55.
inline constexpr std::int32_t BASETAX1 = 39;
inline constexpr std::int32_t BASETAX2 = 40;
inline constexpr std::int32_t BASETAX3 = 41;
inline constexpr std::int32_t BASETAX4 = 42;
inline constexpr std::int32_t BASETAX5 = 43;
inline constexpr std::int32_t TAXCLASS1 = 44;
inline constexpr std::int32_t TAXCLASS2 = 45;
inline constexpr std::int32_t TAXCLASS3 = 46;
inline constexpr std::int32_t TAXCLASS4 = 47;
inline constexpr std::int32_t TAXCLASS5 = 48;
inline constexpr std::int32_t SWTAXINCL1 = 49;
inline constexpr std::int32_t SWTAXINCL2 = 50;
inline constexpr std::int32_t SWTAXINCL3 = 51;
inline constexpr std::int32_t SWTAXINCL4 = 52;
inline constexpr std::int32_t SWTAXINCL5 = 53;
inline constexpr std::int32_t RATETAX1 = 54;
inline constexpr std::int32_t RATETAX2 = 55;
inline constexpr std::int32_t RATETAX3 = 56;
inline constexpr std::int32_t RATETAX4 = 57;
inline constexpr std::int32_t RATETAX5 = 58;
inline constexpr std::int32_t AMTTAX1 = 59;
inline constexpr std::int32_t AMTTAX2 = 60;
inline constexpr std::int32_t AMTTAX3 = 61;
inline constexpr std::int32_t AMTTAX4 = 62;
inline constexpr std::int32_t AMTTAX5 = 63;
inline constexpr std::int32_t MISCTAX1 = 64;
inline constexpr std::int32_t MISCTAX2 = 65;
inline constexpr std::int32_t MISCTAX3 = 66;
inline constexpr std::int32_t MISCTAX4 = 67;
inline constexpr std::int32_t MISCTAX5 = 68;
inline constexpr std::int32_t GLTAXAMT1 = 69;
inline constexpr std::int32_t GLTAXAMT2 = 70;
inline constexpr std::int32_t GLTAXAMT3 = 71;
inline constexpr std::int32_t GLTAXAMT4 = 72;
inline constexpr std::int32_t GLTAXAMT5 = 73;
inline constexpr std::int32_t BKTAXAMT1 = 74;
inline constexpr std::int32_t BKTAXAMT2 = 75;
inline constexpr std::int32_t BKTAXAMT3 = 76;
inline constexpr std::int32_t BKTAXAMT4 = 77;
inline constexpr std::int32_t BKTAXAMT5 = 78;
// The INCTX fields run TC, GL, BK, MS, while the amounts from 83 run MISC, GL, BK. GL and BK lie
// four apart in the two groups, but that offset does not hold for the others.
inline constexpr std::int32_t TCAMTINCTX = 79;
inline constexpr std::int32_t GLAMTINCTX = 80;
inline constexpr std::int32_t BKAMTINCTX = 81;
inline constexpr std::int32_t MSAMTINCTX = 82;
inline constexpr std::int32_t MISCAMOUNT = 83;
inline constexpr std::int32_t GLAMOUNT = 84;
inline constexpr std::int32_t BKAMOUNT = 85;
inline constexpr std::int32_t TOTAPPLAMT = 86;
inline constexpr std::int32_t TOTAPPLDSC = 87;
inline constexpr std::int32_t TOTUNAPPL = 88;
inline constexpr std::int32_t PJCCOST = 89;
inline constexpr std::int32_t NOSUBDETL = 90;
inline constexpr std::int32_t VALUES = 91;
inline constexpr std::int32_t PROCESSCMD = 92;
using namespace detail_tax_share_fields;
// The using directive above lets callers write QMBTDT::TXALLRC for a shared field. A constant of
// the same name declared directly in this namespace would hide the shared one from such callers
// without an error.
inline constexpr std::int32_t REVUNIQ = 151;
inline constexpr std::int32_t NEWREVUNIQ = 152;
inline constexpr std::int32_t RVDETAILNO = 153;
// The first computed field is the last stored number plus one, 153 + 1, so a new stored field
// moves all the numbers from here down.
inline constexpr std::int32_t SWNODEFS = 154;
inline constexpr std::int32_t QMBTHDRVH = 155;
inline constexpr std::int32_t QMBTHDVW = 156;
inline constexpr std::int32_t QMBTSDRVH = 157;
inline constexpr std::int32_t QMBTSDVW = 158;
// Number, description and function, in the order in which the header view lists its own fields of
// these names in kMirror.
inline constexpr std::int32_t QMERRNUM = 159;
inline constexpr std::int32_t QMERRDESC = 160;
inline constexpr std::int32_t QMERRFUNC = 161;
inline constexpr std::int32_t SWNOTAXVAL = 162;
inline constexpr std::int32_t SWREFUND = 163;
inline constexpr std::int32_t SWZEROENT = 164;
inline constexpr std::int32_t SWAUTALLOC = 165;
inline constexpr std::int32_t SWINCLDISC = 166;
inline constexpr std::int32_t SWIGNORE = 167;

}  // namespace QMBTDT
}  // namespace qm::batch
