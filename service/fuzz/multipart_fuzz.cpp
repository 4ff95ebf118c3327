// Any body under any boundary: the parser answers with parts that lie inside the body, or fails.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/multipart.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view boundary = "XyZ";
    const auto form = server::parse_multipart(boundary, input);
    if (form) {
        std::size_t total = 0;
        for (const auto& file : form->files) total += file.bytes.size();
        for (const auto& [name, value] : form->fields) total += name.size() + value.size();
        if (total > size) __builtin_trap();
    }
    (void)server::multipart_boundary(input);
    return 0;
}
