/*
 * Passes pictures, messages and scripts from C++ to the page; without the canvas or the message
 * box, the call that needs it does nothing.
 */
#include "WebPage.h"

#include <emscripten.h>

#include <string>

namespace {

// The ImageData is made once and reused: a frame costs one copy out of the wasm heap.
EM_JS(void, ledge_js_present, (const unsigned char* pixels, int width, int height), {
    const canvas = document.getElementById('screen');
    if (!canvas) return;
    if (!Module.ledgeContext) {
        // Made at the first frame's size, which later frames must keep: 320 by 180 pixels at 4
        // bytes each are 230400 bytes.
        Module.ledgeContext = canvas.getContext('2d');
        Module.ledgeImage = Module.ledgeContext.createImageData(width, height);
    }
    Module.ledgeImage.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    Module.ledgeContext.putImageData(Module.ledgeImage, 0, 0);
});

EM_JS(void, ledge_js_message, (const char* text), {
    const box = document.getElementById('message');
    if (!box) return;
    const message = UTF8ToString(text);
    box.textContent = message;
    box.hidden = message.length == 0;
});

} // namespace

namespace ledge::web {

void presentFrame(const render::Framebuffer& frame) { ledge_js_present(frame.bytes(), frame.width(), frame.height()); }

// A string_view need not end in a zero byte, which UTF8ToString looks for, hence the copy.
void showMessage(std::string_view text) { ledge_js_message(std::string(text).c_str()); }

void WebHostPage::evalScript(std::string_view script) { emscripten_run_script(std::string(script).c_str()); }

} // namespace ledge::web
