// Random request targets and texts built from the pieces that matter to the rules.
#include <gtest/gtest.h>

#include <random>

#include "fuzz_properties.h"

namespace shell {
namespace {

TEST(RandomRequests, NeverCrashNeverLeaveTheTree) {
    // Neighbouring pieces join into new input: "%E6%8A" then "%A5" decodes to one character, while
    // the first alone is a truncated sequence, and "%2" then "a" becomes an escaped "*".
    static const std::string_view pieces[] = {
        "/", "//", ".", "..", "/..", "%", "%2", "%2e", "%2E", "%2F", "%5C", "%E6%8A", "%A5", "%FF", "+",
        "?", "&", "=", "url=", "name=", "webapp", "/webapp/", "static", "img", "home.png", "index.html",
        "__open", "__save", "\\", ":", "\x01", "\xE3\x80\x80", "\xC3", " ", "a", "中"};
    // The fixed seed repeats the same inputs on each run with the same standard library.
    std::mt19937 random(20261215);
    // Both bounds are inclusive, hence the minus one; length 0 tests the empty target.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), length(0, 12);
    for (int i = 0; i < 200'000; ++i) {
        std::string input;
        for (std::size_t n = length(random); n > 0; --n) input += pieces[pick(random)];
        const std::string broken = testing::check_request_properties(input);
        ASSERT_TRUE(broken.empty()) << broken << " for input: " << input;
    }
}

}  // namespace
}  // namespace shell
