// The window's back inputs: the mouse's back button and Alt+Left, nothing else.
#include <gtest/gtest.h>

#include "../src/platform/back_input.h"

namespace shell::platform {
namespace {

TEST(BackInput, TheMouseBackButtonAndAltLeftGoBack) {
    for (unsigned button = 1; button <= 9; ++button)
        EXPECT_EQ(is_back_button(button), button == 8) << button;

    struct Case {
        KeyInput key;
        bool back;
    };
    const Case cases[] = {
        {{true, true, false, false}, true},    // Alt+Left
        {{true, false, false, false}, false},  // Left alone moves the caret
        {{true, true, true, false}, false},    // Ctrl+Alt+Left switches workspaces
        {{true, true, false, true}, false},
        {{false, true, false, false}, false},  // Alt with another key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_back_key(c.key), c.back)
            << c.key.left_arrow << c.key.alt << c.key.control << c.key.shift;
    }
}

}  // namespace
}  // namespace shell::platform
