// The resource object of a language library (`Localizer`): a screen reads its
// title, captions, lists and messages, its icon and its layout lists by
// number from one.
//
// Every screen holds three: its own screen library, its application's module
// (message) library and the host's template library (language_libraries.h
// names and opens them). A number means what its own library says: 1028 is a
// button caption in a screen library and a status list in the QM module
// library.
//
// No member fails or throws. A missing string answers "" (or, asked with
// load_default, "Could not load string <id>"), a missing picture answers
// null and a missing data block no bytes. Texts come back exactly as stored,
// in the host's single-byte Windows-1252: "%s", "/n", "&" and "&&" are the
// callers' to interpret, and Cp1252ToUtf8 (host/core/text.h) turns a text
// into UTF-8 at the edge.
//
// A Localizer is immutable once opened and may be shared by every screen and
// thread; the missing-string handler it was opened with is called from the
// thread that asks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::services {

// Kinds of picture resources (the `resType` of GetResPicture).
enum class PictureKind : std::int16_t { kBitmap = 0, kIcon = 1, kCursor = 2 };

// Resource type of raw data blocks (the layout lists); the only type the
// screens ask GetResData for.
inline constexpr std::int32_t kRawDataType = 10;

// A picture resource: the bytes of its file, in the file's own format.
struct Picture {
  PictureKind kind = PictureKind::kBitmap;
  std::vector<std::uint8_t> bytes;
};

class Localizer {
 public:
  // Told the library and number of every string asked for and not held.
  // Tests install one that fails the test (strict mode), so that every number
  // the framework and the screens ask for has a text in its library.
  using MissingStringHandler = std::function<void(std::string_view library, std::int32_t id)>;

  // The contents of one library, as LanguageLibraries::Open reads them.
  struct Contents {
    std::map<std::int32_t, std::string> strings;
    std::map<std::pair<PictureKind, std::int32_t>, std::shared_ptr<const Picture>> pictures;
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::uint8_t>> data;  // (type, id)
  };

  Localizer(std::string name, Contents contents, MissingStringHandler on_missing = nullptr);

  // The library's name, e.g. "AccpacQM4100ENG", "QM67AENGClient".
  const std::string& name() const { return name_; }

  // String `id`; "" when the library has none, or with load_default
  // "Could not load string " + id in decimal.
  std::string GetResString(std::int32_t id, bool load_default = false) const;

  // Picture `id` of the kind; null when the library has none.
  std::shared_ptr<const Picture> GetResPicture(std::int32_t id, PictureKind kind) const;

  // Data block `id` of resource type `type`; empty when the library has none.
  std::vector<std::uint8_t> GetResData(std::int32_t id, std::int32_t type) const;

 private:
  std::string name_;
  Contents contents_;
  MissingStringHandler on_missing_;
};

}  // namespace host::services
