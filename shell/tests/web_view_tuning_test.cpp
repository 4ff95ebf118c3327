/*
 * Checks how settings are read from environment variables, without touching the real environment.
 * The helper read() hands the reader a lookup backed by a map, so each case states its complete
 * environment. The cases then compare the parsed choices and whether a warning was written.
 */
#include "web_view_tuning.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace shell {
namespace {

WebViewTuning read(const std::map<std::string, std::string>& env, std::string* warnings = nullptr) {
    // A missing name gives a null pointer, as getenv does, which keeps unset apart from set but
    // empty.
    return read_web_view_tuning([&](const char* name) -> const char* {
        const auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    }, warnings);
}

TEST(WebViewTuning, ReadsEachChoiceAndKeepsTheDefaultForUnknownValues) {
    struct Case {
        std::map<std::string, std::string> env;
        Compositing compositing;
        std::optional<bool> canvas;
        bool warned;
    };
    // An empty value counts as unset and brings no warning. Matching is case-sensitive: "ALWAYS"
    // falls back to kNever and warns. For the canvas, "1" is true, "0" is false, and nullopt means
    // no choice was made, which is not the same as false.
    const Case cases[] = {
        {{}, Compositing::kNever, std::nullopt, false},
        {{{"CHENGYUE_COMPOSITING", ""}}, Compositing::kNever, std::nullopt, false},
        {{{"CHENGYUE_COMPOSITING", "always"}}, Compositing::kAlways, std::nullopt, false},
        {{{"CHENGYUE_COMPOSITING", "on-demand"}}, Compositing::kOnDemand, std::nullopt, false},
        {{{"CHENGYUE_COMPOSITING", "never"}, {"CHENGYUE_CANVAS_ACCELERATION", "1"}}, Compositing::kNever, true, false},
        {{{"CHENGYUE_CANVAS_ACCELERATION", "0"}}, Compositing::kNever, false, false},
        {{{"CHENGYUE_COMPOSITING", "ALWAYS"}}, Compositing::kNever, std::nullopt, true},
        {{{"CHENGYUE_CANVAS_ACCELERATION", "yes"}}, Compositing::kNever, std::nullopt, true},
    };
    for (const auto& c : cases) {
        std::string warnings;
        const WebViewTuning tuning = read(c.env, &warnings);
        EXPECT_EQ(tuning.compositing, c.compositing);
        EXPECT_EQ(tuning.canvas_acceleration, c.canvas);
        EXPECT_EQ(!warnings.empty(), c.warned) << warnings;
    }
}

TEST(WebViewTuning, ExtraScriptOnlyWhenNamed) {
    EXPECT_FALSE(read({}).extra_script_path);
    // An empty value must give no path at all, not an empty path.
    EXPECT_FALSE(read({{"CHENGYUE_EXTRA_SCRIPT", ""}}).extra_script_path);
    EXPECT_EQ(read({{"CHENGYUE_EXTRA_SCRIPT", "/tmp/steps.js"}}).extra_script_path, "/tmp/steps.js");
}

}  // namespace
}  // namespace shell
