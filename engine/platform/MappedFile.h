#pragma once
// A whole file mapped read-only: its pages are the file's (shared, clean, dropped and read
// again under memory pressure), not a private copy on the heap.

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class MappedFile {
 public:
  // Null when the file can't be opened or mapped, with why in *error.
  static std::unique_ptr<MappedFile> open(const std::string& path, std::string* error = nullptr);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {static_cast<const char*>(at_), size_}; }

 private:
  MappedFile(void* at, size_t size) : at_(at), size_(size) {}
  void* at_;
  size_t size_;
};

}  // namespace eng
