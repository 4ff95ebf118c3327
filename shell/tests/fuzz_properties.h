#pragma once

// What must hold for any request target and any text to decode; shared by the randomized test
// and the libFuzzer target.
#include <string>
#include <string_view>

#include "bridge.h"
#include "request_handler.h"
#include "request_routing.h"
#include "test_tree.h"
#include "text.h"

namespace shell::testing {

// Returns an empty text when every property holds, otherwise what broke.
inline std::string check_request_properties(std::string_view input) {
    if (to_valid_utf8(percent_decode(input)) != percent_decode(input)) return "decoded text is not UTF-8";
    const std::string cleaned = clean_file_name(percent_decode(input));
    if (cleaned.empty() || cleaned.find_first_of("/\\:*?\"<>|") != std::string::npos)
        return "cleaned name is empty or holds a separator";

    WriteOnceSlot<SaveDialogHost> empty_slot;
    const BridgeContext bridge{"token", {}, &empty_slot};
    const Answer answer = answer_request({input, "h", "", ""}, test_tree(), bridge, "h");
    if (answer.status != 200 && answer.status != 404) return "unexpected status";
    const auto [path, query] = split_target(input);
    if (answer.status == 200 && endpoint_for(path) == Endpoint::asset) {
        const auto tree_path = asset_path_for(path);
        if (!tree_path) return "served a path with a '..' segment";
        const AssetEntry* entry = find_asset(test_tree(), *tree_path);
        if (!entry || entry->kind != AssetEntry::Kind::file) return "served something that is not a file";
    }
    return {};
}

}  // namespace shell::testing
