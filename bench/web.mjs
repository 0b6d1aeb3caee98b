// SPDX-License-Identifier: MIT
// The page's costs against floors, side by side in one run, in headless Chromium: its size;
// navigation to the first paint of the filled-in window, against a floor page that makes the
// same controls with the page's own element code and no program; a keystroke to both result
// labels, against a bare input handler writing two labels; memory across 1,000 tuning runs and
// 1,000 language switches.
// usage: node bench/web.mjs build-web/lumeto.html build/bench/web_floor_rows [rounds]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import * as b from '../tests/web/browser.mjs';

const [built, rowsTool, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 15);
const here = path.dirname(fileURLToPath(import.meta.url));
const median = xs => { const s = [...xs].sort((x, y) => x - y); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };

// The floor: the page's styles (with the same face) and element code, the same rows and Italian
// captions, result lines written by a bare input handler; no program, no policy to check.
function floorPage(dir) {
  const page = fs.readFileSync(built, 'utf8');
  const style = /<style>([\s\S]*?)<\/style>/.exec(page)[1];
  const script = fs.readFileSync(path.join(here, '../src/web/page.js'), 'utf8');
  const facts = JSON.parse(execFileSync(rowsTool, { encoding: 'utf8' }));
  const floor = `
var Module = { _lumeto_input: function () {} };
const facts = ${JSON.stringify(facts)};
LumetoPage.nameInputs(facts.inputs);
const win = LumetoPage.newWindow(1, Object.assign({}, facts.window, { caption: 'Lumeto - Quivera' }));
for (const r of facts.rows) LumetoPage.make(win, r);
document.getElementById('Form1-Edit1').value = '90';
document.getElementById('Form1-Edit3').value = '700';
document.getElementById('Form1-ComboBox2').value = '128';
document.getElementById('Form1-ComboBox1').value = 'Italiano';
function results() {
  var n = parseInt(document.getElementById('Form1-Edit1').value, 10) || 0;
  document.getElementById('Form1-Label5').textContent = (n ? Math.floor(85666666 / n) : 0) + ' bps';
  document.getElementById('Form1-Label7').textContent = (n ? Math.floor(85666 / n) : 0) + ' kbps';
}
document.getElementById('Form1-Edit1').addEventListener('input', results);
results();
LumetoPage.showMain(win);
`;
  const file = path.join(dir, 'floor.html');
  fs.writeFileSync(file, `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8"><title>floor</title>` +
    `<style>${style}</style></head><body><div id="desk"></div><button id="restart" hidden></button>` +
    `<script>${script}\n${floor}</script></body></html>`);
  return 'file://' + file;
}

// Milliseconds from navigation to the frame after the result line was filled in.
const firstPaintProbe = () => {
  const look = () => {
    const l = document.getElementById('Form1-Label7');
    if (l && l.textContent !== '' && !document.getElementById('Form1').hidden)
      requestAnimationFrame(() => { window.__filled = performance.now(); });
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
};

async function firstPaint(browser, url) {
  const context = await b.openContext(browser);
  const page = await b.newTab(context, { width: 640, height: 480 });
  await page.evaluateOnNewDocument(firstPaintProbe);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.__filled !== undefined, { timeout: 20000 });
  const t = await page.evaluate(() => window.__filled);
  await context.close();
  return t;
}

// Microseconds from a keystroke's input event to both result labels written: the length field's
// text changed and its input event dispatched in the page, as typing does, `count` times. What
// the browser does before the input event is the same for both pages and is left out.
async function keystrokes(browser, url, count) {
  const context = await b.openContext(browser);
  const page = await b.newTab(context, { width: 640, height: 480 });
  await page.goto(url, { waitUntil: 'load' });
  await b.started(page);
  const result = await page.evaluate(count => {
    const edit = document.getElementById('Form1-Edit1');
    const l5 = document.getElementById('Form1-Label5'), l7 = document.getElementById('Form1-Label7');
    edit.value = '90';
    edit.dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
    let changed = 0;
    const start = performance.now();
    for (let i = 0; i < count; ++i) {
      const before = l5.textContent + l7.textContent;
      edit.value = i % 2 ? '90' : '901';
      edit.dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
      if (l5.textContent + l7.textContent !== before) ++changed;
    }
    return { us: (performance.now() - start) * 1000 / count, changed };
  }, count);
  await context.close();
  if (result.changed !== count) throw new Error(`${url}: only ${result.changed} of ${count} keystrokes reached both labels`);
  return result.us;
}

async function memory(browser, url) {
  const context = await b.openContext(browser);
  const page = await b.newTab(context, { width: 640, height: 480 });
  await page.goto(url, { waitUntil: 'load' });
  await b.started(page);
  await b.type(page, 'Form1-Edit1', '90');
  const cdp = await page.createCDPSession();
  const run = n => page.evaluate(async n => {
    const tick = () => new Promise(r => setTimeout(r));
    const lang = document.getElementById('Form1-ComboBox1');
    for (let i = 0; i < n; ++i) {
      document.getElementById('Form1-Button4').click();
      while (!document.getElementById('Form2') || document.getElementById('Form2').hidden) await tick();
      const rate = document.getElementById('Form2-Edit2');
      rate.value = '950';
      rate.dispatchEvent(new Event('input'));
      const size = document.getElementById('Form2-Edit1');
      size.value = '734003200';
      size.dispatchEvent(new Event('input'));
      document.getElementById('Form2-Button1').click();
      while (document.getElementById('Form2')) await tick();
      lang.selectedIndex = 1 - lang.selectedIndex;
      lang.dispatchEvent(new Event('change'));
    }
  }, n);
  const measure = async () => {
    await page.evaluate(() => window.gc && window.gc());
    const dom = await cdp.send('Memory.getDOMCounters');
    return page.evaluate(nodes => ({ js: performance.memory.usedJSHeapSize, wasm: HEAP8.buffer.byteLength,
      heap: Module._lumeto_heap_in_use(), nodes }), dom.nodes);
  };
  await run(50);
  const before = await measure();
  await run(1000);
  const after = await measure();
  await context.close();
  return { before, after };
}

const kib = n => (n / 1024).toFixed(0) + ' KiB';
const browser = await b.launch(['--enable-precise-memory-info', '--js-flags=--expose-gc']);
const work = b.tempFolder('bench');
try {
  const copy = b.pageCopy(built);
  const floor = floorPage(work);
  const bytes = fs.statSync(built).size;
  const gz = zlib.gzipSync(fs.readFileSync(built), { level: 9 }).length;
  const paints = { lumeto: [], floor: [] }, ratios = [];
  for (let i = 0; i < rounds + 1; ++i) {
    const l = await firstPaint(browser, copy.url), f = await firstPaint(browser, floor);
    if (i === 0) continue; // a warm-up round
    paints.lumeto.push(l); paints.floor.push(f); ratios.push(l / f);
  }
  const keys = { lumeto: [], floor: [] }, keyRatios = [];
  for (let i = 0; i < 9; ++i) {
    const l = await keystrokes(browser, copy.url, 2000), f = await keystrokes(browser, floor, 2000);
    keys.lumeto.push(l); keys.floor.push(f); keyRatios.push(l / f);
  }
  const mem = await memory(browser, copy.url);
  console.log(`The page in headless Chromium (${rounds} rounds of the first paint, 9 of 2,000 keystrokes; ratios are`);
  console.log('medians of the rounds\' own ratios):');
  console.log('| figure | Lumeto | floor | ratio | goal |');
  console.log('|---|---|---|---|---|');
  console.log(`| page size | ${bytes} bytes, ${gz} gzip-compressed | | | under 300 KB compressed |`);
  console.log(`| navigation to the first paint of the filled-in window | ${median(paints.lumeto).toFixed(1)} ms | ` +
    `${median(paints.floor).toFixed(1)} ms | ${median(ratios).toFixed(2)} | within 1.3 |`);
  console.log(`| keystroke (its input event) to both result labels | ${median(keys.lumeto).toFixed(1)} µs | ${median(keys.floor).toFixed(1)} µs | ` +
    `${median(keyRatios).toFixed(2)} | within 2 |`);
  const grew = (a, z) => (z - a >= 0 ? '+' : '') + kib(z - a);
  console.log(`| memory after 1,000 tuning runs and 1,000 language switches | JavaScript heap ${grew(mem.before.js, mem.after.js)}, ` +
    `WebAssembly memory ${grew(mem.before.wasm, mem.after.wasm)} (heap in use ${grew(mem.before.heap, mem.after.heap)}), ` +
    `DOM nodes ${mem.before.nodes} to ${mem.after.nodes} | | | under 1 MiB of growth |`);
  fs.rmSync(copy.dir, { recursive: true, force: true });
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
