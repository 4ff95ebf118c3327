#include "core/json_input.h"

namespace core {

template <class Json>
Result<Json> parse_json(std::string_view text, std::string_view invalid_message,
                        const JsonObserver<Json>& observe, int deepest) {
    using Event = nlohmann::detail::parse_event_t;
    std::string_view refusal;
    std::size_t values = 0;
    auto within_limits = [&](int depth, Event event, Json& parsed) {
        // Once refused, nothing more is kept; the parser only scans on to the end.
        if (!refusal.empty()) return false;
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (opens && depth >= deepest) {
            refusal = kJsonTooDeep;
            return false;
        }
        if ((opens || event == Event::value) && ++values > kMostJsonValues) {
            refusal = kJsonTooLarge;
            return false;
        }
        if (!observe) return true;
        const bool keep = observe(depth, event, parsed);
        if (!keep && (event == Event::object_end || event == Event::array_end)) values = 0;
        return keep;
    };
    Json parsed = Json::parse(text.data(), text.data() + text.size(), within_limits, false);
    if (!refusal.empty()) return Failure{std::string(refusal)};
    if (parsed.is_discarded()) return Failure{std::string(invalid_message)};
    return parsed;
}

template Result<nlohmann::json> parse_json(std::string_view, std::string_view,
                                           const JsonObserver<nlohmann::json>&, int);
template Result<nlohmann::ordered_json> parse_json(std::string_view, std::string_view,
                                                   const JsonObserver<nlohmann::ordered_json>&,
                                                   int);

}  // namespace core
