/*
 * Loads a whole file into a string under a size cap, and checks by text alone that a path stays
 * inside its folder. The reader opens first and then examines the open descriptor, so the file it
 * checks is the one it reads. Each failure sets a message and falls through to a single close.
 */
#include "engine/assets/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool readDataFile(const std::filesystem::path& path, std::string& text, std::string& error, std::size_t maxBytes) {
    text.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot read file: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = std::string("cannot read file: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "cannot read file: it is a folder" : "cannot read file: not a regular file";
        // The cap is inclusive: a file of exactly maxBytes is read.
        ok = false;
    } else if (std::size_t(st.st_size) > maxBytes) {
        error = "file too large (" + std::to_string(st.st_size) + " bytes; data files are at most " +
                std::to_string(maxBytes >> 20) + " MB)";
        ok = false;
    }
    if (ok) {
        // The size is checked again while reading: the file may grow under us.
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal cut the read short before any bytes came, so it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::string("cannot read file: ") + std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) break;
            // Tested before appending, so the text never grows past the cap.
            if (text.size() + std::size_t(n) > maxBytes) {
                error = "file too large (data files are at most " + std::to_string(maxBytes >> 20) + " MB)";
                ok = false;
                break;
            }
            text.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    // A failed read hands back no partial contents.
    if (!ok) text.clear();
    return ok;
}

std::string dataPathProblem(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute() || path.starts_with("/")) return "a data path is relative to the assets folder, not absolute";
    // Normalising first leaves ".." in front only when the path really climbs out: "a/../b.json"
    // becomes "b.json" and passes, "a/../../b.json" becomes "../b.json" and is refused.
    const std::filesystem::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return "a data path cannot lead out of the assets folder";
    return {};
}

} // namespace engine
