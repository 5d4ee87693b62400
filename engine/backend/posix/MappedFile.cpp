/*
 * Maps a regular file read-only into memory until its object is destroyed; a failed open returns
 * null with an error text.
 */
#include "engine/platform/MappedFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path, std::string* error) {
  auto fail = [&](const char* what, int fd) -> std::unique_ptr<MappedFile> {
    // Saved first, since close may change errno before the message is built.
    const int e = errno;
    if (fd >= 0) ::close(fd);
    if (error) *error = std::string(what) + " " + path + ": " + std::strerror(e);
    return nullptr;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot open", -1);
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail("cannot read", fd);
  if (!S_ISREG(st.st_mode)) {
    // fstat succeeded and so set no errno; fail needs one to report.
    errno = EINVAL;
    return fail("not a file:", fd);
  }
  const auto size = static_cast<size_t>(st.st_size);
  void* at = nullptr;
  if (size > 0) {  // an empty file has nothing to map
    at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return fail("cannot map", fd);
  }
  ::close(fd);  // the mapping keeps the file
  return std::unique_ptr<MappedFile>(new MappedFile(at, size));
}

MappedFile::~MappedFile() {
  // Null for an empty file, which was never mapped.
  if (at_) munmap(at_, size_);
}

}  // namespace eng
