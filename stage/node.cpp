/*
 * Turns scene text into a tree of nodes by recursive descent. parseNodes first checks the whole
 * text as UTF-8, then a Parser walks it once with a cursor made of an offset, a line and a column.
 * parseList and parseNode call each other for nested blocks, and parseNode gathers arguments and
 * properties through parseValue. The first failure fills the ParseError and travels up as false
 * through every level.
 */
#include "stage/node.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "stage/number.h"

namespace stage {

// A linear search that returns null when the key is absent. The pointer leads into `props`, so it
// must not be kept across a change to that vector.
const Value* Node::prop(const std::string& key) const {
    for (const auto& p : props)
        if (p.first == key) return &p.second;
    return nullptr;
}

std::string ParseError::str() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + message;
}

namespace {

// Bounds the recursion, and so the call stack, on hostile or broken nesting: the top level is
// depth 0, 64 nested blocks pass and the 65th fails.
constexpr int kMaxDepth = 64;
// Inclusive, and within the range of a 32-bit int.
constexpr double kMaxNumber = 1e9;

// Keeps references to the text, the file name and the error, so all three must outlive it.
class Parser {
public:
    Parser(const std::string& t, const std::string& f, ParseError& e) : text(t), file(f), err(e) {}

    // Reads nodes until the closing '}' of its block, which it consumes, or until the end of the
    // text, which is accepted only at the top level.
    bool parseList(std::vector<Node>& out, bool inBlock, int depth) {
        if (depth > kMaxDepth) return fail("blocks nested too deeply");
        for (;;) {
            skipBlanks(true);
            if (pos >= text.size()) {
                if (inBlock) return fail("missing '}' before the end of the file");
                return true;
            }
            char c = text[pos];
            if (c == '}') {
                if (!inBlock) return fail("'}' without a matching '{'");
                advance();
                return true;
            }
            // parseNode eats one ';' as its terminator; this takes the spare ones, as in "a;; b",
            // and the one after a block.
            if (c == ';') {
                advance();
                continue;
            }
            Node n;
            // A node that fails is dropped here, while its finished earlier siblings stay in
            // `out`.
            if (!parseNode(n, depth)) return false;
            out.push_back(std::move(n));
        }
    }

private:
    const std::string& text;
    const std::string& file;
    ParseError& err;
    size_t pos = 0;
    int line = 1, col = 1;

    // Reports the place the cursor has reached, which for a number out of range is just after the
    // word. Returns false so that callers can write `return fail(...)`.
    bool fail(const std::string& msg) {
        err.file = file;
        err.line = line;
        err.col = col;
        err.message = msg;
        return false;
    }

    // Every forward step goes through here to keep the offset, line and column in agreement. The
    // column counts bytes, so a two-byte letter moves it by two.
    void advance() {
        if (text[pos] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
        ++pos;
    }

    // A '#' opens a comment only before a blank, another '#' or the end of the text, so a value
    // such as #ff0000 stays a word. As this is asked only between tokens, the "//" inside "a//b"
    // does not start a comment either.
    bool atComment() const {
        if (text[pos] == '/' && pos + 1 < text.size() && text[pos + 1] == '/') return true;
        if (text[pos] == '#' &&
            (pos + 1 >= text.size() || text[pos + 1] == ' ' || text[pos + 1] == '\t' ||
             text[pos + 1] == '\n' || text[pos + 1] == '\r' || text[pos + 1] == '#'))
            return true;
        return false;
    }

    // Skips spaces and comments; newlines too when `newlines` is set. A backslash at the end of a
    // line joins the next line.
    void skipBlanks(bool newlines) {
        // A comment is skipped up to its newline but not past it, so with `newlines` off the
        // newline is still there to end the node.
        while (pos < text.size()) {
            char c = text[pos];
            if (c == ' ' || c == '\t' || c == '\r') {
                advance();
            } else if (c == '\n' && newlines) {
                advance();
            } else if (c == '\\' && pos + 1 < text.size() &&
                       (text[pos + 1] == '\n' ||
                        (text[pos + 1] == '\r' && pos + 2 < text.size() && text[pos + 2] == '\n'))) {
                advance();
                while (text[pos] != '\n') advance();
                advance();
            } else if (atComment()) {
                while (pos < text.size() && text[pos] != '\n') advance();
            } else {
                break;
            }
        }
    }

    static bool wordChar(char c) {
        // The cast matters: passing a negative char to isalnum is undefined. Bytes from 0x80 up
        // count as word characters, so words may hold any non-ASCII letters without being decoded.
        unsigned char u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == '-' || c == '.' || c == '/' || c == '#' ||
               c == ':' || c == '+' || c == '%' || c == ',' || c == '!' || c == '<' || c == '>' ||
               c == '*' || c == '?' || c == '@' || c == '&' || c == '|' || c == '~' || c == '^' ||
               c == '$' || c == '\'' || u >= 0x80;
    }

    bool parseWord(std::string& w) {
        size_t start = pos;
        while (pos < text.size() && wordChar(text[pos]) && text[pos] != '=') advance();
        w = text.substr(start, pos - start);
        return !w.empty();
    }

    // Expects the cursor on the value's first character and skips no blanks, so "key= 5" fails at
    // the space.
    bool parseValue(Value& v) {
        v.line = line;
        v.col = col;
        if (pos >= text.size()) return fail("a value is missing");
        if (text[pos] == '"') {
            advance();
            std::string s;
            for (;;) {
                if (pos >= text.size() || text[pos] == '\n')
                    return fail("a string is not closed on its line");
                char c = text[pos];
                if (c == '"') {
                    advance();
                    break;
                }
                if (c == '\\') {
                    advance();
                    if (pos >= text.size()) return fail("a string is not closed");
                    char e = text[pos];
                    if (e == 'n') s += '\n';
                    else if (e == 't') s += '\t';
                    else if (e == '"' || e == '\\') s += e;
                    else return fail(std::string("unknown escape '\\") + e + "' in a string");
                    advance();
                    continue;
                }
                s += c;
                advance();
            }
            v.type = Value::Type::String;
            v.text = std::move(s);
            return true;
        }
        std::string w;
        if (!parseWord(w)) {
            return fail(std::string("unexpected character '") + text[pos] + "'");
        }
        // The spelling is kept for numbers too, beside the parsed value.
        v.text = w;
        // A number is a whole word that reads as one.
        double d = 0;
        // The letters refused at the end keep hexadecimal forms, "nan" and "inf" as words: "0x10"
        // is a Word, and so is a lone "-".
        bool numeric = readNumber(w, d) == w.size() &&
                       (std::isdigit(static_cast<unsigned char>(w[0])) ||
                        ((w[0] == '-' || w[0] == '.' || w[0] == '+') && w.size() > 1)) &&
                       w.find_first_of("xXpPnN") == std::string::npos;
        if (numeric) {
            // Whatever reads a number may take it as an int: larger ones are no content.
            if (!(std::abs(d) <= kMaxNumber))
                return fail("the number " + (w.size() > 40 ? w.substr(0, 40) + "..." : w) + " is out of range");
            v.type = Value::Type::Number;
            v.number = d;
        } else {
            v.type = Value::Type::Word;
        }
        return true;
    }

    // Reads a kind word, then arguments and properties in any order until a newline, ';', '}', a
    // block or the end of the text. The two go to separate lists, so their order relative to each
    // other is not kept.
    bool parseNode(Node& n, int depth) {
        n.line = line;
        n.col = col;
        if (!wordChar(text[pos]) || text[pos] == '#') {
            return fail(std::string("a node must start with a word, not '") + text[pos] + "'");
        }
        if (!parseWord(n.kind)) return fail("a node must start with a word");
        for (;;) {
            skipBlanks(false);
            if (pos >= text.size()) return true;
            char c = text[pos];
            if (c == '\n' || c == ';') {
                advance();
                return true;
            }
            // Left unread for the parseList that opened the block, which lets "a { b }" stand on
            // one line.
            if (c == '}') return true;  // closes the parent block
            if (c == '{') {
                advance();
                if (!parseList(n.children, true, depth + 1)) return false;
                // Only blanks may follow a block on its line.
                skipBlanks(false);
                // The terminator stays unread for parseList to skip: "a { }; b" is accepted, "a {
                // } b" is not.
                if (pos < text.size() && text[pos] != '\n' && text[pos] != ';' && text[pos] != '}')
                    return fail("nothing may follow a block's '}' on its line");
                return true;
            }
            // key=value or a positional argument.
            size_t save = pos;
            int sl = line, sc = col;
            std::string key;
            // A word is known to be a key only once '=' follows it. In "size=12 big", "size"
            // becomes a property, while "big" is rewound and read again as an argument.
            if (c != '"' && parseWord(key) && pos < text.size() && text[pos] == '=') {
                advance();
                Value v;
                if (!parseValue(v)) return false;
                for (const auto& p : n.props)
                    if (p.first == key) return fail("property '" + key + "' is given twice");
                n.props.emplace_back(key, std::move(v));
                continue;
            }
            // All three parts of the cursor go back together, or later errors would name the wrong
            // place.
            pos = save;
            line = sl;
            col = sc;
            Value v;
            if (!parseValue(v)) return false;
            n.args.push_back(std::move(v));
        }
    }
};

// The length of the UTF-8 sequence at text[i], or 0 when the bytes there are no character
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, past U+10FFFF).
size_t utf8Length(const std::string& text, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF, so
    // neither range is a lead byte.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Some lead bytes narrow the range of the second byte. For example E0 9F BF would decode to
    // U+07FF, which fits in two bytes, so it is refused as overlong.
    unsigned char d = b(i + 1);
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
        return 0;
    return n;
}

// Scene text is UTF-8: a label or a narration in any other encoding would show or be spoken as
// garbage. False with the place of the first bad bytes.
bool checkUtf8(const std::string& text, const std::string& fileName, ParseError& err) {
    int line = 1, col = 1;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8Length(text, i);
        if (n == 0) {
            char buf[8];
            std::string bytes;
            // Lists at most four bytes and stops before the next ASCII one: a lone 0xE9 followed
            // by a space is reported as "0xE9".
            for (size_t k = i; k < text.size() && k < i + 4; ++k) {
                if (k > i && static_cast<unsigned char>(text[k]) < 0x80) break;
                std::snprintf(buf, sizeof buf, "%s0x%02X", bytes.empty() ? "" : " ", static_cast<unsigned char>(text[k]));
                bytes += buf;
            }
            err.file = fileName;
            err.line = line;
            err.col = col;
            err.message = "the bytes " + bytes + " are not UTF-8 text (a scene file is written in UTF-8)";
            return false;
        }
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
        i += n;
    }
    return true;
}

}  // namespace

// Appends to `out` without clearing it. After a syntax error the top-level nodes completed before
// it are still there, so the result counts only when this returns true.
bool parseNodes(const std::string& text, const std::string& fileName, std::vector<Node>& out,
                ParseError& err) {
    if (!checkUtf8(text, fileName, err)) return false;
    Parser p(text, fileName, err);
    return p.parseList(out, false, 0);
}

}  // namespace stage
