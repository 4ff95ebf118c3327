/*
 * Builds the JavaScript that goes into the web view's pages, and the token that script carries.
 * page_bridge_script fills a template with the server's origin, the header name and the token. In
 * the page, window.open then becomes a GET to /__open, and the bytes behind a clicked download
 * link are fetched and posted to /__save.
 */
#include "page_bridge_script.h"

#include <random>

namespace shell {
namespace {

// The click listener runs in the capture phase, ahead of handlers on the link itself. Without a
// download attribute the name comes from the href: "/a/b%20c.csv?x=1" gives "b c.csv".
constexpr const char* kScript = R"JS((function () {
  if (location.origin !== '@ORIGIN@') return;
  if (window.__klineShellPatched) return;
  window.__klineShellPatched = true;
  var headers = { '@HEADER@': '@TOKEN@' };
  var ignore = function () {};

  window.open = function (u) {
    if (u) {
      try { fetch('/__open?url=' + encodeURIComponent(String(u)), { headers: headers }).catch(ignore); } catch (e) {}
    }
    return null;
  };

  function nameFromHref(href) {
    var path = href.split('?')[0];
    try { return decodeURIComponent(path.slice(path.lastIndexOf('/') + 1)); } catch (e) { return ''; }
  }

  document.addEventListener('click', function (event) {
    var node = event.target;
    if (node && node.nodeType !== 1) node = node.parentElement;
    var anchor = node && node.closest ? node.closest('a[download]') : null;
    if (!anchor) return;
    var href = anchor.getAttribute('href') || anchor.href || '';
    if (!href) return;
    event.preventDefault();
    event.stopPropagation();
    var name = anchor.getAttribute('download') || nameFromHref(href) || 'download';
    try {
      fetch(href)
        .then(function (response) { return response.arrayBuffer(); })
        .then(function (bytes) {
          return fetch('/__save?name=' + encodeURIComponent(name), { method: 'POST', headers: headers, body: bytes });
        })
        .catch(ignore);
    } catch (e) {}
  }, true);
})();
)JS";

// The search resumes behind the inserted text, so a replacement that contains `from` cannot loop
// forever.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// The values land unescaped inside single-quoted JavaScript strings, so none may hold a quote or a
// backslash.
std::string page_bridge_script(std::uint16_t port, const std::string& token) {
    std::string script = kScript;
    replace_all(script, "@ORIGIN@", "http://127.0.0.1:" + std::to_string(port));
    replace_all(script, "@HEADER@", kBridgeTokenHeader);
    replace_all(script, "@TOKEN@", token);
    return script;
}

std::string make_bridge_token() {
    std::random_device random;  // the kernel's generator on Linux
    constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 8; ++i) {
        const auto word = random();
        // Lowest four bits first: 0x1234ABCD adds "dcba4321". Eight words make 64 digits.
        for (int shift = 0; shift < 32; shift += 4) token += kHex[(word >> shift) & 0xF];
    }
    return token;
}

}  // namespace shell
