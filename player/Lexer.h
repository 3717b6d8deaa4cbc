// Splits a STAPL program's text into tokens with their lines. Comments (from ' to the end of the
// line) are dropped; Boolean array literals ($ hex, # binary, @ compressed) may run over line
// breaks, as long data initialisers do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Problems.h"

namespace stapl {

enum class TokenKind : std::uint8_t { Name, Number, String, Hex, Binary, Compressed, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int line = 0;
    std::size_t offset = 0;  // of the first character in the text
    std::string text;        // names in upper case; literals without their prefix; strings unquoted
    std::string spelling;    // names as written
    std::int64_t number = 0;
};

// False (with problems) when the text holds characters or literals the language does not have, or
// more tokens or statements than the bounds allow (Bounds.h): the tokenizer stops at the first token
// beyond them.
bool Tokenize(const std::string& text, std::vector<Token>& tokens, Problems& problems);

}  // namespace stapl
