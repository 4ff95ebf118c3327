// Multipart bodies as browsers send them, and every way one can be broken.
#include <gtest/gtest.h>

#include <random>

#include "server/multipart.h"

namespace {

using server::multipart_boundary;
using server::parse_multipart;

// The second part holds the traps: its filename has escaped quotes, and its bytes contain
// "\r\n--Xy\r\n", which starts like a delimiter but stops one letter short of "XyZ". The parser
// has to compare the whole boundary before it ends a part.
const std::string kBody =
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"openid\"\r\n\r\n"
    "o_123\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\".png\"\r\n"
    "Content-Type: image/png\r\n\r\n"
    "\x89PNG\r\n--Xy\r\nbytes\r\n"
    "--XyZ--\r\n";

TEST(Multipart, ReadsTextAndFileParts) {
    // The boundary goes in without its leading dashes; the parser adds them when it looks for
    // "--XyZ" in the body.
    const auto form = parse_multipart("XyZ", kBody);
    // The result must be asserted before the lines below dereference it; a failure prints the
    // parser's own error.
    ASSERT_TRUE(form) << form.error();
    EXPECT_EQ(form->fields.at("openid"), "o_123");
    ASSERT_EQ(form->files.size(), 1u);
    EXPECT_EQ(form->files[0].field, "file");
    EXPECT_EQ(form->files[0].filename, "a \"b\".png");
    EXPECT_EQ(form->files[0].content_type, "image/png");
    // The near-delimiter stays in the bytes, but the line break before the real delimiter does
    // not: it belongs to the delimiter.
    EXPECT_EQ(form->files[0].bytes, "\x89PNG\r\n--Xy\r\nbytes");
}

TEST(Multipart, BoundaryComesFromTheContentType) {
    // Each pair is a Content-Type and the boundary expected from it, where an empty string means
    // refused. The type is matched whatever its case, other parameters are passed over, and quotes
    // come off. A length of 71 is one more than MIME allows.
    const std::pair<std::string, std::string> cases[] = {
        {"multipart/form-data; boundary=XyZ", "XyZ"},
        {"Multipart/Form-Data; charset=utf-8; boundary=\"a b:c\"", "a b:c"},
        {"multipart/form-data", ""},
        {"multipart/mixed; boundary=XyZ", ""},
        {"application/json; boundary=XyZ", ""},
        {"multipart/form-data; boundary=" + std::string(71, 'a'), ""},
        {"multipart/form-data; boundary=\"a\r\nb\"", ""},
        {"multipart/form-data; boundary=\"unclosed", ""},
    };
    for (const auto& [type, boundary] : cases) {
        EXPECT_EQ(multipart_boundary(type), boundary) << type;
    }
}

TEST(Multipart, RefusesMalformedBodies) {
    // A valid part without its delimiter line, so that the cases built on it can fail only for
    // what surrounds it.
    const std::string part = "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n";
    // Each body breaks one rule. The last is well formed if the boundary is taken as empty ("--"
    // opens, "----" closes), so the refusal has to come from the boundary itself.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"no delimiter", "hello"},
        {"never closed", "--XyZ\r\n" + part},
        {"no blank line after the head", "--XyZ\r\nContent-Disposition: form-data; name=\"a\""},
        {"no disposition", "--XyZ\r\nContent-Type: text/plain\r\n\r\n1\r\n--XyZ--"},
        {"not form-data",
         "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n--XyZ--"},
        {"no name", "--XyZ\r\nContent-Disposition: form-data\r\n\r\n1\r\n--XyZ--"},
        {"header without colon", "--XyZ\r\nbroken\r\n\r\n1\r\n--XyZ--"},
        {"junk after delimiter", "--XyZjunk\r\n" + part + "--XyZ--"},
        {"repeated field", "--XyZ\r\n" + part + "--XyZ\r\n" + part + "--XyZ--"},
        {"empty boundary", "--\r\n" + part + "----"},
    };
    for (const auto& [what, body] : cases) {
        // Converting to std::string compares the text; two char pointers would compare addresses.
        const auto boundary = std::string(what) == "empty boundary" ? "" : "XyZ";
        EXPECT_FALSE(parse_multipart(boundary, body)) << what;
    }
}

TEST(Multipart, KeepsWithinItsLimits) {
    std::string many;
    // Nine small fields with different names, f0 to f8, so the refusal comes from their number and
    // not from a repeated name or a long value.
    for (int i = 0; i < 9; ++i) {
        many += "--XyZ\r\nContent-Disposition: form-data; name=\"f" + std::to_string(i) +
                "\"\r\n\r\nv\r\n";
    }
    many += "--XyZ--";
    EXPECT_FALSE(parse_multipart("XyZ", many));
    const std::string long_field = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n" +
                                   std::string(5000, 'x') + "\r\n--XyZ--";
    EXPECT_FALSE(parse_multipart("XyZ", long_field));
    // Here the part's head is what is too long, while the value is a single byte.
    const std::string long_head = "--XyZ\r\nContent-Disposition: form-data; name=\"" +
                                  std::string(3000, 'n') + "\"\r\n\r\nv\r\n--XyZ--";
    EXPECT_FALSE(parse_multipart("XyZ", long_head));
}

// Every cut of a good body, and random damage to it, ends in an answer: parts or a failure.
TEST(Multipart, TruncatedAndDamagedBodiesNeverBreakTheParser) {
    for (std::size_t cut = 0; cut < kBody.size(); ++cut) {
        const std::string truncated = kBody.substr(0, cut);  // owns its bytes: reads past show
        const auto form = parse_multipart("XyZ", truncated);
        if (form) {
            // A cut near the end may still parse, so success is allowed; but a file's bytes come
            // out of the input and cannot outnumber it.
            for (const auto& file : form->files) EXPECT_LE(file.bytes.size(), cut);
        }
    }
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    // The answer is thrown away because damage can leave a valid body. A round fails by crashing,
    // hanging or throwing.
    for (int round = 0; round < 5000; ++round) {
        std::string damaged = kBody;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // The literal holds ten bytes, the last being the written-out \0, so indexes 0 to 9
            // stay inside it. They are bytes with a meaning in multipart syntax or in this body,
            // which reach more of the parser than random ones would.
            damaged[random() % damaged.size()] = char("\r\n-\"X;=\\a\0"[random() % 10]);
        }
        (void)parse_multipart("XyZ", damaged);
    }
}

}  // namespace
