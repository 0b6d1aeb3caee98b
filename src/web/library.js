// SPDX-License-Identifier: MIT
// The functions of WebJs.h: each turns the program's pointers into the page's values and hands
// them to LumetoPage (page.js), which does the work.

function lumetoMessage(error) {
  return allocateUTF8(error && error.message ? String(error.message) : String(error));
}

// Does `work` on the page's storage: null when it went through, else the browser's message.
function lumetoStore(work) {
  try {
    work(LumetoPage.storage());
    return 0;
  } catch (e) {
    return lumetoMessage(e);
  }
}

function lumetoRect(values, at) {
  HEAP32.set(values, at >> 2);
}

mergeInto(LibraryManager.library, {
  $lumetoMessage: lumetoMessage,
  $lumetoRect: lumetoRect,
  $lumetoStore__deps: ['$lumetoMessage'],
  $lumetoStore: lumetoStore,

  web_name_inputs: function (inputs) { LumetoPage.nameInputs(JSON.parse(UTF8ToString(inputs))); },
  web_new_window: function (program, facts) { return LumetoPage.newWindow(program, JSON.parse(UTF8ToString(facts))); },
  web_make: function (win, facts) { LumetoPage.make(win, JSON.parse(UTF8ToString(facts))); },
  web_text: function (win, id) { return allocateUTF8(LumetoPage.text(win, id)); },
  web_set_text: function (win, id, text) { return LumetoPage.setText(win, id, UTF8ToString(text)) ? 1 : 0; },
  web_set_hint: function (win, id, hint) { LumetoPage.setHint(win, id, UTF8ToString(hint)); },
  web_set_accessible_name: function (win, id, name) { LumetoPage.setAccessibleName(win, id, UTF8ToString(name)); },
  web_checked: function (win, id) { return LumetoPage.checked(win, id) ? 1 : 0; },
  web_set_checked: function (win, id, on) { return LumetoPage.setChecked(win, id, !!on) ? 1 : 0; },
  web_enabled: function (win, id) { return LumetoPage.enabled(win, id) ? 1 : 0; },
  web_set_enabled: function (win, id, on) { LumetoPage.setEnabled(win, id, !!on); },
  web_set_item_index: function (win, id, index) { LumetoPage.setItemIndex(win, id, index); },
  web_set_focus: function (win, id) { LumetoPage.setFocus(win, id); },
  web_frame__deps: ['$lumetoRect'],
  web_frame: function (win, rect) { lumetoRect(LumetoPage.frameRect(win), rect); },
  web_move_frame: function (win, left, top) { LumetoPage.moveFrame(win, left, top); },
  web_client_size__deps: ['$lumetoRect'],
  web_client_size: function (win, size) { lumetoRect(LumetoPage.clientSize(win), size); },
  web_bounds__deps: ['$lumetoRect'],
  web_bounds: function (win, id, rect) { lumetoRect(LumetoPage.bounds(win, id), rect); },
  web_screen_size__deps: ['$lumetoRect'],
  web_screen_size: function (size) { lumetoRect(LumetoPage.screenSize(), size); },
  web_last_press_by_key: function () { return LumetoPage.lastPressByKey() ? 1 : 0; },
  web_show_main: function (win) { LumetoPage.showMain(win); },
  web_accept_drops: function (win) { LumetoPage.acceptDrops(win); },
  web_dropped_count: function () { return LumetoPage.droppedCount(); },
  web_dropped_name: function (i) { return allocateUTF8(LumetoPage.droppedName(i)); },
  web_dropped_size: function (i) { return LumetoPage.droppedSize(i); },
  web_popup_menu: function (win, menu, x, y) { LumetoPage.popupMenu(win, menu, x, y); },
  web_close_window: function (win) { LumetoPage.closeWindow(win); },
  web_destroy_window: function (win) { LumetoPage.destroyWindow(win); },
  web_set_language: function (tag) { LumetoPage.setLanguage(UTF8ToString(tag)); },
  web_ended: function (caption) { LumetoPage.ended(UTF8ToString(caption)); },
  web_release_later: function () { setTimeout(function () { Module._lumeto_release(); }); },

  // The program waits in these (the build reads them from here for ASYNCIFY_IMPORTS): its call resumes when the page's
  // promise ends.
  web_show_modal: function (win) {
    return Asyncify.handleAsync(function () { return LumetoPage.showModal(win); });
  },
  web_message_box: function (title, text, icon, yesNo, yes, no) {
    return Asyncify.handleAsync(function () {
      return LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), UTF8ToString(icon), !!yesNo,
                                   UTF8ToString(yes), UTF8ToString(no));
    });
  },
  web_message_box_now: function (title, text, icon, ok) {
    LumetoPage.messageBox(UTF8ToString(title), UTF8ToString(text), UTF8ToString(icon), false, UTF8ToString(ok), '');
  },

  web_storage_get__deps: ['$lumetoMessage'],
  web_storage_get: function (key, found, bytes) {
    try {
      const text = LumetoPage.storage().getItem(UTF8ToString(key));
      HEAP32[found >> 2] = text === null ? 0 : 1;
      if (text === null) return 0;
      HEAP32[bytes >> 2] = lengthBytesUTF8(text);
      return allocateUTF8(text);
    } catch (e) {
      HEAP32[found >> 2] = -1;
      return lumetoMessage(e);
    }
  },
  web_storage_set__deps: ['$lumetoStore'],
  web_storage_set: function (key, text) {
    return lumetoStore(function (s) { s.setItem(UTF8ToString(key), UTF8ToString(text)); });
  },
  web_storage_remove__deps: ['$lumetoStore'],
  web_storage_remove: function (key) { return lumetoStore(function (s) { s.removeItem(UTF8ToString(key)); }); },
  web_storage_set_aside__deps: ['$lumetoStore'],
  web_storage_set_aside: function (key) { return lumetoStore(function () { LumetoPage.setAside(UTF8ToString(key)); }); },
});
