// SPDX-License-Identifier: MIT
#include "web/WebJs.h"

#include <emscripten.h>

// Each call hands its arguments to the page object as they are; the page does the work.

EM_JS(int, web_new_window, (void* program, const char* name, const char* caption, int width, int height, int isMain), {
    return LumetoPage.newWindow(program, UTF8ToString(name), UTF8ToString(caption), width, height, !!isMain);
});

EM_JS(void, web_make, (int win, int id, int kind, const char* name, int parent, int left, int top, int width,
                       int height, const char* text, int fontPixels, int flags, int tab, const char* items), {
    var list = UTF8ToString(items);
    LumetoPage.make(win, id, kind, UTF8ToString(name), parent, left, top, width, height, UTF8ToString(text),
                    fontPixels, flags, tab, list.length ? list.split("\n") : []);
});

EM_JS(void, web_set_caption_of, (int win, int label, int field), { LumetoPage.setCaptionOf(win, label, field); });

EM_JS(char*, web_text, (int win, int id), { return allocateUTF8(LumetoPage.text(win, id)); });

EM_JS(int, web_set_text, (int win, int id, const char* text), {
    return LumetoPage.setText(win, id, UTF8ToString(text)) ? 1 : 0;
});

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

EM_JS(void, web_screen_size, (int* size), {
    HEAP32.set([document.documentElement.clientWidth, document.documentElement.clientHeight], size >> 2);
});

EM_JS(int, web_last_press, (), { return LumetoPage.lastPress(); });

EM_JS(void, web_show_main, (int win), { LumetoPage.showMain(win); });

EM_JS(void, web_accept_drops, (int win), { LumetoPage.acceptDrops(win); });

EM_JS(int, web_dropped_count, (), { return LumetoPage.droppedCount(); });

EM_JS(char*, web_dropped_path, (int i), { return allocateUTF8(LumetoPage.droppedPath(i)); });

EM_JS(double, web_dropped_size, (const char* name), { return LumetoPage.droppedSize(UTF8ToString(name)); });

EM_JS(void, web_popup_menu, (int win, int menu, int x, int y), { LumetoPage.popupMenu(win, menu, x, y); });

EM_JS(void, web_close_window, (int win), { LumetoPage.closeWindow(win); });

EM_JS(void, web_destroy_window, (int win), { LumetoPage.destroyWindow(win); });

EM_JS(void, web_set_language, (const char* tag), { LumetoPage.setLanguage(UTF8ToString(tag)); });

EM_JS(void, web_ended, (const char* caption), { LumetoPage.ended(UTF8ToString(caption)); });

EM_ASYNC_JS(void, web_show_modal, (int win), { await LumetoPage.showModal(win); });

EM_ASYNC_JS(int, web_message_box, (const char* title, const char* text, int icon, int yesNo, const char* yes,
                                   const char* no), {
    return await LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), icon, !!yesNo, UTF8ToString(yes),
                                       UTF8ToString(no));
});

EM_JS(void, web_message_box_now, (const char* title, const char* text, int icon, const char* ok), {
    LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), icon, false, UTF8ToString(ok), "");
});
