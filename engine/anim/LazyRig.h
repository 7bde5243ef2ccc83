#pragma once
// A rig read from its file the first time something needs it, then kept. A scene registers
// every template it might build (nine bosses, nine subjects' scenery), but a launch shows only a
// few of them: the others cost neither start-up time nor memory until they come.
//
//   eng::LazyRig rig(dir / "alien.json", [](const std::string& e) { Log::Error(e); });
//   t.build = [rig](GameObject& root) { root.AddComponent<Armature>(rig.Get()); };
//
// Copies share the one rig. It behaves as the shared pointer it stands for (null when the file
// does not read as a rig; the fault is reported once, when it is first needed). Frame thread
// only, like the templates that hold it.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/RigData.h"

namespace eng {

class LazyRig {
public:
    using Ptr = std::shared_ptr<const RigData>;
    using OnError = std::function<void(const std::string& what)>;

    LazyRig() = default;
    explicit LazyRig(std::filesystem::path file, OnError onError = {});

    const Ptr& Get() const;
    operator const Ptr&() const { return Get(); }  // NOLINT: stands in for the pointer
    const RigData* operator->() const { return Get().get(); }
    const RigData& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Whether the file has been read (or tried).
    bool loaded() const { return state_ && state_->tried; }
    const std::filesystem::path& file() const;

    // Rigs read through a LazyRig since the process started.
    static long LoadCount();

private:
    struct State {
        std::filesystem::path file;
        OnError onError;
        Ptr rig;
        bool tried = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace eng
