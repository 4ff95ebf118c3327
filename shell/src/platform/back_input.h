#pragma once

// Which input of the window means "back one page", as a browser has it: the mouse's back button
// and Alt+Left. Plain values, so the rule holds for every backend and is tested without a window.

namespace shell::platform {

constexpr unsigned kMouseBackButton = 8;

struct KeyInput {
    bool left_arrow = false;
    bool alt = false;
    bool control = false;
    bool shift = false;
};

constexpr bool is_back_button(unsigned button) { return button == kMouseBackButton; }

// Alt+Left only: with Control or Shift as well it is another shortcut (selection, word moves).
constexpr bool is_back_key(const KeyInput& key) {
    return key.left_arrow && key.alt && !key.control && !key.shift;
}

}  // namespace shell::platform
