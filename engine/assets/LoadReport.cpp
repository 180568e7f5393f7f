/*
 * Keeps problems in the order they were first added and turns them into text. add() escapes
 * control characters, then uses seen_ to drop repeats, so the list and the set must change
 * together.
 */
#include "engine/assets/LoadReport.h"

namespace engine {

namespace {

// Control characters from the data would break a message over lines or drive the terminal.
std::string printable(std::string text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        // Plain char may be signed: without the cast a UTF-8 byte such as 0xc3 would be negative
        // and count as a control character.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7f) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

void LoadReport::add(std::string file, JsonPosition at, std::string message) {
    file = printable(std::move(file));
    message = printable(std::move(message));
    // Comparison uses the escaped strings; the set takes copies, leaving both free to be moved
    // below.
    if (!seen_.emplace(file, at.line, at.column, message).second) return;
    problems_.push_back({std::move(file), at, std::move(message)});
}

std::string LoadReport::text() const {
    std::string out;
    for (const auto& p : problems_) out += p.text() + "\n";
    return out;
}

bool LoadReport::mentions(std::string_view fragment) const {
    for (const auto& p : problems_)
        if (p.text().find(fragment) != std::string::npos) return true;
    return false;
}

void LoadReport::clear() {
    problems_.clear();
    seen_.clear();
}

} // namespace engine
