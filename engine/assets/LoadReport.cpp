#include "engine/assets/LoadReport.h"

namespace engine {

void LoadReport::add(std::string file, JsonPosition at, std::string message) {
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
