/*
 * Turns the argument words of a headless run into settings, in one pass from left to right that
 * stops at the first word it cannot accept. Numbers go through strict parsers that accept the
 * whole text or refuse it, and a duration in seconds becomes a count of frames. Rules that join
 * two flags, and the demand for a level, wait until the loop has ended, so flags may come in any
 * order. After a failure the output may hold the values read so far, so callers should use it only
 * when the result is true.
 */
#include "game/sim/SimOptions.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace game {
namespace {

// from_chars stops at the first character it cannot use, so the ptr == end test is what refuses
// "12x". That text still leaves 12 in out, which is why Parse reads into a local before it stores
// a value. A number beyond T's range sets ec and is refused too.
template <class T> bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

bool SimOptions::ParseWhole(const std::string& text, int& out) { return parseInteger(text, out); }

bool SimOptions::ParseDecimal(const std::string& text, double& out) {
    // from_chars, unlike stod: no sign '+', no spaces, no hexadecimal, whatever the locale.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This libc++ (the browser build's) has no floating-point from_chars: strtod in the C
    // locale, after refusing what from_chars would not take.
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])) ||
        text.find_first_of("xX") != std::string::npos)
        return false;
    char* stop = nullptr;
    out = std::strtod(text.c_str(), &stop);
    // strtod also reads "inf" and "nan", and turns "1e999" into infinity; isfinite refuses all
    // three.
    return stop == text.c_str() + text.size() && std::isfinite(out);
#else
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    // The general format accepts "inf" and "nan" as well, hence the isfinite test after a
    // successful read.
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
#endif
}

bool SimOptions::Parse(const std::vector<std::string>& args, SimOptions& out, std::string& error) {
    // The caller's data folder stays unless --assets names another.
    const std::filesystem::path assets = out.assets;
    // Starting from the defaults keeps flags of an earlier parse out of this one. Without
    // --seconds or --frames the run lasts 60 * 60 = 3600 frames.
    out = SimOptions{};
    out.assets = assets;
    bool seconds = false, frames = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the next word and moves i past it, so the loop does not read the value as a flag.
        // A next word that starts with "--" counts as a missing value; a single dash passes, so
        // "--seed -5" works.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = flag + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--autoplay") {
            out.autoplay = true;
        } else if (flag == "--finger") {
            // Sets autoplay too, so --finger together with --script is refused by the check after
            // the loop.
            out.autoplay = out.finger = true;
        } else if (flag == "--level") {
            int n = 0;
            if (!value(v)) return false;
            if (!parseInteger(v, n) || n < 1) {
                error = "--level wants a level number of 1 or more, not \"" + v + "\"";
                return false;
            }
            out.level = n;
        } else if (flag == "--seed") {
            int32_t s = 0;
            if (!value(v)) return false;
            if (!parseInteger(v, s)) {
                error = "--seed wants a 32-bit integer, not \"" + v + "\"";
                return false;
            }
            out.seed = s;
        } else if (flag == "--seconds") {
            double t = 0;
            if (!value(v)) return false;
            // A year of frames is far more than any run needs and keeps the count exact.
            if (!ParseDecimal(v, t) || t < 0 || t > 365.0 * 24 * 3600) {
                error = "--seconds wants a number of seconds from 0 up to a year, not \"" + v + "\"";
                return false;
            }
            // Rounds to the nearest frame: 0.5 s gives 30 frames, 0.01 s (0.6 of a frame) gives 1
            // and 0.008 s (0.48) gives 0.
            out.frames = std::llround(t * framesPerSecond);
            seconds = true;
        } else if (flag == "--frames") {
            int64_t f = 0;
            if (!value(v)) return false;
            // Unlike --seconds, the count has no upper limit but the range of int64_t.
            if (!parseInteger(v, f) || f < 0) {
                error = "--frames wants a count of 0 or more, not \"" + v + "\"";
                return false;
            }
            out.frames = f;
            frames = true;
        } else if (flag == "--script") {
            if (!value(out.script)) return false;
        } else if (flag == "--trace") {
            if (!value(out.trace)) return false;
        } else if (flag == "--profile") {
            if (!value(out.profile)) return false;
        } else if (flag == "--upgrades") {
            int n = 0;
            if (!value(v)) return false;
            if (!parseInteger(v, n) || n < 1 || n > 1000) {
                error = "--upgrades wants an upgrade level from 1 to 1000, not \"" + v + "\"";
                return false;
            }
            out.upgrades = n;
        } else if (flag == "--cohort") {
            // A cohort may be the empty text ("no cohort"), so any next word is its value.
            if (i + 1 >= args.size()) {
                error = "--cohort needs a value";
                return false;
            }
            out.cohort = args[++i];
        } else if (flag == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (flag == "--assets") {
            if (!value(v)) return false;
            out.assets = v;
        } else {
            error = "unknown option \"" + flag + "\"";
            return false;
        }
    }
    // Both flags write out.frames, so with the two together the later one would silently win.
    // Repeating a single flag is no error: its last value stands.
    if (seconds && frames) {
        error = "--seconds and --frames exclude each other";
        return false;
    }
    if (out.autoplay && !out.script.empty()) {
        error = "--autoplay and --script exclude each other";
        return false;
    }
    if (!out.level) {
        error = "sim needs --level N";
        return false;
    }
    return true;
}

} // namespace game
