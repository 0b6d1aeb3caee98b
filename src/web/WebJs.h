// SPDX-License-Identifier: MIT
#pragma once
// The page's half of the front end as the program calls it: windows and controls by handle and
// index, texts in UTF-8, records in JSON. Each is written in JavaScript in WebJs.cpp, which hands
// it to page.js. Strings the page returns are the caller's to free.

#include <cstdlib>
#include <string>

extern "C" {
// The program's numbering of the inputs the page sends back, as a record of names.
void web_name_inputs(const char* inputs);
// A window, hidden, from its record (ControlFacts.h), and then each of its controls.
int web_new_window(void* program, const char* facts);
void web_make(int win, const char* facts);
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
// True when the last press came from the keyboard.
int web_last_press_by_key();
void web_show_main(int win);
void web_accept_drops(int win);
// The items of the drop being handed over: each one's name, and its size as the File API gives
// it (exact far beyond any film), below zero for a folder.
int web_dropped_count();
char* web_dropped_name(int i);
double web_dropped_size(int i);
void web_popup_menu(int win, int menu, int x, int y);
void web_close_window(int win);
void web_destroy_window(int win);
void web_set_language(const char* tag);
void web_ended(const char* caption);
// These two wait until the window or box closes, the program's call suspended meanwhile.
void web_show_modal(int win);
// `icon` is "stop", "question" or empty; `yes` the caption of OK or Yes. 1 for OK or Yes.
int web_message_box(const char* title, const char* text, const char* icon, int yesNo, const char* yes,
                    const char* no);
// The same box with OK where a modal wait is already under way: shown, not waited for.
void web_message_box_now(const char* title, const char* text, const char* icon, const char* ok);
// The program released from a task of the page's own, once no handler of it runs.
void web_release_later();

// The page's storage, by key. The text of the key (`found` 1, its length in `bytes`: it may hold
// a NUL), none (0), or the browser's message when it cannot be read (-1).
char* web_storage_get(const char* key, int* found, int* bytes);
// Each gives null on success or the browser's message (storage forbidden, quota exceeded).
char* web_storage_set(const char* key, const char* text);
char* web_storage_remove(const char* key);
// Moves the text to key.bad, as the page has it: no byte of it passes through the program.
char* web_storage_set_aside(const char* key);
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
