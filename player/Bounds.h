// The bounds of the reader: a program beyond one of them is refused before the memory it would take
// is taken. Each leaves a wide margin over the largest program gadro writes (docs/stapl-rules.md,
// "Bounds").
#pragma once

#include <cstddef>
#include <cstdint>

namespace stapl::bound {

inline constexpr std::size_t kFileBytes = std::size_t{32} << 20;
inline constexpr std::size_t kLineLength = 65536;
inline constexpr std::size_t kTokens = std::size_t{1} << 18;
inline constexpr std::size_t kStatements = std::size_t{1} << 16;
// Parentheses, operators, function calls and index brackets within each other, and IF statements
// within each other; also the height of an expression's tree (1 + 1 + ... is as deep as it is long).
inline constexpr int kNesting = 64;
// Bits of one array, and of all arrays of a program together; an INTEGER value counts 32 bits.
inline constexpr std::uint64_t kArrayBits = std::uint64_t{1} << 28;
// Problems a load lists; the ones after them are counted.
inline constexpr std::size_t kProblems = 100;

}  // namespace stapl::bound
