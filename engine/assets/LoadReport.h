#pragma once
// The problems found while reading data files. The same problem met twice (a template used
// by several instances) is kept once.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets/LoadProblem.h"

namespace engine {

class LoadReport {
public:
    void add(std::string file, JsonPosition at, std::string message);
    bool ok() const { return problems_.empty(); }
    size_t count() const { return problems_.size(); }
    const std::vector<LoadProblem>& problems() const { return problems_; }
    // Every problem's text, one a line.
    std::string text() const;
    bool mentions(std::string_view fragment) const;
    void clear();

private:
    std::vector<LoadProblem> problems_;
    std::set<std::tuple<std::string, int, int, std::string>> seen_;
};

} // namespace engine
