// Where a statement file's bytes come from. A file on disk, a buffer in
// memory and a fuzz input are read through the same interface, so the
// readers behave the same on all three.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm::matching::statements {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `size` bytes into `out` and answers how many; 0 at the end.
  virtual std::size_t Read(std::uint8_t* out, std::size_t size) = 0;
};

// Reads a buffer the caller keeps alive for the source's lifetime.
class BufferSource final : public ByteSource {
 public:
  explicit BufferSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(std::uint8_t* out, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Opens a statement file for reading. Refuses (null, with `error`) a path
// that does not name a regular file (a directory, a device, a pipe), a file
// that cannot be opened, and a file larger than `limit` bytes.
std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, std::uint64_t limit,
                                           std::string* error);

}  // namespace qm::matching::statements
