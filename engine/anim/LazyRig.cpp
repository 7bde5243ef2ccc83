/*
 * Defers RigData::Load to the first Get and keeps its outcome, rig or failure, in the state that
 * copies share.
 */
#include "engine/anim/LazyRig.h"

#include <atomic>
#include <exception>

namespace eng {
namespace {
std::atomic<long> g_loads{0};
}  // namespace

LazyRig::LazyRig(std::filesystem::path file, OnError onError)
    : state_(std::make_shared<State>(State{std::move(file), std::move(onError), nullptr, false})) {}

const LazyRig::Ptr& LazyRig::Get() const {
    static const Ptr none;
    if (!state_) return none;
    if (!state_->tried) {
        // Set before the load, so a file that throws is not tried again: later calls return the
        // null rig without a second report.
        state_->tried = true;
        ++g_loads;
        try {
            state_->rig = RigData::Load(state_->file);
        } catch (const std::exception& e) {
            if (state_->onError) state_->onError(e.what());
        }
    }
    return state_->rig;
}

const std::filesystem::path& LazyRig::file() const {
    static const std::filesystem::path none;
    return state_ ? state_->file : none;
}

long LazyRig::LoadCount() {
    return g_loads.load();
}

}  // namespace eng
