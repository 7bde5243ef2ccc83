// The browser's connectivity probe: a page cannot send a ping or open a socket, so a "ping" is
// a HEAD request to the page's own origin (which any page may ask), answered when any answer
// arrives, and reachability is the browser's own online flag. The address only names the ping.
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/net/NetworkProbe.h"

namespace {

// clang-format off
EM_JS(int, pelko_probe_start, (), {
    var table = Module['pelkoProbe'] = Module['pelkoProbe'] || {next : 0};
    var id = ++table.next;
    table[id] = 0;
    var origin = (typeof location !== 'undefined' && location.origin&& location.origin !== 'null')
                     ? location.origin + '/'
                     : null;
    if (!origin) {
        table[id] = -1;
        return id;
    }
    fetch(origin, {method : 'HEAD', cache : 'no-store'})
        .then(function() {
            if (id in table) table[id] = 1;
        })
        .catch(function() {
            if (id in table) table[id] = -1;
        });
    return id;
});
// clang-format on

// 0 waiting, 1 answered, -1 failed; a finished probe is forgotten.
// clang-format off
EM_JS(int, pelko_probe_state, (int id), {
    var table = Module['pelkoProbe'] || {};
    var s = table[id] || 0;
    if (s !== 0) delete table[id];
    return s;
});
// clang-format on

// clang-format off
EM_JS(void, pelko_probe_forget, (int id), {
    var table = Module['pelkoProbe'] || {};
    delete table[id];
});
// clang-format on

// clang-format off
EM_JS(int, pelko_online, (),
      { return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; });
// clang-format on

class OriginPing : public eng::Ping {
public:
    explicit OriginPing(const std::string& address) : Ping(address), id_(pelko_probe_start()) {}
    ~OriginPing() override {
        if (id_) pelko_probe_forget(id_);
    }

protected:
    void Poll() override {
        if (!id_) return;
        const int state = pelko_probe_state(id_);
        if (state == 0) return;
        id_ = 0;
        // A failed request never answers, as a lost ping never does: the caller's time-out
        // decides.
        if (state > 0) Answered();
    }

private:
    int id_ = 0;
};

}  // namespace

namespace eng {

std::shared_ptr<Ping> SystemNetworkProbe::StartPing(const std::string& address) {
    return std::make_shared<OriginPing>(address);
}

NetworkReachability SystemNetworkProbe::internetReachability() const {
    return pelko_online() ? NetworkReachability::ReachableViaLocalAreaNetwork
                          : NetworkReachability::NotReachable;
}

}  // namespace eng
