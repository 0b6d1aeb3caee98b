// SPDX-License-Identifier: MIT
#pragma once
// The page's half of the front end (page.js), as the program calls it: windows and controls by
// handle and index, texts in UTF-8. Strings the page returns are the caller's to free.

#include <cstdlib>
#include <string>

extern "C" {
int web_new_window(void* program, const char* name, const char* caption, int width, int height, int isMain);
void web_make(int win, int id, int kind, const char* name, int parent, int left, int top, int width, int height,
              const char* text, int fontPixels, int flags, int tab, const char* items);
void web_set_caption_of(int win, int label, int field);
char* web_text(int win, int id);
// True when an edit's text changed.
int web_set_text(int win, int id, const char* text);
void web_set_hint(int win, int id, const char* hint);
void web_set_accessible_name(int win, int id, const char* name);
int web_checked(int win, int id);
// True when the state changed (a radio button: when it became the checked one).
int web_set_checked(int win, int id, int on);
int web_enabled(int win, int id);
void web_set_enabled(int win, int id, int on);
void web_set_item_index(int win, int id, int index);
void web_set_focus(int win, int id);
void web_frame(int win, int* rect);
void web_move_frame(int win, int left, int top);
void web_client_size(int win, int* size);
void web_bounds(int win, int id, int* rect);
void web_screen_size(int* size);
int web_last_press();
void web_show_main(int win);
void web_accept_drops(int win);
int web_dropped_count();
char* web_dropped_path(int i);
// The size of the dropped file of that name; below zero for a folder or no such item.
double web_dropped_size(const char* name);
void web_popup_menu(int win, int menu, int x, int y);
void web_close_window(int win);
void web_destroy_window(int win);
void web_set_language(const char* tag);
void web_ended(const char* caption);
// A box's icon, as page.js's messageBox reads it.
enum WebBoxIcon { WebNoIcon = 0, WebStopIcon = 1, WebQuestionIcon = 2 };
// Wait until the window or box closes; the program's call is suspended meanwhile. `yes` is the
// caption of OK or Yes.
// (Emscripten imports these under the names its EM_ASYNC_JS gives them.)
void web_show_modal(int win) __attribute__((import_name("__asyncjs__web_show_modal")));
int web_message_box(const char* title, const char* text, int icon, int yesNo, const char* yes, const char* no)
    __attribute__((import_name("__asyncjs__web_message_box")));
// The same box with OK where a modal wait is already under way: shown, not waited for.
void web_message_box_now(const char* title, const char* text, int icon, const char* ok);
}

namespace lumeto {

// A string the page made, freed when done with; none reads as empty.
inline std::string TakeString(char* text)
{
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

} // namespace lumeto
