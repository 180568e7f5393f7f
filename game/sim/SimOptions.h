#pragma once
// The settings of one headless run (`crownland sim`), read from its command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct SimOptions {
    static constexpr int framesPerSecond = 60;

    std::optional<int> level;          // stored as the level number before boot; else the profile's
    std::optional<int32_t> seed;       // reseeds the generator once each level scene is built
    int64_t frames = 60 * framesPerSecond;
    bool autoplay = false;
    bool finger = false;               // autoplay with a test player's finger instead of a rival's mind
    std::string script;                // script file, or empty
    std::string trace;                 // trace file, or empty
    std::string profile;               // profile folder, or empty for a fresh temporary one
    std::optional<std::string> cohort;
    std::optional<int> upgrades;       // every upgrade of the player's store at this level
    std::string screenshot;            // PNG written at the end, or empty
    std::filesystem::path assets;      // the data folder

    // Reads `sim`'s arguments (after the command word). False with `error` set on an unknown
    // flag, a missing or malformed value, or flags that exclude each other; --level is required.
    static bool Parse(const std::vector<std::string>& args, SimOptions& out, std::string& error);

    // The number forms every flag takes: plain decimal digits ("-" allowed where the range
    // allows it), with a fraction or exponent for decimals; no "+", spaces or hexadecimal.
    static bool ParseWhole(const std::string& text, int& out);
    static bool ParseDecimal(const std::string& text, double& out);
};

} // namespace game
