// SPDX-License-Identifier: MIT
// The functions of WebJs.h, written in JavaScript: each turns the program's pointers into the
// page's values and hands them to LumetoPage (page.js), which does the work. The two the program
// waits in are asynchronous: its call is suspended until the page's promise ends.
#include "web/WebJs.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, web_name_inputs, (const char* inputs), { LumetoPage.nameInputs(JSON.parse(UTF8ToString(inputs))); });
EM_JS(int, web_new_window, (void* program, const char* facts), {
    return LumetoPage.newWindow(program, JSON.parse(UTF8ToString(facts)));
});
EM_JS(void, web_make, (int win, const char* facts), { LumetoPage.make(win, JSON.parse(UTF8ToString(facts))); });
EM_JS(char*, web_text, (int win, int id), { return allocateUTF8(LumetoPage.text(win, id)); });
EM_JS(int, web_set_text, (int win, int id, const char* text), { return LumetoPage.setText(win, id, UTF8ToString(text)) ? 1 : 0; });
EM_JS(void, web_set_hint, (int win, int id, const char* hint), { LumetoPage.setHint(win, id, UTF8ToString(hint)); });
EM_JS(void, web_set_accessible_name, (int win, int id, const char* name), {
    LumetoPage.setAccessibleName(win, id, UTF8ToString(name));
});
EM_JS(int, web_checked, (int win, int id), { return LumetoPage.checked(win, id) ? 1 : 0; });
EM_JS(int, web_set_checked, (int win, int id, int on), { return LumetoPage.setChecked(win, id, !!on) ? 1 : 0; });
EM_JS(int, web_enabled, (int win, int id), { return LumetoPage.enabled(win, id) ? 1 : 0; });
EM_JS(void, web_set_enabled, (int win, int id, int on), { LumetoPage.setEnabled(win, id, !!on); });
EM_JS(void, web_set_item_index, (int win, int id, int index), { LumetoPage.setItemIndex(win, id, index); });
EM_JS(void, web_set_focus, (int win, int id), { LumetoPage.setFocus(win, id); });
EM_JS(void, web_frame, (int win, int* rect), { HEAP32.set(LumetoPage.frameRect(win), rect >> 2); });
EM_JS(void, web_move_frame, (int win, int left, int top), { LumetoPage.moveFrame(win, left, top); });
EM_JS(void, web_client_size, (int win, int* size), { HEAP32.set(LumetoPage.clientSize(win), size >> 2); });
EM_JS(void, web_bounds, (int win, int id, int* rect), { HEAP32.set(LumetoPage.bounds(win, id), rect >> 2); });
EM_JS(void, web_screen_size, (int* size), { HEAP32.set(LumetoPage.screenSize(), size >> 2); });
EM_JS(int, web_last_press_by_key, (), { return LumetoPage.lastPressByKey() ? 1 : 0; });
EM_JS(void, web_show_main, (int win), { LumetoPage.showMain(win); });
EM_JS(void, web_accept_drops, (int win), { LumetoPage.acceptDrops(win); });
EM_JS(int, web_dropped_count, (), { return LumetoPage.droppedCount(); });
EM_JS(char*, web_dropped_name, (int i), { return allocateUTF8(LumetoPage.droppedName(i)); });
EM_JS(double, web_dropped_size, (int i), { return LumetoPage.droppedSize(i); });
EM_JS(void, web_popup_menu, (int win, int menu, int x, int y), { LumetoPage.popupMenu(win, menu, x, y); });
EM_JS(void, web_close_window, (int win), { LumetoPage.closeWindow(win); });
EM_JS(void, web_destroy_window, (int win), { LumetoPage.destroyWindow(win); });
EM_JS(void, web_set_language, (const char* tag), { LumetoPage.setLanguage(UTF8ToString(tag)); });
EM_JS(void, web_ended, (const char* caption), { LumetoPage.ended(UTF8ToString(caption)); });
EM_JS(void, web_release_later, (), { setTimeout(function () { Module._lumeto_release(); }); });

// Emscripten names a JavaScript function that the program waits in apart from the C one that
// calls it: these two are called through the functions of WebJs.h below, which the program knows.
EM_ASYNC_JS(void, web_show_modal_waiting, (int win), { await LumetoPage.showModal(win); });
EM_ASYNC_JS(int, web_message_box_waiting, (const char* title, const char* text, const char* icon, int yesNo, const char* yes,
                                            const char* no), {
    return await LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), UTF8ToString(icon), !!yesNo, UTF8ToString(yes),
                                       UTF8ToString(no));
});
EM_JS(void, web_message_box_now, (const char* title, const char* text, const char* icon, const char* ok), {
    LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), UTF8ToString(icon), false, UTF8ToString(ok), "");
});

// The storage: each gives null on success, or the browser's message, in memory of the program's.
EM_JS(char*, web_storage_get, (const char* key, int* found, int* bytes), {
    try {
        const text = LumetoPage.storage().getItem(UTF8ToString(key));
        HEAP32[found >> 2] = text === null ? 0 : 1;
        if (text === null) return 0;
        HEAP32[bytes >> 2] = lengthBytesUTF8(text);
        return allocateUTF8(text);
    } catch (e) {
        HEAP32[found >> 2] = -1;
        return allocateUTF8(LumetoPage.messageOf(e));
    }
});
EM_JS(char*, web_storage_set, (const char* key, const char* text), {
    const message = LumetoPage.tried(function (s) { s.setItem(UTF8ToString(key), UTF8ToString(text)); });
    return message === null ? 0 : allocateUTF8(message);
});
EM_JS(char*, web_storage_remove, (const char* key), {
    const message = LumetoPage.tried(function (s) { s.removeItem(UTF8ToString(key)); });
    return message === null ? 0 : allocateUTF8(message);
});
EM_JS(char*, web_storage_set_aside, (const char* key), {
    const message = LumetoPage.tried(function () { LumetoPage.setAside(UTF8ToString(key)); });
    return message === null ? 0 : allocateUTF8(message);
});
// clang-format on

void web_show_modal(int win) { web_show_modal_waiting(win); }

int web_message_box(const char* title, const char* text, const char* icon, int yesNo, const char* yes, const char* no)
{
    return web_message_box_waiting(title, text, icon, yesNo, yes, no);
}
