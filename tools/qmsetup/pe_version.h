// The product version of a Windows program or library file (PE, 32 or 64
// bit), read from its version resource without any Windows function: the
// value "ProductVersion" of the string table of the first language and code
// page of the resource's translation table.
//
// Any bytes may come in: every offset and length is checked against the
// file, and a file that is cut short or malformed answers one of the fixed
// texts, never a crash or a read past the end.
#pragma once

#include <string>
#include <string_view>

namespace qmsetup {

// The fixed texts the reading gives instead of a version.
inline constexpr char kNoData[] = "< No Data Available >";  // no version resource
inline constexpr char kVersionError[] = "< Error retrieving version info >";
inline constexpr char kTranslationError[] = "< Error retrieving translation info >";
inline constexpr char kNoVersionInfo[] = "< No Version Info >";

// The version text of the file's bytes, or a fixed text: kNoData when the
// bytes hold no version resource (not a PE file, no resource section, no
// version entry); kVersionError when the resource or the value cannot be
// read; kTranslationError when the translation table is missing or shorter
// than 4 bytes; kNoVersionInfo when the value is shorter than 2 characters
// (its terminating zero counted).
std::string ProductVersion(std::string_view file);

}  // namespace qmsetup
