// libFuzzer target: a "new_allResults.php" body through the JSON limits, the record book's
// reading and its text form. Nothing may crash, and whatever is stored reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "handlers/record_book.h"
#include "server/request.h"

namespace {

constexpr std::string_view kOwner = "fuzz";

void check_book(std::string_view text) {
    const auto rows = handlers::book_rows(text, kOwner);
    if (!rows) return;
    const auto again = handlers::book_rows(handlers::book_text(*rows), kOwner);
    if (!again || again->size() != rows->size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    server::Request request;
    server::read_body(request, "application/json", input);
    if (const auto book = request.fields.text("allResults")) check_book(*book);
    if (const auto result = request.fields.text("result")) {
        const auto row = handlers::appended_row(*result, kOwner, 1700000000);
        if (row && !handlers::book_rows(handlers::book_text({*row}), kOwner)) std::abort();
    }
    if (const auto ids = request.fields.text("existing_ids")) (void)handlers::session_id_set(*ids);
    check_book(input);
    return 0;
}
