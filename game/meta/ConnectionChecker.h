#pragma once
// Whether the internet can be reached (a ping with a time-out), the no-network panel, and an
// automatic check that reloads the scene as soon as the network is back while that panel shows.
// Also the network time: the Date header of a web server's answer.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/net/NetworkProbe.h"
#include "game/core/SceneRoles.h"

namespace pelko {

class ConnectionChecker : public GameConnection {
public:
    eng::Handle<eng::GameObject> NoNetworkPanel;
    // Seconds of game time one check waits for the ping's answer.
    float MaxPingTimeout = 3.0f;
    // Real seconds between two automatic checks.
    float DelayBeforeChecks = 10.0f;
    // The host pinged ("host" or "host:port"): the scene sets the configured one, by default
    // the content server's. Empty: nothing to reach, so the check reports connected.
    std::string ipToCheck;
    // The platform's probe; the system one when the scene leaves it empty (tests and headless
    // runs give a scripted one).
    std::shared_ptr<eng::NetworkProbe> probe;

    // Shows the no-network panel, or, while a game is running, once that game has ended.
    void DisplayNoConnection() override;
    bool panelWaiting() const { return panelWaiting_; }
    void Update() override;

    // One check: `connected` gets whether the ping was answered within MaxPingTimeout; a device
    // without any network answers false at once.
    eng::Routine CheckConnection(std::function<void(bool)> connected, bool showLoading,
                                 std::function<void()> OnCheckEnd = nullptr) override;
    // One check, then OnConnected or OnDisconnected (after OnCheckEnd).
    eng::Routine SingleConnectionCheck(std::function<void()> OnConnected,
                                       std::function<void()> OnDisconnected, bool showLoading,
                                       std::function<void()> OnCheckEnd = nullptr);
    // Checks again and again, DelayBeforeChecks apart, with the default behaviours.
    void StartAutoChecker();
    void OnDisconnectDefaultBehavior();
    // Reloads the scene when the no-network panel is showing.
    void OnConnectedDefaultBehavior();

protected:
    // The screens controller's loading cover, through the game manager.
    virtual void SetLoadingActive(bool active);
    // GameManager::ReloadScene.
    virtual void ReloadScene();

private:
    bool panelWaiting_ = false;
    eng::Routine AutoCheckRoutine(std::function<void()> OnConnected,
                                  std::function<void()> OnDisconnected,
                                  std::function<void()> OnCheckEnd);
    eng::NetworkProbe& Probe();
};

}  // namespace pelko
