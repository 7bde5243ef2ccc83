/*
 * Runs an external game command on a record and turns its output and exit code into a verdict. The
 * record goes into a fresh temporary folder, the child is spawned with its standard output on a
 * pipe, and the parent reads until end of file or the deadline. The child is then reaped, and only
 * after that does the folder go. The score comes from the text, the kind from the exit code
 * together with it.
 */
#include "server/Replay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace pelko::scores {

// Blocks the calling thread while the child runs. Problems with the folder, file, pipe or spawn
// return early with the default kind, Failed, and a reason in detail.
ReplayVerdict ReplayRecord(const std::string& command, const std::string& recordJson,
                           int timeoutSeconds) {
    ReplayVerdict v;
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so dir holds
    // the real name afterwards.
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelko-replay-XXXXXX";
    if (!mkdtemp(dir.data())) {
        v.detail = std::string("no folder for the replay: ") + std::strerror(errno);
        return v;
    }
    // Removes the folder on every return below. The error_code form of remove_all reports failure
    // without throwing, which matters inside a destructor.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    const std::string file = dir + "/record.json";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A short write counts as a failure too, since a cut record would be judged as if it were the
    // player's.
    if (fd < 0 || write(fd, recordJson.data(), recordJson.size()) !=
                      static_cast<ssize_t>(recordJson.size())) {
        if (fd >= 0) close(fd);
        v.detail = "cannot write the record for its replay";
        return v;
    }
    close(fd);
    int out[2];
    // Both ends close on exec; the copy that dup2 makes as descriptor 1 does not carry the flag,
    // so it is the one the child keeps.
    if (pipe2(out, O_CLOEXEC) != 0) {
        v.detail = "no pipe for the replay";
        return v;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {command, "--headless", "--replay",
                                     file,    "--data-dir", dir + "/data"};
    // Nothing of the service's environment: a headless game in a folder of its own.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + dir,
                                    "PATH=/usr/bin:/bin"};
    // The pointers lead into args and env, which must stay unchanged until the spawn. Both lists
    // end with a null pointer, as exec requires.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so spawned, not errno, goes to strerror below.
    const int spawned =
        posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held the write end, read() would not see end of file after the child exits.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        v.detail = "cannot run " + command + ": " + std::strerror(spawned);
        return v;
    }
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool late = false;
    for (;;) {
        // Worked out again on each pass, so that many small reads cannot stretch the total time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the check above, which decides whether
        // time is up.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        // Reading goes on after the text reaches 1 MiB, only without keeping it, so that a
        // talkative child does not block on a full pipe.
        if (text.size() < 1 << 20) text.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // The child has not been waited for yet, so pid still belongs to it.
    if (late) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (late) {
        v.detail = "the replay took longer than " + std::to_string(timeoutSeconds) + " s";
        return v;
    }
    // The last game's line: "game N replayed record: score=S ...".
    const std::string mark = " replayed record: score=";
    auto at = text.rfind(mark);
    // atoll stops at the first character that is no digit: "score=1200 ..." gives 1200. Without
    // the mark the score stays -1.
    if (at != std::string::npos) v.score = std::atoll(text.c_str() + at + mark.size());
    // A child ended by a signal has no exit code; -1 sends it to the last branch.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit code 0 without a score line is not enough for Same: it falls through to the last branch
    // and stays Failed.
    if (code == 0 && v.score >= 0) {
        v.kind = ReplayVerdict::Kind::Same;
    } else if (code == 1) {
        v.kind = ReplayVerdict::Kind::Differs;
        v.detail = "the record does not replay as recorded";
    } else if (code == 2) {
        v.kind = ReplayVerdict::Kind::Bad;
        v.detail = "not a game record";
    } else {
        v.detail = "the replay ended abnormally";
    }
    return v;
}

}  // namespace pelko::scores
