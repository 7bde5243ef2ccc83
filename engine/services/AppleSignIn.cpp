/*
 * Turns a sign-in attempt on a device without Apple sign-in into a delayed error: the call only
 * stores the error callback, and the next Tick delivers it.
 */
#include "engine/services/AppleSignIn.h"

namespace eng::services {

const char* ToString(AuthorizationErrorCode code) {
    switch (code) {
        case AuthorizationErrorCode::Unknown:
            return "Unknown";
        case AuthorizationErrorCode::Canceled:
            return "Canceled";
        case AuthorizationErrorCode::InvalidResponse:
            return "InvalidResponse";
        case AuthorizationErrorCode::NotHandled:
            return "NotHandled";
        case AuthorizationErrorCode::Failed:
            return "Failed";
    }
    // Reached only by a value outside the enumerators.
    return "Unknown";
}

void UnsupportedAppleSignIn::LoginWithAppleId(std::function<void(const AppleCredential&)>,
                                              std::function<void(const AppleError&)> error) {
    pending_ = std::move(error);
}

void UnsupportedAppleSignIn::Tick() {
    if (!pending_) return;
    // Emptied before the call, so the callback may start another attempt without losing it.
    auto cb = std::move(pending_);
    pending_ = nullptr;
    cb(AppleError{AuthorizationErrorCode::NotHandled,
                  "Sign in with Apple is not available on this device"});
}

}  // namespace eng::services
