// SPDX-License-Identifier: MIT
// The page for every way of using it, in headless Chromium: the keyboard alone, a screen reader
// (the accessibility tree), high contrast (forced colours), a phone's screen and finger, and a
// result too long for its line. The pictures go to page-shots beside the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import * as b from './browser.mjs';

const built = process.env.LUMETO_PAGE;
assert.ok(built && fs.existsSync(built), 'LUMETO_PAGE must name the built page');
const shots = path.join(path.dirname(built), 'page-shots');

let browser;
let page0;
before(async () => {
  browser = await b.launch();
  page0 = b.pageCopy(built);
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  await browser?.close();
  fs.rmSync(page0.dir, { recursive: true, force: true });
});

const session = (...args) => b.session(browser, page0.url, ...args);

async function forcedColours(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
}

// The box of the text a control shows (its line, not its element).
function textBox(page, id) {
  return page.evaluate(id => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById(id));
    const r = range.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  }, id);
}

// What a system colour resolves to here, as the page's own elements would be drawn in it.
function systemColour(page, name) {
  return page.evaluate(name => {
    const probe = document.createElement('span');
    probe.style.color = name;
    document.body.appendChild(probe);
    const c = getComputedStyle(probe).color;
    probe.remove();
    return c;
  }, name);
}

test('the CD menu at the keyboard: nothing highlighted at first, as on the desktop, and every key', async () => {
  const s = await session();
  const p = s.page;
  const cases = [
    { what: 'opened by the pointer, Down three times', by: 'pointer', keys: ['ArrowDown', 'ArrowDown', 'ArrowDown'], size: '1300' },
    { what: 'opened by the pointer, Up goes to the last', by: 'pointer', keys: ['ArrowUp'], size: '1400' },
    { what: 'opened by the keyboard, Down once', by: 'keyboard', keys: ['ArrowDown'], size: '650' },
    { what: 'Up from the first wraps to the last', by: 'keyboard', keys: ['ArrowDown', 'ArrowUp'], size: '1400' },
    { what: 'Down from the last wraps to the first', by: 'keyboard', keys: ['End', 'ArrowDown'], size: '650' },
    { what: 'End', by: 'pointer', keys: ['End'], size: '1400' },
    { what: 'End, then Home', by: 'keyboard', keys: ['End', 'Home'], size: '650' },
  ];
  for (const c of cases) {
    await b.type(p, 'Form1-Edit3', '999');
    if (c.by === 'pointer') {
      await p.click('#Form1-Button2');
    } else {
      await p.mouse.move(1, 1); // an item under the pointer would take the highlight
      await p.focus('#Form1-Button2');
      await b.keys(p, 'Space');
    }
    assert.equal(await p.$eval('#Form1-Button2', e => e.getAttribute('aria-expanded')), 'true', c.what);
    assert.equal(await b.focused(p), 'Form1-PopupMenu1', `${c.what}: no item highlighted yet`);
    await b.keys(p, ...c.keys, 'Enter');
    assert.equal(await b.text(p, 'Form1-Edit3'), c.size, c.what);
    assert.equal(await p.$eval('#Form1-Button2', e => e.getAttribute('aria-expanded')), 'false', c.what);
    assert.equal(await b.focused(p), 'Form1-Button2', `${c.what}: the focus is back on the button`);
  }
  await s.close();
});

test('the keyboard among the mode buttons, the captions and the windows', async () => {
  const s = await session();
  const p = s.page;
  // The profiles on: the first two buttons are the enabled ones, and the arrows wrap round them.
  assert.equal(await b.checked(p, 'Form1-CheckBox1'), true);
  await p.click('#Form1-RadioButton7');
  const arrows = [
    { key: 'ArrowUp', to: 'Form1-RadioButton8' }, { key: 'ArrowUp', to: 'Form1-RadioButton7' },
    { key: 'ArrowLeft', to: 'Form1-RadioButton8' }, { key: 'ArrowDown', to: 'Form1-RadioButton7' },
    { key: 'ArrowRight', to: 'Form1-RadioButton8' },
  ];
  for (const a of arrows) {
    await b.keys(p, a.key);
    assert.equal(await b.focused(p), a.to, a.key);
    assert.equal(await b.checked(p, a.to), true, `${a.key}: the button reached is checked`);
  }
  // A click on a caption selects its field's text, so typing replaces it.
  for (const c of [{ caption: 'Form1-Label1', field: 'Form1-Edit1' }, { caption: 'Form1-Label3', field: 'Form1-Edit3' }]) {
    await b.type(p, c.field, '90');
    await p.click('#' + c.caption);
    await p.keyboard.type('45');
    assert.equal(await b.text(p, c.field), '45', c.caption);
  }
  // A click on the main window under the tuning dialog leaves the focus in the dialog.
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  await p.click('#Form1-Label9');
  assert.equal(await b.focused(p), 'Form2-Edit2', 'the focus stays');
  await b.keys(p, 'Tab');
  assert.equal(await b.focused(p), 'Form2-Edit1', 'and Tab goes on in the dialog');
  // Even where the focus has gone to the page, Tab brings it back into the dialog.
  await p.evaluate(() => document.activeElement.blur());
  await b.keys(p, 'Tab');
  assert.match(await b.focused(p), /^Form2-/);
  await p.click('#Form2-Button2');
  // Esc is no answer to the Uninstall question, as in Windows' own Yes/No box.
  await p.click('#Form1-Button3');
  await b.keys(p, 'Escape');
  assert.notEqual(await b.messageBox(p), null, 'the question waits');
  await b.answer(p, 'No');
  await s.close();
});

test('what a screen reader is told', async () => {
  const s = await session();
  const p = s.page;
  const cdp = await p.createCDPSession();
  async function tree() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const props = n => Object.fromEntries((n.properties || []).map(q => [q.name, q.value.value]));
    return nodes.filter(n => !n.ignored).map(n => ({ role: n.role?.value, name: n.name?.value, ...props(n),
      parent: n.parentId, id: n.nodeId }));
  }
  const find = (nodes, role, name) => nodes.find(n => n.role === role && (name === undefined || n.name === name));
  let nodes = await tree();
  const group = find(nodes, 'radiogroup', 'Modalità di codifica');
  assert.ok(group, 'the mode buttons are a radio group, named by their group box');
  const radios = nodes.filter(n => n.role === 'radio');
  assert.equal(radios.length, 4);
  const byId = new Map(nodes.map(n => [n.id, n]));
  const inGroup = n => { for (let up = n; up; up = byId.get(up.parent)) if (up === group) return true; return false; };
  assert.ok(radios.every(inGroup), 'every mode button in it');
  // Counted in it ("2 of 4"), which the protocol's tree does not show: what a reader is given.
  assert.deepEqual(await p.$$eval('#Form1 .radio input', els => els.map(e => [e.getAttribute('aria-posinset'),
    e.getAttribute('aria-setsize')])), [['1', '4'], ['2', '4'], ['3', '4'], ['4', '4']]);
  const cd = find(nodes, 'button', 'CD');
  assert.equal(cd.hasPopup, 'menu', 'the CD button says it opens a menu');
  assert.equal(cd.expanded, false, 'and that it is closed');
  const line = nodes.find(n => n.live === 'polite');
  assert.ok(line, 'a result line is announced when it changes');
  await b.type(p, 'Form1-Edit1', '90');
  assert.equal(await p.evaluate(() => document.querySelector('[aria-live="polite"]').id), 'Form1-Label7', 'the kbit/s line');
  await p.click('#Form1-Button2');
  nodes = await tree();
  assert.equal(find(nodes, 'button', 'CD').expanded, true, 'open');
  const menu = find(nodes, 'menu', 'CD');
  assert.ok(menu, 'the menu is named by its button');
  assert.equal(nodes.filter(n => n.role === 'menuitem').length, 4);
  await b.keys(p, 'Escape');
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  nodes = await tree();
  const dialog = find(nodes, 'dialog');
  assert.equal(dialog.modal, true, 'the tuning dialog is modal');
  await p.click('#Form2-Button2');
  await p.click('#Form1-Button3');
  nodes = await tree();
  assert.equal(find(nodes, 'alertdialog').modal, true, 'a message box is modal');
  await b.answer(p, 'No');
  await s.close();
});

test('high contrast: whole result lines, disabled buttons that look so, a highlighted menu item', async () => {
  const s = await session();
  const p = s.page;
  await forcedColours(p);
  assert.equal(await p.evaluate(() => matchMedia('(forced-colors: active)').matches), true);
  await b.type(p, 'Form1-Edit1', '90');
  // Each line's text in its own box, where high contrast draws a backing under it.
  const bps = await textBox(p, 'Form1-Label5'), kbps = await textBox(p, 'Form1-Label7');
  const own = await p.$eval('#Form1-Label7', e => e.getBoundingClientRect().top);
  assert.ok(kbps.top >= bps.bottom, `the kbit/s line under the bit/s line: ${JSON.stringify({ bps, kbps })}`);
  assert.ok(kbps.top >= own, 'and inside its own box');
  const grey = await systemColour(p, 'GrayText'), plain = await systemColour(p, 'CanvasText');
  assert.notEqual(grey, plain, 'the system has a colour for disabled text');
  const colours = await p.$$eval('#Form1 .radio', els => els.map(e => getComputedStyle(e).color));
  assert.deepEqual(colours, [plain, plain, grey, grey], 'the two disabled mode buttons in the disabled colour');
  await p.screenshot({ path: path.join(shots, 'forced-colours.png') });
  await p.mouse.move(1, 1);
  await p.focus('#Form1-Button2');
  await b.keys(p, 'Space', 'ArrowDown', 'ArrowDown');
  const item = await p.$eval('#Form1-N1x80min1', e => [getComputedStyle(e).backgroundColor, getComputedStyle(e).color]);
  assert.deepEqual(item, [await p.evaluate(() => {
    const probe = document.createElement('span');
    probe.style.backgroundColor = 'Highlight';
    document.body.appendChild(probe);
    const c = getComputedStyle(probe).backgroundColor;
    probe.remove();
    return c;
  }), await systemColour(p, 'HighlightText')], 'the item reached is in the system\'s highlight');
  await p.screenshot({ path: path.join(shots, 'forced-colours-menu.png') });
  await b.keys(p, 'Escape');
  await s.close();
});

test('the focus ring leaves a field\'s text whole, at a density of 1 and of 2', async () => {
  for (const scale of [1, 2]) {
    const s = await session(null, { width: 640, height: 480, scale });
    const p = s.page;
    await b.type(p, 'Form1-Edit1', '90');
    await p.click('#Form1-Button4');
    await p.waitForSelector('#Form2:not([hidden])');
    for (const id of ['Form2-Edit2', 'Form2-Edit1']) {
      const el = await p.$('#' + id);
      // The text's area inside the border and padding; no caret, no selection in the picture.
      const clip = await el.evaluate(e => {
        e.style.caretColor = 'transparent';
        const r = e.getBoundingClientRect(), cs = getComputedStyle(e);
        const l = parseFloat(cs.borderLeftWidth) + parseFloat(cs.paddingLeft);
        const t = parseFloat(cs.borderTopWidth) + parseFloat(cs.paddingTop);
        return { x: r.left + l, y: r.top + t, width: r.width - 2 * l, height: r.height - 2 * t };
      });
      if (id === 'Form2-Edit1') await p.keyboard.type('734003200');
      await el.evaluate(e => { e.focus(); e.setSelectionRange(e.value.length, e.value.length); });
      const focused = await p.screenshot({ clip });
      await p.focus('#Form2-Button2');
      const unfocused = await p.screenshot({ clip });
      assert.ok(focused.equals(unfocused), `${id} at ${scale}: the focused field's text is drawn as when not focused`);
    }
    await p.click('#Form2-Button2');
    await s.close();
  }
});

test('a phone: the number keys, the whole window with its margin, and room for a finger', async () => {
  const touch = async page => {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  };
  const s = await session(null, { width: 360, height: 640 }, { before: touch });
  const p = s.page;
  assert.equal(await p.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
  const modes = await p.$$eval('.edit', els => els.map(e => `${e.id}: ${e.inputMode}`));
  assert.deepEqual(modes, ['Form1-Edit1: numeric', 'Form1-Edit3: numeric']);
  const frame = await p.$eval('#Form1', f => { const r = f.getBoundingClientRect(); return [r.left, innerWidth - r.right]; });
  assert.ok(frame.every(m => Math.abs(m - 8) < 0.5), `an 8-pixel margin either side: ${frame}`);
  await p.screenshot({ path: path.join(shots, 'phone.png') });
  // A finger a little above or below a button's caption still takes that button.
  for (const c of [{ id: 'Form1-RadioButton7', dy: 9 }, { id: 'Form1-RadioButton8', dy: -9 },
    { id: 'Form1-RadioButton7', dy: -9 }, { id: 'Form1-RadioButton8', dy: 9 }]) {
    const at = await p.$eval('#' + c.id, e => { const r = e.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
    await p.touchscreen.tap(at.x + 30, at.y + c.dy);
    assert.equal(await b.checked(p, c.id), true, `${c.id}, ${c.dy} pixels off its middle`);
  }
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  assert.deepEqual(await p.$$eval('#Form2 .edit', els => els.map(e => e.inputMode)), ['numeric', 'numeric']);
  await s.close();
});

test('a result too long for its line is cut at its group box, as on the desktop', async () => {
  const s = await session();
  const p = s.page;
  await b.type(p, 'Form1-Edit1', '90');
  const strip = await p.evaluate(() => {
    const g = document.getElementById('Form1-GroupBox1');
    const w = document.querySelector('#Form1 .client').getBoundingClientRect();
    const r = g.getBoundingClientRect(), l = document.getElementById('Form1-Label7').getBoundingClientRect();
    return { x: r.right, y: l.top, width: w.right - r.right, height: l.height };
  });
  const short = await p.screenshot({ clip: strip });
  await b.type(p, 'Form1-Edit1', '1');
  await b.type(p, 'Form1-Edit3', '2147483647');
  const long = await textBox(p, 'Form1-Label7');
  assert.ok(long.right > strip.x, `the text is longer than the group box: ${await b.text(p, 'Form1-Label7')}`);
  assert.ok((await p.screenshot({ clip: strip })).equals(short), 'nothing of it drawn beyond the group box');
  await p.screenshot({ path: path.join(shots, 'long-result.png') });
  await s.close();
});
