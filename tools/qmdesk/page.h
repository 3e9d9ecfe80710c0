// The page the desktop serves: its HTML, script and style, built into the
// binary (tools/qmdesk/page/, embedded by embed_page.cmake). The page loads
// nothing from elsewhere.
#pragma once

#include <string>

namespace qmdesk {

extern const char kIndexHtml[];
extern const char kAppJs[];
extern const char kAppCss[];

// The HTML with the run's token put where the page reads it (the token is
// hex digits).
std::string PageHtml(const std::string& token);

}  // namespace qmdesk
