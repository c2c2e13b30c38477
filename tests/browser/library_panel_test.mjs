// The page's Library panel in Debian's chromium: a small library made with
// `cutting-host library add`, listed with thumbnails, filtered, opened in
// the workbench, ranked and sorted by brightness.
//
//   node library_panel_test.mjs --host build/default/bin/cutting-host \
//        --plugins build/default/plugins --designs tests/host/library/fixtures
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

function option(name) {
  const index = process.argv.indexOf(`--${name}`);
  if (index < 0 || index + 1 >= process.argv.length) throw new Error(`--${name} is missing`);
  return process.argv[index + 1];
}

const host = option('host');
const pluginFolder = option('plugins');
const designs = option('designs');
const scratch = mkdtempSync(path.join(tmpdir(), 'library-panel-'));
const library = path.join(scratch, 'library.sqlite');
let server;
let context;
let page;
let baseUrl;

before(async () => {
  execFileSync(host, ['library', 'add', designs, '--library', library], { stdio: 'ignore' });
  baseUrl = await new Promise((resolve, reject) => {
    server = spawn(host, ['serve', '--port', '0', '--plugins', pluginFolder, '--library', library],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    const timer = setTimeout(() => reject(new Error(`no URL from the server: ${output}`)), 10000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /open (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (match) { clearTimeout(timer); resolve(match[1]); }
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${output}`)));
  });
  context = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1400, height: 1000 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-sync',
      '--enable-unsafe-swiftshader'],
  });
  page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (error) => console.log(`# page error: ${error.message}`));
});

after(async () => {
  await context?.close();
  server?.kill();
  rmSync(scratch, { recursive: true, force: true });
});

const titles = () => page.locator('#library-list .library-title').allTextContents();

test('the panel lists the designs with their thumbnails', async () => {
  await page.goto(baseUrl);
  await page.locator('#library').waitFor({ state: 'visible' });
  await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 2);
  assert.deepEqual(await titles(), ['Long block for the library tests', 'Square step for the library tests']);
  assert.match(await page.locator('#library-count').textContent(), /2 of 2 designs/);
  const loaded = await page.locator('#library-list img').evaluateAll(
    (images) => images.map((image) => image.complete && image.naturalWidth === 96));
  assert.deepEqual(loaded, [true, true]);
});

test('typing and choosing a shape filter the list', async () => {
  await page.locator('#library-text').fill('square');
  await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 1);
  assert.deepEqual(await titles(), ['Square step for the library tests']);
  await page.locator('#library-text').fill('');
  await page.locator('#library-shape').selectOption('rectangle');
  await page.waitForFunction(() => document.querySelector('#library-list .library-title')?.textContent.startsWith('Long'));
  assert.deepEqual(await titles(), ['Long block for the library tests']);
  await page.locator('#library-shape').selectOption('');
  await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 2);
});

test('Open shows the design in the workbench', async () => {
  await page.getByRole('button', { name: 'Open Long block for the library tests' }).click();
  await page.locator('#design-facets').waitFor({ state: 'visible' });
  await page.waitForFunction(() => document.querySelector('#design-title')?.textContent.includes('Long block'));
  assert.equal(await page.locator('#parameters-title').textContent(), 'Facets');
  assert.match(await page.locator('#cutting').textContent(), /long-block\.asc/);
});

test('Rank sorts by brightness in the chosen material', async () => {
  await page.locator('#library-rank').click();
  await page.waitForFunction(() => /ISO/.test(document.querySelector('#library-list')?.textContent || ''));
  assert.equal(await page.locator('#library-sort').inputValue(), 'iso');
  const isos = (await page.locator('#library-list small').allTextContents())
    .map((text) => Number(/ISO ([\d.]+)/.exec(text)[1]));
  assert.equal(isos.length, 2);
  assert.ok(isos[0] >= isos[1], `brightest first: ${isos}`);
});

test('a binary design in the library shows its thumbnail and opens', async () => {
  const gem = path.join(scratch, 'oval.gem');
  execFileSync(host, ['export', path.join(pluginFolder, 'Lirento.so'), '-o', gem], { stdio: 'ignore' });
  execFileSync(host, ['library', 'add', gem, '--library', library], { stdio: 'ignore' });
  await page.locator('#library-text').fill('Lirento');
  await page.waitForFunction(() => document.querySelectorAll('#library-list li').length === 1);
  const [title] = await titles();
  await page.waitForFunction(() => {
    const image = document.querySelector('#library-list img');
    return image?.complete && image.naturalWidth === 96;
  });
  await page.getByRole('button', { name: `Open ${title}` }).click();
  await page.waitForFunction((shown) => document.querySelector('#design-title')?.textContent.includes(shown), title);
  assert.match(await page.locator('#cutting').textContent(), /oval\.gem/);
  assert.equal(await page.locator('#facet-table tbody tr').count() > 0, true);
});
