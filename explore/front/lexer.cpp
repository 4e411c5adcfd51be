// SPDX-License-Identifier: MIT
#include <explore/front/lexer.h>

#include <array>
#include <cstring>
#include <string>

namespace explore {
namespace {

// Turns the bytes of a script into tokens that carry a kind, a location and a spelling. lex()
// first has checkBytes() look over the whole source, then Lexer::run() alternates between skipping
// blanks and comments and reading one token, whose kind next() picks from its first characters.
// The state they share is here_, which advance() moves a byte at a time so that line and column
// keep step with the offset. A refusal is a thrown ScriptError, so the first one ends the lexing.
// Spellings are views into the source, while the decoded bytes of a literal go into the token's
// own text.
constexpr std::string_view kEscapes =
    R"(the escapes are \n \t \r \a \b \f \v \\ \' \" \? \0, octal \ooo and \xhh)";

// C++'s punctuators, longest first, so that the first match is the longest.
constexpr std::array<std::string_view, 48> kPunctuators = {
    "<=>", "<<=", ">>=", "->*", "...", "::", "<<", ">>", "<=", ">=", "==", "!=",
    "&&",  "||",  "++",  "--",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=",
    "->",  ".*",  "##",  "{",   "}",   "[",  "]",  "(",  ")",  "<",  ">",  ";",
    ":",   ",",   ".",   "?",   "~",   "!",  "+",  "-",  "*",  "/",  "%",  "^",
};
// The single characters that kPunctuators lacks. They are tried after that table has failed, so
// "&&", "|=" and "==" have already been matched whole.
constexpr std::string_view kOtherPunctuators = "&|=#";

// Plain range comparisons do not depend on the locale, and a byte above 0x7F, negative where char
// is signed, falls in none of the ranges.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentifierChar(char c) { return isLetter(c) || isDigit(c); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Such bytes have 10 as their top two bits. Columns count characters by leaving them out: "é" is
// C3 A9, and A9 & C0 is 80, so it adds one column and not two.
bool isContinuationByte(unsigned char c) { return (c & 0xC0U) == 0x80U; }

int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    // Setting bit 0x20 turns a capital into its small letter: 'B' (0x42) becomes 'b' (0x62), which
    // gives 11. The result has a meaning only where isHexDigit() holds, so callers test that
    // first.
    return (c | 0x20) - 'a' + 10;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, and its code
// point; a length of 0 for an invalid one (overlong forms, surrogates and code
// points above U+10FFFF are invalid).
struct Utf8Sequence {
    std::size_t length = 0;
    char32_t codePoint = 0;
};

// Reads bytes[0] at once, so `bytes` must not be empty; whatever follows the first sequence is
// ignored. An ASCII lead also gives length 0, which is why callers deal with bytes below 0x80
// themselves.
Utf8Sequence decodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The lowest code point that needs this many bytes; a smaller result is an overlong form.
    char32_t smallest = 0;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII, and 80 to BF
    // because they only continue a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1FU, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0FU, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07U, smallest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text must be caught before the loop, which indexes the
    // view without a bounds check.
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (!isContinuationByte(next)) {
            return {};
        }
        // Each continuation byte adds six bits. For E2 82 AC the lead leaves 0x2, then 0x82, then
        // 0x20AC, the euro sign.
        codePoint = codePoint << 6 | (next & 0x3FU);
    }
    // The lead byte alone does not rule these out: E0 9F BF gives 0x7FF, below 0x800; F4 90 80 80
    // gives 0x110000; ED A0 80 gives the surrogate 0xD800.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {};
    }
    return {length, codePoint};
}

std::string hexByte(unsigned char byte) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    return std::string("0x") + kDigits[byte >> 4U] + kDigits[byte & 0xFU];
}

// Writes four digits up to U+FFFF and six above, padded with zeros: 0xE9 gives U+00E9 and 0x1F600
// gives U+01F600.
std::string codePointName(char32_t codePoint) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    std::string digits;
    for (int shift = codePoint > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
        digits += kDigits[(codePoint >> static_cast<unsigned>(shift)) & 0xFU];
    }
    return "U+" + digits;
}

// The location of byte `offset` of `source`, counted from the start.
Location locate(std::string_view source, std::size_t offset) {
    Location where;
    // Must count as Lexer::advance() does, so that errors found before the lexer runs and errors
    // found by it agree on columns. It walks from the start each time, which is acceptable because
    // it is called only to report an error.
    for (std::size_t i = 0; i < offset; ++i) {
        if (source[i] == '\n') {
            ++where.line;
            where.column = 1;
        } else if (!isContinuationByte(static_cast<unsigned char>(source[i]))) {
            ++where.column;
        }
    }
    where.offset = offset;
    return where;
}

// Refuses what no part of a script may hold, before anything is tokenised.
void checkBytes(std::string_view source) {
    // Tested first, so the scans below run over a bounded text. A script of exactly
    // kMaxScriptBytes passes.
    if (source.size() > kMaxScriptBytes) {
        throw ScriptError({}, "the script is longer than 1 MiB (" +
                                  std::to_string(kMaxScriptBytes) +
                                  " bytes), the most supported: a lesson is shorter");
    }
    if (const void* nul = std::memchr(source.data(), 0, source.size())) {
        const auto offset = static_cast<std::size_t>(static_cast<const char*>(nul) - source.data());
        throw ScriptError(locate(source, offset),
                          "the script holds a NUL byte: it is not C++ source text (write '\\0' "
                          "in a literal for a 0 byte)");
    }
    for (std::size_t at = source.find('\r'); at != std::string_view::npos;
         at = source.find('\r', at + 1)) {
        // The size test comes first because a carriage return may be the last byte, with nothing
        // after it to read. Once this loop has passed, the lexer can take any '\r' as the first
        // half of a line end.
        if (at + 1 == source.size() || source[at + 1] != '\n') {
            throw ScriptError(locate(source, at),
                              "a carriage return not followed by a newline is not supported: "
                              "lines end with \\n or \\r\\n");
        }
    }
}

class Lexer {
public:
    explicit Lexer(std::string_view source) : source_(source) {}

    // Blanks and comments are skipped before the first token and again after each one, so atEnd()
    // is tested just where a token could begin. Otherwise a trailing newline or comment would
    // reach next(), which expects a character to be there.
    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (skipSpaceAndComments(); !atEnd(); skipSpaceAndComments()) {
            tokens.push_back(next());
        }
        // Keeps the default kind, which has to be kEnd, and an empty spelling. Its location is
        // just past the last byte, where an error about a script that stops too soon can point.
        Token end;
        end.where = here_;
        tokens.push_back(end);
        return tokens;
    }

private:
    bool atEnd() const { return here_.offset >= source_.size(); }

    // Past the end it gives '\0', so callers can look ahead without testing the size. checkBytes()
    // has refused NUL bytes, so a '\0' from here can only mean the end.
    char peek(std::size_t ahead = 0) const {
        const std::size_t at = here_.offset + ahead;
        return at < source_.size() ? source_[at] : '\0';
    }

    // Must not be called at the end, as it reads the byte without a check. Any move of here_ has
    // to go through it, or line and column would no longer match the offset.
    void advance() {
        const char c = source_[here_.offset++];
        if (c == '\n') {
            ++here_.line;
            here_.column = 1;
        } else if (!isContinuationByte(static_cast<unsigned char>(c))) {
            ++here_.column;
        }
    }

    // `count` is in bytes, not characters. Stepping singly keeps the column right: two bytes of
    // "é" move it by one.
    void advance(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            advance();
        }
    }

    // Being [[noreturn]], it can end a function that must give a value, as escape() does.
    [[noreturn]] static void fail(Location where, const std::string& message) {
        throw ScriptError(where, message);
    }

    // A backslash with nothing but spaces and tabs after it to the end of its
    // line: the compilers join the two lines, even in a comment.
    bool atLineSplice() const {
        // Starts at 1 because here_ is on the backslash, which the caller has already checked. A
        // backslash that is the last byte of the script is no splice, as peek() then gives '\0'.
        std::size_t ahead = 1;
        while (peek(ahead) == ' ' || peek(ahead) == '\t') {
            ++ahead;
        }
        return peek(ahead) == '\n' || (peek(ahead) == '\r' && peek(ahead + 1) == '\n');
    }

    void refuseLineSplice() const {
        fail(here_,
             "a backslash at the end of a line joins it to the next (line splicing), which is "
             "not supported");
    }

    // Steps over one character of a comment, refusing invalid UTF-8 and line splicing.
    void advanceInComment() {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '\\' && atLineSplice()) {
            refuseLineSplice();
        }
        // ASCII has to leave here, because decodeUtf8() gives it length 0 and it would be refused
        // as invalid.
        if (c < 0x80) {
            advance();
            return;
        }
        const Utf8Sequence sequence = decodeUtf8(source_.substr(here_.offset));
        if (sequence.length == 0) {
            fail(here_, "invalid UTF-8 (byte " + hexByte(c) +
                            ") outside a literal: the script must be UTF-8 text");
        }
        advance(sequence.length);
    }

    void skipSpaceAndComments() {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                advance();
            } else if (c == '/' && peek(1) == '/') {
                // Stops before the newline, which the outer loop then skips as a blank.
                while (!atEnd() && peek() != '\n') {
                    advanceInComment();
                }
            } else if (c == '/' && peek(1) == '*') {
                // Kept so that an unclosed comment is reported where it opens and not at the end
                // of the script.
                const Location start = here_;
                advance(2);
                while (!(peek() == '*' && peek(1) == '/')) {
                    if (atEnd()) {
                        fail(start, "this comment is never closed with */");
                    }
                    advanceInComment();
                }
                advance(2);
            } else {
                return;
            }
        }
    }

    // Needs a character at here_. The order of the tests matters: a # that starts a line would
    // otherwise be a punctuator, and the dot of ".5" would be split from its digit. With ".5" read
    // as one number, integerValue() refuses it whole.
    Token next() {
        const char c = peek();
        if (c == '#' && atLineStart()) {
            return directive();
        }
        if (isLetter(c)) {
            return identifier();
        }
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) {
            return number();
        }
        if (c == '"') {
            return literal(TokenKind::kText);
        }
        if (c == '\'') {
            return literal(TokenKind::kCharacter);
        }
        return punctuator();
    }

    // Whether only spaces and tabs come before here_ on its line.
    bool atLineStart() const {
        for (std::size_t at = here_.offset; at > 0; --at) {
            const char before = source_[at - 1];
            if (before == '\n') {
                return true;
            }
            if (before != ' ' && before != '\t') {
                return false;
            }
        }
        return true;
    }

    // A preprocessing directive: the whole line from its #, which the parser
    // reads. A comment after it is left out.
    Token directive() {
        Token token = start(TokenKind::kDirective);
        std::size_t end = here_.offset;
        while (end < source_.size() && source_[end] != '\n' && source_.substr(end, 2) != "//" &&
               source_.substr(end, 2) != "/*") {
            ++end;
        }
        // Goes character by character and does not jump to `end`, so that invalid UTF-8 and line
        // splices are refused here too. A comment that follows is left for skipSpaceAndComments().
        while (!atEnd() && here_.offset < end) {
            if (peek() == '\\' && atLineSplice()) {
                refuseLineSplice();
            }
            advanceInComment();
        }
        finish(token);
        // Trims the view only; here_ stays where it is. "#include <string> // why" gives "#include
        // <string>", and the '\r' of a "\r\n" line end goes too.
        while (!token.spelling.empty() &&
               (token.spelling.back() == ' ' || token.spelling.back() == '\t' ||
                token.spelling.back() == '\r')) {
            token.spelling.remove_suffix(1);
        }
        return token;
    }

    // Pairs with finish(): this records where the token begins, and finish() takes as spelling all
    // that advance() has passed since. Until then the spelling is empty.
    Token start(TokenKind kind) const {
        Token token;
        token.kind = kind;
        token.where = here_;
        return token;
    }

    void finish(Token& token) const {
        token.spelling = source_.substr(token.where.offset, here_.offset - token.where.offset);
    }

    Token identifier() {
        Token token = start(TokenKind::kIdentifier);
        while (isIdentifierChar(peek())) {
            advance();
        }
        finish(token);
        // In C++ a prefix belongs to the literal. Without this test, L"a" would come out as the
        // name L followed by a plain text literal.
        if (peek() == '"' || peek() == '\'') {
            fail(token.where,
                 "prefixed literals such as u8\"...\", L\"...\" and R\"(...)\" are "
                 "not supported: write a plain \"...\" or '...'");
        }
        return token;
    }

    // An integer literal: decimal, octal (0...), hexadecimal (0x...) or binary
    // (0b...), without suffix or digit separators.
    Token number() {
        // Takes in more than a valid integer on purpose, so that integerValue() refuses the whole
        // of "12ab" where splitting it would give 12 and a name. "0xe+1" is likewise a single
        // token in C++, because of the e before the sign, while "1+2" stops at the plus.
        Token token = start(TokenKind::kNumber);
        // C++'s preprocessing number: all that the compiler reads as part of it.
        for (;;) {
            const char c = peek();
            const bool exponent = c == 'e' || c == 'E' || c == 'p' || c == 'P';
            // An exponent with its sign, or a digit separator with the character after it.
            const bool signedExponent = exponent && (peek(1) == '+' || peek(1) == '-');
            // Reading 1'000 whole lets integerValue() name the real cause; otherwise the quote
            // would open a character literal.
            const bool separator = c == '\'' && isIdentifierChar(peek(1));
            if (signedExponent || separator) {
                advance(2);
            } else if (isIdentifierChar(c) || c == '.') {
                advance();
            } else {
                break;
            }
        }
        finish(token);
        token.value = integerValue(token);
        return token;
    }

    static std::uint64_t integerValue(const Token& token) {
        const std::string_view spelling = token.spelling;
        unsigned base = 10;
        std::size_t digitsStart = 0;
        // The size test leaves a lone "0" to base 10. "017" is read in base 8 from its second
        // character, giving 15, and "0X1F" in base 16 from its third, giving 31.
        if (spelling.size() > 1 && spelling[0] == '0') {
            const char marker = static_cast<char>(spelling[1] | 0x20);
            if (marker == 'x' || marker == 'b') {
                base = marker == 'x' ? 16 : 2;
                digitsStart = 2;
            } else {
                base = 8;
                digitsStart = 1;
            }
        }
        if (spelling.find('\'') != std::string_view::npos) {
            fail(token.where, "digit separators (1'000) are not supported");
        }
        std::uint64_t value = 0;
        // False for "0x" and "0b", which have no digits after the marker.
        bool valid = digitsStart < spelling.size();
        for (std::size_t i = digitsStart; valid && i < spelling.size(); ++i) {
            const char c = spelling[i];
            // isHexDigit() comes first because hexValue() means nothing for other characters. The
            // base then rules out the 8 in "08" and the a in "12a".
            valid = isHexDigit(c) && static_cast<unsigned>(hexValue(c)) < base;
            if (valid) {
                const std::uint64_t digit = static_cast<unsigned>(hexValue(c));
                constexpr std::uint64_t kCap = std::uint64_t{1} << 40;
                // Past 2^40 the value stops growing, so it cannot wrap round: the largest is about
                // 2^44. The remaining digits are still checked. A result above 2^40 therefore says
                // only that the literal is above it, and may not be its exact value.
                value = value > kCap ? value : value * base + digit;
            }
        }
        if (!valid) {
            fail(token.where, "'" + std::string(spelling) +
                                  "' is not a supported number: the subset has integer literals "
                                  "(decimal, 0 octal, 0x hexadecimal, 0b binary) without suffix "
                                  "or fraction");
        }
        return value;
    }

    // The byte an escape sequence stands for; the backslash is at here_.
    unsigned char escape() {
        const Location where = here_;
        // Has to come before the step over the backslash, since atLineSplice() counts from it.
        // Later, the newline would be reported as an unknown escape.
        if (atLineSplice()) {
            refuseLineSplice();
        }
        advance();
        const char c = peek();
        constexpr std::string_view kSimple = "ntrabfv\\'\"?";
        // Runs parallel to kSimple: the letter at index i stands for the byte at index i, so the
        // two must change together.
        constexpr std::string_view kMeaning = "\n\t\r\a\b\f\v\\'\"?";
        if (const std::size_t i = kSimple.find(c); c != '\0' && i != std::string_view::npos) {
            advance();
            return static_cast<unsigned char>(kMeaning[i]);
        }
        if (c >= '0' && c <= '7') {
            unsigned value = 0;
            // C++ takes at most three octal digits, so "\1012" is 'A' (octal 101, or 65) followed
            // by '2'. "\0" comes through here as one digit. Three digits can still exceed a byte:
            // "\400" is 256.
            for (int digits = 0; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits) {
                value = value * 8 + static_cast<unsigned>(peek() - '0');
                advance();
            }
            if (value > 0xFF) {
                fail(where, "octal escape sequence out of range: a char holds at most \\377");
            }
            return static_cast<unsigned char>(value);
        }
        if (c == 'x') {
            advance();
            if (!isHexDigit(peek())) {
                fail(where, "\\x used with no hexadecimal digits after it");
            }
            unsigned value = 0;
            // A hexadecimal escape has no limit on its digits, so "\x41B" is the one value 0x41B,
            // which is refused, and not 'A' followed by 'B'.
            while (isHexDigit(peek())) {
                // Stops growing once above 0xFF, so a long run of digits cannot wrap back into
                // range.
                value = value > 0xFF ? value : value * 16 + static_cast<unsigned>(hexValue(peek()));
                advance();
            }
            if (value > 0xFF) {
                fail(where, "hexadecimal escape sequence out of range: a char holds at most \\xff");
            }
            return static_cast<unsigned char>(value);
        }
        if (c == 'u' || c == 'U') {
            fail(where,
                 "universal character names (\\u, \\U) are not supported: write the character "
                 "itself, in UTF-8");
        }
        fail(where, "unknown escape sequence; " + std::string(kEscapes));
    }

    // A text or character literal, its escapes decoded; raw bytes other than
    // a newline are taken as they are, whatever their encoding.
    Token literal(TokenKind kind) {
        Token token = start(kind);
        const char quote = peek();
        advance();
        // An escaped quote does not end the loop, because escape() has already stepped over it. At
        // the end of the script peek() gives '\0', which is no quote, so the test inside reports
        // the unclosed literal.
        while (peek() != quote) {
            if (atEnd() || peek() == '\n' || peek() == '\r') {
                fail(token.where, kind == TokenKind::kText
                                      ? "this text literal is not closed on its line"
                                      : "this character literal is not closed on its line");
            }
            if (peek() == '\\') {
                token.text += static_cast<char>(escape());
            } else {
                token.text += peek();
                advance();
            }
        }
        advance();
        finish(token);
        if (isLetter(peek())) {
            fail(here_, "literal suffixes (\"...\"s, user-defined literals) are not supported");
        }
        if (kind == TokenKind::kCharacter) {
            checkCharacter(token);
        }
        return token;
    }

    // Counts bytes after the escapes are decoded, so '\n' passes as one. 'é' is two bytes forming
    // a single UTF-8 sequence and gets its own message, while 'ab' decodes to length 0 and is
    // refused as several characters.
    static void checkCharacter(Token& token) {
        const std::string& bytes = token.text;
        if (bytes.empty()) {
            fail(token.where, "empty character literal");
        }
        if (bytes.size() > 1) {
            const bool oneCharacter = bytes.size() == decodeUtf8(bytes).length;
            fail(token.where, oneCharacter
                                  ? "a character literal holds one byte, and this character "
                                    "takes " +
                                        std::to_string(bytes.size()) +
                                        " in UTF-8: write it in a text literal"
                                  : "multi-character literals are not supported: a character "
                                    "literal holds one character");
        }
        // Going through unsigned char keeps bytes above 0x7F positive: '\xff' gives 255 even where
        // char is signed.
        token.value = static_cast<unsigned char>(bytes[0]);
    }

    Token punctuator() {
        Token token = start(TokenKind::kPunctuator);
        const std::string_view rest = source_.substr(here_.offset);
        // The first match wins, so the table's order decides: ">>=" is found before ">>" and ">".
        // Near the end of the script substr() gives a shorter view, which equals no longer
        // candidate.
        for (const std::string_view candidate : kPunctuators) {
            if (rest.substr(0, candidate.size()) == candidate) {
                advance(candidate.size());
                finish(token);
                return token;
            }
        }
        if (kOtherPunctuators.find(rest[0]) != std::string_view::npos) {
            advance();
            finish(token);
            return token;
        }
        unexpectedCharacter();
    }

    // Reached when no token can start with the character at here_, such as '@' or a letter beyond
    // ASCII. It tells an invalid byte from a valid character, which it can name by code point, as
    // U+00E9 for "é".
    [[noreturn]] void unexpectedCharacter() const {
        const auto c = static_cast<unsigned char>(peek());
        if (c == '\\') {
            if (atLineSplice()) {
                refuseLineSplice();
            }
            fail(here_, "a backslash outside a literal is not C++");
        }
        if (c < 0x80) {
            fail(here_, "unexpected character " + hexByte(c) + " ('" + std::string(1, peek()) +
                            "') outside a literal");
        }
        const Utf8Sequence sequence = decodeUtf8(source_.substr(here_.offset));
        if (sequence.length == 0) {
            fail(here_, "invalid UTF-8 (byte " + hexByte(c) +
                            ") outside a literal: the script must be UTF-8 text");
        }
        fail(here_, "unexpected character " + codePointName(sequence.codePoint) + " ('" +
                        std::string(source_.substr(here_.offset, sequence.length)) +
                        "'): names and operators are ASCII; other characters belong in text "
                        "literals and comments");
    }

    std::string_view source_;
    Location here_;
};

}  // namespace

// The order is needed: peek() and literal() count on there being no NUL byte and no lone carriage
// return. The Lexer can be a temporary, since the spellings point into `source` and not into it.
std::vector<Token> lex(std::string_view source) {
    checkBytes(source);
    return Lexer(source).run();
}

}  // namespace explore
