// SPDX-License-Identifier: MIT
// Debian's Chromium, headless, driven over the DevTools protocol with puppeteer-core, and the page
// as a user opens it: a copy of lumeto.html alone in a folder of its own, from disk.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const StorageKey = 'Pardovi/Lumeto.reg';

// The browser on PATH, or the one CHROMIUM names.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no Chromium on PATH; set CHROMIUM');
}

export function tempFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `lumeto-${name}-`));
}

// The page copied alone into a folder of its own: it needs nothing beside it.
export function pageCopy(builtPage) {
  const dir = tempFolder('page');
  const copy = path.join(dir, 'lumeto.html');
  fs.copyFileSync(builtPage, copy);
  return { dir, url: 'file://' + copy };
}

export async function launch(extra = []) {
  const profile = tempFolder('profile');
  const args = [...extra, '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--font-render-hinting=none'];
  // Chromium refuses to start as root inside its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    userDataDir: profile, defaultViewport: null, protocolTimeout: 60000 });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// A page of its own storage (a fresh browser context), with every request, console error and
// uncaught error it sees noted.
export async function openContext(browser) {
  const context = await browser.createBrowserContext();
  return context;
}

// A fresh browser context (storage of its own), its first tab open on the page at `url`, with
// `stored` in the storage before the start; `wait`: until the window is filled in.
export async function session(browser, url, stored = null, viewport = {}, { wait = true, before } = {}) {
  const context = await openContext(browser);
  const page = await newTab(context, viewport);
  if (before) await before(page);
  if (stored !== null) {
    await page.goto(url, { waitUntil: 'load' });
    await store(page, stored);
    if (wait) await reload(page);
    else await page.reload({ waitUntil: 'load' });
  } else {
    await open(page, url);
  }
  return { context, page, close: () => context.close() };
}

export async function newTab(context, { width = 640, height = 480, scale = 1 } = {}) {
  const page = await context.newPage();
  page.seen = { requests: [], errors: [] };
  page.on('request', r => page.seen.requests.push(r.url()));
  page.on('pageerror', e => page.seen.errors.push(String(e.message || e)));
  page.on('console', m => { if (m.type() === 'error') page.seen.errors.push(m.text()); });
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  return page;
}

// Opens the page and waits until the program has filled in its window.
export async function open(page, url) {
  await page.goto(url, { waitUntil: 'load' });
  await started(page);
}

export async function started(page) {
  await page.waitForFunction(() => {
    const f = document.getElementById('Form1');
    const l = document.getElementById('Form1-Label7');
    return f && !f.hidden && l && l.textContent !== '';
  }, { timeout: 20000 });
}

export async function reload(page) {
  await page.reload({ waitUntil: 'load' });
  await started(page);
}

// What the control shows: an edit's or list's value, a label's or button's text.
export function text(page, id) {
  return page.evaluate(id => {
    const el = document.getElementById(id);
    if (!el) return null;
    if (el.tagName === 'SELECT') return el.selectedIndex >= 0 ? el.options[el.selectedIndex].textContent : '';
    if (el.tagName === 'INPUT') return el.type === 'text' ? el.value : el.parentElement.textContent;
    return el.textContent;
  }, id);
}

export function checked(page, id) { return page.$eval('#' + id, el => el.checked); }
export function enabled(page, id) { return page.$eval('#' + id, el => !el.disabled); }
export function focused(page) { return page.evaluate(() => document.activeElement && document.activeElement.id); }

// As a user replaces a field's text: a click into it, all selected, typed over.
export async function type(page, id, value) {
  await page.click('#' + id);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.type(value);
}

export async function keys(page, ...names) {
  for (const name of names) {
    const parts = name.split('+');
    for (const p of parts.slice(0, -1)) await page.keyboard.down(p);
    await page.keyboard.press(parts[parts.length - 1]);
    for (const p of parts.slice(0, -1).reverse()) await page.keyboard.up(p);
  }
}

export async function pick(page, id, entry) {
  await page.select('#' + id, entry);
}

export function stored(page) { return page.evaluate(k => localStorage.getItem(k), StorageKey); }

export async function store(page, textValue) {
  await page.evaluate((k, t) => { if (t === null) localStorage.removeItem(k); else localStorage.setItem(k, t); },
    StorageKey, textValue);
}

// The open message box: its title, text and buttons, or null.
export function messageBox(page) {
  return page.evaluate(() => {
    const box = document.querySelector('.messagebox');
    if (!box) return null;
    return { title: box.querySelector('.titlebar').textContent, text: box.querySelector('p').textContent,
      stop: !!box.querySelector('.stopicon'), question: !!box.querySelector('.questionicon'),
      buttons: Array.from(box.querySelectorAll('button')).map(b => b.textContent) };
  });
}

export async function answer(page, caption) {
  const buttons = await page.$$('.messagebox button');
  for (const b of buttons) if (await b.evaluate(el => el.textContent) === caption) return b.click();
  throw new Error(`no button ${caption} in the message box`);
}

// A .reg text with the settings key holding these lines.
export function regText(...lines) {
  return 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pardovi\\Lumeto]\r\n' +
    lines.join('\r\n') + '\r\n';
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));
