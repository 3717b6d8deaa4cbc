#pragma once
// The FROM's geometry: kPages pages of kPageWords words of kWordBits bits. The library's FROM code
// takes its geometry from here; a host checks FROM positions by it.
struct GadroFromGeometry {
  static constexpr int kPages = 8;
  static constexpr int kPageWords = 16;
  static constexpr int kWordBits = 8;

  // A FROM word's place on the FROM, counted from page 0 word 0: a region covers the places from its
  // start down to its end.
  static constexpr int WordIndex(int page, int word) { return page * kPageWords + word; }
};
