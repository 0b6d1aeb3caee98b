// SPDX-License-Identifier: MIT
// The page as a user meets it, in headless Chromium: LUMETO_PAGE names the built lumeto.html.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as b from './browser.mjs';

const built = process.env.LUMETO_PAGE;
assert.ok(built && fs.existsSync(built), 'LUMETO_PAGE must name the built page');

let browser;
let page0;
before(async () => {
  browser = await b.launch();
  page0 = b.pageCopy(built);
});
after(async () => {
  await browser?.close();
  fs.rmSync(page0.dir, { recursive: true, force: true });
});

const session = (...args) => b.session(browser, page0.url, ...args);

// The length, audio and size every worked example below starts from.
async function ninetyMinutes(page) {
  await b.type(page, 'Form1-Edit1', '90');
  await b.pick(page, 'Form1-ComboBox2', '128');
  await b.type(page, 'Form1-Edit3', '700');
}

test('every keystroke shows the rates, as in the desktop programs', async () => {
  const s = await session();
  const p = s.page;
  await b.type(p, 'Form1-Edit1', '9');
  assert.equal(await b.text(p, 'Form1-Label5'), '10670531 bps');
  await p.keyboard.type('0');
  assert.equal(await b.text(p, 'Form1-Label5'), '951853 bps');
  assert.equal(await b.text(p, 'Form1-Label7'), '951 kbps');
  await p.keyboard.type('a');
  assert.equal(await b.text(p, 'Form1-Edit1'), '90a');
  assert.equal(await b.text(p, 'Form1-Label5'), '951853 bps', 'a letter typed changes nothing');
  await b.keys(p, 'Tab');
  assert.equal(await b.text(p, 'Form1-Edit1'), '90', 'leaving the field writes its number back');
  await b.pick(p, 'Form1-ComboBox2', '448');
  assert.equal(await b.text(p, 'Form1-Label5'), '631853 bps');
  assert.deepEqual(p.seen.errors, []);
  await s.close();
});

test('the mode buttons and the profiles check box', async () => {
  const s = await session();
  const p = s.page;
  await ninetyMinutes(p);
  const cases = [
    { what: 'new 1-pass', button: 'Form1-RadioButton7', profiles: true, bps: '981604 bps' },
    { what: 'multiple pass', button: 'Form1-RadioButton8', profiles: true, bps: '951853 bps' },
    { what: '1-pass', button: 'Form1-RadioButton9', profiles: false, bps: '993043 bps' },
    { what: '2-pass', button: 'Form1-RadioButton10', profiles: false, bps: '950781 bps' },
  ];
  for (const c of cases) {
    if ((await b.checked(p, 'Form1-CheckBox1')) !== c.profiles) await p.click('#Form1-CheckBox1');
    await p.click('#' + c.button);
    assert.equal(await b.text(p, 'Form1-Label5'), c.bps, c.what);
    assert.equal(await b.checked(p, c.button), true, c.what);
  }
  // With the profiles on, the plain modes are out of reach, and the other way round.
  await p.click('#Form1-CheckBox1');
  assert.equal(await b.enabled(p, 'Form1-RadioButton9'), false);
  assert.equal(await b.enabled(p, 'Form1-RadioButton7'), true);
  await s.close();
});

test('the CD menu writes its sizes, opened by the pointer and by the keyboard', async () => {
  const s = await session();
  const p = s.page;
  await ninetyMinutes(p);
  await p.click('#Form1-Button2');
  const items = await p.$$eval('#Form1-PopupMenu1 .menuitem', els => els.map(e => e.textContent));
  assert.deepEqual(items, ['1 x 74 min.', '1 x 80 min.', '2 x 74 min.', '2 x 80 min.']);
  await p.click('#Form1-N2x74min1');
  assert.equal(await b.text(p, 'Form1-Edit3'), '1300');
  // At the keyboard: the menu opens below the button, the arrows go down it, Enter chooses.
  // (The pointer goes aside first: an item under it would take the focus, as on the desktop.)
  await p.mouse.move(1, 1);
  await p.focus('#Form1-Button2');
  await b.keys(p, 'Space');
  const menu = await p.$eval('#Form1-PopupMenu1', m => !m.hidden);
  assert.ok(menu, 'the menu opened');
  const place = await p.evaluate(() => {
    const m = document.getElementById('Form1-PopupMenu1').getBoundingClientRect();
    const btn = document.getElementById('Form1-Button2').getBoundingClientRect();
    return { left: m.left - btn.left, top: m.top - btn.bottom };
  });
  assert.deepEqual(place, { left: 0, top: 0 }, 'opened at the button\'s lower left corner');
  await b.keys(p, 'ArrowDown', 'ArrowDown', 'Enter');
  assert.equal(await b.text(p, 'Form1-Edit3'), '700');
  assert.equal(await b.focused(p), 'Form1-Button2', 'the focus is back on the button');
  await s.close();
});

test('the languages: texts, the page\'s lang and the language list\'s name', async () => {
  const s = await session();
  const p = s.page;
  assert.equal(await p.evaluate(() => document.documentElement.lang), 'it');
  assert.equal(await b.text(p, 'Form1-Label1'), 'Durata (min.):');
  await b.pick(p, 'Form1-ComboBox1', 'English');
  assert.equal(await p.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await b.text(p, 'Form1-Label1'), 'Length (min.):');
  assert.equal(await b.text(p, 'Form1-Button3'), 'Unistall');
  assert.equal(await p.$eval('#Form1-Button2', e => e.title), 'Clic to select CD size');
  const tree = await p.accessibility.snapshot({ interestingOnly: true });
  const named = [];
  (function walk(n) { if (n.role && n.name) named.push(`${n.role}: ${n.name}`); (n.children || []).forEach(walk); })(tree);
  for (const want of ['textbox: Length (min.):', 'combobox: Audio Stream Bitrate (kbps):', 'textbox: Final size (MB):',
    'combobox: Language', 'checkbox: Enable DivX 5.0.3 Profiles', 'radio: 2-pass mode', 'button: Re-compressing?'])
    assert.ok(named.includes(want), `the accessibility tree names "${want}": ${named.join(' | ')}`);
  await b.pick(p, 'Form1-ComboBox1', 'Italiano');
  assert.equal(await p.$eval('#Form1-ComboBox1', e => e.getAttribute('aria-label')), 'Lingua');
  await s.close();
});

test('a tuning run: its prefill, its modal dialog and the tuned rate', async () => {
  const s = await session();
  const p = s.page;
  await ninetyMinutes(p);
  // Abort changes nothing.
  const before = await b.text(p, 'Form1-Label5');
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  await p.keyboard.type('1');
  await p.click('#Form2-Button2');
  await p.waitForFunction(() => !document.getElementById('Form2'));
  assert.equal(await b.text(p, 'Form1-Label5'), before);
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  assert.equal(await b.text(p, 'Form2-Label1'), 'Durata (min.): 90');
  assert.equal(await b.text(p, 'Form2-Label2'), 'Bitrate audio: 128');
  assert.equal(await b.text(p, 'Form2-Edit2'), '951');
  assert.equal(await b.focused(p), 'Form2-Edit2');
  assert.equal(await p.evaluate(() => { const e = document.activeElement; return e.value.slice(e.selectionStart, e.selectionEnd); }),
    '951', 'the prefill is selected');
  // The main window is out of reach meanwhile.
  assert.equal(await p.$eval('#Form1', f => f.inert), true);
  // Centred over the main window.
  const centre = await p.evaluate(() => {
    const m = document.getElementById('Form1').getBoundingClientRect();
    const d = document.getElementById('Form2').getBoundingClientRect();
    return [Math.round((m.left + m.right - d.left - d.right) / 2), Math.round((m.top + m.bottom - d.top - d.bottom) / 2)];
  });
  assert.ok(Math.abs(centre[0]) <= 1 && Math.abs(centre[1]) <= 1, `centred: ${centre}`);
  await b.keys(p, 'Escape', 'Enter');
  assert.equal(await p.$eval('#Form2', f => !f.hidden), true, 'Esc and Enter do not close the dialog');
  assert.equal(await b.text(p, 'Form2-Edit2'), '951');
  await p.keyboard.type('950');
  await b.keys(p, 'Tab');
  await p.keyboard.type('734003200');
  await p.click('#Form2-Button1');
  await p.waitForFunction(() => !document.getElementById('Form2'));
  assert.match(await b.text(p, 'Form1-Label5'), /^9(50000|49999) bps$/);
  assert.equal(await p.$eval('#Form1', f => f.inert), false);
  assert.equal(await b.focused(p), 'Form1-Button4', 'the focus is given back');
  await s.close();
});

test('a whole session at the keyboard alone, and what Exit stores', async () => {
  const s = await session();
  const p = s.page;
  assert.equal(await b.focused(p), 'Form1-CheckBox1', 'the first stop has the focus');
  // Tab goes round the window: back from the first stop to the last, and on again.
  await b.keys(p, 'Shift+Tab');
  assert.equal(await b.focused(p), 'Form1-Button5');
  await b.keys(p, 'Tab');
  assert.equal(await b.focused(p), 'Form1-CheckBox1');
  await b.keys(p, 'Tab', 'Tab', 'Tab');
  assert.equal(await b.focused(p), 'Form1-Edit1');
  await p.keyboard.type('95');
  await b.keys(p, 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab');
  assert.equal(await b.focused(p), 'Form1-Button4');
  await b.keys(p, 'Space');
  await p.waitForSelector('#Form2:not([hidden])');
  await b.keys(p, 'Shift+Tab');
  assert.equal(await b.focused(p), 'Form2-Button2', 'the dialog\'s Tab goes round it too');
  await b.keys(p, 'Tab');
  assert.equal(await b.focused(p), 'Form2-Edit2');
  await p.keyboard.type('950');
  await b.keys(p, 'Tab');
  await p.keyboard.type('$2BC00000'); // 734003200 bytes
  await b.keys(p, 'Tab', 'Space');
  await p.waitForFunction(() => !document.getElementById('Form2'));
  assert.match(await b.text(p, 'Form1-Label5'), /^9(50000|49999) bps$/);
  await b.keys(p, 'Shift+Tab');
  assert.equal(await b.focused(p), 'Form1-Button1');
  await b.keys(p, 'Space');
  await p.waitForSelector('#restart:not([hidden])');
  assert.equal(await b.text(p, 'restart'), 'Avvia di nuovo Lumeto');
  assert.equal(await p.$('#Form1'), null, 'the window is gone');
  assert.equal(await b.focused(p), 'restart', 'the button has the keyboard');
  const text = await b.stored(p);
  for (const line of ['"Durata"=dword:0000005f', '"Dimensione"=dword:000002bc', '"Modalita"=dword:00000001',
    '"Lingua"="Italiano"', '"Audio"="128"'])
    assert.ok(text.split('\n').includes(line), `stored: ${line} in ${text}`);
  // The button starts the program again, with what was stored.
  await p.click('#restart');
  await b.started(p);
  assert.equal(await b.text(p, 'Form1-Edit1'), '95');
  await s.close();
});

test('settings survive a reload; closing the tab saves nothing; Uninstall removes them and ends', async () => {
  const s = await session(b.regText('"Durata"=dword:0000002a', '"Lingua"="English"'));
  const p = s.page;
  assert.equal(await b.text(p, 'Form1-Edit1'), '42');
  await b.type(p, 'Form1-Edit1', '77');
  await b.reload(p); // the tab closed and opened again: nothing was saved
  assert.equal(await b.text(p, 'Form1-Edit1'), '42');
  // The stored place is kept as it was: the page cannot know a window place.
  await b.store(p, b.regText('"WndPosX"=dword:00000123', '"WndPosY"=dword:00000045', '"Durata"=dword:0000002a',
    '"Lingua"="English"'));
  await b.reload(p);
  await b.type(p, 'Form1-Edit1', '77');
  await p.click('#Form1-Button1');
  await p.waitForSelector('#restart:not([hidden])');
  assert.equal(await b.text(p, 'restart'), 'Start Lumeto again');
  const text = await b.stored(p);
  assert.ok(text.includes('"WndPosX"=dword:00000123') && text.includes('"WndPosY"=dword:00000045'), text);
  await b.reload(p);
  assert.equal(await b.text(p, 'Form1-Edit1'), '77');
  // Uninstall asks first; No changes nothing.
  await p.click('#Form1-Button3');
  const question = await b.messageBox(p);
  assert.equal(question.title, 'Confirm');
  assert.match(question.text, /^The registry key added by Lumeto is going/);
  assert.deepEqual(question.buttons, ['Yes', 'No']);
  assert.equal(question.question, true, 'with the question icon');
  await b.keys(p, 'Escape');
  assert.notEqual(await b.messageBox(p), null, 'Esc does not answer the question');
  await b.answer(p, 'No');
  assert.notEqual(await b.stored(p), null);
  assert.equal(await p.$eval('#Form1', f => !f.hidden), true);
  await p.click('#Form1-Button3');
  await b.answer(p, 'Yes');
  await p.waitForSelector('#restart:not([hidden])');
  assert.equal(await b.stored(p), null, 'the key is gone');
  await s.close();
});

test('two tabs that both save leave one complete set, never a mix', async () => {
  const context = await b.openContext(browser);
  const one = await b.newTab(context);
  const two = await b.newTab(context);
  await b.open(one, page0.url);
  await b.open(two, page0.url);
  // A tab behind another draws nothing, so each is brought to the front to be typed into.
  await one.bringToFront();
  await b.type(one, 'Form1-Edit1', '11');
  await b.type(one, 'Form1-Edit3', '111');
  await two.bringToFront();
  await b.type(two, 'Form1-Edit1', '22');
  await b.type(two, 'Form1-Edit3', '222');
  const exit = p => p.evaluate(() => document.getElementById('Form1-Button1').click());
  await Promise.all([exit(one), exit(two)]);
  await one.waitForSelector('#restart:not([hidden])');
  await two.waitForSelector('#restart:not([hidden])');
  const text = await b.stored(one);
  const pairs = { '0000000b': '0000006f', '00000016': '000000de' };
  const length = /"Durata"=dword:([0-9a-f]{8})/.exec(text)[1];
  const size = /"Dimensione"=dword:([0-9a-f]{8})/.exec(text)[1];
  assert.equal(pairs[length], size, `one tab's set whole: ${text}`);
  assert.equal((text.match(/\[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto\]/g) || []).length, 1);
  await context.close();
});

test('a full storage and a forbidden one are store errors; the program goes on', async () => {
  const s = await session();
  const p = s.page;
  // Fill this origin's storage to the browser's quota.
  const filled = await p.evaluate(() => {
    let refusal = 'never full';
    for (let size = 256 * 1024, i = 0; size >= 1; size = Math.floor(size / 2)) {
      for (;;) {
        try { localStorage.setItem('filler' + i++, 'x'.repeat(size)); } catch (e) { refusal = e.name; break; }
      }
    }
    return refusal;
  });
  assert.equal(filled, 'QuotaExceededError');
  await b.type(p, 'Form1-Edit1', '90');
  await p.click('#Form1-Button1');
  const box = await b.messageBox(p);
  assert.equal(box.title, 'Lumeto');
  assert.match(box.text, /^Failed to set data for 'WndPosX': /);
  assert.equal(box.stop, false, 'a store error is a plain box');
  await b.answer(p, 'OK');
  assert.equal(await p.$eval('#Form1', f => !f.hidden), true, 'the program goes on');
  assert.equal(await b.stored(p), null, 'nothing half written');
  await s.close();

  // Storage the browser forbids the page.
  const context = await b.openContext(browser);
  const q = await b.newTab(context);
  await q.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); } });
  });
  await b.open(q, page0.url);
  assert.equal(await b.messageBox(q), null, 'a start without storage starts with the defaults');
  await q.click('#Form1-Button1');
  const denied = await b.messageBox(q);
  assert.match(denied.text, /^Failed to set data for 'WndPosX': Access is denied/);
  await b.answer(q, 'OK');
  assert.equal(await q.$eval('#Form1', f => !f.hidden), true);
  await context.close();
});

test('damaged stored texts keep their defaults and lose nothing else', async () => {
  const cases = [
    { what: 'a length of the wrong type', lines: ['"Durata"="ninety"', '"Dimensione"=dword:000003e8'], length: '0', size: '1000' },
    { what: 'an audio rate not in the list', lines: ['"Audio"="129"', '"Durata"=dword:0000005a'], length: '90', audio: '128' },
    { what: 'a foreign language', lines: ['"Lingua"="Klingon"', '"Durata"=dword:0000005a'], length: '90', lang: 'it' },
    { what: 'a binary size', lines: ['"Dimensione"=hex:01,02', '"Durata"=dword:0000005a'], length: '90', size: '700' },
    { what: 'markup for a language', lines: ['"Lingua"="<img src=x onerror=alert(1)>"', '"Durata"=dword:0000005a'],
      length: '90', lang: 'it' },
  ];
  for (const c of cases) {
    const s = await session(b.regText(...c.lines));
    const p = s.page;
    assert.equal(await b.messageBox(p), null, c.what);
    assert.equal(await b.text(p, 'Form1-Edit1'), c.length, c.what);
    if (c.size) assert.equal(await b.text(p, 'Form1-Edit3'), c.size, c.what);
    if (c.audio) assert.equal(await b.text(p, 'Form1-ComboBox2'), c.audio, c.what);
    if (c.lang) assert.equal(await p.evaluate(() => document.documentElement.lang), c.lang, c.what);
    assert.equal(await p.$('img'), null, c.what);
    await s.close();
  }
  // A text far over the size the program reads is refused whole, as an oversized file is.
  const big = await session(b.regText('"Durata"=dword:0000005a', '"Audio"="' + 'x'.repeat(1100 * 1024) + '"'), {},
    { wait: false });
  await big.page.waitForSelector('.messagebox');
  assert.match((await b.messageBox(big.page)).text, /^The settings file Pardovi\/Lumeto\.reg cannot be read: /);
  await b.answer(big.page, 'OK');
  await b.started(big.page);
  assert.equal(await b.text(big.page, 'Form1-Edit1'), '0', 'the defaults stand');
  await big.close();
  // A text that is not the format: said so, the defaults stand, and it is kept aside at the save.
  const s = await session('this is no registry text', {}, { wait: false });
  const p = s.page;
  await p.waitForSelector('.messagebox');
  const box = await b.messageBox(p);
  assert.match(box.text, /^The settings file Pardovi\/Lumeto\.reg cannot be read: line 1: /);
  await b.answer(p, 'OK');
  await b.started(p);
  assert.equal(await b.text(p, 'Form1-Edit3'), '700');
  await p.click('#Form1-Button1');
  await p.waitForSelector('#restart:not([hidden])');
  assert.equal(await p.evaluate(k => localStorage.getItem(k + '.bad'), b.StorageKey), 'this is no registry text');
  assert.match(await b.stored(p), /^Windows Registry Editor Version 5\.00/);
  await s.close();
});

test('hostile pastes follow the field rules', async () => {
  const s = await session();
  const p = s.page;
  const cases = [
    { what: 'a hundred thousand nines', pasted: '9'.repeat(100000), left: '45' },
    { what: 'a hundred thousand letters', pasted: 'x'.repeat(100000), left: '45' },
    { what: 'control characters', pasted: '\x01\x02\t\x7f', left: '45' },
    { what: 'letters beyond ASCII, then a number', pasted: 'à€🎬 90', left: '45' },
    { what: 'one past the largest integer', pasted: '2147483648', left: '45' },
    { what: 'twenty digits', pasted: '99999999999999999999', left: '45' },
    { what: 'every bit in hex', pasted: '$FFFFFFFF', left: '-1' },
    { what: 'the largest integer', pasted: '2147483647', left: '2147483647' },
    { what: 'markup', pasted: '<img src=x onerror=alert(1)>', left: '45' },
  ];
  for (const field of ['Form1-Edit1', 'Form1-Edit3']) {
    for (const c of cases) {
      await b.type(p, field, '45');
      await p.keyboard.down('Control');
      await p.keyboard.press('a');
      await p.keyboard.up('Control');
      await p.keyboard.sendCharacter(c.pasted); // what a paste inserts
      await b.keys(p, 'Tab');
      assert.equal(await b.text(p, field), c.left, `${field}: ${c.what}`);
      for (const line of ['Form1-Label5', 'Form1-Label7']) {
        const t = await b.text(p, line);
        assert.ok(t === '-' || /^-?\d+ k?bps$/.test(t), `${field}: ${c.what}: ${line} shows ${t}`);
      }
    }
  }
  assert.equal(await p.$('img'), null, 'no markup made it into the page');
  assert.deepEqual(p.seen.errors, []);
  await s.close();
});

test('a real encode dropped on the dialog gives its size; a folder or two files do not', async () => {
  const work = b.tempFolder('drop');
  const film = path.join(work, 'film.avi');
  execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=duration=2:size=320x240:rate=25',
    '-c:v', 'mpeg4', '-b:v', '400k', film]);
  const other = path.join(work, 'other.avi');
  fs.copyFileSync(film, other);
  const size = String(fs.statSync(film).size);
  const s = await session();
  const p = s.page;
  await ninetyMinutes(p);
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  const cdp = await p.createCDPSession();
  const at = await p.$eval('#Form2', f => { const r = f.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  async function drop(files) {
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await cdp.send('Input.dispatchDragEvent', { type, x: at.x, y: at.y, data });
  }
  await b.type(p, 'Form2-Edit1', '77');
  for (const c of [{ what: 'two files', files: [film, other] }, { what: 'a folder', files: [work] }]) {
    await drop(c.files);
    assert.equal(await b.text(p, 'Form2-Edit1'), '77', c.what);
  }
  await drop([film]);
  await p.waitForFunction(s => document.getElementById('Form2-Edit1').value === s, { timeout: 5000 }, size);
  await p.click('#Form2-Button2');
  await s.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('the page says where films are made to fit: from its button and for a film dropped on it', async () => {
  const work = b.tempFolder('fit');
  const film = path.join(work, 'film.mp4');
  fs.writeFileSync(film, 'not much of a film');
  const s = await session();
  const p = s.page;
  await b.pick(p, 'Form1-ComboBox1', 'English');
  assert.equal(await b.text(p, 'Form1-Button5'), 'Make it fit…');
  await p.click('#Form1-Button5');
  const box = await b.messageBox(p);
  assert.equal(box.title, 'Lumeto');
  assert.match(box.text, /desktop programs.*lumeto-cli fit/);
  await b.answer(p, 'OK');
  const cdp = await p.createCDPSession();
  const at = await p.$eval('#Form1', f => { const r = f.getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 }; });
  const data = { items: [], files: [film], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await cdp.send('Input.dispatchDragEvent', { type, x: at.x, y: at.y, data });
  await p.waitForSelector('.messagebox');
  assert.match((await b.messageBox(p)).text, /A page cannot run FFmpeg/);
  await b.answer(p, 'OK');
  assert.equal(await b.text(p, 'Form1-Edit3'), '700', 'the calculator is as it was');
  await s.close();
  fs.rmSync(work, { recursive: true, force: true });
});

test('a phone-wide screen scales the window down whole; a density of 2 draws it at twice the pixels', async () => {
  const s = await session(null, { width: 360, height: 640 });
  const p = s.page;
  const fit = await p.evaluate(() => {
    const f = document.getElementById('Form1').getBoundingClientRect();
    const inside = Array.from(document.querySelectorAll('#Form1 .control')).every(el => {
      const r = el.getBoundingClientRect();
      return r.width === 0 || (r.left >= 0 && r.right <= innerWidth);
    });
    const e = document.getElementById('Form1-Edit1');
    return { width: f.width, left: f.left, right: f.right, inside, editWidth: e.getBoundingClientRect().width / e.offsetWidth };
  });
  assert.ok(fit.left >= 0 && fit.right <= 360, `the window fits: ${JSON.stringify(fit)}`);
  assert.ok(fit.inside, 'no control is cut off');
  assert.ok(Math.abs(fit.editWidth - fit.width / 394) < 0.01, 'every control scaled alike');
  await b.type(p, 'Form1-Edit1', '90');
  assert.equal(await b.text(p, 'Form1-Label7'), '951 kbps', 'and it still works');
  // The CD menu at the window's right edge opens whole, inside the screen.
  await p.click('#Form1-Button2');
  const menu = await p.$eval('#Form1-PopupMenu1', m => { const r = m.getBoundingClientRect(); return [r.left, r.right, innerWidth]; });
  assert.ok(menu[0] >= 0 && menu[1] <= menu[2], `the menu is in view: ${menu}`);
  await p.click('#Form1-N1x74min1');
  assert.equal(await b.text(p, 'Form1-Edit3'), '650');
  await s.close();
  const sharp = await session(null, { width: 640, height: 480, scale: 2 });
  const shot = await sharp.page.screenshot({ type: 'png' });
  assert.equal(shot.readUInt32BE(16), 1280, 'drawn at the device\'s pixels');
  assert.equal(await sharp.page.evaluate(() => document.getElementById('Form1').offsetWidth), 394, 'at the same CSS size');
  await sharp.close();
});

test('the page asks for nothing from anywhere', async () => {
  const s = await session();
  const p = s.page;
  await ninetyMinutes(p);
  await p.click('#Form1-Button4');
  await p.click('#Form2-Button2');
  const policy = await p.$eval('meta[http-equiv="Content-Security-Policy"]', m => m.content);
  assert.match(policy, /^default-src 'none'; /);
  assert.doesNotMatch(policy, /unsafe-inline|https?:/);
  const others = p.seen.requests.filter(u => u !== page0.url && !u.startsWith('data:'));
  assert.deepEqual(others, [], 'no request but the page itself');
  // Anything that would fetch is refused by the page's policy, which says so itself.
  const refused = await p.evaluate(() => new Promise(resolve => {
    const seen = [];
    document.addEventListener('securitypolicyviolation', e => seen.push(e.effectiveDirective));
    fetch('http://127.0.0.1:9/').then(() => 'fetched', e => e.name).then(outcome => setTimeout(() => resolve({ outcome, seen })));
  }));
  assert.deepEqual(refused, { outcome: 'TypeError', seen: ['connect-src'] }, 'refused by the policy\'s connect-src');
  assert.deepEqual(p.seen.errors.filter(e => !/Content Security Policy|Failed to fetch/.test(e)), []);
  await s.close();
});

test('a text set aside is moved whole, however large and whatever it holds, and the save goes through', async () => {
  const s = await session();
  const p = s.page;
  // Larger than the program reads, too large to be copied beside itself, with a NUL and a lone
  // surrogate early in it.
  const premise = await p.evaluate(k => {
    let text = 'not a registry text\u0000 after the NUL, \ud800g, ';
    text += 'x'.repeat(3 * 1024 * 1024);
    localStorage.setItem(k, text);
    try {
      localStorage.setItem('copy', text);
      localStorage.removeItem('copy');
      return 'a copy fits beside it';
    } catch (e) {
      window.original = text;
      return e.name;
    }
  }, b.StorageKey);
  assert.equal(premise, 'QuotaExceededError');
  await p.reload({ waitUntil: 'load' });
  await p.waitForSelector('.messagebox');
  assert.match((await b.messageBox(p)).text, /^The settings file Pardovi\/Lumeto\.reg cannot be read: /);
  await b.answer(p, 'OK');
  await b.started(p);
  await b.type(p, 'Form1-Edit1', '90');
  await p.click('#Form1-Button1');
  await p.waitForSelector('#restart:not([hidden])');
  const kept = await p.evaluate(k => {
    const bad = localStorage.getItem(k + '.bad');
    const expected = 'not a registry text\u0000 after the NUL, \ud800g, ' + 'x'.repeat(3 * 1024 * 1024);
    return { same: bad === expected, length: bad && bad.length, head: bad && bad.slice(0, 40) };
  }, b.StorageKey);
  assert.deepEqual(kept, { same: true, length: 40 + 3 * 1024 * 1024,
    head: 'not a registry text\u0000 after the NUL, \ud800g, ' }, 'kept as it was, to the code unit');
  assert.ok((await b.stored(p)).includes('"Durata"=dword:0000005a'), 'and the settings were saved');
  await s.close();
});

test('a save the storage has no room for leaves the old settings whole', async () => {
  const old = b.regText('"Durata"=dword:0000002a');
  const s = await session(old);
  const p = s.page;
  // Room for a few more characters: one value more would fit, the whole set does not.
  await p.evaluate(() => {
    localStorage.setItem('room', 'x'.repeat(60));
    for (let size = 256 * 1024, i = 0; size >= 1; size = Math.floor(size / 2))
      for (;;) {
        try { localStorage.setItem('filler' + i++, 'x'.repeat(size)); } catch { break; }
      }
    localStorage.removeItem('room');
  });
  await b.type(p, 'Form1-Edit1', '90');
  await p.click('#Form1-Button1');
  const box = await b.messageBox(p);
  assert.match(box.text, /^Failed to set data for 'WndPosX': /);
  await b.answer(p, 'OK');
  assert.equal(await b.stored(p), old, 'the stored text is the old one, not part of the new');
  await s.close();
});

test('an error in a handler under the tuning dialog is reported, and the page goes on', async () => {
  // A first start: length 0, so a tuning run divides by it.
  const s = await session();
  const p = s.page;
  await b.type(p, 'Form1-Edit3', '700');
  await p.click('#Form1-Button4');
  await p.waitForSelector('#Form2:not([hidden])');
  await b.type(p, 'Form2-Edit2', '951');
  await b.type(p, 'Form2-Edit1', '734003200');
  await p.click('#Form2-Button1');
  await p.waitForSelector('.messagebox');
  const box = await b.messageBox(p);
  assert.equal(box.title, 'Lumeto');
  assert.equal(box.stop, true, 'the error report, with its stop icon');
  assert.notEqual(box.text, '');
  // The dialog under the box is out of reach until it is answered.
  assert.equal(await p.$eval('#Form2', f => f.inert), true);
  await p.click('#Form2-Button2');
  assert.equal(await p.$eval('#Form2', f => !f.hidden), true, 'Abort under the box does nothing');
  await b.answer(p, 'OK');
  assert.equal(await p.$eval('#Form2', f => !f.hidden && !f.inert), true, 'the dialog is back');
  await p.click('#Form2-Button2');
  await p.waitForFunction(() => !document.getElementById('Form2'));
  // Everything still answers.
  await b.type(p, 'Form1-Edit1', '90');
  assert.equal(await b.text(p, 'Form1-Label7'), '951 kbps');
  assert.deepEqual(p.seen.errors, []);
  await s.close();
});
