// Small PE files for the pre-setup program's tests (and the fuzz target's
// seeds): a 32-bit image with one ".rsrc" section holding a version
// resource whose translation table, string table and ProductVersion value
// are what the test asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmsetup::testing {

struct PeSpec {
  bool version_resource = true;  // false: the resource table holds an icon only
  std::string product_version = "6.0.84.50";
  std::size_t translation_bytes = 4;  // 0: no Translation value at all
  std::uint16_t language = 0x0409, code_page = 0x04b0;
  std::string table_key = "040904b0";  // the string table's key
};

class Writer {
 public:
  std::string bytes;
  void U16(std::uint32_t v) {
    bytes += static_cast<char>(v & 0xff);
    bytes += static_cast<char>((v >> 8) & 0xff);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xffff);
    U16(v >> 16);
  }
  void Pad(std::size_t to) {
    while (bytes.size() % to != 0) bytes += '\0';
  }
  void At(std::size_t offset) {
    if (bytes.size() < offset) bytes.resize(offset, '\0');
  }
  void Wide(std::string_view text) {
    for (char c : text) U16(static_cast<unsigned char>(c));
    U16(0);
  }
};

// One block of the version resource.
inline std::string VersionBlock(std::string_view key, const std::string& value,
                                std::uint16_t value_length, std::uint16_t type,
                                const std::vector<std::string>& children) {
  Writer w;
  w.U16(0);  // wLength, set below
  w.U16(value_length);
  w.U16(type);
  w.Wide(key);
  w.Pad(4);
  w.bytes += value;
  for (const std::string& child : children) {
    w.Pad(4);
    w.bytes += child;
  }
  const auto total = static_cast<std::uint16_t>(w.bytes.size());
  w.bytes[0] = static_cast<char>(total & 0xff);
  w.bytes[1] = static_cast<char>(total >> 8);
  return w.bytes;
}

inline std::string VersionResource(const PeSpec& spec) {
  Writer text;
  text.Wide(spec.product_version);
  const std::string value = VersionBlock(
      "ProductVersion", text.bytes,
      static_cast<std::uint16_t>(spec.product_version.size() + 1), 1, {});
  const std::string table = VersionBlock(spec.table_key, "", 0, 1, {value});
  const std::string strings = VersionBlock("StringFileInfo", "", 0, 1, {table});
  Writer translation;
  translation.U16(spec.language);
  translation.U16(spec.code_page);
  translation.bytes.resize(spec.translation_bytes);
  std::vector<std::string> vars;
  if (spec.translation_bytes > 0)
    vars.push_back(VersionBlock("Translation", translation.bytes,
                                static_cast<std::uint16_t>(spec.translation_bytes), 0, {}));
  const std::string var_info = VersionBlock("VarFileInfo", "", 0, 1, vars);
  Writer fixed;
  fixed.U32(0xFEEF04BD);
  fixed.bytes.resize(52, '\0');
  return VersionBlock("VS_VERSION_INFO", fixed.bytes, 52, 0, {strings, var_info});
}

inline std::string PeFile(const PeSpec& spec) {
  constexpr std::uint32_t kSectionAddress = 0x1000, kRawOffset = 0x200;
  // The resource section: three directory levels, a data entry, the data.
  Writer r;
  const std::uint32_t type = spec.version_resource ? 16 : 3;
  for (std::uint32_t level = 0; level < 3; ++level) {
    r.U32(0), r.U32(0), r.U16(0), r.U16(0), r.U16(0), r.U16(1);
    r.U32(level == 0 ? type : level == 1 ? 1 : 0x409);
    r.U32(level < 2 ? (0x80000000u | (0x18 * (level + 1))) : 0x48);
  }
  const std::string data = VersionResource(spec);
  r.U32(kSectionAddress + 0x58), r.U32(static_cast<std::uint32_t>(data.size())), r.U32(0), r.U32(0);
  r.bytes += data;
  const auto rsrc_size = static_cast<std::uint32_t>(r.bytes.size());

  Writer f;
  f.U16(0x5A4D);
  f.At(0x3C);
  f.U32(0x40);
  f.U32(0x00004550);
  f.U16(0x14c), f.U16(1), f.U32(0), f.U32(0), f.U32(0), f.U16(224), f.U16(0x2102);
  const std::size_t optional = f.bytes.size();
  f.U16(0x10b);
  f.At(optional + 92);
  f.U32(16);
  f.At(optional + 96 + 16);
  f.U32(kSectionAddress), f.U32(rsrc_size);
  f.At(optional + 224);
  f.bytes += std::string(".rsrc\0\0\0", 8);
  f.U32(rsrc_size), f.U32(kSectionAddress), f.U32(rsrc_size), f.U32(kRawOffset);
  f.U32(0), f.U32(0), f.U16(0), f.U16(0), f.U32(0x40000040);
  f.At(kRawOffset);
  f.bytes += r.bytes;
  return f.bytes;
}

}  // namespace qmsetup::testing
