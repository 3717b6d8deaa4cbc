// A row of flash cells, one bit per cell packed 64 to a word: bit 0 is the first bit shifted in.
#pragma once

#include "Bits128.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace simdevice {

class RowBits {
public:
    RowBits() = default;

    // A text of '0' and '1', first shifted bit first; the caller has checked the characters.
    static RowBits FromText(const std::string& text)
    {
        RowBits row;
        row.m_words.assign((text.size() + 63) / 64, 0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '1')
                row.m_words[i / 64] |= std::uint64_t{1} << (i % 64);
        row.m_size = text.size();
        return row;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void reserve(std::size_t bits) { m_words.reserve((bits + 63) / 64); }
    // Empties the row and keeps its memory.
    void clear()
    {
        m_words.clear();
        m_size = 0;
    }

    bool Bit(std::size_t index) const { return ((m_words.at(index / 64) >> (index % 64)) & 1U) != 0; }
    void Flip(std::size_t index) { m_words.at(index / 64) ^= std::uint64_t{1} << (index % 64); }

    // Appends the first count bits (up to 128) of value, a word at a time.
    void Append(const Bits128& value, unsigned count)
    {
        if (count > 128)
            count = 128;
        AppendWord(Low(value.lo, count < 64 ? count : 64), count < 64 ? count : 64);
        if (count > 64)
            AppendWord(Low(value.hi, count - 64), count - 64);
    }

    std::string Text() const
    {
        std::string text;
        AppendText(text);
        return text;
    }
    // Appends the row as '0' and '1', first shifted bit first, a word at a time.
    void AppendText(std::string& out) const
    {
        const std::size_t at = out.size();
        out.resize(at + m_size, '0');
        for (std::size_t w = 0; w < m_words.size(); ++w) {
            for (std::uint64_t word = m_words[w]; word != 0; word &= word - 1)
                out[at + 64 * w + static_cast<std::size_t>(__builtin_ctzll(word))] = '1';
        }
    }

    // Bits beyond size() are always zero, so equal rows have equal words.
    bool operator==(const RowBits& other) const { return m_size == other.m_size && m_words == other.m_words; }
    bool operator!=(const RowBits& other) const { return !(*this == other); }

private:
    static std::uint64_t Low(std::uint64_t word, unsigned count)
    {
        return count >= 64 ? word : word & ((std::uint64_t{1} << count) - 1);
    }
    void AppendWord(std::uint64_t chunk, unsigned take)
    {
        const unsigned offset = static_cast<unsigned>(m_size % 64);
        if (offset == 0)
            m_words.push_back(chunk);
        else {
            m_words.back() |= chunk << offset;
            if (offset + take > 64)
                m_words.push_back(chunk >> (64 - offset));
        }
        m_size += take;
    }

    std::vector<std::uint64_t> m_words;
    std::size_t m_size = 0;
};

}  // namespace simdevice
