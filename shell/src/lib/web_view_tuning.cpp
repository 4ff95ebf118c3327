/*
 * Turns three environment variables into a WebViewTuning, starting from the defaults and replacing
 * a field only when its variable holds an accepted value. The lookup function is passed in, so it
 * need not be the real environment.
 */
#include "web_view_tuning.h"

#include <string_view>

namespace shell {

WebViewTuning read_web_view_tuning(const std::function<const char*(const char*)>& getenv, std::string* warnings) {
    WebViewTuning tuning;
    const auto warn = [&](std::string_view name, std::string_view value) {
        if (warnings) *warnings += std::string(name) + ": unknown value \"" + std::string(value) + "\", default kept\n";
    };
    // A variable set to the empty string counts as unset and gives no warning.
    if (const char* value = getenv("CHENGYUE_COMPOSITING"); value && *value) {
        const std::string_view v(value);
        if (v == "never") tuning.compositing = Compositing::kNever;
        else if (v == "on-demand") tuning.compositing = Compositing::kOnDemand;
        else if (v == "always") tuning.compositing = Compositing::kAlways;
        else warn("CHENGYUE_COMPOSITING", v);
    }
    if (const char* value = getenv("CHENGYUE_CANVAS_ACCELERATION"); value && *value) {
        const std::string_view v(value);
        // Any other text leaves the optional empty, which is different from false.
        if (v == "0" || v == "1") tuning.canvas_acceleration = v == "1";
        else warn("CHENGYUE_CANVAS_ACCELERATION", v);
    }
    if (const char* value = getenv("CHENGYUE_EXTRA_SCRIPT"); value && *value) tuning.extra_script_path = value;
    return tuning;
}

}  // namespace shell
