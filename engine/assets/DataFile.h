#pragma once
// Reading a data file (level, template, script, model recipe) whole, safely: only a regular
// file is read (a FIFO or a device would block or never end), and only up to a size that no
// real data file comes near.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// Far above any data file the game ships (tens of kilobytes), far below what would hurt.
constexpr std::size_t kMaxDataFileBytes = std::size_t(2) << 20;

// The file's bytes into `text`; false with `error` ("not a regular file", "file too large",
// "cannot read file: ...") when it cannot or should not be read.
bool readDataFile(const std::filesystem::path& path, std::string& text, std::string& error,
                  std::size_t maxBytes = kMaxDataFileBytes);

// A path named inside data ("templates/door.json") must stay inside the data folder: not
// absolute and not climbing out with "..". Empty when it will do, else what is wrong.
std::string dataPathProblem(const std::string& path);

} // namespace engine
