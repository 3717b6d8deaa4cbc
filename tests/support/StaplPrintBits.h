#pragma once
// STAPL text that prints Boolean values as one line of 0s and 1s, in the portable subset (which has
// no INT()): each value picks the character code of its digit, and one PRINT joins them. The digits
// are integer variables named after the prefix, which must differ between two uses in one program.
#include <string>
#include <vector>

inline std::string PrintBooleans(const std::vector<std::string>& booleans, const std::string& prefix = "PRINTED_DIGIT_")
{
    std::string text;
    std::string items;
    for (std::size_t i = 0; i < booleans.size(); ++i) {
        const std::string digit = prefix + std::to_string(i);
        text += "INTEGER " + digit + " = 48;\nIF (" + booleans[i] + ") THEN " + digit + " = 49;\n";
        items += std::string(items.empty() ? "" : ", ") + "CHR$(" + digit + ")";
    }
    return text + "PRINT " + items + ";\n";
}

// The elements array[high] down to array[0].
inline std::vector<std::string> Elements(const std::string& array, int high)
{
    std::vector<std::string> elements;
    for (int i = high; i >= 0; --i)
        elements.push_back(array + "[" + std::to_string(i) + "]");
    return elements;
}
