#include "engine/platform/Runtime.h"

#include "engine/prefs/Prefs.h"

namespace eng {

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    if (options_.dataDir.empty())
        Prefs::Open({});
    else
        Prefs::Open(options_.dataDir / "prefs.db");
    engine_ = std::make_unique<Engine>(options_.engine);
    http_ = &engine_->EmplaceSystem<HttpService>(options_.http);
    tweens_ = &engine_->EmplaceSystem<TweenManager>();
}

Runtime::~Runtime() {
    engine_.reset();
    Prefs::Close();
}

}  // namespace eng
