// SPDX-License-Identifier: MIT
// How the browser makes a control of each kind, and how its input reaches the program: the page's
// half of the web front end. The program (C++) says what to make from its control tables; this
// only knows kinds. Every event goes to Module._lumeto_input with the control's index.
'use strict';

var LumetoPage = (function () {
  // The order of ControlKind and of the inputs the program dispatches.
  var Kind = { Window: 0, Check: 1, Radio: 2, Group: 3, Label: 4, Edit: 5, List: 6, Button: 7, Menu: 8, MenuItem: 9 };
  var Input = { Activate: 0, Change: 1, Exit: 2, Pick: 3, Click: 4, Close: 5, PointerMove: 6, Drop: 7 };

  var windows = [];   // by handle: {program, name, frame, client, title, controls: [], ...}
  var desk = null;    // holds the windows; scaled down as a whole on a narrow screen
  var lastPress = 0;  // 0 pointer, 1 keyboard
  var dropped = [];   // the items of the drop being handed over
  var modals = [];    // open modal windows and boxes, the topmost last
  var pendingActivation = -1; // the main window shown, its start-up sequence still to run

  function deskElement() {
    if (!desk) {
      desk = document.getElementById('desk');
      window.addEventListener('resize', fitDesk);
      // Which way the next press comes: a key, or the pointer.
      document.addEventListener('keydown', function () { lastPress = 1; }, true);
      document.addEventListener('pointerdown', function () { lastPress = 0; }, true);
    }
    return desk;
  }

  function mainWindow() {
    for (var i = 0; i < windows.length; ++i) if (windows[i] && windows[i].isMain) return windows[i];
    return null;
  }

  function mainFrame() {
    var main = mainWindow();
    return main ? main.frame : null;
  }

  // The desk is the main window's frame; a viewport narrower than that scales it down whole.
  function fitDesk() {
    var d = deskElement();
    var main = mainWindow();
    if (!main) return;
    var w = main.frame.offsetWidth, h = main.frame.offsetHeight;
    var room = document.documentElement.clientWidth - 16;
    var scale = room < w ? room / w : 1;
    d.style.width = w + 'px';
    d.style.height = h + 'px';
    d.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
    d.style.marginBottom = scale < 1 ? (h * scale - h) + 'px' : '';
    d.style.marginRight = scale < 1 ? (w * scale - w) + 'px' : '';
  }

  function send(win, control, input, x, y) {
    var w = windows[win];
    if (w && w.program) Module._lumeto_input(w.program, control, input, x || 0, y || 0);
  }

  function newWindow(program, name, caption, width, height, isMain) {
    var frame = document.createElement('section');
    frame.className = 'window';
    frame.id = name;
    frame.setAttribute('role', isMain ? 'region' : 'dialog');
    var title = document.createElement('div');
    title.className = 'titlebar';
    title.id = name + '-title';
    title.textContent = caption;
    frame.setAttribute('aria-labelledby', title.id);
    var client = document.createElement('div');
    client.className = 'client';
    client.style.width = width + 'px';
    client.style.height = height + 'px';
    frame.appendChild(title);
    frame.appendChild(client);
    frame.hidden = true;
    var w = { program: program, name: name, frame: frame, title: title, client: client, controls: [],
              isMain: isMain, focus: null, radios: {}, outside: [] };
    var handle = windows.length;
    for (var i = 0; i < windows.length; ++i) if (!windows[i]) { handle = i; break; }
    windows[handle] = w;
    // The focus a window had comes back when it is active again.
    frame.addEventListener('focusin', function (e) { if (e.target !== frame) w.focus = e.target; });
    // Tab goes round the window's stops, as in a desktop window, rather than out of the page.
    frame.addEventListener('keydown', function (e) {
      if (e.key !== 'Tab' || e.defaultPrevented) return;
      var stops = tabStops(w);
      if (!stops.length) return;
      var at = stops.indexOf(document.activeElement);
      if (e.shiftKey ? at === 0 : at === stops.length - 1) {
        e.preventDefault();
        focusStop(stops[e.shiftKey ? stops.length - 1 : 0]);
      }
    });
    deskElement().appendChild(frame);
    return handle;
  }

  function parentOf(w, parent) { return parent > 0 ? w.controls[parent].box : w.client; }

  function place(el, left, top, width, height) {
    el.style.left = left + 'px';
    el.style.top = top + 'px';
    if (width >= 0) el.style.width = width + 'px';
    if (height >= 0) el.style.height = height + 'px';
  }

  // One control of the window's table. Its element's id is the window's name and its own.
  function make(win, id, kind, name, parent, left, top, width, height, text, fontPixels, flags, tab, items) {
    var w = windows[win];
    var wordWrap = flags & 1, centred = flags & 2, sizedToText = flags & 4, caption = flags & 8;
    var elementId = w.name + '-' + name;
    var c = { kind: kind, name: name, parent: parent, box: null, input: null, text: null };
    var box;
    switch (kind) {
    case Kind.Check:
    case Kind.Radio:
      box = document.createElement('label');
      box.className = kind === Kind.Check ? 'check' : 'radio';
      c.input = document.createElement('input');
      c.input.type = kind === Kind.Check ? 'checkbox' : 'radio';
      c.input.id = elementId;
      c.text = document.createElement('span');
      box.appendChild(c.input);
      box.appendChild(c.text);
      if (kind === Kind.Radio) {
        // Each button its own stop, as on the desktop; the arrows move within its group.
        c.input.name = elementId;
        (w.radios[parent] = w.radios[parent] || []).push(id);
        c.input.addEventListener('click', function () {
          // The browser checked it already: whether it was the checked one, the program knew.
          if (w.checkedRadio === id) return;
          uncheckOthers(w, id);
          w.checkedRadio = id;
          send(win, id, Input.Click);
        });
        c.input.addEventListener('keydown', function (e) { arrowInGroup(w, id, e); });
      } else {
        c.input.addEventListener('change', function () { send(win, id, Input.Click); });
      }
      break;
    case Kind.Group:
      box = document.createElement('fieldset');
      box.className = 'group';
      c.text = document.createElement('legend');
      box.appendChild(c.text);
      break;
    case Kind.Label:
      // A caption is the label of its field, which is how screen readers name the field.
      box = document.createElement(caption ? 'label' : 'div');
      box.className = 'label' + (wordWrap ? ' wrap' : '') + (centred ? ' centred' : '') + (sizedToText ? ' fit' : '');
      c.text = box;
      break;
    case Kind.Edit:
      box = c.input = document.createElement('input');
      box.type = 'text';
      box.className = 'edit';
      box.spellcheck = false;
      box.autocomplete = 'off';
      box.addEventListener('input', function () { send(win, id, Input.Change); });
      box.addEventListener('focus', function () {
        // Focus that did not come from a click selects the whole text, so typing replaces it.
        if (!w.clicking) box.select();
      });
      box.addEventListener('mousedown', function () { w.clicking = true; setTimeout(function () { w.clicking = false; }); });
      box.addEventListener('blur', function (e) {
        // Leaving: the focus going to another control of the same window.
        if (e.relatedTarget && w.frame.contains(e.relatedTarget)) send(win, id, Input.Exit);
      });
      // Text dropped from elsewhere is not typing.
      box.addEventListener('drop', function (e) { e.preventDefault(); });
      break;
    case Kind.List:
      box = c.input = document.createElement('select');
      box.className = 'list';
      for (var i = 0; i < items.length; ++i) {
        var o = document.createElement('option');
        o.textContent = items[i];
        box.appendChild(o);
      }
      box.selectedIndex = -1;
      box.addEventListener('change', function () { send(win, id, Input.Pick); });
      break;
    case Kind.Button:
      box = c.input = document.createElement('button');
      box.type = 'button';
      box.className = 'button';
      c.text = box;
      box.addEventListener('click', function () { send(win, id, Input.Click); });
      break;
    case Kind.Menu:
      box = document.createElement('div');
      box.className = 'menu';
      box.setAttribute('role', 'menu');
      box.hidden = true;
      box.id = elementId;
      box.addEventListener('keydown', function (e) { menuKey(w, id, e); });
      box.addEventListener('focusout', function (e) {
        if (!box.contains(e.relatedTarget)) closeMenu(w, id);
      });
      // On the desk rather than in the window, as a desktop menu is a window of its own that
      // the window's edge does not cut.
      deskElement().appendChild(box);
      w.outside.push(box);
      c.box = box;
      w.controls[id] = c;
      return;
    case Kind.MenuItem:
      box = c.input = document.createElement('div');
      box.className = 'menuitem';
      box.setAttribute('role', 'menuitem');
      box.tabIndex = -1;
      box.id = elementId;
      box.textContent = text;
      box.addEventListener('click', function () { closeMenu(w, parent); send(win, id, Input.Click); });
      box.addEventListener('mouseenter', function () { box.focus(); });
      w.controls[parent].box.appendChild(box);
      c.box = box;
      w.controls[id] = c;
      return;
    default:
      return;
    }
    c.box = box;
    box.classList.add('control');
    if (kind !== Kind.Check && kind !== Kind.Radio && c.input) c.input.id = elementId;
    else if (!c.input) box.id = elementId;
    if (kind === Kind.Edit) c.input.value = text;
    else if (c.text) c.text.textContent = text;
    place(box, left, top, sizedToText ? -1 : width, sizedToText ? -1 : height);
    if (fontPixels) box.style.fontSize = fontPixels + 'px';
    if (c.input) c.input.tabIndex = tab >= 0 ? tab + 1 : -1;
    // The pointer over a control, at a point of its own (before any scaling of the desk).
    box.addEventListener('mousemove', function (e) {
      var r = box.getBoundingClientRect(), s = r.width / box.offsetWidth || 1;
      send(win, id, Input.PointerMove, Math.round((e.clientX - r.left) / s), Math.round((e.clientY - r.top) / s));
    });
    parentOf(w, parent).appendChild(box);
    w.controls[id] = c;
  }

  function uncheckOthers(w, id) {
    var group = w.radios[w.controls[id].parent] || [];
    for (var i = 0; i < group.length; ++i)
      if (group[i] !== id) w.controls[group[i]].input.checked = false;
  }

  // Up and Left to the previous enabled button of the group, Down and Right to the next, as a
  // desktop radio group: the one reached is checked.
  function arrowInGroup(w, id, e) {
    var step = { ArrowUp: -1, ArrowLeft: -1, ArrowDown: 1, ArrowRight: 1 }[e.key];
    if (!step) return;
    e.preventDefault();
    var group = w.radios[w.controls[id].parent];
    var at = group.indexOf(id);
    for (var n = 1; n < group.length; ++n) {
      var next = group[(at + step * n + group.length * n) % group.length];
      var input = w.controls[next].input;
      if (!input.disabled) { input.focus(); input.click(); return; }
    }
  }

  function setCaptionOf(win, labelId, fieldId) {
    var w = windows[win];
    var label = w.controls[labelId].box, field = w.controls[fieldId].input;
    if (label.tagName === 'LABEL') label.htmlFor = field.id;
  }

  function control(win, id) { return windows[win].controls[id]; }

  function text(win, id) {
    var w = windows[win];
    if (id === 0) return w.title.textContent;
    var c = w.controls[id];
    switch (c.kind) {
    case Kind.Edit: return c.input.value;
    case Kind.List: return c.input.selectedIndex >= 0 ? c.input.options[c.input.selectedIndex].textContent : '';
    case Kind.MenuItem: return c.box.textContent;
    default: return c.text ? c.text.textContent : '';
    }
  }

  function setText(win, id, value) {
    var w = windows[win];
    if (id === 0) { w.title.textContent = value; return false; }
    var c = w.controls[id];
    if (c.kind === Kind.Edit) {
      if (c.input.value === value) return false;
      var focused = document.activeElement === c.input;
      c.input.value = value;
      // A text set by the program is selected where the field has the focus, as typed over.
      if (focused) c.input.select();
      return true;
    }
    if (c.text) c.text.textContent = value;
    return false;
  }

  function setHint(win, id, hint) {
    var c = windows[win].controls[id];
    (c.kind === Kind.Check || c.kind === Kind.Radio ? c.box : (c.input || c.box)).title = hint;
  }

  function setAccessibleName(win, id, name) {
    var c = windows[win].controls[id];
    (c.input || c.box).setAttribute('aria-label', name);
  }

  function checked(win, id) { var c = control(win, id); return c.input ? c.input.checked : false; }

  // True when the state changed, so the program runs the click handler.
  function setChecked(win, id, on) {
    var w = windows[win], c = w.controls[id];
    if (c.input.checked === !!on) return false;
    if (c.kind === Kind.Radio) {
      if (on) { uncheckOthers(w, id); w.checkedRadio = id; }
      else if (w.checkedRadio === id) w.checkedRadio = -1;
      c.input.checked = !!on;
      return !!on;
    }
    c.input.checked = !!on;
    return true;
  }

  function enabled(win, id) {
    var c = control(win, id);
    return !(c.input || c.box).disabled;
  }

  function setEnabled(win, id, on) {
    var c = control(win, id);
    var target = c.input || c.box;
    target.disabled = !on;
    c.box.classList.toggle('disabled', !on);
  }

  function setItemIndex(win, id, index) { control(win, id).input.selectedIndex = index; }

  function focusable(w, el) {
    return el && el.isConnected && !el.disabled && !w.frame.hidden && !el.closest('[hidden]');
  }

  function setFocus(win, id) {
    var w = windows[win], c = w.controls[id];
    var el = c.input || c.box;
    w.focus = el;
    if (!w.frame.hidden && !w.frame.inert) {
      el.focus({ preventScroll: true });
      if (c.kind === Kind.Edit) el.select();
    } else if (c.kind === Kind.Edit) {
      el.select();
    }
  }

  // The window's enabled stops in Tab order.
  function tabStops(w) {
    return Array.prototype.slice.call(w.frame.querySelectorAll('[tabindex]'))
      .filter(function (el) { return el.tabIndex > 0 && focusable(w, el); })
      .sort(function (a, b) { return a.tabIndex - b.tabIndex; });
  }

  // A stop reached by the keyboard, its whole text selected.
  function focusStop(el) {
    el.focus({ preventScroll: true });
    if (el.select) el.select();
  }

  // A window made active: the control that had the focus gets it back, or the first stop.
  function activate(w) {
    if (focusable(w, w.focus) && w.frame.contains(w.focus)) { w.focus.focus({ preventScroll: true }); return; }
    var stops = tabStops(w);
    if (stops.length) focusStop(stops[0]);
  }

  function frameRect(win) {
    var f = windows[win].frame;
    // A window not shown yet is measured laid out but unseen.
    var hidden = f.hidden;
    if (hidden) { f.style.visibility = 'hidden'; f.hidden = false; }
    var r = [f.offsetLeft, f.offsetTop, f.offsetWidth, f.offsetHeight];
    if (hidden) { f.hidden = true; f.style.visibility = ''; }
    return r;
  }

  function moveFrame(win, left, top) {
    var w = windows[win];
    if (w.isMain) return; // drawn in the page where the page puts it
    w.frame.style.left = left + 'px';
    w.frame.style.top = top + 'px';
  }

  function clientSize(win) { var c = windows[win].client; return [parseInt(c.style.width, 10), parseInt(c.style.height, 10)]; }

  function bounds(win, id) {
    var w = windows[win], c = w.controls[id], el = c.box;
    var r = el.getBoundingClientRect(), base = w.client.getBoundingClientRect();
    var s = base.width / w.client.offsetWidth || 1;
    return [Math.round((r.left - base.left) / s), Math.round((r.top - base.top) / s),
            Math.round(r.width / s), Math.round(r.height / s)];
  }

  // ---- Showing and ending windows

  function showMain(win) {
    var w = windows[win];
    w.frame.hidden = false;
    fitDesk();
    activate(w);
    // The start-up sequence once the window is there and active, before the page draws it, so
    // that its first picture is the filled-in window: as soon as the program's call that showed
    // it has returned, so that a message box of the start-up waits in a call of its own.
    pendingActivation = win;
  }

  function setLanguage(tag) { document.documentElement.lang = tag; }

  // Everything under the topmost modal window is out of reach, as under a desktop modal loop.
  function updateInert() {
    var top = modals.length ? modals[modals.length - 1] : null;
    for (var i = 0; i < windows.length; ++i) {
      var w = windows[i];
      if (w) w.frame.inert = !!top && w.frame !== top;
    }
    var boxes = document.querySelectorAll('.messagebox');
    for (var j = 0; j < boxes.length; ++j) boxes[j].inert = boxes[j] !== top;
  }

  // The topmost modal window or box, or else the main window.
  function topFrame() { return modals.length ? modals[modals.length - 1] : mainFrame(); }

  function openModal(frame) {
    var under = topFrame();
    if (under) {
      var owner = windowOf(under);
      if (owner && owner.frame.contains(document.activeElement)) owner.focus = document.activeElement;
    }
    modals.push(frame);
    updateInert();
  }

  function closeModal(frame) {
    modals = modals.filter(function (m) { return m !== frame; });
    updateInert();
    var top = topFrame();
    var w = top && windowOf(top);
    if (w && !w.frame.hidden) activate(w);
    else if (top && top.querySelector('button')) top.querySelector('button').focus();
  }

  function windowOf(frame) {
    for (var i = 0; i < windows.length; ++i) if (windows[i] && windows[i].frame === frame) return windows[i];
    return null;
  }

  // The dialog shown modally; the promise ends when the program closes it.
  function showModal(win) {
    var w = windows[win];
    w.frame.hidden = false;
    openModal(w.frame);
    activate(w);
    return new Promise(function (resolve) { w.closeModal = resolve; });
  }

  function closeWindow(win) {
    var w = windows[win];
    if (!w.frame.hidden) {
      w.frame.hidden = true;
      closeModal(w.frame);
    }
    if (w.closeModal) { var done = w.closeModal; w.closeModal = null; setTimeout(done); }
  }

  function destroyWindow(win) {
    var w = windows[win];
    if (!w) return;
    if (!w.frame.hidden) { w.frame.hidden = true; closeModal(w.frame); }
    w.frame.remove();
    w.outside.forEach(function (el) { el.remove(); });
    w.program = 0;
    windows[win] = null;
  }

  // A message box over the main window: title, text, its icon (0 none, 1 stop, 2 question), OK
  // or Yes and No.
  // The promise gives 1 for OK or Yes, 0 for No; `yesText` is the caption of OK or Yes.
  function messageBox(title, textValue, icon, yesNo, yesText, noText) {
    return new Promise(function (resolve) {
      var box = document.createElement('section');
      box.className = 'messagebox window';
      box.setAttribute('role', 'alertdialog');
      var bar = document.createElement('div');
      bar.className = 'titlebar';
      bar.textContent = title;
      bar.id = 'box-title-' + modals.length;
      box.setAttribute('aria-labelledby', bar.id);
      var body = document.createElement('div');
      body.className = 'boxbody';
      if (icon) {
        var picture = document.createElement('div');
        picture.className = icon === 1 ? 'stopicon' : 'questionicon';
        picture.setAttribute('aria-hidden', 'true');
        body.appendChild(picture);
      }
      var message = document.createElement('p');
      message.textContent = textValue;
      message.id = 'box-text-' + modals.length;
      box.setAttribute('aria-describedby', message.id);
      body.appendChild(message);
      var buttons = document.createElement('div');
      buttons.className = 'boxbuttons';
      function answer(value) {
        box.remove();
        closeModal(box);
        resolve(value);
      }
      function button(caption, value) {
        var b = document.createElement('button');
        b.type = 'button';
        b.className = 'button';
        b.textContent = caption;
        b.addEventListener('click', function () { answer(value); });
        buttons.appendChild(b);
        return b;
      }
      var first = button(yesText, 1);
      if (yesNo) button(noText, 0);
      box.addEventListener('keydown', function (e) {
        // Esc closes a box with OK alone; a question waits for Yes or No.
        if (e.key === 'Escape' && !yesNo) { e.preventDefault(); answer(1); }
        if (e.key === 'Tab') {
          // The focus stays among the box's buttons.
          var all = buttons.querySelectorAll('button');
          var i = Array.prototype.indexOf.call(all, document.activeElement);
          e.preventDefault();
          all[(i + (e.shiftKey ? all.length - 1 : 1)) % all.length].focus();
        }
      });
      box.appendChild(bar);
      body.appendChild(buttons);
      box.appendChild(body);
      deskElement().appendChild(box);
      // Centred over the main window, or the desk.
      var main = mainFrame();
      if (main && main.hidden) main = null;
      var ref = main || deskElement();
      box.style.left = Math.max(0, (main ? main.offsetLeft : 0) + (ref.offsetWidth - box.offsetWidth) / 2) + 'px';
      box.style.top = Math.max(0, (main ? main.offsetTop : 0) + (ref.offsetHeight - box.offsetHeight) / 2) + 'px';
      openModal(box);
      first.focus();
    });
  }

  // ---- The CD menu

  function popupMenu(win, id, x, y) {
    var w = windows[win], menu = w.controls[id].box;
    // At the point given in the desk's pixels; where the page's edge would cut it, it opens to
    // the other side of the point, as a menu does at the screen's edge.
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    w.menuReturn = document.activeElement;
    menu.hidden = false;
    var r = menu.getBoundingClientRect();
    if (r.right > document.documentElement.clientWidth) menu.style.left = Math.max(0, x - menu.offsetWidth) + 'px';
    if (r.bottom > document.documentElement.clientHeight) menu.style.top = Math.max(0, y - menu.offsetHeight) + 'px';
    var first = menu.querySelector('.menuitem');
    if (first) first.focus();
  }

  function closeMenu(w, id) {
    var menu = w.controls[id].box;
    if (menu.hidden) return;
    menu.hidden = true;
    // The focus goes back where it was, chosen or not.
    if (w.menuReturn && w.menuReturn.focus) w.menuReturn.focus();
  }

  function menuKey(w, id, e) {
    var items = Array.prototype.slice.call(w.controls[id].box.querySelectorAll('.menuitem'));
    var at = items.indexOf(document.activeElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      items[(at + (e.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length].focus();
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (at >= 0) items[at].click();
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      e.preventDefault();
      closeMenu(w, id);
    }
  }

  // ---- Files dropped on a window

  // What the browser tells of each item of a drop: a folder, or a file and its size (the File
  // API's; no content is read), under a name of its own that the program asks about.
  function stageDrop(dataTransfer) {
    var items = dataTransfer.items || [];
    var files = dataTransfer.files || [];
    var staged = [];
    for (var i = 0; i < files.length; ++i) {
      var entry = items[i] && items[i].webkitGetAsEntry ? items[i].webkitGetAsEntry() : null;
      staged.push({ name: 'dropped/' + i, size: entry && entry.isDirectory ? -1 : files[i].size });
    }
    return staged;
  }

  function acceptDrops(win) {
    var w = windows[win];
    w.frame.addEventListener('dragover', function (e) {
      if (Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0) {
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
      }
    });
    w.frame.addEventListener('drop', function (e) {
      e.preventDefault();
      dropped = stageDrop(e.dataTransfer);
      try {
        send(win, 0, Input.Drop);
      } finally {
        dropped = [];
      }
    });
  }

  function droppedCount() { return dropped.length; }
  function droppedPath(i) { return dropped[i].name; }
  // A file's size; -1 for a folder or a name not of this drop.
  function droppedSize(name) {
    for (var i = 0; i < dropped.length; ++i)
      if (dropped[i].name === name) return dropped[i].size;
    return -1;
  }

  // ---- Ending

  // The program ended: its window is gone; a button starts it again.
  function ended(caption) {
    deskElement().hidden = true;
    var again = document.getElementById('restart');
    again.textContent = caption;
    again.hidden = false;
    again.focus();
  }

  function runPendingActivation() {
    var win = pendingActivation;
    pendingActivation = -1;
    if (win >= 0) send(win, 0, Input.Activate);
  }

  function start() {
    var again = document.getElementById('restart');
    again.hidden = true;
    deskElement().hidden = false;
    Module._lumeto_start();
    runPendingActivation();
  }

  // A file dropped anywhere else on the page is not opened in its place.
  document.addEventListener('dragover', function (e) {
    if (!e.defaultPrevented) { e.preventDefault(); e.dataTransfer.dropEffect = 'none'; }
  });
  document.addEventListener('drop', function (e) { e.preventDefault(); });

  document.addEventListener('DOMContentLoaded', function () {
    var again = document.getElementById('restart');
    if (again) again.addEventListener('click', start);
  });

  return {
    newWindow: newWindow, make: make, setCaptionOf: setCaptionOf, text: text, setText: setText,
    setHint: setHint, setAccessibleName: setAccessibleName, checked: checked, setChecked: setChecked,
    enabled: enabled, setEnabled: setEnabled, setItemIndex: setItemIndex, setFocus: setFocus,
    frameRect: frameRect, moveFrame: moveFrame, clientSize: clientSize, bounds: bounds,
    showMain: showMain, showModal: showModal, closeWindow: closeWindow, destroyWindow: destroyWindow,
    messageBox: messageBox, popupMenu: popupMenu, acceptDrops: acceptDrops,
    droppedCount: droppedCount, droppedPath: droppedPath, droppedSize: droppedSize,
    lastPress: function () { return lastPress; },
    ended: ended, start: start, setLanguage: setLanguage, runPendingActivation: runPendingActivation
  };
})();
