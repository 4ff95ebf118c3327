#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/text.h"

// "multipart/form-data" bodies as browsers send them for file uploads.
namespace server {

struct UploadedFile {
    std::string field;         // the form field's name ("file")
    std::string filename;      // as the sender named it: never used to store anything
    std::string content_type;  // as the sender declared it: never trusted
    std::string bytes;
};

struct MultipartForm {
    core::FieldMap fields;  // the text parts
    std::vector<UploadedFile> files;
};

struct MultipartLimits {
    std::size_t most_parts = 8;
    std::size_t largest_head = 2048;   // the header lines of one part
    std::size_t largest_field = 4096;  // one text part
};

// The boundary parameter of a "multipart/form-data" content type; empty when the type is another
// or the boundary is missing or malformed.
std::string multipart_boundary(std::string_view content_type);

// Splits the body into its parts. Fails on anything malformed, truncated or beyond the limits;
// never reads past the body. A repeated text field is refused rather than guessed at.
core::Result<MultipartForm> parse_multipart(std::string_view boundary, std::string_view body,
                                            const MultipartLimits& limits = {});

}  // namespace server
