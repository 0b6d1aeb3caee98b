// SPDX-License-Identifier: MIT
// Renders the README's pictures of the page, each window alone at its size: the main window in
// English and Italian with a worked example, and the tuning dialog over it.
// usage: node screenshots.mjs path/to/lumeto.html output-folder
import fs from 'node:fs';
import path from 'node:path';
import * as b from './browser.mjs';

const [built, out] = process.argv.slice(2);
if (!built || !out) {
  console.error('usage: node screenshots.mjs lumeto.html output-folder');
  process.exit(2);
}
fs.mkdirSync(out, { recursive: true });
const browser = await b.launch();
const copy = b.pageCopy(built);
try {
  const context = await b.openContext(browser);
  const page = await b.newTab(context, { width: 640, height: 480 });
  await b.open(page, copy.url);
  // No blinking caret in a picture.
  await page.evaluate(() => { document.activeElement?.blur(); });
  async function shoot(id, name) {
    await page.evaluate(() => { document.activeElement?.blur(); });
    const el = await page.$('#' + id);
    await el.screenshot({ path: path.join(out, name) });
  }
  await b.type(page, 'Form1-Edit1', '90');
  await b.pick(page, 'Form1-ComboBox2', '128');
  await b.type(page, 'Form1-Edit3', '700');
  await shoot('Form1', 'lumeto-web-it.png');
  await b.pick(page, 'Form1-ComboBox1', 'English');
  await shoot('Form1', 'lumeto-web-en.png');
  await page.click('#Form1-Button4');
  await page.waitForSelector('#Form2:not([hidden])');
  await shoot('Form2', 'lumeto-web-tuning.png');
} finally {
  await browser.close();
  fs.rmSync(copy.dir, { recursive: true, force: true });
}
