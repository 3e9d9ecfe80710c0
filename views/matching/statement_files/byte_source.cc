#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qm::matching::statements {
namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // A read error ends the input like the end of the file; the size checked
  // at open and the structure checks of each kind refuse what it cuts off.
  std::size_t Read(std::uint8_t* out, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, out, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return 0;
    }
  }

 private:
  int fd_;
};

}  // namespace

std::size_t BufferSource::Read(std::uint8_t* out, std::size_t size) {
  const std::size_t n = std::min(size, bytes_.size() - at_);
  std::memcpy(out, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path, std::uint64_t limit,
                                           std::string* error) {
  // Opened without following a FIFO's writer (O_NONBLOCK) and tested on the
  // open descriptor, so that what is tested is what is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = "The statement file cannot be opened: " + path;
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = "The statement file is not a regular file: " + path;
    return nullptr;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    *error = "The statement file is larger than " + std::to_string(limit) + " bytes: " + path;
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<FileSource>(fd);
}

}  // namespace qm::matching::statements
