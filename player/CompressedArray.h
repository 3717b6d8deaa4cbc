// The compressed form of Boolean array data ("@" initialisers): characters of six bits each
// (0-9, A-Z, a-z, _, @ for 0..63), read least significant bit first into one bit stream that holds
// a 32-bit byte count, then blocks: a 0 bit and three literal bytes, or a 1 bit, an offset back into
// the bytes already decoded (as many bits as the count of bytes decoded so far needs, at most 13)
// and an 8-bit length of bytes to repeat.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace stapl {

// Any byte count the text can hold.
inline constexpr std::size_t kAnyByteCount = static_cast<std::size_t>(-1);

// The most bytes digits characters can decode to: the first 4096 bytes (offsets of fewer than 13
// bits), then 255 bytes for each repeat block of 22 bits (1 + 13 + 8), about 69.5 bytes a character.
std::size_t MaxCompressedBytes(std::size_t digits);

// The decoded bytes; false with a reason when the text is not of the form above, or when its byte
// count is not expectedBytes (checked before anything is decoded).
bool DecodeCompressedArray(const std::string& digits, std::vector<unsigned char>& bytes, std::string& error,
                           std::size_t expectedBytes = kAnyByteCount);

// The same, decoded straight into the room that room gives for the byte count the text announces
// (once that count has passed the checks); the room takes that many bytes.
bool DecodeCompressedArray(const std::string& digits, const std::function<unsigned char*(std::size_t)>& room,
                           std::string& error, std::size_t expectedBytes = kAnyByteCount);

}  // namespace stapl
