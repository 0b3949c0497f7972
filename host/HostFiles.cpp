// Bounded reads, whole writes and safe quoting of the host's files.
#include "host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "engine/core/UserDirectories.h"

namespace host {

namespace {
// Reads small text files whole, replaces files in one step, and turns "name = value" text into
// numbered key and value pairs. Reading and parsing are separate steps: a caller passes the text
// it got from readSmall to parseLines, which reports bad lines through quote so that odd bytes
// stay visible in messages. Failures come back as a false result with a message or as entries in a
// list. Trimming also drops a carriage return, so lines ending in CR LF parse like plain ones.
std::string trim(const std::string& s) {
    const char* space = " \t\r";
    const size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}
}  // namespace

bool HostFiles::readSmall(const std::string& path, size_t maxBytes, std::string& text,
                          std::string& error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is then
    // checked on the open descriptor, not the path, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path + " is not a regular file";
        return false;
    }
    // The size is checked as the bytes come, too: the file may grow while it is read.
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // Checked after each chunk, so at most one buffer beyond the limit is held in memory. A
        // file of exactly maxBytes passes, and text is assigned only after a complete read.
        if (bytes.size() > maxBytes) {
            ::close(fd);
            error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
    }
    ::close(fd);
    text = std::move(bytes);
    return true;
}

bool HostFiles::writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::filesystem::path target(path);
    std::error_code ec;
    // The result in ec is not looked at, because a directory that could not be made shows up as
    // the failure of mkostemp below.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    int err = 0;
    for (size_t done = 0; err == 0 && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 sets no errno, so it counts as EIO; otherwise the loop would
        // never advance.
        if (n <= 0) err = n < 0 ? errno : EIO;
        if (n > 0) done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. The first error is the one kept.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    if (err == 0) err = errno;
    error = "cannot write " + path + ": " + std::strerror(err);
    ::unlink(temp.c_str());
    return false;
}

std::string HostFiles::quote(const std::string& text, size_t maxChars) {
    std::string out = "'";
    const size_t shown = std::min(text.size(), maxChars);
    // Works on bytes, not characters: a tab becomes \x09, and a two-byte UTF-8 letter becomes two
    // escapes. The backslash and the quote are escaped too, so the result reads unambiguously.
    for (size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    if (shown < text.size()) out += "...";
    return out + "'";
}

std::string HostFiles::configDirectory() {
    return engine::userDirectory("XDG_CONFIG_HOME", ".config", "tovan");
}

std::vector<HostFiles::Line> HostFiles::parseLines(const std::string& text,
                                                   std::vector<std::string>& problems) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // Cuts at the first '#' anywhere in the line, so a value cannot contain one.
        if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        const std::string line = trim(raw);
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trim(line.substr(0, eq)).empty()) {
            problems.push_back("line " + std::to_string(number) +
                               ": expected 'name = value', got " + quote(line));
            continue;
        }
        // Only the first '=' splits: "a = b=c" gives the key "a" and the value "b=c". An empty
        // value is accepted here and left to the caller to judge.
        lines.push_back({number, trim(line.substr(0, eq)), trim(line.substr(eq + 1))});
    }
    return lines;
}

}  // namespace host
