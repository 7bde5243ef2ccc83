/*
 * Finds out whether a host answers a ping and acts on it: a lost network opens a panel, and a
 * network that is back reloads the scene if that panel is open. CheckConnection does the waiting,
 * SingleConnectionCheck turns its result into one of two callbacks, and AutoCheckRoutine repeats
 * that. While a game runs, panelWaiting_ only notes that the panel is due, and Update opens it
 * afterwards.
 */
#include "game/meta/ConnectionChecker.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/HttpService.h"
#include "game/core/GameManager.h"
#include "game/core/SceneRoles.h"

namespace pelko {

eng::NetworkProbe& ConnectionChecker::Probe() {
    // Made on first use, so a probe set before the first check is kept.
    if (!probe) probe = std::make_shared<eng::SystemNetworkProbe>();
    return *probe;
}

void ConnectionChecker::DisplayNoConnection() {
    if (!NoNetworkPanel) {
        eng::Log::Warning("ConnectionChecker: no NoNetworkPanel to show");
        return;
    }
    // Never over a running question: the panel waits for the game to end.
    if (GameManager* gm = GameManager::Instance(); gm && gm->gameActive()) {
        panelWaiting_ = true;
        return;
    }
    panelWaiting_ = false;
    NoNetworkPanel->SetActive(true);
}

void ConnectionChecker::Update() {
    // Without a game manager no game counts as running, so a waiting panel opens on the next
    // update.
    if (!panelWaiting_) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->gameActive()) return;
    DisplayNoConnection();
}

void ConnectionChecker::SetLoadingActive(bool active) {
    GameManager* gm = GameManager::Instance();
    if (!gm || !gm->ui_Manager) {
        eng::Log::Warning("ConnectionChecker: no screens controller for the loading cover");
        return;
    }
    gm->ui_Manager->SetLoadingActive(active);
}

void ConnectionChecker::ReloadScene() {
    GameManager* gm = GameManager::Instance();
    if (!gm) {
        eng::Log::Warning("ConnectionChecker: no game manager to reload the scene");
        return;
    }
    gm->ReloadScene();
}

eng::Routine ConnectionChecker::CheckConnection(std::function<void(bool)> connected,
                                                bool showLoading,
                                                std::function<void()> OnCheckEnd) {
    if (ipToCheck.empty()) {
        // Bundled content: no host was configured, and none is contacted.
        if (connected) connected(true);
        if (OnCheckEnd) OnCheckEnd();
        co_return;
    }
    if (showLoading) SetLoadingActive(true);
    eng::NetworkProbe& p = Probe();
    std::shared_ptr<eng::Ping> ping = p.StartPing(ipToCheck);
    const float t0 = eng::Time::GameTime();
    // Ends on an answer, on the time limit or on a lost network: begun at game time 10 with a
    // limit of 3, it gives up at the first frame from 13 on.
    while (!ping->isDone() && eng::Time::GameTime() < t0 + MaxPingTimeout &&
           p.internetReachability() != eng::NetworkReachability::NotReachable) {
        co_await eng::WaitForEndOfFrame{};
    }
    // Asks the ping again instead of noting why the loop ended, so an answer that arrives in the
    // last frame still counts.
    if (connected) connected(ping->isDone());
    if (showLoading) SetLoadingActive(false);
    if (OnCheckEnd) OnCheckEnd();
}

eng::Routine ConnectionChecker::SingleConnectionCheck(std::function<void()> OnConnected,
                                                      std::function<void()> OnDisconnected,
                                                      bool showLoading,
                                                      std::function<void()> OnCheckEnd) {
    // Shared, because the callback handed to the other routine writes it and this one reads it
    // later. It starts as false, so a check that reports nothing counts as disconnected.
    auto result = std::make_shared<bool>(false);
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    std::function<void(bool)> record = [result](bool ok) { *result = ok; };
    eng::Routine check = CheckConnection(std::move(record), showLoading, std::move(OnCheckEnd));
    co_await std::move(check);
    if (*result) {
        if (OnConnected) OnConnected();
    } else if (OnDisconnected) {
        OnDisconnected();
    }
}

eng::Routine ConnectionChecker::AutoCheckRoutine(std::function<void()> OnConnected,
                                                 std::function<void()> OnDisconnected,
                                                 std::function<void()> OnCheckEnd) {
    // Has no exit of its own. The pause begins when a check has ended, so with the defaults an
    // unanswered check makes rounds start about 13 seconds apart. The pause runs in real time and
    // so goes on while game time stands still.
    for (;;) {
        eng::RoutineHandle check =
            StartRoutine(SingleConnectionCheck(OnConnected, OnDisconnected, false, OnCheckEnd),
                         "SingleConnectionCheck");
        co_await eng::WaitForRoutine(check);
        co_await eng::WaitForSecondsRealtime(DelayBeforeChecks);
    }
}

void ConnectionChecker::StartAutoChecker() {
    // The callbacks hold this, so the routine must not outlive the component it is started on.
    // Each call starts another loop.
    StartRoutine(AutoCheckRoutine([this] { OnConnectedDefaultBehavior(); },
                                  [this] { OnDisconnectDefaultBehavior(); }, nullptr),
                 "AutoCheckRoutine");
}

void ConnectionChecker::OnDisconnectDefaultBehavior() {
    DisplayNoConnection();
}

void ConnectionChecker::OnConnectedDefaultBehavior() {
    panelWaiting_ = false;  // back before the game ended: nothing to tell
    // A successful check normally changes nothing; the reload needs a panel that is switched on
    // and whose parents are too.
    if (NoNetworkPanel && NoNetworkPanel->activeSelf() && NoNetworkPanel->activeInHierarchy())
        ReloadScene();
}

}  // namespace pelko
