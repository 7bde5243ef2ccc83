#pragma once
// The key-value preferences store: integers, floats and strings under string keys, over SQLite.
// Every Set is committed at once (WAL). A healthy store that may only be read is used read-only
// (changes live for the session, with one warning); a file that is not our store or is corrupt
// is moved aside with a warning and a fresh one is used, so the game always starts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class PrefKind { Int = 1, Float = 2, String = 3 };

// What is wrong with the store, for telling the player.
enum class StoreTrouble {
    None,
    SetAside,    // the file was unusable: kept under another name (SetAsidePath), a fresh one used
    ReadOnly,    // the file can only be read: changes last for the session
    InMemory,    // the file could not be opened at all: nothing of this session is saved
    DiskFull,    // no room to save: changes are kept and saved once there is room
    CannotSave,  // writes fail for another reason: changes are kept and retried
};

class PrefsStore {
public:
    // Opens (or creates) the store at `file`. Never fails: a bad file is set aside.
    // An empty path gives a store in memory (tests, or when no data directory can be made).
    explicit PrefsStore(const std::filesystem::path& file);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A get returns the default when the key is absent or holds another kind.
    std::int32_t GetInt(std::string_view key, std::int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    bool HasKey(std::string_view key) const;
    std::optional<PrefKind> KindOf(std::string_view key) const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes that belong together (coins with what they paid for): between Begin and Commit
    // they reach the file all at once or not at all, also when the process dies in between.
    // Nested calls join the outermost one. Reads in between see the new values. A commit the
    // file refuses (a full disk) keeps the changes for the session, together with anything
    // else unsaved, and they are written, still together, by a later write, Flush or close.
    bool BeginTransaction();
    bool CommitTransaction();  // true once the changes hold (saved, or kept to be saved)
    void RollbackTransaction();
    bool inTransaction() const;

    // Tries again to write what could not be saved; true when nothing is left unsaved.
    bool Flush();
    // Changes this session holds that are not in the file yet (a full disk, a read-only file).
    bool HasUnsavedChanges() const;
    // True once any write failed this session (for telling the player once).
    bool HadSaveTrouble() const;

    // The file in use; empty when the store lives in memory (also after a failed open).
    const std::filesystem::path& File() const { return file_; }
    // The file the store was asked to open, also when it could not be.
    const std::filesystem::path& RequestedFile() const { return requested_; }
    // Where a bad store was moved to when this one was opened; empty if nothing was moved.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }
    // True when the file could only be opened for reading: changes are kept for the session only.
    bool ReadOnly() const;
    // The most telling trouble now (None when all is well).
    StoreTrouble Trouble() const;
    // True the first time it is asked for `trouble`: the player is told of each once a session.
    bool TellOnce(StoreTrouble trouble);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
    std::filesystem::path requested_;
    std::filesystem::path setAside_;
    bool readOnly_ = false;
    bool inMemory_ = false;
    unsigned told_ = 0;
};

// One transaction of a store for the life of a scope: committed by Commit(), undone when the
// scope ends without it (an exception, an early return).
//
//   eng::PrefsTransaction tx;
//   AppData::SetcurrentMoney(coins - price);
//   SetShopItemUnlockStatus(tab, index, true);
//   tx.Commit();
class PrefsTransaction {
public:
    PrefsTransaction();  // on the game's store
    explicit PrefsTransaction(PrefsStore& store);
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

    bool Commit();

private:
    PrefsStore* store_;
    bool open_ = false;
};

// The game's store, reached from anywhere on the main thread.
class Prefs {
public:
    static void Open(const std::filesystem::path& file);  // replaces the current store
    static void Close();
    static PrefsStore& Store();  // opens an in-memory store if none is open
    // Puts `store` in the current one's place and hands that one back, open, with whatever it
    // has not yet saved (a replay plays on a store of its own while the player's waits).
    static std::unique_ptr<PrefsStore> Exchange(std::unique_ptr<PrefsStore> store);

    static std::int32_t GetInt(std::string_view key, std::int32_t def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.0f) { return Store().GetFloat(key, def); }
    static std::string GetString(std::string_view key, std::string_view def = {}) { return Store().GetString(key, def); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void SetInt(std::string_view key, std::int32_t v) { Store().SetInt(key, v); }
    static void SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
    static void SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
};

}  // namespace eng
