// web_test_hooks.cpp -- what only the page's test build has (KORALIMBUS_WEB_TEST_HOOKS,
// cmake/web.cmake; tools/web-build.sh --test-hooks): the key table, for the page's test to check
// against the desktop's codes (web/test/hooks/page_hooks.mjs).
#include <emscripten.h>

#include "hosts/web/web_keys.h"

extern "C" {
// What the key the page wrote at koralimbus_key_text gives the game (webkeys::CodeOfKeyText),
// without queuing it.
EMSCRIPTEN_KEEPALIVE int koralimbus_key_code(int ctrl) { return webkeys::CodeOfKeyText(ctrl); }
}
