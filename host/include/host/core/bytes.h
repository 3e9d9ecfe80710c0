// Numbers at any byte offset of a record image, in the machine's byte order.
// Record fields are not aligned, so every access goes through memcpy.
#pragma once

#include <cstdint>
#include <cstring>

namespace host::core {

template <typename T>
T LoadAt(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void StoreAt(T v, std::uint8_t* p) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace host::core
