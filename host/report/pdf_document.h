// A PDF drawn with libharu: pages of text in the standard fonts (WinAnsi:
// the records' Windows-1252 bytes go in as they are), positions in points
// from the page's top left corner. Errors are collected, never thrown: a
// document that met one saves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::report {

enum class Align { kLeft, kRight, kCenter };

class PdfDocument {
 public:
  PdfDocument(double page_width, double page_height);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void NewPage();
  int pages() const { return pages_; }
  // Text in the box from x, `width` wide, with its top at y; a width of 0
  // leaves the text unbounded. `font` is a standard font's name; an unknown
  // name is Helvetica.
  void Text(double x, double y, double width, Align align, std::string_view font, double size,
            std::string_view text);
  // The width of a text in a font and size.
  double Width(std::string_view font, double size, std::string_view text);
  // `text` split into lines no wider than `width` (at blanks, else inside a
  // word); never drops a character but blanks at a break.
  std::vector<std::string> Wrap(std::string_view font, double size, double width,
                                std::string_view text);
  void Line(double x1, double y1, double x2, double y2);

  // The whole document; false when anything failed (*error says what).
  bool Save(std::vector<std::uint8_t>* out, std::string* error);

 private:
  void* Font(std::string_view name);
  void* doc_ = nullptr;   // HPDF_Doc
  void* page_ = nullptr;  // HPDF_Page
  double width_, height_;
  int pages_ = 0;
  unsigned long error_ = 0;
};

}  // namespace host::report
