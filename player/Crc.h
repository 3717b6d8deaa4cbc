// The CRC of a STAPL program's CRC statement: CCITT CRC-16 in its X.25 form (reflected polynomial
// 0x1021, initial value 0xFFFF, result complemented) over the text before the statement, carriage
// returns left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stapl {

std::uint16_t ProgramCrc(const std::string& text, std::size_t length);

}  // namespace stapl
