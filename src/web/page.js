// SPDX-License-Identifier: MIT
// How the browser makes a control of each kind, and how its input reaches the program: the page's
// half of the web front end. The program (C++) hands over each window's and control's record,
// made from its control tables; this only knows kinds, by name. Every event goes to
// Module._lumeto_input with the control's index and the input's number, as the program numbers
// them.
'use strict';

const LumetoPage = (() => {
  let inputs = {};          // the program's numbering of inputs, by name
  const windows = [];       // by handle: { program, name, frame, title, client, controls, ... }
  let desk = null;          // holds the windows; scaled down as a whole on a narrow screen
  let pressedByKey = false; // how the last press came
  let dropped = [];         // the items of the drop being handed over
  let modals = [];          // open modal windows and boxes, the topmost last
  let pendingActivation = -1; // the main window shown, its start-up sequence still to run

  // ---- The desk and the windows

  function deskElement() {
    if (!desk) {
      desk = document.getElementById('desk');
      window.addEventListener('resize', fitDesk);
      document.addEventListener('keydown', () => { pressedByKey = true; }, true);
      document.addEventListener('pointerdown', () => { pressedByKey = false; }, true);
    }
    return desk;
  }

  function mainWindow() { return windows.find(w => w && w.isMain) || null; }

  function mainFrame() {
    const main = mainWindow();
    return main ? main.frame : null;
  }

  // The desk is the main window's frame; a viewport narrower than that scales it down whole.
  function fitDesk() {
    const d = deskElement();
    const main = mainWindow();
    if (!main) return;
    const w = main.frame.offsetWidth, h = main.frame.offsetHeight;
    const room = document.documentElement.clientWidth - 16;
    const scale = room < w ? room / w : 1;
    d.style.width = w + 'px';
    d.style.height = h + 'px';
    d.style.transform = scale < 1 ? `scale(${scale})` : '';
    d.style.marginBottom = scale < 1 ? (h * scale - h) + 'px' : '';
    d.style.marginRight = scale < 1 ? (w * scale - w) + 'px' : '';
  }

  function send(win, control, input, x = 0, y = 0) {
    const w = windows[win];
    if (w && w.program) Module._lumeto_input(w.program, control, inputs[input], x, y);
  }

  function element(tag, className) {
    const el = document.createElement(tag);
    if (className) el.className = className;
    return el;
  }

  function newWindow(program, facts) {
    const frame = element('section', 'window');
    frame.id = facts.name;
    frame.setAttribute('role', facts.main ? 'region' : 'dialog');
    const title = element('div', 'titlebar');
    title.id = facts.name + '-title';
    title.textContent = facts.caption;
    frame.setAttribute('aria-labelledby', title.id);
    const client = element('div', 'client');
    client.style.width = facts.width + 'px';
    client.style.height = facts.height + 'px';
    frame.append(title, client);
    frame.hidden = true;
    const w = { program, name: facts.name, frame, title, client, controls: [], isMain: facts.main, focus: null,
                radios: {}, outside: [] };
    let handle = windows.indexOf(null);
    if (handle < 0) handle = windows.length;
    windows[handle] = w;
    // The focus a window had comes back when it is active again.
    frame.addEventListener('focusin', e => { if (e.target !== frame) w.focus = e.target; });
    frame.addEventListener('keydown', e => tabAround(w, e));
    deskElement().appendChild(frame);
    return handle;
  }

  // Tab goes round the window's stops, as in a desktop window, rather than out of the page.
  function tabAround(w, e) {
    if (e.key !== 'Tab' || e.defaultPrevented) return;
    const stops = tabStops(w);
    if (!stops.length) return;
    const at = stops.indexOf(document.activeElement);
    if (e.shiftKey ? at === 0 : at === stops.length - 1) {
      e.preventDefault();
      focusStop(stops[e.shiftKey ? stops.length - 1 : 0]);
    }
  }

  // ---- Making controls, one maker a kind

  function makeToggle(w, win, c, f) {
    const radio = f.kind === 'Radio';
    const box = element('label', radio ? 'radio' : 'check');
    c.input = element('input');
    c.input.type = radio ? 'radio' : 'checkbox';
    c.input.id = c.elementId;
    c.text = element('span');
    box.append(c.input, c.text);
    if (radio) {
      // Each button its own stop, as on the desktop; the arrows move within its group.
      c.input.name = c.elementId;
      (w.radios[f.parent] = w.radios[f.parent] || []).push(f.id);
      c.input.addEventListener('click', () => {
        // The browser checked it already: whether it was the checked one, the program knew.
        if (w.checkedRadio === f.id) return;
        uncheckOthers(w, f.id);
        w.checkedRadio = f.id;
        send(win, f.id, 'Click');
      });
      c.input.addEventListener('keydown', e => arrowInGroup(w, f.id, e));
    } else {
      c.input.addEventListener('change', () => send(win, f.id, 'Click'));
    }
    return box;
  }

  function makeGroup(w, win, c) {
    const box = element('fieldset', 'group');
    c.text = element('legend');
    c.text.id = c.elementId + '-caption';
    box.appendChild(c.text);
    return box;
  }

  // A group box of radio buttons is their group to a screen reader, which then counts them
  // ("2 of 4"); each button stays a Tab stop of its own, as on the desktop.
  function markRadioGroup(w, parent) {
    const group = w.controls[parent];
    if (!group) return;
    group.box.setAttribute('role', 'radiogroup');
    group.box.setAttribute('aria-labelledby', group.text.id);
    const members = w.radios[parent];
    members.forEach((id, i) => {
      w.controls[id].input.setAttribute('aria-posinset', i + 1);
      w.controls[id].input.setAttribute('aria-setsize', members.length);
    });
  }

  function makeLabel(w, win, c, f) {
    // A caption is the label of its field, which is how screen readers name the field.
    const box = element(f.labelFor ? 'label' : 'div', 'label');
    if (f.labelFor) box.htmlFor = w.name + '-' + f.labelFor;
    box.classList.toggle('wrap', f.wordWrap);
    box.classList.toggle('centred', f.centred);
    box.classList.toggle('fit', f.sizedToText);
    c.text = box;
    return box;
  }

  function makeEdit(w, win, c, f) {
    const box = c.input = element('input', 'edit');
    box.type = 'text';
    // Every field of the program takes a number: a phone brings up its number keys.
    box.inputMode = 'numeric';
    box.spellcheck = false;
    box.autocomplete = 'off';
    box.value = f.text;
    box.addEventListener('input', () => send(win, f.id, 'Change'));
    box.addEventListener('focus', () => {
      // Focus that did not come from a click selects the whole text, so typing replaces it.
      if (!w.clicking) box.select();
    });
    box.addEventListener('mousedown', () => { w.clicking = true; setTimeout(() => { w.clicking = false; }); });
    box.addEventListener('blur', e => {
      // Leaving: the focus going to another control of the same window.
      if (e.relatedTarget && w.frame.contains(e.relatedTarget)) send(win, f.id, 'Exit');
    });
    // Text dropped from elsewhere is not typing.
    box.addEventListener('drop', e => e.preventDefault());
    return box;
  }

  function makeList(w, win, c, f) {
    const box = c.input = element('select', 'list');
    for (const item of f.items) {
      const o = element('option');
      o.textContent = item;
      box.appendChild(o);
    }
    box.selectedIndex = -1;
    box.addEventListener('change', () => send(win, f.id, 'Pick'));
    return box;
  }

  function makeButton(w, win, c, f) {
    const box = c.input = element('button', 'button');
    box.type = 'button';
    c.text = box;
    box.addEventListener('click', () => send(win, f.id, 'Click'));
    if (f.opens) {
      c.opens = f.opens;
      box.setAttribute('aria-haspopup', 'menu');
      box.setAttribute('aria-expanded', 'false');
    }
    return box;
  }

  // On the desk rather than in the window, as a desktop menu is a window of its own that the
  // window's edge does not cut.
  function makeMenu(w, win, c, f) {
    const box = element('div', 'menu');
    box.setAttribute('role', 'menu');
    box.tabIndex = -1;
    box.hidden = true;
    box.id = c.elementId;
    box.addEventListener('keydown', e => menuKey(w, f.id, e));
    box.addEventListener('focusout', e => { if (!box.contains(e.relatedTarget)) closeMenu(w, f.id); });
    // Named by the button that opens it.
    for (const opener of openersOf(w, f.id)) {
      opener.input.setAttribute('aria-controls', box.id);
      box.setAttribute('aria-labelledby', opener.input.id);
    }
    deskElement().appendChild(box);
    w.outside.push(box);
    return box;
  }

  function makeMenuItem(w, win, c, f) {
    const box = c.input = element('div', 'menuitem');
    box.setAttribute('role', 'menuitem');
    box.tabIndex = -1;
    box.id = c.elementId;
    box.textContent = f.text;
    box.addEventListener('click', () => { closeMenu(w, f.parent); send(win, f.id, 'Click'); });
    box.addEventListener('mouseenter', () => box.focus());
    w.controls[f.parent].box.appendChild(box);
    return box;
  }

  const makers = { Check: makeToggle, Radio: makeToggle, Group: makeGroup, Label: makeLabel, Edit: makeEdit,
                   List: makeList, Button: makeButton, Menu: makeMenu, MenuItem: makeMenuItem };
  // Made by their makers alone: not placed in the window.
  const floating = { Menu: true, MenuItem: true };

  // One control of the window's table. Its element's id is the window's name and its own.
  function make(win, f) {
    const w = windows[win];
    const maker = makers[f.kind];
    if (!maker) return;
    const c = { kind: f.kind, name: f.name, parent: f.parent, box: null, input: null, text: null,
                elementId: w.name + '-' + f.name };
    const box = c.box = maker(w, win, c, f);
    w.controls[f.id] = c;
    if (f.kind === 'Radio') markRadioGroup(w, f.parent);
    if (floating[f.kind]) return;
    box.classList.add('control');
    if (!c.input) box.id = c.elementId;
    else if (f.kind !== 'Check' && f.kind !== 'Radio') c.input.id = c.elementId;
    if (c.text && f.kind !== 'Edit') c.text.textContent = f.text;
    place(box, f);
    if (f.font) {
      // A line at least as high as its face: a larger text stays inside its own box (where high
      // contrast draws its backing), as the desktop draws it from the box's top.
      box.style.fontSize = f.font + 'px';
      if (f.font > 13) box.style.lineHeight = 'normal';
    }
    if (f.announced) box.setAttribute('aria-live', 'polite');
    if (c.input) c.input.tabIndex = f.tab >= 0 ? f.tab + 1 : -1;
    // The pointer over a control, at a point of its own (before any scaling of the desk).
    box.addEventListener('mousemove', e => {
      const r = box.getBoundingClientRect(), s = r.width / box.offsetWidth || 1;
      send(win, f.id, 'PointerMove', Math.round((e.clientX - r.left) / s), Math.round((e.clientY - r.top) / s));
    });
    (f.parent > 0 ? w.controls[f.parent].box : w.client).appendChild(box);
  }

  function place(box, f) {
    box.style.left = f.left + 'px';
    box.style.top = f.top + 'px';
    if (f.sizedToText) return;
    box.style.width = f.width + 'px';
    box.style.height = f.height + 'px';
  }

  function uncheckOthers(w, id) {
    for (const other of w.radios[w.controls[id].parent] || [])
      if (other !== id) w.controls[other].input.checked = false;
  }

  // Up and Left to the previous enabled button of the group, Down and Right to the next, as a
  // desktop radio group: the one reached is checked.
  function arrowInGroup(w, id, e) {
    const step = { ArrowUp: -1, ArrowLeft: -1, ArrowDown: 1, ArrowRight: 1 }[e.key];
    if (!step) return;
    e.preventDefault();
    const group = w.radios[w.controls[id].parent];
    const at = group.indexOf(id);
    for (let n = 1; n < group.length; ++n) {
      const input = w.controls[group[(at + step * n + group.length * n) % group.length]].input;
      if (!input.disabled) {
        input.focus();
        input.click();
        return;
      }
    }
  }

  // ---- What the program reads and sets

  function control(win, id) { return windows[win].controls[id]; }

  function text(win, id) {
    const w = windows[win];
    if (id === 0) return w.title.textContent;
    const c = w.controls[id];
    switch (c.kind) {
    case 'Edit': return c.input.value;
    case 'List': return c.input.selectedIndex >= 0 ? c.input.options[c.input.selectedIndex].textContent : '';
    case 'MenuItem': return c.box.textContent;
    default: return c.text ? c.text.textContent : '';
    }
  }

  function setText(win, id, value) {
    const w = windows[win];
    if (id === 0) {
      w.title.textContent = value;
      return false;
    }
    const c = w.controls[id];
    if (c.kind !== 'Edit') {
      if (c.text) c.text.textContent = value;
      return false;
    }
    if (c.input.value === value) return false;
    const focused = document.activeElement === c.input;
    c.input.value = value;
    // A text set by the program is selected where the field has the focus, as typed over.
    if (focused) c.input.select();
    return true;
  }

  function setHint(win, id, hint) {
    const c = control(win, id);
    (c.kind === 'Check' || c.kind === 'Radio' ? c.box : (c.input || c.box)).title = hint;
  }

  function setAccessibleName(win, id, name) {
    const c = control(win, id);
    (c.input || c.box).setAttribute('aria-label', name);
  }

  function checked(win, id) {
    const c = control(win, id);
    return c.input ? c.input.checked : false;
  }

  // True when the state changed, so the program runs the click handler.
  function setChecked(win, id, on) {
    const w = windows[win], c = w.controls[id];
    if (c.input.checked === on) return false;
    c.input.checked = on;
    if (c.kind !== 'Radio') return true;
    if (on) {
      uncheckOthers(w, id);
      w.checkedRadio = id;
    } else if (w.checkedRadio === id) {
      w.checkedRadio = -1;
    }
    return on;
  }

  function enabled(win, id) {
    const c = control(win, id);
    return !(c.input || c.box).disabled;
  }

  function setEnabled(win, id, on) {
    const c = control(win, id);
    (c.input || c.box).disabled = !on;
    c.box.classList.toggle('disabled', !on);
  }

  function setItemIndex(win, id, index) { control(win, id).input.selectedIndex = index; }

  // ---- The focus

  function focusable(w, el) {
    return el && el.isConnected && !el.disabled && !w.frame.hidden && !el.closest('[hidden]');
  }

  function setFocus(win, id) {
    const w = windows[win], c = w.controls[id];
    const el = c.input || c.box;
    w.focus = el;
    if (!w.frame.hidden && !w.frame.inert) el.focus({ preventScroll: true });
    if (c.kind === 'Edit') el.select();
  }

  // The window's enabled stops in Tab order.
  function tabStops(w) {
    return [...w.frame.querySelectorAll('[tabindex]')]
      .filter(el => el.tabIndex > 0 && focusable(w, el))
      .sort((a, b) => a.tabIndex - b.tabIndex);
  }

  // A stop reached by the keyboard, its whole text selected.
  function focusStop(el) {
    el.focus({ preventScroll: true });
    if (el.select) el.select();
  }

  // A window made active: the control that had the focus gets it back, or the first stop.
  function activate(w) {
    if (focusable(w, w.focus) && w.frame.contains(w.focus)) {
      w.focus.focus({ preventScroll: true });
      return;
    }
    const stops = tabStops(w);
    if (stops.length) focusStop(stops[0]);
  }

  // ---- Places and sizes

  function frameRect(win) {
    const f = windows[win].frame;
    // A window not shown yet is measured laid out but unseen.
    const hidden = f.hidden;
    if (hidden) {
      f.style.visibility = 'hidden';
      f.hidden = false;
    }
    const r = [f.offsetLeft, f.offsetTop, f.offsetWidth, f.offsetHeight];
    if (hidden) {
      f.hidden = true;
      f.style.visibility = '';
    }
    return r;
  }

  function moveFrame(win, left, top) {
    const w = windows[win];
    if (w.isMain) return; // drawn in the page where the page puts it
    w.frame.style.left = left + 'px';
    w.frame.style.top = top + 'px';
  }

  function clientSize(win) {
    const c = windows[win].client;
    return [parseInt(c.style.width, 10), parseInt(c.style.height, 10)];
  }

  function bounds(win, id) {
    const w = windows[win];
    const r = w.controls[id].box.getBoundingClientRect(), base = w.client.getBoundingClientRect();
    const s = base.width / w.client.offsetWidth || 1;
    return [Math.round((r.left - base.left) / s), Math.round((r.top - base.top) / s),
            Math.round(r.width / s), Math.round(r.height / s)];
  }

  function screenSize() {
    return [document.documentElement.clientWidth, document.documentElement.clientHeight];
  }

  // ---- Showing and ending windows

  function showMain(win) {
    const w = windows[win];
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
    const top = modals.length ? modals[modals.length - 1] : null;
    for (const w of windows)
      if (w) w.frame.inert = !!top && w.frame !== top;
    for (const box of document.querySelectorAll('.messagebox')) box.inert = box !== top;
  }

  // The topmost modal window or box, or else the main window.
  function topFrame() { return modals.length ? modals[modals.length - 1] : mainFrame(); }

  function windowOf(frame) { return windows.find(w => w && w.frame === frame) || null; }

  function openModal(frame) {
    const under = topFrame();
    const owner = under && windowOf(under);
    if (owner && owner.frame.contains(document.activeElement)) owner.focus = document.activeElement;
    modals.push(frame);
    updateInert();
  }

  function closeModal(frame) {
    modals = modals.filter(m => m !== frame);
    updateInert();
    const top = topFrame();
    const w = top && windowOf(top);
    if (w && !w.frame.hidden) activate(w);
    else if (top && top.querySelector('button')) top.querySelector('button').focus();
  }

  // The dialog shown modally; the promise ends when the program closes it.
  function showModal(win) {
    const w = windows[win];
    w.frame.hidden = false;
    w.frame.setAttribute('aria-modal', 'true');
    openModal(w.frame);
    activate(w);
    return new Promise(resolve => { w.closeModal = resolve; });
  }

  function closeWindow(win) {
    const w = windows[win];
    if (!w.frame.hidden) {
      w.frame.hidden = true;
      closeModal(w.frame);
    }
    if (w.closeModal) {
      const done = w.closeModal;
      w.closeModal = null;
      setTimeout(done);
    }
  }

  function destroyWindow(win) {
    const w = windows[win];
    if (!w) return;
    if (!w.frame.hidden) {
      w.frame.hidden = true;
      closeModal(w.frame);
    }
    w.frame.remove();
    for (const el of w.outside) el.remove();
    w.program = 0;
    windows[win] = null;
  }

  // ---- Message boxes

  // The box's frame: title, the icon's picture ("stop", "question" or none) and the text.
  function boxFrame(title, textValue, icon) {
    const box = element('section', 'messagebox window');
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    const bar = element('div', 'titlebar');
    bar.textContent = title;
    bar.id = 'box-title-' + modals.length;
    box.setAttribute('aria-labelledby', bar.id);
    const body = element('div', 'boxbody');
    if (icon) {
      const picture = element('div', icon + 'icon');
      picture.setAttribute('aria-hidden', 'true');
      body.appendChild(picture);
    }
    const message = element('p');
    message.textContent = textValue;
    message.id = 'box-text-' + modals.length;
    box.setAttribute('aria-describedby', message.id);
    body.appendChild(message);
    box.append(bar, body);
    return { box, body };
  }

  // Centred over the main window, or the desk.
  function centreBox(box) {
    let main = mainFrame();
    if (main && main.hidden) main = null;
    const ref = main || deskElement();
    box.style.left = Math.max(0, (main ? main.offsetLeft : 0) + (ref.offsetWidth - box.offsetWidth) / 2) + 'px';
    box.style.top = Math.max(0, (main ? main.offsetTop : 0) + (ref.offsetHeight - box.offsetHeight) / 2) + 'px';
  }

  // The keys of a box: Esc closes a box with OK alone (a question waits for Yes or No); Tab
  // stays among its buttons.
  function boxKey(e, buttons, yesNo, answer) {
    if (e.key === 'Escape' && !yesNo) {
      e.preventDefault();
      answer(1);
    } else if (e.key === 'Tab') {
      e.preventDefault();
      const at = buttons.indexOf(document.activeElement);
      buttons[(at + (e.shiftKey ? buttons.length - 1 : 1)) % buttons.length].focus();
    }
  }

  // A message box over the main window, with OK, or Yes and No; the promise gives 1 for OK or
  // Yes, 0 for No.
  function messageBox(title, textValue, icon, yesNo, yesText, noText) {
    return new Promise(resolve => {
      const { box, body } = boxFrame(title, textValue, icon);
      const row = element('div', 'boxbuttons');
      const answer = value => {
        box.remove();
        closeModal(box);
        resolve(value);
      };
      const buttons = (yesNo ? [[yesText, 1], [noText, 0]] : [[yesText, 1]]).map(([caption, value]) => {
        const b = element('button', 'button');
        b.type = 'button';
        b.textContent = caption;
        b.addEventListener('click', () => answer(value));
        row.appendChild(b);
        return b;
      });
      box.addEventListener('keydown', e => boxKey(e, buttons, yesNo, answer));
      body.appendChild(row);
      deskElement().appendChild(box);
      centreBox(box);
      openModal(box);
      buttons[0].focus();
    });
  }

  // ---- The CD menu

  function openersOf(w, menu) { return w.controls.filter(c => c && c.opens === menu); }

  function showExpanded(w, menu, open) {
    for (const opener of openersOf(w, menu)) opener.input.setAttribute('aria-expanded', String(open));
  }

  function popupMenu(win, id, x, y) {
    const w = windows[win], menu = w.controls[id].box;
    // At the point given in the desk's pixels; where the page's edge would cut it, it opens to
    // the other side of the point, as a menu does at the screen's edge.
    menu.style.left = x + 'px';
    menu.style.top = y + 'px';
    w.menuReturn = document.activeElement;
    menu.hidden = false;
    const r = menu.getBoundingClientRect();
    if (r.right > document.documentElement.clientWidth) menu.style.left = Math.max(0, x - menu.offsetWidth) + 'px';
    if (r.bottom > document.documentElement.clientHeight) menu.style.top = Math.max(0, y - menu.offsetHeight) + 'px';
    showExpanded(w, id, true);
    // No item is highlighted yet, as in both desktop programs: Down goes to the first.
    menu.focus({ preventScroll: true });
  }

  function closeMenu(w, id) {
    const menu = w.controls[id].box;
    if (menu.hidden) return;
    menu.hidden = true;
    showExpanded(w, id, false);
    // The focus goes back where it was, chosen or not.
    if (w.menuReturn && w.menuReturn.focus) w.menuReturn.focus();
  }

  // Where each key moves the highlight, from item `at` of `n` (-1: none yet).
  const menuMoves = {
    ArrowDown: (at, n) => (at + 1) % n,
    ArrowUp: (at, n) => (at < 0 ? n - 1 : (at + n - 1) % n),
    Home: () => 0,
    End: (at, n) => n - 1,
  };

  function menuKey(w, id, e) {
    const items = [...w.controls[id].box.querySelectorAll('.menuitem')];
    const at = items.indexOf(document.activeElement);
    if (menuMoves[e.key]) {
      e.preventDefault();
      if (items.length) items[menuMoves[e.key](at, items.length)].focus();
    } else if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      if (at >= 0) items[at].click();
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      e.preventDefault();
      closeMenu(w, id);
    }
  }

  // ---- Files dropped on a window

  // What the browser tells of each item of a drop: its name, and whether it is a folder or a
  // file of what size (the File API's; no content is read).
  function stageDrop(dataTransfer) {
    const items = dataTransfer.items || [];
    return [...(dataTransfer.files || [])].map((file, i) => {
      const entry = items[i] && items[i].webkitGetAsEntry ? items[i].webkitGetAsEntry() : null;
      return { name: file.name, size: entry && entry.isDirectory ? -1 : file.size };
    });
  }

  function acceptDrops(win) {
    const w = windows[win];
    w.frame.addEventListener('dragover', e => {
      if (![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    w.frame.addEventListener('drop', e => {
      e.preventDefault();
      dropped = stageDrop(e.dataTransfer);
      try {
        send(win, 0, 'Drop');
      } finally {
        dropped = [];
      }
    });
  }

  function droppedCount() { return dropped.length; }
  function droppedName(i) { return dropped[i].name; }
  // A file's size; -1 for a folder.
  function droppedSize(i) { return dropped[i].size; }

  // ---- The storage

  function storage() { return window.localStorage; }

  // The text of `key` moved to key.bad whole: removed first, so that a text near the quota can
  // still be kept; put back where the copy cannot be made.
  function setAside(key) {
    const s = storage();
    const old = s.getItem(key);
    if (old === null) return;
    s.removeItem(key);
    try {
      s.setItem(key + '.bad', old);
    } catch (e) {
      s.setItem(key, old);
      throw e;
    }
  }

  // The browser's words for an error, as the program is handed them.
  function messageOf(error) { return error && error.message ? String(error.message) : String(error); }

  // Does `work` on the page's storage: null where it went through, else the browser's message.
  function tried(work) {
    try {
      work(storage());
      return null;
    } catch (e) {
      return messageOf(e);
    }
  }

  // ---- Ending

  // The program ended: its window is gone; a button starts it again.
  function ended(caption) {
    deskElement().hidden = true;
    const again = document.getElementById('restart');
    again.textContent = caption;
    again.hidden = false;
    again.focus();
  }

  function runPendingActivation() {
    const win = pendingActivation;
    pendingActivation = -1;
    if (win >= 0) send(win, 0, 'Activate');
  }

  function start() {
    document.getElementById('restart').hidden = true;
    deskElement().hidden = false;
    Module._lumeto_start();
    runPendingActivation();
  }

  // A click on a window under a modal one leaves the focus where it was, as under a desktop
  // modal loop, rather than dropping it to the page.
  document.addEventListener('mousedown', e => {
    const top = modals[modals.length - 1];
    if (top && !top.contains(e.target)) e.preventDefault();
  }, true);
  // Where the focus went to the page all the same, Tab brings it back to the topmost window.
  document.addEventListener('keydown', e => {
    if (e.key !== 'Tab' || (document.activeElement && document.activeElement !== document.body)) return;
    const top = topFrame();
    const w = top && windowOf(top);
    if (!top || top.hidden) return;
    e.preventDefault();
    if (w) activate(w);
    else if (top.querySelector('button')) top.querySelector('button').focus();
  });

  // A file dropped anywhere else on the page is not opened in its place.
  document.addEventListener('dragover', e => {
    if (e.defaultPrevented) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'none';
  });
  document.addEventListener('drop', e => e.preventDefault());
  document.addEventListener('DOMContentLoaded', () => {
    const again = document.getElementById('restart');
    if (again) again.addEventListener('click', start);
  });

  return Object.freeze({
    nameInputs: names => { inputs = names; },
    newWindow, make, text, setText, setHint, setAccessibleName, checked, setChecked, enabled, setEnabled,
    setItemIndex, setFocus, frameRect, moveFrame, clientSize, bounds, screenSize, showMain, showModal,
    closeWindow, destroyWindow, messageBox, popupMenu, acceptDrops, droppedCount, droppedName, droppedSize,
    storage, setAside, messageOf, tried, lastPressByKey: () => pressedByKey, ended, start, setLanguage, runPendingActivation,
  });
})();
