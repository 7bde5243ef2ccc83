/*
 * Picks the default data folder from the environment and vets whichever folder the game is to use.
 * PrepareDataDir refuses system folders before it creates anything, makes a missing folder, then
 * checks its type and, for the default folder, its owner. Each refusal returns at once with its
 * reason.
 */
#include "engine/platform/DataDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "engine/text/AssetsDir.h"

namespace eng {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "pelko";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path p(home);
        if (p.is_absolute()) return p / ".local" / "share" / "pelko";
    }
    return {};
}

namespace {

// Folders the system owns: the player's data never goes in them or under them.
bool SystemFolder(const std::filesystem::path& canonical) {
    static constexpr std::string_view kUnder[] = {"/dev",    "/proc", "/sys", "/etc",   "/boot",
                                                  "/bin",    "/sbin", "/lib", "/lib32", "/lib64",
                                                  "/libx32", "/usr",  "/run"};
    // Refused only as themselves: /home is turned down, /home/player/game is not.
    static constexpr std::string_view kItself[] = {"/",    "/var",   "/home", "/root", "/tmp",
                                                   "/mnt", "/media", "/opt",  "/srv"};
    const std::string p = canonical.lexically_normal().string();
    for (std::string_view s : kItself)
        if (p == s || p == std::string(s) + "/") return true;
    // The added slash keeps the match to whole names: /usr/share/game is refused, /usrdata is not.
    for (std::string_view s : kUnder)
        if (p == s || p.starts_with(std::string(s) + "/")) return true;
    return false;
}

}  // namespace

std::string PrepareDataDir(const std::filesystem::path& dir, bool givenExplicitly) {
    namespace fs = std::filesystem;
    if (dir.empty()) return "no folder for the player's data";
    std::error_code ec;
    const fs::path absolute = fs::absolute(dir, ec);
    if (ec) return "cannot resolve " + dir.string() + ": " + ec.message();
    // Through any links in the path, so a link cannot lead into a system folder.
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec) return "cannot resolve " + dir.string() + ": " + ec.message();
    // Both spellings count: the resolved path catches a link elsewhere that leads into /etc, the
    // unresolved one a link inside /etc that leads out.
    if (SystemFolder(canonical) || SystemFolder(absolute))
        return dir.string() + " is a system folder; give a folder of your own with --data-dir";
    struct stat st {};
    if (::lstat(absolute.c_str(), &st) != 0) {
        fs::create_directories(absolute, ec);
        if (ec) return "cannot create " + dir.string() + ": " + ec.message();
        fs::permissions(absolute, fs::perms::owner_all, fs::perm_options::replace, ec);
        // Read again because the first lstat failed and the checks below need st filled for the
        // new folder.
        if (::lstat(absolute.c_str(), &st) != 0) return "cannot create " + dir.string();
    }
    // lstat describes the link itself, so a link shows here. For a folder given explicitly, stat
    // then replaces st with the target's data, which the directory test below reads.
    if (S_ISLNK(st.st_mode)) {
        if (!givenExplicitly)
            return dir.string() +
                   " is a symbolic link; the player's data goes only in a real folder";
        if (::stat(absolute.c_str(), &st) != 0) return dir.string() + " is a dangling link";
    }
    if (!S_ISDIR(st.st_mode)) return dir.string() + " is not a folder";
    if (!givenExplicitly && st.st_uid != ::geteuid())
        return dir.string() +
               " belongs to another user; the player's data goes only in a folder "
               "of their own";
    return {};
}

}  // namespace eng
