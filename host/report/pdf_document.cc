/*
 * Draws text and lines on libharu pages and hands back the finished PDF as bytes. NewPage must
 * come first, since Text and Line do nothing without a current page; both turn the callers'
 * distances from the top into PDF's bottom-up coordinates by subtracting from the page height.
 * Errors that libharu reports gather in one slot while drawing carries on, and Save gives out
 * bytes only if that slot is still zero. Alignment and wrapping both measure with Width, so they
 * agree on how long a text is.
 */
#include "pdf_document.h"

#include <hpdf.h>

#include <array>
#include <cstdio>

namespace host::report {

namespace {

// Only the first error is kept, as later ones may merely follow from it.
void OnError(HPDF_STATUS error, HPDF_STATUS, void* data) {
  auto* slot = static_cast<unsigned long*>(data);
  if (*slot == 0) *slot = error;
}

constexpr std::array<const char*, 14> kStandardFonts = {
    "Helvetica",   "Helvetica-Bold",   "Helvetica-Oblique",   "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",       "Times-Italic",        "Times-BoldItalic",
    "Courier",     "Courier-Bold",     "Courier-Oblique",     "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

// libharu takes texts up to a zero byte: one inside a record ends it there.
std::string CText(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

}  // namespace

PdfDocument::PdfDocument(double page_width, double page_height)
    : width_(page_width), height_(page_height) {
  // libharu holds the address of error_ for its callback, so the object must stay where it was
  // built; the deleted copy operations ensure that.
  HPDF_Doc doc = HPDF_New(OnError, &error_);
  doc_ = doc;
  if (doc != nullptr) HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  else error_ = 1;
}

PdfDocument::~PdfDocument() {
  if (doc_ != nullptr) HPDF_Free(static_cast<HPDF_Doc>(doc_));
}

void* PdfDocument::Font(std::string_view name) {
  const char* chosen = "Helvetica";
  for (const char* f : kStandardFonts)
    if (name == f) chosen = f;
  // Symbol and ZapfDingbats have their own encodings.
  const bool own = std::string_view(chosen) == "Symbol" || std::string_view(chosen) == "ZapfDingbats";
  return HPDF_GetFont(static_cast<HPDF_Doc>(doc_), chosen, own ? nullptr : "WinAnsiEncoding");
}

void PdfDocument::NewPage() {
  if (doc_ == nullptr) return;
  HPDF_Page page = HPDF_AddPage(static_cast<HPDF_Doc>(doc_));
  page_ = page;
  // With page_ now null, Text and Line skip their work, and the failed page is not counted.
  if (page == nullptr) return;
  HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width_));
  HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height_));
  ++pages_;
}

double PdfDocument::Width(std::string_view font, double size, std::string_view text) {
  if (doc_ == nullptr) return 0;
  HPDF_Font f = static_cast<HPDF_Font>(Font(font));
  if (f == nullptr) return 0;
  const std::string t = CText(text);
  const HPDF_TextWidth w =
      HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(t.data()), static_cast<HPDF_UINT>(t.size()));
  // Font widths are in thousandths of the font size: 5000 units at size 9 make 45 points.
  return w.width * size / 1000.0;
}

void PdfDocument::Text(double x, double y, double width, Align align, std::string_view font,
                       double size, std::string_view text) {
  if (page_ == nullptr || text.empty()) return;
  HPDF_Page page = static_cast<HPDF_Page>(page_);
  HPDF_Font f = static_cast<HPDF_Font>(Font(font));
  if (f == nullptr) return;
  const std::string t = CText(text);
  double left = x;
  // For a box at 100 that is 50 wide and a text of 30, right alignment starts at 120 and centring
  // at 110. A text wider than its box is not clipped: right-aligned, it starts left of x.
  if (width > 0 && align != Align::kLeft) {
    const double w = Width(font, size, t);
    left = align == Align::kRight ? x + width - w : x + (width - w) / 2;
  }
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, f, static_cast<HPDF_REAL>(size));
  // The baseline sits the font's ascent below the box's top.
  const double ascent = HPDF_Font_GetAscent(f) * size / 1000.0;
  HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(left),
                    static_cast<HPDF_REAL>(height_ - y - ascent), t.c_str());
  HPDF_Page_EndText(page);
}

std::vector<std::string> PdfDocument::Wrap(std::string_view font, double size, double width,
                                           std::string_view text) {
  std::vector<std::string> lines;
  std::string rest(text);
  while (!rest.empty()) {
    if (width <= 0 || Width(font, size, rest) <= width) {
      lines.push_back(rest);
      break;
    }
    // The longest head that fits, at least one character.
    std::size_t fit = 1;
    // Grows the head byte by byte; in WinAnsi a byte is a whole character, so a cut cannot split
    // one.
    while (fit < rest.size() && Width(font, size, std::string_view(rest).substr(0, fit + 1)) <= width)
      ++fit;
    // The search starts at the first character that did not fit, so a blank just after a fitting
    // word counts: "ab cd" with room for two characters breaks after "ab". Without a usable blank
    // the word itself is cut. Either way cut is at least 1, so each round shortens rest and the
    // loop ends.
    std::size_t cut = rest.rfind(' ', fit);
    if (cut == std::string::npos || cut == 0) cut = fit;
    std::string head = rest.substr(0, cut);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    std::size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    lines.push_back(head);
    rest.erase(0, next);
  }
  // An empty text still gives one empty line, so callers can rely on at least one.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

void PdfDocument::Line(double x1, double y1, double x2, double y2) {
  if (page_ == nullptr) return;
  HPDF_Page page = static_cast<HPDF_Page>(page_);
  HPDF_Page_SetLineWidth(page, 0.5);
  HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(height_ - y1));
  HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(height_ - y2));
  HPDF_Page_Stroke(page);
}

bool PdfDocument::Save(std::vector<std::uint8_t>* out, std::string* error) {
  HPDF_Doc doc = static_cast<HPDF_Doc>(doc_);
  if (doc != nullptr && error_ == 0) {
    // HPDF_GetContents saves the document to memory and copies it out.
    HPDF_UINT32 size = 0;
    if (HPDF_SaveToStream(doc) == HPDF_OK) size = HPDF_GetStreamSize(doc);
    out->assign(size, 0);
    // Goes in as the room in the buffer and comes back as the bytes copied; a short copy counts as
    // failure. error_ is tested again because saving itself can report an error.
    HPDF_UINT32 got = size;
    if (size > 0 && HPDF_GetContents(doc, out->data(), &got) == HPDF_OK && got == size &&
        error_ == 0)
      return true;
  }
  if (error != nullptr) {
    char code[32];
    std::snprintf(code, sizeof code, "0x%04lX", error_);
    *error = std::string("The PDF could not be drawn (libharu error ") + code + ").";
  }
  out->clear();
  return false;
}

}  // namespace host::report
