#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "store/records.h"

// The record book as the client sends it (JSON text of {"YYYYMMDD": [records]}) and as rows.
namespace handlers {

// Every record names the account it was made under (`openid`): a book or record naming another
// account than the caller's (`owner`) is refused whole.

// Rows in book order. Blank text is an empty book; a date's value that is not a list counts as a
// one-record list, as the client reads it. Anything else malformed refuses the whole book. Records
// naming nobody are the owner's: older books read back from the service hold such records.
core::Result<std::vector<store::StoredResult>> book_rows(std::string_view all_results,
                                                         std::string_view owner);
std::string book_text(const std::vector<store::StoredResult>& rows);

// One appended record, filed under the local date its session id was made on. It must name its
// owner: the client queues each record under the account it was made under.
core::Result<store::StoredResult> appended_row(std::string_view result, std::string_view owner,
                                               long long now);

core::Result<std::unordered_set<std::string>> session_id_set(std::string_view existing_ids);
// The records whose session id is not among the known ones, as JSON text of a list.
std::string records_missing_from(const std::vector<store::StoredResult>& rows,
                                 const std::unordered_set<std::string>& known);

}  // namespace handlers
