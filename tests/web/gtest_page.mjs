// SPDX-License-Identifier: MIT
// Runs a GoogleTest program made into a page in headless Chromium: its output is the page's
// console, and the exit code its own.
// usage: node gtest_page.mjs path/to/tests.html
import * as b from './browser.mjs';

const [built] = process.argv.slice(2);
const browser = await b.launch();
const copy = b.pageCopy(built);
let code = 1;
try {
  const context = await b.openContext(browser);
  const page = await b.newTab(context, { width: 800, height: 600 });
  const done = new Promise(resolve => {
    page.on('console', m => {
      const text = m.text();
      const end = /^LUMETO-TESTS-DONE (\d+)/.exec(text);
      if (end) resolve(Number(end[1]));
      else console.log(text);
    });
    page.on('pageerror', e => { console.log('page error: ' + e.message); resolve(1); });
  });
  await page.goto(copy.url, { waitUntil: 'load' });
  code = await Promise.race([done, b.sleep(120000).then(() => { console.log('the tests did not end'); return 1; })]);
} finally {
  await browser.close();
}
process.exit(code);
