#include "Lexer.h"

#include <cctype>

#include "Bounds.h"
#include "Rules.h"

namespace stapl {

namespace {

constexpr std::size_t kMaxNameLength = 32;
constexpr std::int64_t kMaxInteger = 2147483647;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsBinaryDigit(char c) { return c == '0' || c == '1'; }
bool IsCompressedChar(char c) { return IsNameChar(c) || c == '@'; }

class Lexer {
public:
    Lexer(const std::string& text, std::vector<Token>& tokens, Problems& problems)
        : text_(text), tokens_(tokens), problems_(problems)
    {
    }

    bool Run()
    {
        while (at_ < text_.size() && !stopped_) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (IsSpace(c)) {
                ++at_;
            } else if (c == '\'') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            } else if (c == '"') {
                String();
            } else if (c == '$') {
                Literal(TokenKind::Hex, IsHexDigit);
            } else if (c == '#') {
                Literal(TokenKind::Binary, IsBinaryDigit);
            } else if (c == '@') {
                Literal(TokenKind::Compressed, IsCompressedChar);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                Number();
            } else if (IsNameChar(c)) {
                Name();
            } else {
                Punct();
            }
        }
        Token end;
        end.kind = TokenKind::End;
        end.line = line_;
        end.offset = text_.size();
        tokens_.push_back(end);
        return problems_.Empty();
    }

private:
    void Error(int line, const char* rule, const std::string& message) { problems_.Add(line, rule, message); }

    Token& Start(TokenKind kind)
    {
        if (tokens_.size() >= bound::kTokens && !stopped_) {
            Error(line_, rule::kBound,
                  "more than " + std::to_string(bound::kTokens) + " tokens: the most a program may have");
            stopped_ = true;
            tokens_.clear();  // what is read so far is of no use; the memory is given back
            tokens_.shrink_to_fit();
        }
        tokens_.emplace_back();
        Token& token = tokens_.back();
        token.kind = kind;
        token.line = line_;
        token.offset = at_;
        return token;
    }

    void String()
    {
        const std::size_t close = text_.find_first_of("\"\n", at_ + 1);
        if (close == std::string::npos || text_[close] != '"') {
            Error(line_, rule::kStringLiteral, "string literal not closed on its line: " + text_.substr(at_, 40));
            at_ = close == std::string::npos ? text_.size() : close;
            return;
        }
        Token& token = Start(TokenKind::String);
        token.text = text_.substr(at_ + 1, close - at_ - 1);
        // Strings reach messages, listings and terminals: a control character (a NUL that would cut
        // the text short, an ESC that would move the cursor) has no place in one.
        for (std::size_t i = 0; i < token.text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(token.text[i]);
            if (c < 0x20 || c == 0x7F) {
                Error(line_, rule::kStringCharacters,
                      "string literal holds the control character code " + std::to_string(c) + " at its character " +
                          std::to_string(i + 1));
                break;
            }
        }
        at_ = close + 1;
    }

    // Digits, continued over white space that holds a line break (long data is wrapped).
    template <typename Digit>
    void Literal(TokenKind kind, Digit isDigit)
    {
        Token& token = Start(kind);
        const std::size_t start = at_;
        // The bits a literal stands for, counted in size_t: a $ literal has 4 per digit. Digits beyond
        // the bound are counted, not kept.
        const std::size_t bitsPerDigit = kind == TokenKind::Hex ? 4 : kind == TokenKind::Binary ? 1 : 0;
        const std::size_t maxDigits = bitsPerDigit == 0 ? bound::kFileBytes : bound::kArrayBits / bitsPerDigit;
        std::size_t digits = 0;
        ++at_;
        while (true) {
            for (; at_ < text_.size() && isDigit(text_[at_]); ++at_, ++digits) {
                if (digits < maxDigits)
                    token.text += text_[at_];
            }
            std::size_t look = at_;
            int breaks = 0;
            while (look < text_.size() && IsSpace(text_[look])) {
                if (text_[look] == '\n')
                    ++breaks;
                ++look;
            }
            if (breaks == 0 || look >= text_.size() || !isDigit(text_[look]))
                break;
            line_ += breaks;
            at_ = look;
        }
        if (digits > maxDigits) {
            Error(token.line, rule::kBound,
                  std::string("literal '") + text_[start] + "' of " + std::to_string(digits) + " digits: more than " +
                      std::to_string(maxDigits) + (bitsPerDigit == 0 ? "" : ", the " + std::to_string(bound::kArrayBits) +
                                                                          " bits an array may hold"));
            token.text.clear();
            token.text.shrink_to_fit();
        } else if (token.text.empty()) {
            Error(token.line, rule::kSyntax, std::string("no digits after '") + text_[start] + "'");
        } else if (at_ < text_.size() && IsNameChar(text_[at_])) {
            Error(token.line, rule::kSyntax,
                  "bad digit '" + std::string(1, text_[at_]) + "' in literal " +
                      (at_ - start > 24 ? text_.substr(start, 24) + "..." + text_[at_] : text_.substr(start, at_ - start + 1)));
            while (at_ < text_.size() && IsNameChar(text_[at_]))
                ++at_;
        }
    }

    void Number()
    {
        Token& token = Start(TokenKind::Number);
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        token.text = text_.substr(start, at_ - start);
        if (at_ < text_.size() && IsNameChar(text_[at_])) {
            while (at_ < text_.size() && IsNameChar(text_[at_]))
                ++at_;
            Error(token.line, rule::kSyntax, "malformed number " + text_.substr(start, at_ - start));
            return;
        }
        std::int64_t value = 0;
        for (char c : token.text) {
            value = value * 10 + (c - '0');
            if (value > kMaxInteger) {
                Error(token.line, rule::kIntegerRange, "integer literal " + token.text + " beyond 32 bits");
                return;
            }
        }
        token.number = value;
    }

    void Name()
    {
        Token& token = Start(TokenKind::Name);
        const std::size_t start = at_;
        while (at_ < text_.size() && IsNameChar(text_[at_]))
            ++at_;
        token.spelling = text_.substr(start, at_ - start);
        for (char c : token.spelling)
            token.text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (token.text == "CHR" && at_ < text_.size() && text_[at_] == '$') {
            token.text += '$';
            token.spelling += '$';
            ++at_;
            return;
        }
        if (!std::isalpha(static_cast<unsigned char>(token.spelling[0])))
            Error(token.line, rule::kNameLength, "name " + token.spelling + " does not start with a letter");
        else if (token.spelling.size() > kMaxNameLength)
            Error(token.line, rule::kNameLength,
                  "name " + token.spelling + " has " + std::to_string(token.spelling.size()) +
                      " characters, more than 32");
        if (token.text == "CRC" && StartsStatement())
            CrcValue();  // last: it adds a token
    }

    bool StartsStatement() const
    {
        return tokens_.size() < 2 || (tokens_[tokens_.size() - 2].kind == TokenKind::Punct &&
                                      tokens_[tokens_.size() - 2].text == ";");
    }

    // The CRC statement's four hex digits may begin with a digit or a letter.
    void CrcValue()
    {
        std::size_t look = at_;
        while (look < text_.size() && (text_[look] == ' ' || text_[look] == '\t'))
            ++look;
        if (look == at_ || look >= text_.size() || !IsNameChar(text_[look]))
            return;
        at_ = look;
        Token& value = Start(TokenKind::Hex);
        while (at_ < text_.size() && IsNameChar(text_[at_]))
            value.text += text_[at_++];
    }

    void Punct()
    {
        static const char* const kPairs[] = {"..", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>"};
        static const std::string kSingles = ",;=()[]:+-*/%<>!~&|^";
        Token& token = Start(TokenKind::Punct);
        for (const char* pair : kPairs) {
            if (text_.compare(at_, 2, pair) == 0) {
                token.text = pair;
                at_ += 2;
                return;
            }
        }
        const char c = text_[at_];
        if (kSingles.find(c) == std::string::npos) {
            tokens_.pop_back();
            const unsigned char code = static_cast<unsigned char>(c);
            Error(line_, rule::kSyntax,
                  code >= 32 && code < 127 ? "character '" + std::string(1, c) + "' is not part of the language"
                                           : "character code " + std::to_string(code) + " is not part of the language");
            ++at_;
            return;
        }
        token.text = std::string(1, c);
        ++at_;
        if (c == ';' && ++statements_ > bound::kStatements) {
            Error(line_, rule::kBound,
                  "more than " + std::to_string(bound::kStatements) + " statements: the most a program may have");
            stopped_ = true;
        }
    }

    const std::string& text_;
    std::vector<Token>& tokens_;
    Problems& problems_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::size_t statements_ = 0;
    bool stopped_ = false;  // at a bound: the rest of the text is not read
};

}  // namespace

bool Tokenize(const std::string& text, std::vector<Token>& tokens, Problems& problems)
{
    return Lexer(text, tokens, problems).Run();
}

}  // namespace stapl
