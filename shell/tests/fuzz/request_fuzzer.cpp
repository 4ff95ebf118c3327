// libFuzzer entry: build with -DSHELL_FUZZERS=ON and clang, then run ./shell_request_fuzzer.
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "../fuzz_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken =
        shell::testing::check_request_properties({reinterpret_cast<const char*>(data), size});
    if (!broken.empty()) {
        std::cerr << broken << "\n";
        std::abort();
    }
    return 0;
}
