#include "engine/assets/JsonDocument.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace engine {
namespace {

// Walks text that is already known to be valid JSON, keeping line and column.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;  // a byte order mark, as nlohmann allows
    }
    bool atEnd() const { return i_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[i_]; }
    JsonPosition here() const { return {line_, column_}; }
    void advance() {
        if (atEnd()) return;
        if (text_[i_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++i_;
    }
    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
    }
    void skipScalar() {
        if (peek() == '"') {
            readString();
            return;
        }
        while (!atEnd()) {
            const char c = peek();
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r') break;
            advance();
        }
    }
    // Reads a string literal and decodes it the way nlohmann does (to UTF-8).
    std::string readString() {
        std::string out;
        advance();  // opening quote
        while (!atEnd() && peek() != '"') {
            char c = peek();
            advance();
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = peek();
            advance();
            switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF && peek() == '\\') {
                    advance();
                    advance();  // 'u'
                    const unsigned low = hex4();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default: out += e; break;
            }
        }
        advance();  // closing quote
        return out;
    }

private:
    unsigned hex4() {
        unsigned v = 0;
        for (int k = 0; k < 4 && !atEnd(); ++k) {
            const char h = peek();
            advance();
            v <<= 4;
            if (h >= '0' && h <= '9') v |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f') v |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= unsigned(h - 'A' + 10);
        }
        return v;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    std::string_view text_;
    size_t i_ = 0;
    int line_ = 1;
    int column_ = 1;
};

JsonPosition positionOfByte(std::string_view text, size_t byte) {
    JsonPosition p{1, 1};
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// Before nlohmann sees the text: refuses nesting deeper than kMaxNesting and numbers beyond
// double range, each with its place. nlohmann would take memory for any depth and throw an
// exception without a position for the number. Runs in constant memory.
bool checkShape(std::string_view text, std::string& error, JsonPosition& errorAt) {
    JsonPosition at{1, 1};
    int depth = 0;
    bool inString = false;
    std::string number;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const JsonPosition here = at;
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
        if (inString) {
            if (c == '\\') {
                // The escaped character cannot end the string (a newline inside is bad JSON anyway).
                if (i + 1 < text.size() && text[i + 1] != '\n') {
                    ++i;
                    ++at.column;
                }
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > JsonDocument::kMaxNesting) {
                errorAt = here;
                error = "nested too deeply (more than " + std::to_string(JsonDocument::kMaxNesting) + " levels of lists and objects)";
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() && (std::isdigit((unsigned char)text[end]) || text[end] == '.' || text[end] == 'e' ||
                                         text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            number.assign(text.substr(i, end - i));
            const double v = std::strtod(number.c_str(), nullptr);
            if (std::isinf(v)) {
                errorAt = here;
                error = "out of range: the number " + (number.size() > 24 ? number.substr(0, 24) + "..." : number) +
                        " is beyond what a number can hold";
                return false;
            }
            at.column += int(end - i - 1);
            i = end - 1;
        }
    }
    return true;
}

} // namespace

std::string JsonDocument::childPointer(const std::string& parent, std::string_view key) {
    std::string out = parent;
    out += '/';
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string JsonDocument::childPointer(const std::string& parent, size_t index) {
    return parent + '/' + std::to_string(index);
}

bool JsonDocument::parse(std::string_view text, std::string& error, JsonPosition& errorAt) {
    places_.clear();
    root_ = nlohmann::json();
    if (!checkShape(text, error, errorAt)) return false;
    try {
        root_ = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and names the byte where parsing stopped.
        errorAt = positionOfByte(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // Keep only the reason, not nlohmann's own prefix and position.
        const size_t colon = what.find(": ");
        error = "bad JSON: " + (colon == std::string::npos ? what : what.substr(colon + 2));
        return false;
    } catch (const nlohmann::json::exception& e) {
        // Anything else nlohmann refuses (checkShape should have caught it first).
        errorAt = {1, 1};
        error = std::string("bad JSON: ") + e.what();
        return false;
    }
    return recordPositions(text, error, errorAt);
}

bool JsonDocument::recordPositions(std::string_view text, std::string& error, JsonPosition& errorAt) {
    struct Frame {
        std::string pointer;
        bool object;
        size_t index = 0;
        std::unordered_set<std::string> keys;
    };
    std::vector<Frame> stack;
    Scanner s(text);
    std::string pointer;  // of the value about to be read
    // Every value keeps its pointer, which holds the keys above it: long keys over many values
    // would take memory far beyond the text's size, so the table has a budget.
    size_t pointerBytes = 0;
    auto spend = [&]() {
        pointerBytes += pointer.size();
        if (pointerBytes <= kMaxPointerBytes) return true;
        errorAt = s.here();
        error = "too complex to read: keys too long over too many values";
        return false;
    };
    s.skipSpace();
    places_[pointer].value = s.here();
    places_[pointer].key = s.here();

    // Reads an object key and positions us on its value; false on a duplicate.
    auto readKey = [&]() -> bool {
        Frame& f = stack.back();
        const JsonPosition keyAt = s.here();
        std::string key = s.readString();
        if (!f.keys.insert(key).second) {
            errorAt = keyAt;
            error = "duplicate key \"" + key + "\"";
            return false;
        }
        s.skipSpace();
        s.advance();  // ':'
        s.skipSpace();
        pointer = childPointer(f.pointer, key);
        places_[pointer].key = keyAt;
        return spend();
    };

    while (!s.atEnd()) {
        // At the start of a value.
        places_[pointer].value = s.here();
        if (places_[pointer].key.line == 0) places_[pointer].key = s.here();
        const char c = s.peek();
        bool valueDone = true;
        if (c == '{' || c == '[') {
            stack.push_back(Frame{pointer, c == '{', 0, {}});
            s.advance();
            s.skipSpace();
            if (s.peek() == '}' || s.peek() == ']') {
                s.advance();
                stack.pop_back();
            } else if (c == '{') {
                if (!readKey()) return false;
                valueDone = false;
            } else {
                pointer = childPointer(stack.back().pointer, size_t{0});
                if (!spend()) return false;
                valueDone = false;
            }
        } else {
            s.skipScalar();
        }
        if (!valueDone) continue;
        // After a value: close containers until one continues with another member.
        bool next = false;
        while (!next) {
            s.skipSpace();
            if (stack.empty()) return true;
            const char d = s.peek();
            if (d == ',') {
                s.advance();
                s.skipSpace();
                Frame& f = stack.back();
                if (f.object) {
                    if (!readKey()) return false;
                } else {
                    pointer = childPointer(f.pointer, ++f.index);
                    if (!spend()) return false;
                }
                next = true;
            } else if (d == '}' || d == ']') {
                s.advance();
                stack.pop_back();
            } else {
                return true;  // cannot happen on valid JSON; stop quietly
            }
        }
    }
    return true;
}

JsonPosition JsonDocument::position(const std::string& pointer) const {
    auto it = places_.find(pointer);
    return it == places_.end() ? JsonPosition{1, 1} : it->second.value;
}

JsonPosition JsonDocument::keyPosition(const std::string& pointer) const {
    auto it = places_.find(pointer);
    return it == places_.end() ? JsonPosition{1, 1} : it->second.key;
}

} // namespace engine
