// The persistent key-value store: reading, validating and atomically rewriting its XML file.
#include "engine/store/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/core/UserDirectories.h"

namespace engine {
namespace {
constexpr const char* kRoot = "store";
constexpr const char* kInteger = "integer";
constexpr const char* kBool = "bool";

const char* stepName(KeyValueStore::WriteStep step) {
    switch (step) {
        case KeyValueStore::WriteStep::OpenTemp:
            return "opening the temporary file";
        case KeyValueStore::WriteStep::WriteTemp:
            return "writing the temporary file";
        case KeyValueStore::WriteStep::SyncTemp:
            return "syncing the temporary file";
        case KeyValueStore::WriteStep::CloseTemp:
            return "closing the temporary file";
        case KeyValueStore::WriteStep::Rename:
            return "renaming over the old file";
        case KeyValueStore::WriteStep::SyncDirectory:
            return "syncing the directory";
    }
    return "writing";
}

// An entry's key is its first key attribute, as the entries are listed: an element that
// carries a second one (a hand-edited file) must not answer to that one as well, or setting
// that key would overwrite the entry the first names.
pugi::xml_node findEntry(const pugi::xml_document& doc, const std::string& key) {
    for (pugi::xml_node node : doc.child(kRoot).children())
        if (node.type() == pugi::node_element && key == node.attribute("key").value()) return node;
    return {};
}

std::string trimmed(const char* text) {
    std::string s(text);
    const char* space = " \t\r\n";
    size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

bool syncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

// Text the parser would not give back as it was read, made into a form it does.
// - It drops processing instructions (and the blank text around them), so an entry such as
//   <integer key="k">4<?note?>junk</integer> holds two text nodes side by side: it reads as "4",
//   but written out as it is the two would join into "4junk", and the entry would read as its
//   default. An empty comment between them keeps them apart.
// - It drops text that is only blanks, but blanks written as references (<string key="s">&#10;
//   </string>) are text; written out as raw blanks they would be dropped. CDATA keeps them (a
//   carriage return is written as a reference anyway, see fileBytes).
bool isBlank(const char* text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n') return false;
    return true;
}

void keepTextAsRead(pugi::xml_node root) {
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata && isBlank(node.value())) {
            pugi::xml_node parent = node.parent();
            pugi::xml_node kept = parent.insert_child_before(pugi::node_cdata, node);
            kept.set_value(node.value());
            parent.remove_child(node);
            node = kept;
        }
        const pugi::xml_node next = node.next_sibling();
        if (node.type() == pugi::node_pcdata && next.type() == pugi::node_pcdata &&
            !isBlank(next.value()))
            node.parent().insert_child_after(pugi::node_comment, node);
        // On to the next node in document order, without recursion: files may nest deeply.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        node = node && node != root ? node.next_sibling() : pugi::xml_node();
    }
}

// The document as file bytes that read back as the same document. The writer leaves a carriage
// return in text as it is, which any reader turns into a line feed; a reference keeps it. Raw
// carriage returns come from text alone: attribute values are written with references, and the
// parser has already turned those in comments and CDATA into line feeds.
std::string fileBytes(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ");
    const std::string raw = out.str();
    std::string bytes;
    bytes.reserve(raw.size());
    for (char c : raw) {
        if (c == '\r')
            bytes += "&#13;";
        else
            bytes += c;
    }
    return bytes;
}

std::unique_ptr<KeyValueStore>& current() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

KeyValueStore::ClaimHook& claimHook() {
    static KeyValueStore::ClaimHook hook;
    return hook;
}
}  // namespace

void KeyValueStore::setClaimHook(ClaimHook hook) {
    claimHook() = std::move(hook);
}

KeyValueStore::KeyValueStore(const std::string& directory, const std::string& fileName)
    : directory_(directory),
      path_((std::filesystem::path(directory) / fileName).string()),
      doc_(std::make_unique<pugi::xml_document>()) {
    load();
}

KeyValueStore::KeyValueStore(MemoryTag)
    : path_("(memory)"), doc_(std::make_unique<pugi::xml_document>()), access_(Access::MemoryOnly) {
    doc_->append_child(kRoot);
}

std::unique_ptr<KeyValueStore> KeyValueStore::inMemory(const std::vector<Entry>& entries) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(MemoryTag{}));
    for (const Entry& e : entries) {
        if (e.kind == Entry::Kind::Integer)
            store->setInteger(e.key, e.value);
        else
            store->setBool(e.key, e.value != 0);
    }
    return store;
}

std::vector<KeyValueStore::Entry> KeyValueStore::entries() const {
    std::vector<Entry> out;
    // Only the first element of a key is ever read, whatever it holds: a set of the keys met so
    // far keeps the listing linear in the size of the file.
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_node node : doc_->child(kRoot).children()) {
        const char* key = node.attribute("key").value();
        if (node.type() != pugi::node_element || *key == 0) continue;
        if (!seen.insert(key).second) continue;
        const std::string text = trimmed(node.child_value());
        Entry e;
        e.key = key;
        if (std::strcmp(node.name(), kInteger) == 0) {
            const char* end = text.data() + text.size();
            const auto [ptr, err] = std::from_chars(text.data(), end, e.value);
            if (text.empty() || err != std::errc() || ptr != end) continue;
        } else if (std::strcmp(node.name(), kBool) == 0) {
            e.kind = Entry::Kind::Bool;
            if (text == "true" || text == "1")
                e.value = 1;
            else if (text != "false" && text != "0")
                continue;
        } else {
            continue;
        }
        out.push_back(e);
    }
    return out;
}

KeyValueStore::~KeyValueStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

KeyValueStore& KeyValueStore::instance() {
    if (!current()) current() = std::make_unique<KeyValueStore>();
    return *current();
}

void KeyValueStore::setInstance(std::unique_ptr<KeyValueStore> store) {
    current() = std::move(store);
}

std::string KeyValueStore::defaultDirectory() {
    const std::string dir = userDirectory("XDG_DATA_HOME", ".local/share", "tovan");
    return dir.empty() ? "tovan" : dir;
}

void KeyValueStore::load() {
    doc_->reset();
    doc_->append_child(kRoot);

    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        log("Store: cannot create \"%s\" (%s); values are kept in memory only", directory_.c_str(),
            ec.message().c_str());
        access_ = Access::NoDirectory;
        failing_ = true;
        return;
    }
    lock();
    if (access_ == Access::ReadWrite) removeStaleTemporaries();

    if (access_ == Access::ReadWrite &&
        ::faccessat(AT_FDCWD, directory_.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        log("Store: \"%s\" cannot be written (%s); progress is read from it but not saved "
            "while that lasts",
            directory_.c_str(), std::strerror(errno));
        access_ = Access::NotWritable;
        failing_ = true;
    }

    std::string bytes;
    if (!readFile(bytes)) return;
    pugi::xml_document parsed;
    pugi::xml_parse_result result =
        parsed.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments);
    if (!result) {
        keepCorruptFile(std::string(result.description()) + " at byte " +
                        std::to_string(result.offset));
        return;
    }
    if (!parsed.child(kRoot)) {
        keepCorruptFile("no <store> element");
        return;
    }
    doc_->reset(parsed);
    keepTextAsRead(*doc_);
}

bool KeyValueStore::readFile(std::string& bytes) {
    auto unreadable = [&](const std::string& why) {
        log("Store: cannot read \"%s\" (%s); values are kept in memory only and the file is "
            "left as it is",
            path_.c_str(), why.c_str());
        access_ = Access::Unreadable;
        return false;
    };
    // Not blocking: a pipe under the name must not hold the game's start until a writer comes.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno != ENOENT && unreadable(std::strerror(errno));
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (st.st_size > kMaxFileBytes)
        why = std::to_string(st.st_size) + " bytes, more than the " +
              std::to_string(kMaxFileBytes) + " a save may hold";
    char buf[4096];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            why = std::strerror(errno);
        else if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxFileBytes))
            why = "it grew past the " + std::to_string(kMaxFileBytes) + " bytes a save may hold";
        else
            bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return why.empty() || unreadable(why);
}

void KeyValueStore::lock() {
    const std::string lockPath = path_ + kLockSuffix;
    auto inUse = [this] {
        log("Store: \"%s\" is in use by another copy of the game; progress is read from it "
            "but not saved by this one",
            path_.c_str());
        access_ = Access::InUse;
    };
    if (const ClaimHook& claim = claimHook()) {
        if (!claim(lockPath)) inUse();
        return;
    }
    // Read access is all a lock needs: a lock file this user may not write still locks.
    lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    int err = errno;
    if (lockFd_ >= 0) {
        int locked;
        while ((locked = ::flock(lockFd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked == 0) return;
        err = errno;
        ::close(lockFd_);
        lockFd_ = -1;
    }
    if (err == EWOULDBLOCK) {
        inUse();
        return;
    }
    // Without the lock this copy cannot know that no other writes the file: writing anyway is
    // how two copies would overwrite each other's progress.
    log("Store: cannot lock \"%s\" (%s); progress is read from \"%s\" but not saved by this "
        "copy",
        lockPath.c_str(), std::strerror(err), path_.c_str());
    access_ = Access::Unlockable;
}

void KeyValueStore::removeStaleTemporaries() const {
    const std::string prefix = std::filesystem::path(path_).filename().string() + ".tmp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
}

void KeyValueStore::keepCorruptFile(const std::string& why) {
    if (access_ == Access::InUse) {
        // The copy that holds the lock owns the file; it is not this one's to move.
        ContentError::report("store", path_,
                             why +
                                 "; another copy of the game holds it, so it is left as it is "
                                 "and this copy starts from the defaults");
        return;
    }
    // Linking never replaces an existing name, so an earlier kept file is never lost.
    for (int n = 1; n < 10000; ++n) {
        std::string kept = path_ + ".corrupt-" + std::to_string(n);
        if (::link(path_.c_str(), kept.c_str()) == 0) {
            ::unlink(path_.c_str());
            syncDirectory(directory_);
            ContentError::report("store", path_,
                                 why + "; kept as \"" + kept + "\", starting from the defaults");
            return;
        }
        if (errno == EEXIST) continue;
        // File systems without hard links: rename, having checked that the name is free.
        struct stat st {};
        if ((errno == EPERM || errno == ENOTSUP || errno == EMLINK) &&
            ::lstat(kept.c_str(), &st) != 0 && ::rename(path_.c_str(), kept.c_str()) == 0) {
            syncDirectory(directory_);
            ContentError::report("store", path_,
                                 why + "; kept as \"" + kept + "\", starting from the defaults");
            return;
        }
        break;
    }
    ContentError::report("store", path_,
                         why +
                             "; it could not be set aside, so it is left untouched and values "
                             "are kept in memory only");
    access_ = Access::Unreadable;
}

int KeyValueStore::getInteger(const std::string& key, int defaultValue) const {
    pugi::xml_node entry = findEntry(*doc_, key);
    if (!entry) return defaultValue;
    std::string text = trimmed(entry.child_value());
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, err] = std::from_chars(text.data(), end, value);
    if (std::strcmp(entry.name(), kInteger) != 0 || text.empty() || err != std::errc() ||
        ptr != end) {
        ContentError::report("store", path_ + ": " + key,
                             "<" + std::string(entry.name()) + "> \"" + text +
                                 "\" is not an integer; using the default");
        return defaultValue;
    }
    return value;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) const {
    pugi::xml_node entry = findEntry(*doc_, key);
    if (!entry) return defaultValue;
    std::string text = trimmed(entry.child_value());
    if (std::strcmp(entry.name(), kBool) == 0) {
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
    }
    ContentError::report(
        "store", path_ + ": " + key,
        "<" + std::string(entry.name()) + "> \"" + text + "\" is not a boolean; using the default");
    return defaultValue;
}

void KeyValueStore::setInteger(const std::string& key, int value) {
    set(kInteger, key, std::to_string(value));
}

void KeyValueStore::setBool(const std::string& key, bool value) {
    set(kBool, key, value ? "true" : "false");
}

void KeyValueStore::set(const std::string& kind, const std::string& key, const std::string& text) {
    pugi::xml_node entry = findEntry(*doc_, key);
    if (entry && kind == entry.name() && text == trimmed(entry.child_value())) return;
    if (!entry) {
        entry = doc_->child(kRoot).append_child(kind.c_str());
        entry.append_attribute("key") = key.c_str();
    } else {
        entry.set_name(kind.c_str());
        // An entry of another kind may carry children of its own; the value is its one text.
        while (entry.first_child())
            entry.remove_child(entry.first_child());
    }
    entry.text().set(text.c_str());
    dirty_ = true;
    write();
}

bool KeyValueStore::flush() {
    return !dirty_ || write();
}

bool KeyValueStore::write() {
    if (access_ == Access::MemoryOnly) {
        dirty_ = false;
        return true;
    }
    if (access_ == Access::InUse || access_ == Access::Unlockable || access_ == Access::Unreadable)
        return false;
    const std::string bytes = fileBytes(*doc_);
    // A name of this write's own: a second writer can never publish a file this one is
    // still filling.
    std::string temp = path_ + ".tmp-XXXXXX";

    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (access_ == Access::NoDirectory && !ec) {
        // The directory could be made after all (a disk remounted, a folder freed).
        access_ = Access::ReadWrite;
        lock();
        if (access_ != Access::ReadWrite) return false;
    }

    int fd = -1;
    bool tempMade = false;
    auto fail = [&](WriteStep s) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        if (tempMade && s <= WriteStep::Rename) ::unlink(temp.c_str());
        if (!failing_) {
            log("Store: cannot write \"%s\" (%s: %s); values are kept in memory", path_.c_str(),
                stepName(s), std::strerror(err));
        }
        failing_ = true;
        return false;
    };
    auto injected = [&](WriteStep s) {
        if (step(s)) return false;
        errno = EIO;
        return true;
    };

    if (injected(WriteStep::OpenTemp)) return fail(WriteStep::OpenTemp);
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(WriteStep::OpenTemp);
    tempMade = true;
    // mkostemp makes the file private to its owner; the store reads like any saved file.
    ::fchmod(fd, 0644);

    if (injected(WriteStep::WriteTemp)) return fail(WriteStep::WriteTemp);
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(WriteStep::WriteTemp);
        done += static_cast<size_t>(n);
    }

    if (injected(WriteStep::SyncTemp) || ::fsync(fd) != 0) return fail(WriteStep::SyncTemp);

    if (injected(WriteStep::CloseTemp)) return fail(WriteStep::CloseTemp);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(WriteStep::CloseTemp);

    if (injected(WriteStep::Rename) || ::rename(temp.c_str(), path_.c_str()) != 0)
        return fail(WriteStep::Rename);

    // The new contents are in place; without this sync a power cut could still undo the rename.
    if (injected(WriteStep::SyncDirectory) || !syncDirectory(directory_))
        return fail(WriteStep::SyncDirectory);

    dirty_ = false;
    access_ = Access::ReadWrite;
    if (failing_) log("Store: \"%s\" written again", path_.c_str());
    failing_ = false;
    return true;
}

}  // namespace engine
