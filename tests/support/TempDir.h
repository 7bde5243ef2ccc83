/*
 * Creates a uniquely named directory under the system's temporary folder when constructed and
 * deletes its whole tree when destroyed.
 */
#pragma once
// A fresh directory per test, removed with everything in it.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelko::test {

class TempDir {
public:
    explicit TempDir(const char* prefix = "pelko-test") {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so path_ can only be
        // taken from it afterwards.
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // With an error_code a failed removal is not thrown out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace pelko::test
