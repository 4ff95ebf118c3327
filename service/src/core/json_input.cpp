/*
 * Parses JSON text into a value while enforcing limits on depth and on the number of values, with
 * an observer that can stop the parse or take finished containers out of it. parse_json hands a
 * LimitedBuilder to nlohmann's SAX parser, which calls one handler per event. Scalars and opened
 * containers are counted, shown to the observer and then placed in the innermost open container,
 * which the stack tracks. A handler returning false ends the parse, and refusal_ records whether a
 * limit was the reason.
 */
#include "core/json_input.h"

#include <vector>

namespace core {

namespace {

using Event = nlohmann::detail::parse_event_t;

// Builds the value from the parser's events, refusing as soon as the text goes too deep or holds
// too many values. (nlohmann's own callback parser would do, but it rescans a container for
// dropped members at the end of every member object: quadratic on a long list of objects.)
template <class Json>
class LimitedBuilder {
  public:
    using string_t = typename Json::string_t;

    // Keeps a reference to the observer, which must outlive the builder.
    LimitedBuilder(const JsonObserver<Json>& observe, int deepest)
        : observe_(observe), deepest_(deepest) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(typename Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(typename Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(typename Json::number_float_t value, const string_t&) {
        return scalar(Json(value));
    }
    bool string(string_t& value) { return scalar(Json(std::move(value))); }
    bool binary(typename Json::binary_t&) { return false; }  // not in JSON text
    bool start_object(std::size_t) { return open(Event::object_start, Json::object()); }
    bool start_array(std::size_t) { return open(Event::array_start, Json::array()); }
    bool end_object() { return close(Event::object_end); }
    bool end_array() { return close(Event::array_end); }
    // Remembers the name until the member's value arrives and place() uses it. An observer's
    // refusal here ends the whole parse, not just this member.
    bool key(string_t& name) {
        Json key(name);
        if (observe_ && !observe_(depth(), Event::key, key)) return false;
        key_ = std::move(name);
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    std::string_view refusal() const { return refusal_; }
    Json& root() { return root_; }

  private:
    // The pointer stays valid although arrays may reallocate: nothing is added to a parent until
    // its open child has closed.
    struct Open {
        Json* value;
        string_t key;  // where it sits in its parent object
    };

    int depth() const { return int(stack_.size()); }

    bool counted() {
        if (++values_ <= kMostJsonValues) return true;
        refusal_ = kJsonTooLarge;
        return false;
    }

    Json* place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back().value;
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key overwrites the earlier value, so the last one wins.
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }

    bool scalar(Json value) {
        if (!counted()) return false;
        if (observe_ && !observe_(depth(), Event::value, value)) return false;
        place(std::move(value));
        return true;
    }

    bool open(Event event, Json value) {
        // Checked before the container is built. With deepest_ at 2, [[1]] passes and the third
        // bracket of [[[1]]] is refused, since two are already open.
        if (depth() >= deepest_) {
            refusal_ = kJsonTooDeep;
            return false;
        }
        if (!counted()) return false;
        if (observe_ && !observe_(depth(), event, value)) return false;
        // Copied because keys inside the container overwrite key_, and close() needs this one to
        // remove the member from its parent.
        string_t key = key_;
        stack_.push_back({place(std::move(value)), std::move(key)});
        return true;
    }

    // A finished container the observer takes is dropped from its parent, and no longer counts.
    bool close(Event event) {
        // Popped first, so the observer sees the same depth as when the container was opened. The
        // root has no parent and stays, whatever the observer answers.
        const Open done = std::move(stack_.back());
        stack_.pop_back();
        if (!observe_ || observe_(depth(), event, *done.value) || stack_.empty()) return true;
        Json& parent = *stack_.back().value;
        if (parent.is_array()) {
            // The container just closed is always its parent array's last element.
            parent.erase(parent.size() - 1);
        } else {
            parent.erase(done.key);
        }
        values_ = 0;
        return true;
    }

    const JsonObserver<Json>& observe_;
    const int deepest_;
    std::vector<Open> stack_;
    string_t key_;
    std::size_t values_ = 0;
    std::string_view refusal_;
    Json root_;
};

}  // namespace

template <class Json>
Result<Json> parse_json(std::string_view text, std::string_view invalid_message,
                        const JsonObserver<Json>& observe, int deepest) {
    LimitedBuilder<Json> builder(observe, deepest);
    const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    // Tested first because a limit also makes the parse fail; the other order would report it as
    // invalid text. An observer's stop has no refusal text and gets invalid_message.
    if (!builder.refusal().empty()) return Failure{std::string(builder.refusal())};
    if (!parsed) return Failure{std::string(invalid_message)};
    return std::move(builder.root());
}

// The template's body is in this source file, so the JSON types it serves are instantiated here.
template Result<nlohmann::json> parse_json(std::string_view, std::string_view,
                                           const JsonObserver<nlohmann::json>&, int);
template Result<nlohmann::ordered_json> parse_json(std::string_view, std::string_view,
                                                   const JsonObserver<nlohmann::ordered_json>&,
                                                   int);

}  // namespace core
