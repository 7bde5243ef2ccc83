/*
 * Smooths the real frame time on every update and writes it to a label in the top-left corner. The
 * label is shown when forced, or in a development build unless hideInBuild is set; size and place
 * follow the screen on each shown frame, the text only at intervals.
 */
#include "game/ui/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/render/Letterbox.h"

namespace pelko {
namespace {
// Shared by all displays, so forcing applies to each of them.
bool g_forced = false;
}

bool FPSDisplay::DevelopmentBuild() {
#ifdef PELKO_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

void FPSDisplay::SetForced(bool on) {
    g_forced = on;
}

bool FPSDisplay::Forced() {
    return g_forced;
}

bool FPSDisplay::Shown() const {
    if (g_forced) return true;
    return !hideInBuild && DevelopmentBuild();
}

std::string FPSDisplay::Format(float dt) {
    char buf[64];
    float ms = dt * 1000.0f;
    // A frame time of zero gives 0 fps instead of a division by zero; 0.02 gives "20.0 ms (50
    // fps)".
    float fps = dt > 0.0f ? 1.0f / dt : 0.0f;
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", static_cast<double>(ms),
                  static_cast<double>(fps));
    return buf;
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the newest frame: from 0.010, a frame of 0.020 gives 0.011. It
    // runs before the returns below, so the average stays current while the label is hidden.
    deltaTime += (eng::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
    if (!label) return;
    bool shown = Shown();
    if (label->gameObject().activeSelf() != shown) label->gameObject().SetActive(shown);
    if (!shown) return;
    const int h = eng::Screen::height() * 2 / 100;
    label->SetFontSize(h);
    label->color = color;
    if (auto* rt = label->gameObject().GetComponent<eng::RectTransform>()) {
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetAnchoredPosition({25, -25});
        rt->SetSizeDelta({static_cast<float>(eng::Screen::width()), static_cast<float>(h) * 1.4f});
    }
    // Twice a second is as often as anyone reads it; a text changed every frame would also
    // have every frame drawn, a still screen included.
    refresh -= eng::Time::UnscaledDeltaTime();
    if (refresh > 0.0f && !label->text().empty()) return;
    refresh = kRefreshSeconds;
    label->SetText(Format(deltaTime));
}

}  // namespace pelko
