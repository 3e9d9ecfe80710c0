/*
 * Swaps every token mark in a copy of the built-in HTML.
 */
#include "page.h"

namespace qmdesk {

std::string PageHtml(const std::string& token) {
  static const std::string kMark = "@TOKEN@";
  std::string html = kIndexHtml;
  // Resumes past the inserted token, so its own text is never rescanned.
  for (std::size_t at = html.find(kMark); at != std::string::npos;
       at = html.find(kMark, at + token.size())) {
    html.replace(at, kMark.size(), token);
  }
  return html;
}

}  // namespace qmdesk
