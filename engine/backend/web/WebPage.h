#pragma once
// What the game says to the page around it.

#include <string>

namespace eng::web {

// A message over the page, in place of the game (a start that failed, a second tab).
void showPageMessage(const std::string& text);

// The score server for this page: the address given as ?server=... in the page's address
// when it names the page's own host (any other is ignored), else `built` with its host
// replaced by the page's own when `built` names this machine's loopback (so a phone that
// opened the page from a computer on its network asks that computer), else `built`.
std::string serverAddress(const std::string& built);

// Opens an address in a new tab of the browser; false when the browser refused (a pop-up
// blocker).
bool openInBrowser(const std::string& url);

}  // namespace eng::web
