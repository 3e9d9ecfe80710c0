/*
 * Finds the ProductVersion text in a PE image held in memory. ProductVersion walks the headers,
 * then the three levels of the resource directory (type, name, language) down to a data entry, and
 * hands that entry's bytes to VersionText, which searches the tree of version blocks in them.
 * ResourceRoot must succeed before Offset can map an address, because it fills the section list
 * that Offset searches. File reads go through Bytes, so a bad offset becomes an empty optional,
 * which ends in one of the fixed texts.
 */
#include "pe_version.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <vector>

namespace qmsetup {

namespace {

constexpr std::uint16_t kPe32 = 0x10b, kPe32Plus = 0x20b;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kVersionType = 16;  // RT_VERSION
// The high bit of an entry's OffsetToData marks a further directory; the other bits are an offset
// from the resource root, so 0x80000018 is the directory at root + 0x18.
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::size_t kSectionSize = 40;
constexpr std::size_t kBlockHeader = 6;  // wLength, wValueLength, wType

// Little-endian reads inside a byte range; each answers nothing past its end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::size_t size() const { return data_.size(); }
  std::optional<std::uint16_t> U16(std::size_t at) const {
    // The first test keeps the subtraction from wrapping; a check written as at + 2 > size could
    // itself overflow.
    if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
  }
  std::optional<std::uint32_t> U32(std::size_t at) const {
    const auto lo = U16(at), hi = at <= SIZE_MAX - 2 ? U16(at + 2) : std::nullopt;
    if (!lo || !hi) return std::nullopt;
    return static_cast<std::uint32_t>(*lo) | (static_cast<std::uint32_t>(*hi) << 16);
  }
  // A length that runs past the end is cut by substr, but a start past the end must be caught
  // first, since substr throws on it.
  Bytes Slice(std::size_t at, std::size_t length) const {
    if (at > data_.size()) return Bytes({});
    return Bytes(data_.substr(at, length));
  }

 private:
  // U16 has already checked the range. The cast keeps bytes from 0x80 up from turning negative and
  // spilling into the high bits.
  unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
  std::string_view data_;
};

struct Section {
  std::uint32_t address, virtual_size, raw_size, raw_offset;
};

class PeFile {
 public:
  explicit PeFile(std::string_view data) : file_(data) {}

  // The file offset of the resource section's root; false when the file has
  // no resource table.
  bool ResourceRoot(std::size_t* root) {
    if (file_.size() < 0x40 || file_.U16(0) != 0x5A4D) return false;  // "MZ"
    const auto pe = file_.U32(0x3C);
    // An offset outside the file gives an empty optional, which compares unequal to the signature,
    // so it needs no range test of its own.
    if (!pe || file_.U32(*pe) != 0x00004550u) return false;  // "PE\0\0"
    const std::size_t coff = static_cast<std::size_t>(*pe) + 4;
    const auto sections = file_.U16(coff + 2), optional_size = file_.U16(coff + 16);
    if (!sections || !optional_size) return false;
    const std::size_t optional = coff + 20;
    const auto magic = file_.U16(optional);
    std::size_t count_at = 0, directories = 0;
    if (magic == kPe32) {
      // PE32+ has wider fields, which move both positions 16 bytes on. In a PE32 file the resource
      // entry is at optional + 96 + 8 * 2 = optional + 112.
      count_at = optional + 92, directories = optional + 96;
    } else if (magic == kPe32Plus) {
      count_at = optional + 108, directories = optional + 112;
    } else {
      return false;
    }
    const auto count = file_.U32(count_at);
    const std::size_t entry = directories + 8 * kResourceDirectory;
    // The entry must be counted by the header and also lie inside the declared optional header;
    // beyond that the bytes belong to the section table.
    if (!count || *count <= kResourceDirectory || entry + 8 > optional + *optional_size)
      return false;
    const auto rva = file_.U32(entry);
    if (!rva || *rva == 0) return false;
    const std::size_t table = optional + *optional_size;
    for (std::size_t i = 0; i < *sections; ++i) {
      const std::size_t s = table + i * kSectionSize;
      const auto vsize = file_.U32(s + 8), address = file_.U32(s + 12);
      const auto raw_size = file_.U32(s + 16), raw_offset = file_.U32(s + 20);
      if (!vsize || !address || !raw_size || !raw_offset) return false;
      sections_.push_back({*address, *vsize, *raw_size, *raw_offset});
    }
    return Offset(*rva, root);
  }

  // The file offset of an address of the loaded image.
  bool Offset(std::uint32_t rva, std::size_t* out) const {
    for (const Section& s : sections_) {
      const std::uint64_t span = std::max(s.virtual_size, s.raw_size);
      if (rva < s.address || rva - s.address >= span) continue;
      // Summed in 64 bits, as a 32-bit sum could wrap to a small offset that passes the next test.
      // With a section at address 0x1000 and raw offset 0x200, address 0x1058 gives 0x258.
      const std::uint64_t at = static_cast<std::uint64_t>(s.raw_offset) + (rva - s.address);
      if (at >= file_.size()) return false;
      *out = static_cast<std::size_t>(at);
      return true;
    }
    return false;
  }

  // The entry of a resource directory at `directory` (an offset from the
  // root) whose ID is `id`, or its first entry when `id` is empty: the
  // entry's OffsetToData.
  std::optional<std::uint32_t> Entry(std::size_t root, std::uint32_t directory,
                                     std::optional<std::uint32_t> id) const {
    // A directory is a 16-byte header, with its two entry counts at 12 and 14, followed by 8-byte
    // entries: name or ID, then OffsetToData.
    const std::size_t at = root + directory;
    const auto named = file_.U16(at + 12), ids = file_.U16(at + 14);
    if (!named || !ids) return std::nullopt;
    const std::size_t total = static_cast<std::size_t>(*named) + *ids;
    for (std::size_t i = 0; i < total; ++i) {
      const auto name = file_.U32(at + 16 + 8 * i), data = file_.U32(at + 20 + 8 * i);
      // The counts may claim more entries than the file holds; the first one past the end stops
      // the walk.
      if (!name || !data) return std::nullopt;
      if (!id || *name == *id) return data;
    }
    return std::nullopt;
  }

  const Bytes& file() const { return file_; }

 private:
  Bytes file_;
  std::vector<Section> sections_;
};

// A block of the version resource: its key, value and where its children
// stand (offsets into the resource's data, aligned from its start).
struct Block {
  std::u16string key;
  // A half-open range; ReadBlock keeps both ends within the block.
  std::size_t value_at = 0, value_end = 0;
  std::uint16_t value_length = 0;  // as written: characters for a text value
  bool text = false;
  std::size_t children = 0, end = 0;
};

std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }

bool ReadBlock(const Bytes& data, std::size_t at, Block* out) {
  const auto total = data.U16(at), value_length = data.U16(at + 2), type = data.U16(at + 4);
  // An offset past the data leaves total empty, so the subtraction is reached only when it cannot
  // wrap.
  if (!total || !value_length || !type || *total < kBlockHeader || *total > data.size() - at)
    return false;
  out->end = at + *total;
  std::size_t p = at + kBlockHeader;
  out->key.clear();
  for (;; p += 2) {
    const auto c = data.U16(p);
    // The key's terminating zero must lie inside this block, or the key would run on into the next
    // one.
    if (!c || p + 2 > out->end) return false;
    if (*c == 0) break;
    out->key += static_cast<char16_t>(*c);
  }
  // A block may end right after its key without padding, hence the limit to its end.
  p = std::min(out->end, Align4(p + 2));
  out->text = *type == 1;
  out->value_length = *value_length;
  const std::size_t value_bytes = out->text ? 2u * *value_length : *value_length;
  out->value_at = p;
  out->value_end = std::min(out->end, p + value_bytes);
  out->children = std::min(out->end, Align4(out->value_end));
  return true;
}

// The child of `parent` whose key is `key` (ASCII letters in any case).
bool Child(const Bytes& data, const Block& parent, std::u16string_view key, Block* out) {
  const auto same = [&](const std::u16string& k) {
    if (k.size() != key.size()) return false;
    for (std::size_t i = 0; i < k.size(); ++i) {
      const char16_t a = k[i] < 128 ? static_cast<char16_t>(std::tolower(k[i])) : k[i];
      const char16_t b = key[i] < 128 ? static_cast<char16_t>(std::tolower(key[i])) : key[i];
      if (a != b) return false;
    }
    return true;
  };
  for (std::size_t p = parent.children; p < parent.end;) {
    // A malformed block ends the search, since its length is the only way to the next sibling. The
    // position must grow each round or the loop would not end.
    if (!ReadBlock(data, p, out) || out->end <= p) return false;
    if (same(out->key)) return true;
    p = Align4(out->end);
  }
  return false;
}

std::string VersionText(const Bytes& data) {
  Block root, var_info, translation, string_info, table, value;
  if (!ReadBlock(data, 0, &root) || root.key != u"VS_VERSION_INFO") return kVersionError;
  // The 4-byte minimum also guarantees that both reads of the pair below hold a value, as
  // value_end never passes the data's end.
  if (!Child(data, root, u"VarFileInfo", &var_info) ||
      !Child(data, var_info, u"Translation", &translation) ||
      translation.value_end - translation.value_at < 4) {
    return kTranslationError;
  }
  const auto language = data.U16(translation.value_at);
  const auto code_page = data.U16(translation.value_at + 2);
  char key[9];
  // Language 0x0409 and code page 0x04b0 give "040904b0"; the zero padding matters because the
  // string table's key always has eight digits.
  std::snprintf(key, sizeof key, "%04x%04x", *language, *code_page);
  const std::u16string table_key(key, key + 8);
  if (!Child(data, root, u"StringFileInfo", &string_info) ||
      !Child(data, string_info, table_key, &table) ||
      !Child(data, table, u"ProductVersion", &value)) {
    return kVersionError;
  }
  std::string text;
  // Stops at the first zero or at the value's end, whichever comes first; an odd last byte is left
  // out.
  for (std::size_t p = value.value_at; p + 2 <= value.value_end; p += 2) {
    const auto c = data.U16(p);
    if (*c == 0) break;
    text += *c < 128 ? static_cast<char>(*c) : '?';
  }
  // The empty test covers a value that claims a length but starts with a zero, so that the result
  // is never an empty string.
  if (value.value_length < 2 || text.empty()) return kNoVersionInfo;
  return text;
}

}  // namespace

std::string ProductVersion(std::string_view file) {
  PeFile pe(file);
  std::size_t root = 0;
  if (!pe.ResourceRoot(&root)) return kNoData;
  const auto types = pe.Entry(root, 0, kVersionType);
  if (!types || (*types & kSubdirectory) == 0) return kNoData;
  // No name or language is asked for: the first entry at each of these two levels is taken.
  const auto names = pe.Entry(root, *types & ~kSubdirectory, std::nullopt);
  if (!names || (*names & kSubdirectory) == 0) return kVersionError;
  const auto languages = pe.Entry(root, *names & ~kSubdirectory, std::nullopt);
  if (!languages || (*languages & kSubdirectory) != 0) return kVersionError;
  // Directory offsets count from the root, but the data entry holds an address of the loaded
  // image, which has to go through Offset.
  const auto rva = pe.file().U32(root + *languages), size = pe.file().U32(root + *languages + 4);
  std::size_t at = 0;
  // Offset succeeds only for a position inside the file, so the subtraction cannot wrap.
  if (!rva || !size || !pe.Offset(*rva, &at) || *size > pe.file().size() - at)
    return kVersionError;
  // The slice starts at the resource's first byte because Align4 rounds offsets counted from
  // there, not from the start of the file.
  return VersionText(pe.file().Slice(at, *size));
}

}  // namespace qmsetup
