#include "engine/backend/web/WebPage.h"

#include <cstdlib>

#include <emscripten/emscripten.h>

namespace {

// clang-format off
EM_JS(void, showMessageJs, (const char* text), {
  Module.velnorShowMessage(UTF8ToString(text));
});

// A new string (malloc'd) or 0 to keep the built address.
EM_JS(char*, serverForPageJs, (const char* builtText), {
  var built = UTF8ToString(builtText);
  var given = new URLSearchParams(location.search).get("server");
  try {
    // Only a server on the page's own host: a link must not send the player's identifier and
    // signed scores elsewhere.
    var g = given ? new URL(given) : null;
    if (g && (g.protocol == "http:" || g.protocol == "https:") && g.hostname == location.hostname) {
      var t = g.href;
      return allocateUTF8(t.charAt(t.length - 1) == "/" ? t.slice(0, -1) : t);
    }
  } catch (e) {
  }
  try {
    var u = new URL(built);
    var loopback = u.hostname == "127.0.0.1" || u.hostname == "localhost";
    if (loopback && location.hostname && location.hostname != u.hostname) {
      u.hostname = location.hostname;
      var s = u.href;
      return allocateUTF8(s.charAt(s.length - 1) == "/" ? s.slice(0, -1) : s);
    }
  } catch (e) {
  }
  return 0;
});

// Not opened with "noopener", which makes window.open answer null even when it opened.
EM_JS(int, openJs, (const char* url), {
  var w = window.open(UTF8ToString(url), "_blank");
  if (w) w.opener = null;
  return w ? 1 : 0;
});
// clang-format on

}  // namespace

namespace eng::web {

void showPageMessage(const std::string& text) { showMessageJs(text.c_str()); }

std::string serverAddress(const std::string& built) {
  char* s = serverForPageJs(built.c_str());
  if (!s) return built;
  std::string out(s);
  std::free(s);
  return out;
}

bool openInBrowser(const std::string& url) { return openJs(url.c_str()) != 0; }

}  // namespace eng::web
