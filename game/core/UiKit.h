#pragma once
// The quiz screens' building blocks: one look for every panel, text, icon and button, so the
// screens stay consistent and the scene builder reads like a layout.
#include <string>

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Color.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiPanel.h"
#include "engine/ui/UiText.h"

namespace pelko::kit {

// Placement in the parent: anchors, pivot, offset of the pivot and size (logical pixels).
struct Place {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};

    static Place Fill(float inset = 0.0f);
    static Place Centered(glm::vec2 position, glm::vec2 size);
    static Place Top(float fromTop, glm::vec2 size, float x = 0.0f);
    static Place Bottom(float fromBottom, glm::vec2 size, float x = 0.0f);
    static Place TopStretch(float fromTop, float height, float sideInset = 0.0f);
    static Place BottomStretch(float fromBottom, float height, float sideInset = 0.0f);
};

namespace palette {
inline constexpr eng::Color Ink = eng::Hex(0x1d2a3a);
inline constexpr eng::Color Card = eng::Hex(0xfffaf0);
inline constexpr eng::Color Shade = eng::Hex(0x0b1622, false);
inline constexpr eng::Color True = eng::Hex(0x2eaa5c);
inline constexpr eng::Color False = eng::Hex(0xe0474c);
inline constexpr eng::Color Accent = eng::Hex(0xffb703);
inline constexpr eng::Color Blue = eng::Hex(0x3a86ff);
inline constexpr eng::Color Violet = eng::Hex(0x8e5cf0);
inline constexpr eng::Color Muted = eng::Hex(0x6c7a89);
inline constexpr eng::Color White = eng::Hex(0xffffff);
}  // namespace palette

eng::GameObject* Node(eng::GameObject& parent, const std::string& name, const Place& place);
eng::UiPanel* Panel(eng::GameObject& parent, const std::string& name, const Place& place,
                    eng::Color fill, float radius = 18.0f, bool shadow = true);
// A full-screen dimmer that also blocks the pointer from what lies under it.
eng::UiPanel* Cover(eng::GameObject& parent, const std::string& name, eng::Color fill);
// Text; `phrase` (a locale phrase name) keeps it in the current language.
eng::UiText* Text(eng::GameObject& parent, const std::string& name, const Place& place,
                  const std::string& text, int size, eng::Color color = palette::Ink,
                  const std::string& phrase = {}, bool center = true);
eng::UiImage* Icon(eng::GameObject& parent, const std::string& name, const Place& place,
                   const std::string& icon);
// A rounded button with an optional icon and a label (a phrase name or a fixed text).
eng::UiButton* Button(eng::GameObject& parent, const std::string& name, const Place& place,
                      eng::Color fill, const std::string& phrase, const std::string& icon = {},
                      int textSize = 30, const std::string& fixedText = {});

// Input hints (shown by an eng::UiInputHint). A controller button as pads show it: the face
// buttons round in their usual colours with their letter, the D-pad a cross with the pressed arm
// lit, Start a small pill with three lines.
eng::GameObject* PadGlyph(eng::GameObject& parent, const std::string& name, const Place& place,
                          SDL_GameControllerButton button);
// A key cap: its label (a letter, a digit) or, for the arrow keys, an arrow icon.
eng::GameObject* KeyGlyph(eng::GameObject& parent, const std::string& name, const Place& place,
                          SDL_Keycode key);

// The asset path of a UI icon ("heart" -> assets/ui/icons/heart.svg).
std::string IconPath(const std::string& icon);

}  // namespace pelko::kit
