// The shell's pure rules: geometry, port choice, decoding, names, types, routing.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <set>

#include "content_type.h"
#include "file_names.h"
#include "port_probe.h"
#include "request_routing.h"
#include "text.h"
#include "window_geometry.h"

namespace shell {
namespace {

TEST(WindowGeometry, CentresABoundedWindowInTheWorkArea) {
    struct Case {
        WorkArea area;
        WindowGeometry expected;
    };
    // The size is the logical area less 40 by 56, held between 880x600 and 1280x820. The window is
    // centred and then raised by 28. For 1920x1040 that gives x = (1920 - 1280) / 2 = 320 and y =
    // (1040 - 820) / 2 - 28 = 82. For 1024x600 the height 544 is lifted to 600, so y becomes -28.
    const Case cases[] = {
        {{0, 0, 1920, 1040, 1.0}, {1280, 820, 320, 82}},
        {{0, 0, 1366, 728, 1.0}, {1280, 672, 43, 0}},
        {{0, 0, 1024, 600, 1.0}, {984, 600, 20, -28}},    // may reach above the work area
        {{0, 0, 2560, 1400, 2.0}, {1240, 644, 20, 0}},    // 1280 x 700 logical
        {{0, 0, 800, 500, 1.0}, {880, 600, -40, -78}},    // lower bounds win on tiny screens
        {{1920, 24, 1920, 1056, 1.0}, {1280, 820, 2240, 114}},  // work area off the origin
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute_window_geometry(c.area), c.expected)
            << c.area.width << "x" << c.area.height << " @" << c.area.scale;
    }
    // With no known work area there is nothing to centre in, so the largest size is placed at the
    // origin.
    EXPECT_EQ(compute_window_geometry(std::nullopt), (WindowGeometry{1280, 820, 0, 0}));
}

TEST(PortChoice, TakesTheFirstFreePortOrFallsBackWithoutServing) {
    // Builds a probe that reports ports from limit upwards as free; true means that the port can
    // be used.
    const auto taken_below = [](std::uint16_t limit) {
        return [limit](std::uint16_t p) { return p >= limit; };
    };
    EXPECT_EQ(choose_port(taken_below(18888)).port, 18888);
    // 18888, 18889 and 18890 count as busy, so the fourth candidate is chosen.
    const PortChoice fourth = choose_port(taken_below(18891));
    EXPECT_EQ(fourth.port, 18891);
    EXPECT_TRUE(fourth.serve);
    // When no port is free the first one is still returned, so callers have to look at serve and
    // not at the port alone.
    const PortChoice none = choose_port([](std::uint16_t) { return false; });
    EXPECT_EQ(none.port, 18888);
    EXPECT_FALSE(none.serve);

    // The probe refuses each port to force a full search. Twelve distinct ports with 18899 as the
    // highest fit the range 18888 to 18899.
    std::set<std::uint16_t> tried;
    choose_port([&](std::uint16_t p) { tried.insert(p); return false; });
    EXPECT_EQ(tried.size(), 12u);
    EXPECT_EQ(*tried.rbegin(), 18899);
}

TEST(PortChoice, ProbeSeesALiveListener) {
    namespace net = boost::asio;
    net::io_context io;
    // Port 0 lets the system pick a free port, so the test does not depend on a fixed one. The
    // constructor also binds and listens, which makes the port busy for the probe.
    net::ip::tcp::acceptor listener(io, {net::ip::make_address_v4("127.0.0.1"), 0});
    const auto port = listener.local_endpoint().port();
    EXPECT_FALSE(can_bind_loopback(port));
    // No client ever connected, so closing the listener leaves no old connection that could keep
    // the port occupied.
    listener.close();
    EXPECT_TRUE(can_bind_loopback(port));
}

TEST(PercentDecode, DecodesEscapesAndPlusAndRepairsUtf8) {
    // Decoding is a single pass. In "%%41" the first "%" has no two hex digits after it and stays,
    // then "%41" becomes "A". An escaped plus stays a plus, while a bare one becomes a space.
    // Repair works on the decoded bytes: a cut-off sequence gives one replacement, but the three
    // bytes of a surrogate give one each.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"https%3A%2F%2Fa.cn%2Fx%3Fy%3D1", "https://a.cn/x?y=1"},
        {"%2e%2E", ".."},
        {"a+b", "a b"},
        {"%2B", "+"},
        {"100%", "100%"},        // too short to be an escape
        {"%4", "%4"},
        {"%zz%", "%zz%"},
        {"%%41", "%A"},
        {"%E6%8A%A5%E5%91%8A.pdf", "报告.pdf"},
        {"%FF", "\xEF\xBF\xBD"},             // not UTF-8
        {"%E6%8A", "\xEF\xBF\xBD"},          // truncated sequence: one replacement
        {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(FileNames, CleaningKeepsOneSafeName) {
    // Forbidden and control characters become "_", and spaces and dots are trimmed from both ends
    // in any mix. A name with nothing left, such as "...", falls back to "download".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"../../a:b.pdf", "_.._a_b.pdf"},
        {"", "download"},
        {"...", "download"},
        {"  ..report.pdf..  ", "report.pdf"},
        {"a\\b/c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"tab\there\x01", "tab_here_"},
        {"\xE3\x80\x80报告.pdf\xE3\x80\x80", "报告.pdf"},  // ideographic spaces trimmed
        {" . x . ", "x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(clean_file_name(in), out) << in;
}

TEST(FileNames, CleaningDropsInvisibleAndDirectionCharacters) {
    // Invisible characters are removed without a trace, whereas control characters and line
    // separators leave a "_". In the "download" row the removal leaves a single space, which is
    // trimmed away. An ideographic space is kept inside a name, unlike at its ends.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"photo\u202Egpj.exe", "photogpj.exe"},               // right-to-left override
        {"\uFEFFreport.pdf", "report.pdf"},                   // byte order mark
        {"re\u200Bport\u200D.pdf", "report.pdf"},             // zero-width space and joiner
        {"a\u2066b\u2069\u200E\u061C.pdf", "ab.pdf"},        // isolates and direction marks
        {"soft\u00ADhyphen\U000E0041.txt", "softhyphen.txt"},  // soft hyphen, tag character
        {"del\x7F c1\u0085 ls\u2028ps\u2029.txt", "del_ c1_ ls_ps_.txt"},  // other controls
        {"\u200B \u202E", "download"},
        {"报告\u3000二.pdf", "报告\u3000二.pdf"},  // visible text stays
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(clean_file_name(in), out) << in;
}

TEST(FileNames, SaveFilterOnlyForShortExtensions) {
    const auto pdf = save_filter_for("_.._a_b.pdf");
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->label, "PDF 文件");
    EXPECT_EQ(pdf->pattern, "pdf");
    // The label shows the extension in upper case and the pattern holds it in lower case, whatever
    // the name used.
    const auto upper = save_filter_for("Report.XLSX");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->label, "XLSX 文件");
    EXPECT_EQ(upper->pattern, "xlsx");
    // Eight characters is the longest extension that gets a filter; the nine in "a.abcdefghi" are
    // too many.
    EXPECT_TRUE(save_filter_for("a.abcdefgh"));
    for (std::string_view name : {"download", "data.verylongext", "a.abcdefghi"})
        EXPECT_FALSE(save_filter_for(name)) << name;
}

TEST(FileNames, DownloadNameIsTheLastPathSegment) {
    // The query and fragment are cut off and the last segment is chosen before decoding.
    // "a%2F..%2Fb" is therefore one segment, which decodes to "a/../b" and is cleaned to "a_.._b".
    // A trailing slash is ignored, so "/a/b/" gives "b".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"http://127.0.0.1:18888/webapp/static/icons/72x72.png", "72x72.png"},
        {"https://r.cn/files/%E6%8A%A5%E5%91%8A.pdf?sig=1#p", "报告.pdf"},
        {"https://r.cn/a/b/", "b"},
        {"https://r.cn/", "download"},
        {"https://r.cn", "download"},
        {"https://r.cn/a%2F..%2Fb", "a_.._b"},
        {"https://r.cn/...", "download"},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(download_file_name(url), name) << url;
}

TEST(ContentTypes, ByLowerCasedExtension) {
    // The text after the last dot decides, so "m.js.map" is a map and not a script. An extension
    // without an entry, such as "md", gets the general binary type.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"static/js/index.927362e0.js", "application/javascript; charset=utf-8"},
        {"a.MJS", "application/javascript; charset=utf-8"},
        {"index.html", "text/html; charset=utf-8"},
        {"x.HTM", "text/html; charset=utf-8"},
        {"s.css", "text/css; charset=utf-8"},
        {"m.js.map", "application/json; charset=utf-8"},
        {"i.PNG", "image/png"},
        {"i.jpeg", "image/jpeg"},
        {"f.woff2", "font/woff2"},
        {"r.pdf", "application/pdf"},
        {"t.txt", "text/plain; charset=utf-8"},
        {"static/icons/README.md", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
        {"js", "application/javascript; charset=utf-8"},  // no "." means the whole path
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

TEST(Routing, MapsPathsOnceAndRefusesDotDot) {
    // An empty path and no path are different results: "/webapp/" maps to "", while a ".." segment
    // gives nullopt. A segment that merely starts with dots, such as "..b", is allowed. All
    // leading slashes go, but doubled ones further in stay for the lookup to skip.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"", "index.html"},
        {"/", "index.html"},
        {"/webapp", "index.html"},
        {"/index.html", "index.html"},
        {"/webapp/index.html", "index.html"},
        {"/webapp/", ""},                          // maps to "/", not mapped again
        {"/webapp/static/js/a.js", "static/js/a.js"},
        {"/webapp/webapp/x", "webapp/x"},
        {"//static//img/home.png", "static//img/home.png"},
        {"/static/../index.html", std::nullopt},
        {"/webapp/../x", std::nullopt},
        {"..", std::nullopt},
        {"/a/..b/c", "a/..b/c"},
        {"/static/img/home%2Epng", "static/img/home%2Epng"},  // never decoded
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(asset_path_for(path), expected) << path;

    EXPECT_EQ(endpoint_for("/__open"), Endpoint::open);
    EXPECT_EQ(endpoint_for("/__save"), Endpoint::save);
    // Endpoint names must match exactly; with a trailing slash the path is treated as an asset.
    EXPECT_EQ(endpoint_for("/__open/"), Endpoint::asset);
}

TEST(Routing, SplitsTargetsAndReadsTheFirstMatchingParameter) {
    // The split is at the first "?", so a later one belongs to the query.
    const auto t = split_target("/__open?url=a?b&x=1");
    EXPECT_EQ(t.path, "/__open");
    EXPECT_EQ(t.query, "url=a?b&x=1");
    EXPECT_EQ(split_target("/plain").query, "");

    EXPECT_EQ(query_param("url=a?b&x=1", "url"), "a?b");
    // The whole name has to match, so "urlx" is passed over, and the first of two equal names
    // wins.
    EXPECT_EQ(query_param("urlx=1&url=2&url=3", "url"), "2");
    // "name=" is present with an empty value, but "name" without "=" counts as absent. Callers can
    // tell the two apart by the optional.
    EXPECT_EQ(query_param("name=", "name"), "");
    EXPECT_EQ(query_param("name", "name"), std::nullopt);
    EXPECT_EQ(query_param("", "name"), std::nullopt);
}

}  // namespace
}  // namespace shell
