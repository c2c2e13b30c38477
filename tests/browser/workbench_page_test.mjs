// The page of cutting-host serve in Debian's chromium, used as a designer
// uses it: it starts the server on an ephemeral port of 127.0.0.1, opens the
// page headless and checks what a person sees after each action.
//
//   node workbench_page_test.mjs --host build/default/bin/cutting-host \
//        --plugins build/default/plugins --artefacts build/default/artefacts
//
// Screenshots go to the artefacts folder. The latencies of an edit and of a
// light view are printed, not asserted.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os, { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

function option(name) {
  const index = process.argv.indexOf(`--${name}`);
  if (index < 0 || index + 1 >= process.argv.length) throw new Error(`--${name} is missing`);
  return process.argv[index + 1];
}

const host = option('host');
const pluginFolder = option('plugins');
const artefacts = option('artefacts');
mkdirSync(artefacts, { recursive: true });

let server;
let baseUrl;
let context;
let page;
let profile;
const latencies = { slider: [], field: [], keyboard: [], inPage: [], light: [], editToLight: [], lightSplits: [] };

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(host, ['serve', '--port', '0', '--plugins', pluginFolder], { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    const timer = setTimeout(() => reject(new Error(`no URL from the server: ${output}`)), 10000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /open (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${output}`)));
  });
}

before(async () => {
  baseUrl = await startServer();
  profile = mkdtempSync(path.join(tmpdir(), 'workbench-chromium-'));
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1400, height: 850 },
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
    ],
  });
  page = context.pages()[0] || await context.newPage();
  page.on('pageerror', (error) => console.log(`# page error: ${error.message}`));
});

after(async () => {
  await context?.close();
  server?.kill();
  if (profile) rmSync(profile, { recursive: true, force: true });
  const median = (list) => {
    if (list.length === 0) return 'n/a';
    const sorted = [...list].sort((a, b) => a - b);
    return `${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms (median of ${list.length}, max ${sorted[sorted.length - 1].toFixed(1)} ms)`;
  };
  console.log(`# latency, edit to the redrawn stone with verdict and measures, timed in the page: ${median(latencies.inPage)}`);
  console.log('# latency, the same seen from the test driver (adds its own round trips to the browser):');
  console.log(`#   slider drag: ${median(latencies.slider)}`);
  console.log(`#   typed value: ${median(latencies.field)}`);
  console.log(`#   arrow key on a slider: ${median(latencies.keyboard)}`);
  console.log(`# latency, light view at 256 x 256, from the request to the picture shown, timed in the page: ${median(latencies.light)}`);
  console.log(`# latency, edit to its new light picture at 256 x 256 on screen, timed in the page: ${median(latencies.editToLight)}`);
  console.log(`#   load average meanwhile: ${os.loadavg().map((l) => l.toFixed(1)).join(', ')} (1, 5, 15 min) on ${os.cpus().length} cores`);
  console.log('#   where a full picture\'s milliseconds went (medians; request: the round trip less the server\'s trace and PNG encoding):');
  for (const phase of ['request', 'trace', 'png', 'decode', 'draw']) {
    console.log(`#     ${phase}: ${median(latencies.lightSplits.map((split) => split[phase]))}`);
  }
});

const field = (key) => page.locator(`input[type=number][data-key="${key}"]`);
const slider = (key) => page.locator(`input[type=range][data-key="${key}"]`);
const weight = () => page.locator('tr.weight td').textContent();
const verdict = () => page.locator('#verdict').textContent();
const rendered = () => page.locator('#view').evaluate((view) => Number(view.dataset.rendered || 0));

async function open(query = '') {
  if (page.url().startsWith(baseUrl)) {
    latencies.inPage.push(...await page.evaluate(() => window.workbenchTimings?.editToScreenMs ?? []));
  }
  await page.goto(`${baseUrl}${query}`);
  await page.waitForFunction(() => Number(document.getElementById('view').dataset.rendered || 0) >= 1);
  await page.waitForFunction(() => !document.querySelector('tr.weight td')?.textContent.startsWith('…'));
}

// Waits until a stone newer than `before` is drawn; returns the milliseconds taken since `start`.
async function nextStone(before, start) {
  await page.waitForFunction((n) => Number(document.getElementById('view').dataset.rendered) > n, before);
  return performance.now() - start;
}

// The 3-D view as a screenshot shows it.
const viewShot = () => page.locator('#view canvas').screenshot();

// Waits until the 3-D view looks different from `before`; returns the milliseconds taken since `start`.
async function viewChanged(before, start, what) {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (!(await viewShot()).equals(before)) return performance.now() - start;
    await page.waitForTimeout(50);
  }
  throw new Error(`the 3-D view did not change after ${what}`);
}

async function type(key, value) {
  await field(key).fill(String(value));
  await field(key).press('Enter');
}

// How many pixels of the canvas, as a screenshot shows it, are not the background.
async function stonePixels() {
  const png = await page.locator('#view canvas').screenshot();
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context2d = canvas.getContext('2d');
    context2d.drawImage(image, 0, 0);
    const { data } = context2d.getImageData(0, 0, image.width, image.height);
    const [r0, g0, b0] = [data[0], data[1], data[2]];  // a corner shows the background
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (Math.abs(data[i] - r0) + Math.abs(data[i + 1] - g0) + Math.abs(data[i + 2] - b0) > 30) count += 1;
    }
    return { count, total: data.length / 4 };
  }, png.toString('base64'));
}

test('the page loads with the default oval drawn', async () => {
  await open();
  assert.equal(await verdict(), 'accepted');
  assert.equal(await page.locator('#plugin').inputValue(), 'Lirento');
  const { count, total } = await stonePixels();
  assert.ok(count > total * 0.05, `the stone covers ${count} of ${total} pixels`);
  assert.match(await weight(), /^\d+\.\d{3} ct$/);
  await page.waitForFunction(() => document.getElementById('drawing').naturalWidth > 0);
  await page.screenshot({ path: path.join(artefacts, 'workbench-lirento.png') });
});

test('moving the table slider updates the verdict, the weight and the mesh', async () => {
  await open();
  const weightBefore = await weight();
  const tableBefore = Number(await field('table').inputValue());
  const box = await slider('table').boundingBox();
  for (const fraction of [0.45, 0.5, 0.55]) {
    const before = await viewShot();
    const start = performance.now();
    await page.mouse.move(box.x + box.width * (fraction - 0.05), box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * fraction, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    latencies.slider.push(await viewChanged(before, start, 'a drag of the table slider'));
  }
  await page.waitForFunction(() => document.querySelector('tr.weight td').dataset.measure === 'weight');
  const tableAfter = Number(await field('table').inputValue());
  assert.notEqual(tableAfter, tableBefore);
  assert.notEqual(await weight(), weightBefore);
  assert.match(await verdict(), /accepted|rejected/);
  // The stone catches up with the slider: its measured table is the slider's.
  await page.waitForFunction((t) => {
    const row = [...document.querySelectorAll('#measures tr')].find((tr) => tr.textContent.startsWith('Table'));
    return Math.abs(parseFloat(row.querySelector('td').textContent) - t) < 0.1;
  }, tableAfter);
  assert.match(page.url(), /set=table%3D/);
});

test('a value the plug-in rejects shows "rejected", keeps the last stone and undo restores it', async () => {
  await open();
  const weightBefore = await weight();
  await type('square-table', 0.5);
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'rejected');
  assert.ok(await page.locator('#rejected-note').isVisible());
  assert.ok(await page.locator('#view').evaluate((view) => view.classList.contains('greyed')));
  const { count, total } = await stonePixels();
  assert.ok(count > total * 0.05, 'the last accepted stone stays in view');
  assert.equal(await weight(), weightBefore, 'the measures of the last accepted stone stay');
  assert.ok(await page.locator('#optimise').isDisabled(), 'a rejected stone cannot be optimised');
  await page.screenshot({ path: path.join(artefacts, 'workbench-rejected.png') });

  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'accepted');
  assert.equal(Number(await field('square-table').inputValue()), 0);
  assert.ok(!(await page.locator('#rejected-note').isVisible()));
  assert.doesNotMatch(page.url(), /square-table/);

  await page.locator('#redo').click();
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'rejected');
  await page.locator('#undo-rejected').click();
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'accepted');
});

test('editing total height % changes the crown and pavilion as the plug-in solves', async () => {
  await open();
  const crownBefore = Number(await field('crown-height').inputValue());
  const pavilionBefore = Number(await field('pavilion-height').inputValue());
  const before = await rendered();
  const start = performance.now();
  await type('total-height-pct', 70);
  latencies.field.push(await nextStone(before, start));
  await page.waitForFunction(() => Math.abs(parseFloat(
    [...document.querySelectorAll('#measures tr')].find((tr) => tr.textContent.startsWith('Total depth')).querySelector('td').textContent) - 70) < 0.5);
  const crownAfter = Number(await field('crown-height').inputValue());
  const pavilionAfter = Number(await field('pavilion-height').inputValue());
  assert.ok(crownAfter !== crownBefore || pavilionAfter !== pavilionBefore, 'crown or pavilion follows');
  assert.equal(Number(await field('total-height-pct').inputValue()), 70);
});

test('a downloaded .obj reads back with the right vertex count', async () => {
  await open();
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('button[data-format="obj"]').click()]);
  assert.match(download.suggestedFilename(), /\.obj$/);
  const text = readFileSync(await download.path(), 'utf8');
  const vertices = text.split('\n').filter((line) => line.startsWith('v ')).length;
  assert.equal(vertices, 153);
});

test('the URL round trip restores the same stone', async () => {
  await open();
  await type('table', 57);
  await page.waitForFunction(() => /table%3D57/.test(window.location.search));
  await type('crown-angle', 36);
  await page.waitForFunction(() => /crown-angle%3D36/.test(window.location.search) && document.getElementById('verdict').textContent !== '…');
  await page.waitForTimeout(300);
  const url = page.url();
  const values = await page.locator('input[type=number]').evaluateAll((inputs) => inputs.map((i) => i.value));
  const weightThere = await weight();
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForFunction(() => Number(document.getElementById('view').dataset.rendered || 0) >= 1);
  assert.deepEqual(await second.locator('input[type=number]').evaluateAll((inputs) => inputs.map((i) => i.value)), values);
  assert.equal(await second.locator('tr.weight td').textContent(), weightThere);
  await second.close();
});

test('the box plug-in works too', async () => {
  await open();
  await page.locator('#plugin').selectOption('Tavolet');
  await page.waitForFunction(() => /plugin=Tavolet/.test(window.location.search) && document.querySelectorAll('input[type=number]').length === 3);
  await page.waitForFunction(() => Number(document.getElementById('view').dataset.rendered || 0) >= 1);
  const weightBefore = await weight();
  await type('diameter', 8);
  await page.waitForFunction((w) => document.querySelector('tr.weight td').textContent !== w, weightBefore);
  assert.equal(await verdict(), 'accepted');
  const { count, total } = await stonePixels();
  assert.ok(count > total * 0.02, `the box covers ${count} of ${total} pixels`);
  await page.screenshot({ path: path.join(artefacts, 'workbench-tavolet.png') });
});

test('a slider is used with the keyboard alone', async () => {
  await open();
  await page.locator('body').click({ position: { x: 5, y: 840 } });
  let reached = false;
  for (let i = 0; i < 80 && !reached; i++) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement?.dataset.key === 'table' && document.activeElement.type === 'range');
  }
  assert.ok(reached, 'Tab reaches the table slider');
  const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.notEqual(outline, 'none', 'the focus is visible');
  const values = [Number(await field('table').inputValue())];
  for (let i = 0; i < 5; i++) {
    const before = await rendered();
    const start = performance.now();
    await page.keyboard.press('ArrowRight');
    latencies.keyboard.push(await nextStone(before, start));
    values.push(Number(await field('table').inputValue()));
  }
  assert.ok(values[5] > values[0], `${values[0]} -> ${values[5]}`);
  // Each key press is one step of the history.
  await page.keyboard.press('Control+z');
  await page.waitForFunction((t) => Number(document.querySelector('input[type=number][data-key="table"]').value) === t, values[4]);
  latencies.inPage.push(...await page.evaluate(() => window.workbenchTimings.editToScreenMs));
  await page.screenshot({ path: path.join(artefacts, 'workbench-keyboard.png') });
});

// The face-up picture once it shows the trace asked for with `tilt` ("10 x").
async function lightShown(tilt) {
  await page.waitForFunction((t) => {
    const image = document.getElementById('light-image');
    return image.dataset.tilt === t && image.src.startsWith('data:image/png;base64,') && image.complete;
  }, tilt);
  return page.locator('#light-image').evaluate((image) => ({
    src: image.src, alt: image.alt, naturalWidth: image.naturalWidth, naturalHeight: image.naturalHeight,
  }));
}

test('the light panel shows the stone face-up with its figures, and tilting it changes the picture', async () => {
  await open();
  const level = await lightShown('0 x');
  assert.ok(level.src.length > 'data:image/png;base64,'.length + 100);
  assert.equal(level.naturalWidth, 256);
  assert.equal(level.naturalHeight, 256);
  assert.match(level.alt, /face-up/);
  for (const key of ['iso', 'cos', 'sc2', 'table-iso', 'leakage', 'head', 'fire', 'dropped']) {
    const text = await page.locator(`td[data-figure="${key}"]`).textContent();
    assert.match(text, /^\d+\.\d %$/, `${key}: ${text}`);
    assert.ok(Number.parseFloat(text) <= 100, `${key}: ${text}`);
  }
  assert.match(await page.locator('td[data-figure="bow-tie"]').textContent(), /^-?\d+\.\d pt$/);

  // The tilt slider with the keyboard: End takes it to +30°.
  await page.locator('#light-tilt').focus();
  await page.keyboard.press('End');
  assert.equal(await page.locator('#light-tilt-value').textContent(), '30°');
  const tilted = await lightShown('30 x');
  assert.notEqual(tilted.src, level.src);
  assert.equal(tilted.naturalWidth, 256);

  // The other views and the other axis, each one trace at 256 x 256.
  await page.locator('#light-axis').selectOption('y');
  await lightShown('30 y');
  for (const view of ['colour', 'angle', 'leak', 'light']) {
    await page.locator('#light-view').selectOption(view);
    await page.waitForFunction((v) => document.getElementById('light-image').alt.includes(
      { colour: 'fire', angle: 'came from', leak: 'lost', light: 'uniform sky' }[v]), view);
  }
  for (const degrees of [-20, -10, 0]) {
    await page.locator('#light-tilt').fill(String(degrees));
    await lightShown(`${degrees} y`);
  }
  await page.screenshot({ path: path.join(artefacts, 'workbench-light.png') });
  latencies.light.push(...await page.evaluate(() => window.workbenchTimings.lightMs));
});

test('in a narrow window the light panel puts its controls under the picture, none cut off or spilling out of its column', async () => {
  await page.setViewportSize({ width: 1024, height: 768 });
  try {
    await open();
    await lightShown('0 x');
    // Each control, scrolled to, lies within the middle column: what the
    // column cannot hold scrolls inside it rather than over what follows.
    for (const selector of ['#light-view', '#light-axis', '#light-figures', '#optimise']) {
      const control = page.locator(selector);
      await control.scrollIntoViewIfNeeded();
      const stage = await page.locator('.stage').boundingBox();
      const box = await control.boundingBox();
      assert.ok(box.x >= stage.x - 1 && box.x + box.width <= stage.x + stage.width + 1,
        `${selector} spans x ${box.x}..${box.x + box.width}, the column ${stage.x}..${stage.x + stage.width}`);
      assert.ok(box.y >= stage.y - 1 && box.y + box.height <= stage.y + stage.height + 1,
        `${selector} spans y ${box.y}..${box.y + box.height}, the column ${stage.y}..${stage.y + stage.height}`);
    }
    const figures = await page.locator('#light-figures').boundingBox();
    const image = await page.locator('#light-image').boundingBox();
    assert.ok(figures.y >= image.y + image.height, 'the figures sit under the picture');
    assert.equal(image.width, 256);
    await page.screenshot({ path: path.join(artefacts, 'workbench-narrow.png') });
  } finally {
    await page.setViewportSize({ width: 1400, height: 850 });
  }
});

test('the look view and its rocking movie show under two lightings, unlike the light view', async () => {
  await open();
  await lightShown('0 x');
  const lightShot = await page.locator('#light-image').screenshot();
  await page.locator('#light-view').selectOption('look');
  assert.ok(await page.locator('#light-rock').isVisible());
  const shots = [];
  for (const lighting of ['tent', 'room']) {
    await page.locator('#light-lighting').selectOption(lighting);
    await page.waitForFunction((l) => {
      const image = document.getElementById('light-image');
      return (image.dataset.view || '').startsWith(`look ${l}`) && image.complete;
    }, lighting);
    assert.ok(await page.locator('#light-movie-figure').isHidden(), 'a new lighting drops the old movie');
    const still = await page.locator('#light-image').screenshot();
    assert.notDeepEqual(still, lightShot, `the look under the ${lighting} lighting is not the light view`);
    // The smooth picture brings scintillation and contrast (under the room whatever the lighting).
    const scintillation = page.locator('td[data-figure="look-scintillation"]');
    await page.waitForFunction(() => /\d/.test(document.querySelector('td[data-figure="look-scintillation"]')?.textContent ?? ''),
      null, { timeout: 60000 });
    assert.match(await scintillation.textContent(), /^\d+\.\d \/°\/cm²$/);
    assert.match(await page.locator('td[data-figure="look-contrast"]').textContent(), /^\d+\.\d L\*$/);
    await page.locator('#light-rock').click();
    await page.waitForFunction((l) => {
      const movie = document.getElementById('light-movie');
      return movie.dataset.lighting === l && movie.src.startsWith('data:image/webp;base64,') && movie.complete
        && movie.naturalWidth > 0;
    }, lighting, { timeout: 60000 });
    assert.ok(await page.locator('#light-movie').isVisible());
    assert.match(await page.locator('#light-movie').getAttribute('alt'), new RegExp(`rocking .* ${lighting} lighting`));
    const movieShot = await page.locator('#light-movie').screenshot();
    assert.notDeepEqual(movieShot, lightShot);
    shots.push(still);
  }
  assert.notDeepEqual(shots[0], shots[1], 'the tent and the spotlit room look different');
  await page.screenshot({ path: path.join(artefacts, 'workbench-look-movie.png') });
  await page.locator('#light-view').selectOption('light');
  assert.ok(await page.locator('#light-movie-figure').isHidden());
});

test('the light follows a drag with small traces and is traced in full once the value settles', async () => {
  await open();
  await lightShown('0 x');
  // Typed values, each a final edit: the page times each from its input event to its full picture.
  for (const table of [55, 57, 59, 61, 56, 58, 60]) {
    const count = await page.evaluate(() => window.workbenchTimings.editToLightMs.length);
    await type('table', table);
    await page.waitForFunction((n) => window.workbenchTimings.editToLightMs.length > n
      && document.getElementById('light-image').dataset.size === '256', count);
  }

  const box = await slider('table').boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * 0.55, y);
  await page.mouse.down();
  let followed = false;
  for (let step = 1; step <= 20 && !followed; step++) {
    await page.mouse.move(box.x + box.width * (0.55 + step * 0.003), y);
    followed = await page.waitForFunction(() => document.getElementById('light-image').dataset.size === '64',
      null, { timeout: 250 }).then(() => true, () => false);
  }
  assert.ok(followed, 'a small trace follows the drag');
  await page.mouse.up();
  await page.waitForFunction(() => document.getElementById('light-image').dataset.size === '256');
  latencies.editToLight.push(...await page.evaluate(() => window.workbenchTimings.editToLightMs));
  latencies.lightSplits.push(...await page.evaluate(() => window.workbenchTimings.lightSplits));
});

const tolkowskyPath = new URL('../host/designs/fixtures/tolkowsky.asc', import.meta.url).pathname;

// Opens a design file with the Open design button, as a person picks one.
async function chooseFile(filePath) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('#open-design').click()]);
  await chooser.setFiles(filePath);
}

// Drops a file on the page, as from a file manager.
async function dropFile(name, text) {
  const dataTransfer = await page.evaluateHandle(([fileName, content]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], fileName, { type: 'text/plain' }));
    return transfer;
  }, [name, text]);
  await page.dispatchEvent('#view', 'dragover', { dataTransfer });
  await page.dispatchEvent('#view', 'drop', { dataTransfer });
}

// The facet table's rows as a person reads them: the tier cell's text, each
// cell's field value,
// then its meet points and note from the row under it.
const facetRows = () => page.locator('#facet-table tbody tr[data-tier]').evaluateAll((trs) => trs.map((tr) =>
  [...tr.children, ...tr.nextElementSibling.children].map((cell) => cell.querySelector('input')?.value ?? cell.textContent)));

// The figures the light panel shows, as it prints them, by key.
const shownFigures = () => page.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#light-figures td[data-figure]')].map((td) => [td.dataset.figure, td.textContent])));

// The figures /api/light gives for `body` (a design and its tier edits), as
// the light panel prints them.
async function expectedFigures(body) {
  return page.evaluate(async (request) => {
    const response = await fetch('/api/light', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...request, size: 256, tilt: 0, tilt_axis: 'x', views: ['light'] }),
    });
    const { figures } = await response.json();
    const units = { 'bow-tie': 'pt' };
    return Object.fromEntries(Object.entries(figures).filter(([, v]) => typeof v === 'number')
      .map(([key, value]) => [key, `${value.toFixed(1)} ${units[key] ?? '%'}`]));
  }, body);
}

// Waits until the light picture differs from `before` and is a full trace
// whose figures are those of `body`, traced by /api/light on its own.
async function lightOf(body, before) {
  const expected = await expectedFigures(body);
  const keys = ['iso', 'cos', 'sc2', 'leakage', 'head', 'fire', 'bow-tie'].filter((key) => key in expected);
  assert.ok(keys.length >= 5, `figures from /api/light: ${JSON.stringify(expected)}`);
  await page.waitForFunction(([previous, wanted]) => {
    const image = document.getElementById('light-image');
    if (image.src === previous || image.dataset.size !== '256' || !image.complete) return false;
    return Object.entries(wanted).every(([key, text]) =>
      document.querySelector(`#light-figures td[data-figure="${key}"]`)?.textContent === text);
  }, [before, Object.fromEntries(keys.map((key) => [key, expected[key]]))], { timeout: 30000 })
    .catch(async (error) => {
      throw new Error(`the light panel does not show the design's own light: ${error.message}\n`
        + `shown ${JSON.stringify(await shownFigures())}, /api/light ${JSON.stringify(expected)}`);
    });
}

const lightSource = () => page.locator('#light-image').evaluate((image) => image.src);

// What the page shows once the Tolkowsky design is open: its facet table in
// place of the sliders, a new stone in 3-D, its measures, light, drawing and
// diagram. `lightBefore` is the light picture on screen before it opened.
async function tolkowskyShown(viewBefore, lightBefore) {
  await page.waitForFunction(() => !document.getElementById('design-facets').hidden
    && document.querySelectorAll('#facet-table tbody tr').length > 0);
  await viewChanged(viewBefore, performance.now(), 'opening a design');
  assert.ok(await page.locator('#parameters').isHidden(), 'the sliders give way to the facet table');
  assert.match(await page.locator('#design-title').textContent(), /^Tolkowsky round brilliant.*\(tolkowsky\.asc\)$/);
  assert.match(await page.locator('#design-note').textContent(), /cannot hold a whole file/);
  assert.match(await page.locator('#design-gear').textContent(), /^Gear 96; 8-fold symmetry with mirror$/);
  const rows = await facetRows();
  assert.deepEqual(rows.map(([tier]) => tier.split(/[a-z ]/)[0]), ['P1', 'P2', 'G1', 'C1', 'C2', 'C3', 'T'],
    'the tiers in the file\'s order');
  const crown = rows.find(([tier]) => tier.startsWith('C1'));
  assert.equal(crown[0], 'C1crown main');
  assert.equal(crown[1], '34.5');
  assert.equal(crown[2], '0.58590551');
  assert.equal(crown[3], '96, 12, 24, 36, 48, 60, 72, 84');
  assert.equal(crown[4], 'meet G1Meet the girdle', 'its meet points, then the designer\'s note');
  assert.match(await page.locator('#facet-table tr[data-tier="C2"]').getAttribute('title'),
    /C2: star, line 11 of the file\n8 facets at [\d.]+ mm from the centre\nMeet points: meet .*\nDesigner's note: Meet C1 at the table line/);
  assert.match(page.url(), /\?design=tolkowsky\.asc$/);
  await page.waitForFunction(() => [...document.querySelectorAll('#measures tr')]
    .some((tr) => tr.textContent.startsWith('Table') && Math.abs(parseFloat(tr.querySelector('td').textContent) - 53) < 1));
  // A new picture, and the file's own light: not the plug-in's stone still on screen.
  await lightOf({ design: readFileSync(tolkowskyPath, 'utf8') }, lightBefore);
  assert.doesNotMatch(await page.locator('#light-status').textContent(), /No light/);
  await page.waitForFunction(() => document.getElementById('drawing').naturalWidth > 0);
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.locator('button[data-format="diagram"]').click()]);
  assert.match(download.suggestedFilename(), /^Tolkowsky.*-diagram\.svg$/);
}

test('a design file opens from the button and by a drop, and shows its facets, stone, light and downloads', async () => {
  await open();
  let light = (await lightShown('0 x')).src;
  let before = await viewShot();
  await chooseFile(tolkowskyPath);
  await tolkowskyShown(before, light);
  assert.ok(await page.locator('#optimise').isHidden(), 'a design file has no parameters to optimise');
  await page.screenshot({ path: path.join(artefacts, 'workbench-design.png') });

  // Another material keeps the design open.
  await page.locator('#material').selectOption('sapphire');
  await page.waitForFunction(() => /material=sapphire/.test(window.location.search));
  assert.ok(await page.locator('#design-facets').isVisible());

  await open();
  light = (await lightShown('0 x')).src;
  before = await viewShot();
  await dropFile('tolkowsky.asc', readFileSync(tolkowskyPath, 'utf8'));
  await tolkowskyShown(before, light);

  // A reload cannot bring the file back, and the page says so.
  await open('?design=tolkowsky.asc');
  assert.match(await page.locator('#status').textContent(), /cannot travel in the page's address: open tolkowsky\.asc again/);
  await dropFile('tolkowsky.asc', readFileSync(tolkowskyPath, 'utf8'));
  await page.waitForFunction(() => !document.getElementById('design-facets').hidden);

  // Choosing a plug-in closes the design.
  await page.locator('#plugin').selectOption('Lirento');
  await page.waitForFunction(() => document.getElementById('design-facets').hidden
    && /plugin=Lirento/.test(window.location.search));
  assert.ok(await page.locator('#parameters').isVisible());
});

// The facet table's C1 angle and indices once a design is open.
async function designShown(fileName) {
  await page.waitForFunction((name) => !document.getElementById('design-facets').hidden
    && document.getElementById('design-title').textContent.endsWith(`(${name})`)
    && document.querySelector('#facet-table input[data-tier="C1"][data-field="angle"]'), fileName);
  const value = (field) => page.locator(`#facet-table input[data-tier="C1"][data-field="${field}"]`).inputValue();
  return { angle: await value('angle'), indices: await value('index') };
}

async function weightShown() {
  await page.waitForFunction(() => [...document.querySelectorAll('#measures tr')].some((tr) => tr.textContent.startsWith('Weight')));
  return page.locator('#measures tr.weight').textContent();
}

test('a binary design opens like its text, downloads as .gem, and the material list follows its index', async () => {
  const gemPath = path.join(artefacts, 'tolkowsky.gem');
  execFileSync(host, ['export', tolkowskyPath, '-o', gemPath]);
  await open();
  await lightShown('0 x');
  const before = await viewShot();
  await chooseFile(gemPath);
  const crown = await designShown('tolkowsky.gem');
  await viewChanged(before, performance.now(), 'opening a binary design');
  assert.equal(crown.angle, '34.5');
  assert.deepEqual(crown.indices.split(/[\s,]+/).map(Number).sort((a, b) => a - b), [12, 24, 36, 48, 60, 72, 84, 96]);
  assert.equal(await page.locator('#material').inputValue(), 'diamond');
  assert.match(await weightShown(), /diamond/);
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('button[data-format="gem"]').click()]);
  assert.match(download.suggestedFilename(), /^Tolkowsky.*\.gem$/);

  // A file at quartz's index is quartz; one at no catalogue material's has no known weight.
  const text = readFileSync(tolkowskyPath, 'utf8');
  await dropFile('quartz.asc', text.replace(/\nI 2\.417/, '\nI 1.544'));
  await designShown('quartz.asc');
  await page.waitForFunction(() => document.getElementById('material').value === 'quartz');
  await page.waitForFunction(() => /quartz/.test(document.querySelector('#measures tr.weight')?.textContent || ''));
  await dropFile('unknown.asc', text.replace(/\nI 2\.417/, '\nI 1.9'));
  await designShown('unknown.asc');
  await page.waitForFunction(() => /density unknown/.test(document.querySelector('#measures tr.weight')?.textContent || ''));
  assert.match(await page.locator('#material option:checked').textContent(), /density unknown/);
  await page.screenshot({ path: path.join(artefacts, 'workbench-binary-design.png') });
});

// The measure the page shows under `name`, as a number.
const measure = (name) => page.evaluate((label) => {
  const row = [...document.querySelectorAll('#measures tr')].find((tr) => tr.querySelector('th')?.textContent === label);
  return row ? Number.parseFloat(row.querySelector('td').textContent) : Number.NaN;
}, name);

test('a tier\'s angle edited in the facet table re-cuts the stone; measures and light follow; undo and redo', async () => {
  await open();
  let light = (await lightShown('0 x')).src;
  let before = await viewShot();
  await chooseFile(tolkowskyPath);
  await tolkowskyShown(before, light);
  const text = readFileSync(tolkowskyPath, 'utf8');
  const crownAngle = page.locator('#facet-table input[data-tier="C1"][data-field="angle"]');
  const original = { crown: await measure('Crown angle'), height: await measure('Crown height'), weight: await weight() };
  assert.equal(original.crown, 34.5);

  // A steeper crown: the crown mains re-cut, the later crown tiers re-meet.
  before = await viewShot();
  light = await lightSource();
  await crownAngle.fill('37');
  await crownAngle.press('Enter');
  await page.waitForFunction(() => [...document.querySelectorAll('#measures tr')]
    .some((tr) => tr.textContent.startsWith('Crown angle') && tr.querySelector('td').textContent === '37.00 °'));
  await viewChanged(before, performance.now(), 'editing a tier\'s angle');
  // The measures are those of the re-met design, as /api/stone gives them.
  const edited = await page.evaluate(async (request) => {
    const response = await fetch('/api/stone', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(request),
    });
    return (await response.json()).measures;
  }, { design: text, tiers: ['C1:angle=37deg'] });
  assert.equal(await measure('Crown height'), Number(edited.crown_height_pct.toFixed(1)));
  assert.equal(await measure('Table'), Number(edited.table_pct.toFixed(1)));
  assert.notEqual(await measure('Crown height'), original.height);
  assert.equal(await weight(), `${edited.carats.toFixed(3)} ct`);
  assert.notEqual(await weight(), original.weight);
  assert.equal(await crownAngle.inputValue(), '37');
  await lightOf({ design: text, tiers: ['C1:angle=37deg'] }, light);
  assert.equal(await page.locator('#undo').isEnabled(), true);
  await page.screenshot({ path: path.join(artefacts, 'workbench-design-edited.png') });

  // Undo: the file's own stone, light and table again; redo: the edit again.
  light = await lightSource();
  await page.locator('#undo').click();
  await page.waitForFunction(() => document.querySelector('#facet-table input[data-tier="C1"][data-field="angle"]')?.value === '34.5');
  await page.waitForFunction(() => [...document.querySelectorAll('#measures tr')]
    .some((tr) => tr.textContent.startsWith('Crown angle') && tr.querySelector('td').textContent === '34.50 °'));
  assert.equal(await weight(), original.weight);
  await lightOf({ design: text }, light);
  await page.keyboard.press('Control+y');
  await page.waitForFunction(() => document.querySelector('#facet-table input[data-tier="C1"][data-field="angle"]')?.value === '37');

  // A value that is not a number is refused at once, and nothing changes.
  await crownAngle.fill('steep');
  await crownAngle.press('Enter');
  assert.match(await page.locator('#status').textContent(), /Tier C1: 'steep' is not a number/);
  assert.equal(await crownAngle.inputValue(), '37');
});

test('a file the reader refuses shows its message and changes nothing else', async () => {
  await open();
  await lightShown('0 x');
  const url = page.url();
  const weightBefore = await weight();
  const before = await viewShot();
  const hostile = 'GemCad 5.0\ng 96 0\nH <img src=x onerror="document.title=1">\na -40 1e999 0 n P1\n';
  await dropFile('hostile.asc', hostile);
  await page.waitForFunction(() => /line \d+:/.test(document.getElementById('status').textContent));
  assert.match(await page.locator('#status').textContent(), /^hostile\.asc: line 4: /);
  assert.equal(page.url(), url);
  assert.equal(await weight(), weightBefore);
  assert.ok(await page.locator('#parameters').isVisible());
  assert.ok(await page.locator('#design-facets').isHidden());
  assert.ok((await viewShot()).equals(before), 'the stone in view stays');
  assert.equal(await page.title(), 'Cutting workbench');
  await page.screenshot({ path: path.join(artefacts, 'workbench-refused-design.png') });
});

// Every number field's value, by parameter key.
const fieldValues = () => page.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('input[type=number][data-key]')].map((input) => [input.dataset.key, input.value])));

test('Optimise searches from the current stone, shows its progress, applies the result as one undo step', async () => {
  await open('?plugin=Lirento&cutting=1');
  await page.waitForFunction(() => !document.getElementById('optimise').disabled);
  const before = await fieldValues();
  const searchBefore = new URL(page.url()).search;

  // Started from the keyboard; while it runs the button is disabled and the progress shows.
  await page.locator('#optimise').focus();
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('optimise').disabled
    || /^Optimised|no better/.test(document.getElementById('optimise-status').textContent));
  const seen = new Set();
  const deadline = Date.now() + 240_000;  // a sanitizer build on a busy machine takes its time
  let status = '';
  while (Date.now() < deadline) {
    status = await page.locator('#optimise-status').textContent();
    seen.add(status);
    if (/^Optimised|no better|failed/.test(status)) break;
    await page.waitForTimeout(200);
  }
  assert.match(status, /^Optimised brightness: \d+\.\d % → \d+\.\d %/, `the result shows: ${status}`);
  assert.ok([...seen].some((text) => /^Optimising/.test(text)), `progress was shown: ${[...seen].join(' | ')}`);
  await page.waitForFunction((s) => window.location.search !== s, searchBefore);
  await page.waitForFunction(() => document.getElementById('verdict').textContent === 'accepted');
  const after = await fieldValues();
  assert.notDeepEqual(after, before, 'the result changed at least one field');
  assert.ok(!(await page.locator('#optimise').isDisabled()), 'the button is ready again');
  await page.screenshot({ path: path.join(artefacts, 'workbench-optimised.png') });

  // One undo step restores every field and the URL.
  await page.keyboard.press('Control+z');
  await page.waitForFunction((s) => window.location.search === s, searchBefore);
  await page.waitForFunction((b) => Object.entries(b).every(([key, value]) =>
    document.querySelector(`input[type=number][data-key="${key}"]`)?.value === value), before);
  assert.equal(await verdict(), 'accepted');
});

// The progress bar follows the server's answers: every fraction the server
// sends while the job runs is the bar's value, and the bar moves. Cancel
// cancels the job on the server. The search is made longer than the page's
// own budget so that it is still running when Cancel is pressed.
test('the optimisation progress follows the server and Cancel cancels the job', async () => {
  await open('?plugin=Lirento&cutting=1');
  await page.waitForFunction(() => !document.getElementById('optimise').disabled);
  const served = [];
  let jobPath = null;
  await page.route('**/api/optimize', async (route) => {
    const body = JSON.parse(route.request().postData());
    await route.continue({ postData: JSON.stringify({ ...body, starts: 1, evaluations: 400 }) });
  });
  await page.route('**/api/optimize/*', async (route) => {
    if (route.request().method() !== 'GET') return route.continue();
    jobPath = new URL(route.request().url()).pathname;
    const response = await route.fetch();
    const state = await response.json();
    served.push(state);
    return route.fulfill({ response, json: state });
  });
  try {
    await page.locator('#optimise').click();
    const bar = page.locator('#optimise-progress');
    const shown = [];
    const deadline = Date.now() + 60_000;
    while (Date.now() < deadline && new Set(shown).size < 3) {
      const last = served[served.length - 1];
      if (last?.state === 'running' && last.fraction > 0) {
        // The bar shows the fraction the server answered last, until the next answer.
        await page.waitForFunction((fraction) => {
          const progress = document.getElementById('optimise-progress');
          return progress && !progress.hidden && progress.offsetWidth > 0 && progress.value === fraction;
        }, last.fraction, { timeout: 5000 }).catch(async () => {
          const value = await bar.evaluate((b) => b.value).catch(() => 'no progress bar');
          if (served[served.length - 1] === last) {
            assert.fail(`the bar shows ${value}, the server answered ${last.fraction}`);
          }
        });
        if (served[served.length - 1] === last) shown.push(last.fraction);
      }
      assert.notEqual(last?.state, 'done', 'the search ended before it could be watched');
      await page.waitForTimeout(150);
    }
    assert.ok(new Set(shown).size >= 3, `the bar moved with the server's answers: ${shown.join(', ')}`);
    assert.ok(shown.every((fraction, i) => i === 0 || fraction >= shown[i - 1]), `never backwards: ${shown.join(', ')}`);
    assert.match(await page.locator('#optimise-status').textContent(), /^Optimising: evaluations \d+/);

    await page.locator('#optimise-cancel').click();
    await page.waitForFunction(() => document.getElementById('optimise-status').textContent === 'Optimisation cancelled.');
    assert.ok(await bar.isHidden(), 'the bar goes when the job is cancelled');
    assert.ok(!(await page.locator('#optimise').isDisabled()), 'the button is ready again');
    const state = await (await fetch(new URL(jobPath, baseUrl))).json();
    assert.equal(state.state, 'cancelled', JSON.stringify(state).slice(0, 200));
  } finally {
    await page.unroute('**/api/optimize');
    await page.unroute('**/api/optimize/*');
  }
});
