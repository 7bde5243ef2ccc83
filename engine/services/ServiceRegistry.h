#pragma once
// The outside services of the running game, as an engine frame system: they outlive scene
// reloads (a login or a queued score survives them) and are advanced once per frame, after
// the HTTP client, so their callbacks arrive on the main thread before routines resume.
//
//   auto& reg = engine.EmplaceSystem<ServiceRegistry>(settings);
//   reg.social = std::make_shared<FakeSocialNetwork>();   // tests: any double
//   ServiceRegistry::Current()->social->...
#include <memory>

#include "engine/core/Engine.h"
#include "engine/services/AppleSignIn.h"
#include "engine/services/DailyRewards.h"
#include "engine/services/GameServices.h"
#include "engine/services/ServiceSettings.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SocialNetwork.h"

namespace eng::services {

class ServiceRegistry : public System {
public:
    explicit ServiceRegistry(ServiceSettings settings = {});
    ~ServiceRegistry() override;

    static ServiceRegistry* Current() { return current_; }

    ServiceSettings settings;
    std::shared_ptr<SocialNetwork> social;
    std::shared_ptr<AppleSignIn> apple;
    std::shared_ptr<GameServices> games;
    std::shared_ptr<ShareSheet> share;
    std::shared_ptr<Browser> browser;
    std::shared_ptr<DailyRewardsStore> dailyRewards;

    void BeforeRoutines() override;

private:
    ServiceRegistry* previous_ = nullptr;
    static inline ServiceRegistry* current_ = nullptr;
};

// The desktop implementations: the device-flow social login (not offered without endpoints),
// no Apple sign-in, the leaderboard in SQLite under `dataDir` (in memory when empty) or on the
// score service when one is set, the clipboard share sheet, the system browser.
void InstallDesktopServices(ServiceRegistry& registry, const std::filesystem::path& dataDir);

}  // namespace eng::services
