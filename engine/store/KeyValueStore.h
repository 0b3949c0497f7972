// The persistent key-value store: integer and boolean keys with defaults, kept in one small
// XML file that every change rewrites atomically.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace engine {

// Every set writes the whole file at once (write-through): the game changes its keys a few
// times per session, and a change that was made is never lost to a crash. A write goes to a
// temporary file of its own in the same directory (a unique name per write), is synced to disk,
// renamed over the old file, and the directory is synced, so the file holds either the old or
// the new contents at any moment. A write that fails is tried again with the next change and
// by flush() (the host calls it on going to the background and at exit).
//
// One copy of the game at a time writes: the store holds an advisory lock on "<file>.lock" for
// its lifetime, and a second store on the same file (another copy of the game) reads the values
// but never writes them, so it can neither publish a half-made file nor set a good one aside.
// A lock that cannot be taken at all (a folder of that name, a file system that refuses it)
// makes the store read only in the same way: it cannot tell that no other copy writes.
//
// File format (entries the store does not know, of any element name, are kept as they are, and
// every rewrite gives back each entry's key and text as the reader made them of the file):
//   <?xml version="1.0"?>
//   <store>
//     <integer key="curLevel">3</integer>
//     <bool key="starAnimState">true</bool>
//   </store>
//
// A file that cannot be parsed is renamed "<file>.corrupt-<N>" (never overwritten) and the
// store starts from the defaults; a value of the wrong kind reads as its default. Both are
// reported as content errors of kind "store". Only a regular file of at most kMaxFileBytes is
// read: anything else under the name (a pipe, a device, a file far larger than any save) is
// logged and left as it is, and the values live in memory. A directory that cannot be created
// or written is logged when the store opens, and the values live on in memory.
class KeyValueStore {
  public:
    // The steps of one write, in order; a write hook sees each before it is taken.
    enum class WriteStep { OpenTemp, WriteTemp, SyncTemp, CloseTemp, Rename, SyncDirectory };
    // Returning false makes the step fail as if its system call had. Tests use it to inject
    // failures and, in a forked child, crashes. A host whose file system keeps files in memory
    // makes them lasting at SyncDirectory (a browser's saves go to its database from there).
    using WriteHook = std::function<bool(WriteStep step)>;
    // Who may write the file, where file locks do not reach the other copies of the game (a
    // browser's tabs share one database but no locks): asked with the lock file's path instead
    // of taking the lock, true when this copy holds the claim, false when another one does.
    using ClaimHook = std::function<bool(const std::string& lockPath)>;

    static constexpr const char* kFileName = "store.xml";
    static constexpr const char* kLockSuffix = ".lock";
    // A save holds a few entries; this is hundreds of times what the game ever writes.
    static constexpr long kMaxFileBytes = 1 << 20;

    // What became of the file when the store was opened.
    enum class Access {
        ReadWrite,    // read (or absent) and written on every change
        InUse,        // another store holds the lock: read only, never written
        Unlockable,   // the lock cannot be taken: read only, never written
        Unreadable,   // could not be read or set aside: left as it is, values in memory only
        NoDirectory,  // the directory could not be made: values in memory only
        NotWritable,  // the directory takes no new file: read, values in memory until it does
        MemoryOnly,   // made with inMemory(): there is no file
    };

    // One integer or boolean entry (a boolean's value is 0 or 1).
    struct Entry {
        enum class Kind { Integer, Bool };
        Kind kind = Kind::Integer;
        std::string key;
        int value = 0;
        bool operator==(const Entry&) const = default;
    };

    // Opens (and creates when needed) directory/fileName and reads what it holds.
    explicit KeyValueStore(const std::string& directory = defaultDirectory(),
                           const std::string& fileName = kFileName);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The process-wide store; the default directory's one until the host installs another.
    static KeyValueStore& instance();
    static void setInstance(std::unique_ptr<KeyValueStore> store);
    // $XDG_DATA_HOME/tovan, else ~/.local/share/tovan.
    static std::string defaultDirectory();
    // A store with no file, starting from these entries: a replayed game plays on its recorded
    // progress and leaves the player's file alone.
    static std::unique_ptr<KeyValueStore> inMemory(const std::vector<Entry>& entries);

    // The entries the game can read, in the file's order: elements of other kinds and values
    // that do not read as their kind are left out.
    std::vector<Entry> entries() const;

    int getInteger(const std::string& key, int defaultValue = 0) const;
    void setInteger(const std::string& key, int value);
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setBool(const std::string& key, bool value);

    // Writes now if an earlier write failed; true when the file holds the current values.
    bool flush();
    const std::string& filePath() const { return path_; }
    Access access() const { return access_; }
    // Whether the values are written to the file at all.
    bool isSaving() const { return access_ == Access::ReadWrite; }
    void setWriteHook(WriteHook hook) { hook_ = std::move(hook); }
    // For every store opened after it; nullptr: the file lock again.
    static void setClaimHook(ClaimHook hook);

  private:
    struct MemoryTag {};
    explicit KeyValueStore(MemoryTag);
    void load();
    // Takes the lock, or leaves the store read only when another holds it or it cannot be taken.
    void lock();
    // Reads the file into bytes; false when there is none, or (logged, access Unreadable) when
    // what has its name is no save to read.
    bool readFile(std::string& bytes);
    // Temporary files left by a copy that died mid-write; only the lock's holder may remove them.
    void removeStaleTemporaries() const;
    void keepCorruptFile(const std::string& why);
    void set(const std::string& kind, const std::string& key, const std::string& text);
    bool write();
    bool step(WriteStep s) const { return !hook_ || hook_(s); }

    std::string directory_;
    std::string path_;
    // The whole file as read, so entries this store does not know survive every rewrite.
    std::unique_ptr<pugi::xml_document> doc_;
    Access access_ = Access::ReadWrite;
    int lockFd_ = -1;
    bool dirty_ = false;
    bool failing_ = false;  // the last write failed; logged once until one succeeds
    WriteHook hook_;
};

}  // namespace engine
