// The compressed form of Boolean array data ("@" initialisers): characters of six bits each
// (0-9, A-Z, a-z, _, @ for 0..63), read least significant bit first into one bit stream that holds
// a 32-bit byte count, then blocks: a 0 bit and three literal bytes, or a 1 bit, an offset back into
// the bytes already decoded (as many bits as the count of bytes decoded so far needs, at most 13)
// and an 8-bit length of bytes to repeat.
#pragma once

#include <string>
#include <vector>

namespace stapl {

// The decoded bytes; false with a reason when the text is not of the form above.
bool DecodeCompressedArray(const std::string& digits, std::vector<unsigned char>& bytes, std::string& error);

}  // namespace stapl
