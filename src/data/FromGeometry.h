#pragma once
// The FROM's geometry: eight pages of sixteen 8-bit words, so a page is 128 bits (a FROM map
// token of 128 characters, one AES block).
#include <cstddef>
#include <string>

#include "gadro/GadroFromGeometry.h"

// The geometry is public (a chain builder checks FROM positions by it): gadro/GadroFromGeometry.h.
namespace gadroFrom {
constexpr int kPages = GadroFromGeometry::kPages;
constexpr int kWordsPerPage = GadroFromGeometry::kPageWords;
constexpr int kWordBits = GadroFromGeometry::kWordBits;
constexpr int kPageBits = kWordsPerPage * kWordBits;
}  // namespace gadroFrom

// The FROM address mask ("#" and one character per page, page 7 first) selects page k when its
// character at position kPages - k is "1".
inline bool gadroFromPageSelected(const std::string& mask, int page) {
  const std::size_t position = static_cast<std::size_t>(gadroFrom::kPages - page);
  return position < mask.size() && mask[position] == '1';
}
