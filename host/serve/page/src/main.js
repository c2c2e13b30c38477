// The workbench page: choose a plug-in and cutting, shape the stone with the
// parameter panel, see it in 3-D with its verdict and measures, undo and
// redo, download it; or open a GemCad design file and see the same for it.
// Panels that show a stone take the server's stone answer (see
// docs/serve-api.md) in show(stone); a new panel adds itself to `panels` below.
import { designBody, getJson, postJson } from './api.js';
import { DesignPanel } from './design_panel.js';
import { LibraryPanel } from './library_panel.js';
import { designFromUrl, designToSearch, withEdit } from './design_state.js';
import { Downloads, Drawing } from './downloads.js';
import { DesignHistory } from './history.js';
import { LatestOnly } from './latest_only.js';
import { LightPanel } from './light_panel.js';
import { MeasuresPanel } from './measures_panel.js';
import { OptimisePanel } from './optimise_panel.js';
import { ParameterPanel } from './parameter_panel.js';
import { StoneView } from './stone_view.js';

const $ = (id) => document.getElementById(id);

const ui = {
  plugin: $('plugin'),
  cutting: $('cutting'),
  material: $('material'),
  undo: $('undo'),
  redo: $('redo'),
  verdict: $('verdict'),
  status: $('status'),
  view: $('view'),
  rejectedNote: $('rejected-note'),
};

const view = new StoneView(ui.view);
const measures = new MeasuresPanel($('measures'));
const drawing = new Drawing($('drawing'));
const designPanel = new DesignPanel({
  button: $('open-design'),
  input: $('design-file'),
  dropTarget: document.body,
  section: $('design-facets'),
  table: $('facet-table'),
  title: $('design-title'),
  gear: $('design-gear'),
  note: $('design-note'),
}, (file) => openFile(file), (message) => setStatus(message), (edit) => editTier(edit));
const library = new LibraryPanel({
  section: $('library'),
  text: $('library-text'),
  shape: $('library-shape'),
  lwFrom: $('library-lw-from'),
  lwTo: $('library-lw-to'),
  sort: $('library-sort'),
  descending: $('library-descending'),
  rank: $('library-rank'),
  count: $('library-count'),
  list: $('library-list'),
}, () => ui.material.value || 'diamond', (file) => openFile(file), (message) => setStatus(message));
let history = null;
let plugins = [];
let downloads = null;
let lastAccepted = null;
// How long edits take to reach the screen (read by the browser test):
// roundTripMs from request to the stone shown, editToScreenMs from the
// designer's input event to the stone drawn with its verdict and measures,
// lightMs from a light request to its face-up picture shown, editToLightMs
// from the designer's input event to the full light picture of the edit shown,
// and lightSplits where each full picture's milliseconds went.
const timings = { roundTripMs: [], editToScreenMs: [], lightMs: [], editToLightMs: [], lightSplits: [] };
window.workbenchTimings = timings;
const light = new LightPanel($('light'), timings);

// The optimiser's result becomes the design: one undo step, every field reset.
const optimiser = new OptimisePanel($('light'), () => history?.current, (from, edits) => {
  const design = { ...from, edits, editedAt: performance.now() };
  history.push(design);
  showDesign(design, true);
});

let requestedSearch = '';
let notice = '';  // shown once the next stone is on screen

const panel = new ParameterPanel($('parameters'), (edit, final) => {
  const base = history.current;
  const design = { ...base, edits: withEdit(base.edits, edit), editedAt: performance.now() };
  if (final) history.push(design); else history.replace(design);
  light.follow(design, final);
  // The end of a drag commits the design the drag already asked for.
  if (designToSearch(design) === requestedSearch) {
    updateHistoryButtons();
    return;
  }
  showDesign(design);
});

// A tier edit of a design file: one undo step, traced at once.
function editTier(edit) {
  const base = history.current;
  const design = { ...base, tiers: withEdit(base.tiers ?? [], edit), editedAt: performance.now() };
  history.push(design);
  light.follow(design, true);
  showDesign(design);
}

function setStatus(message) {
  ui.status.textContent = message;
}

function updateHistoryButtons() {
  ui.undo.disabled = !history.canUndo();
  ui.redo.disabled = !history.canRedo();
}

// Every panel that shows the current stone.
const panels = [
  {
    show(stone) {
      ui.verdict.textContent = stone.verdict;
      ui.verdict.className = `verdict ${stone.verdict}`;
      ui.view.classList.toggle('greyed', !stone.accepted);
      ui.rejectedNote.hidden = stone.accepted;
      panel.update(stone.parameters);
      if (stone.accepted) {
        lastAccepted = stone;
        view.show(stone.mesh);
      }
      measures.show(stone.accepted ? stone.measures : lastAccepted?.measures, !stone.accepted);
      downloads?.enable(stone.accepted);
      if (stone.accepted) drawing.refresh(history.current);
    },
  },
  {
    show(stone, design) {
      designPanel.show(stone, design.file?.name);
      $('design-meet').checked = design.meet !== false;
    },
  },
  { show(stone, design) { light.show(design, stone.accepted); } },
  {
    show(stone, design) {
      optimiser.show(stone);
      $('light').querySelector('.optimise').hidden = Boolean(design.file);  // no parameters to search
    },
  },
];

// Asks for the stone of a design; `resetFields` sets every field to the
// answer, the focused one too (after undo and redo).
const stoneRequests = new LatestOnly(async ({ design, resetFields }, overtaken) => {
  const started = performance.now();
  try {
    const response = await postJson('/api/stone', designBody(design));
    const stone = await response.json();
    if (overtaken()) return;  // a newer design is waiting; show that one
    if (resetFields) panel.reset(stone.parameters);
    for (const p of panels) p.show(stone, design);
    setStatus(notice);
    notice = '';
    const shown = performance.now();
    timings.roundTripMs.push(shown - started);
    if (design.editedAt !== undefined) timings.editToScreenMs.push(shown - design.editedAt);
    ui.view.dataset.design = designToSearch(design);
  } catch (error) {
    if (overtaken()) return;
    setStatus(error.message);
    // An edit the server cannot take is dropped: back to the design before it.
    if (design === history.current && history.canUndo()) {
      history.dropCurrent();
      notice = error.message;  // still shown when the design before it is back
      updateHistoryButtons();
      const back = history.current;
      requestedSearch = designToSearch(back);
      window.history.replaceState(null, '', requestedSearch);
      stoneRequests.request({ design: back, resetFields: true });
    } else if (design === history.current && design.edits?.length > 0) {
      // A link whose edits cannot be read: open the cutting's defaults, and say why.
      notice = `${error.message} (opened with the defaults)`;
      history = new DesignHistory({ ...design, edits: [] });
      showDesign(history.current, true);
    }
  }
});

function showDesign(design, resetFields = false) {
  requestedSearch = designToSearch(design);
  window.history.replaceState(null, '', requestedSearch);
  updateHistoryButtons();
  stoneRequests.request({ design, resetFields });
}

// After undo and redo every field follows the design, the focused one too.
function undo() {
  if (history.canUndo()) showDesign(history.undo(), true);
}

function redo() {
  if (history.canRedo()) showDesign(history.redo(), true);
}

function fillSelect(select, options, chosen) {
  select.replaceChildren(...options.map(([value, text]) => {
    const option = document.createElement('option');
    option.value = String(value);
    option.textContent = text;
    option.selected = String(value) === String(chosen);
    return option;
  }));
}

// Builds the panel for a design's cutting and shows its stone.
async function openDesign(design) {
  const entry = plugins.find((p) => p.name === design.plugin && !p.error) || plugins.find((p) => !p.error);
  if (!entry) {
    setStatus('No usable plug-in found: start cutting-host serve with --plugins FOLDER.');
    return;
  }
  const cutting = entry.cuttings.find((c) => c.id === design.cutting) || entry.cuttings[0];
  const opened = { plugin: entry.name, cutting: cutting.id, edits: design.edits, material: design.material };
  fillSelect(ui.plugin, plugins.filter((p) => !p.error).map((p) => [p.name, p.name]), entry.name);
  fillSelect(ui.cutting, entry.cuttings.map((c) => [c.id, `${c.name} (${c.id})`]), cutting.id);
  const described = await getJson(`/api/plugins/${encodeURIComponent(entry.name)}/cuttings/${cutting.id}`);
  panel.build(described.parameters);
  showParameters(true);
  optimiser.cancel();
  history = new DesignHistory(opened);
  lastAccepted = null;
  view.clear();
  $('drawing').removeAttribute('src');
  showDesign(opened);
}

// The sliders for a plug-in's stone, or the facet table for a design file.
function showParameters(shown) {
  $('parameters').hidden = !shown;
  $('parameters-title').textContent = shown ? 'Parameters' : 'Facets';
  ui.cutting.disabled = !shown;
}

// The material list shows the material a design file's own index chose:
// the catalogue's, or the file's index of unknown density.
let materialFollowsDesign = false;

function showDesignMaterial(chosen) {
  materialFollowsDesign = true;
  const known = [...ui.material.options].find((option) => option.value && option.value === chosen.name);
  [...ui.material.options].filter((option) => option.value === '').forEach((option) => option.remove());
  if (known) {
    ui.material.value = chosen.name;
    return;
  }
  const own = document.createElement('option');
  own.value = '';
  own.textContent = chosen.density_g_per_cm3 === null ? 'the design\'s index (density unknown)' : chosen.name;
  ui.material.prepend(own);
  ui.material.value = '';
}

// Opens a design file once the server has read it; a file it refuses
// leaves everything as it was and shows why.
async function openFile(file) {
  // The design's own material unless one was chosen by hand.
  const material = materialFollowsDesign || ui.material.value === 'diamond' ? '' : ui.material.value;
  const design = { file, material };
  let answer;
  try {
    answer = await (await postJson('/api/stone', designBody(design))).json();
  } catch (error) {
    setStatus(`${file.name}: ${error.message}`);
    return;
  }
  if (!material) showDesignMaterial(answer.material);
  fillSelect(ui.plugin, [['', 'Design file'], ...plugins.filter((p) => !p.error).map((p) => [p.name, p.name])], '');
  fillSelect(ui.cutting, [['', file.name]], '');
  showParameters(false);
  optimiser.cancel();
  history = new DesignHistory(design);
  lastAccepted = null;
  view.clear();
  $('drawing').removeAttribute('src');
  showDesign(design);
}

async function start() {
  const [pluginList, materials, formats] = await Promise.all([
    getJson('/api/plugins'), getJson('/api/materials'), getJson('/api/formats'),
  ]);
  plugins = pluginList.plugins;
  const design = designFromUrl(window.location.search);
  fillSelect(ui.material, materials.materials.map((m) => [m.name, `${m.name} (${m.density_g_per_cm3} g/cm³)`]),
    design.material || 'diamond');
  downloads = new Downloads($('downloads'), formats.formats, () => history.current, setStatus);

  ui.plugin.addEventListener('change', () => {
    if (ui.plugin.value) openDesign({ plugin: ui.plugin.value, cutting: 0, edits: [], material: ui.material.value });
  });
  ui.cutting.addEventListener('change', () => openDesign({ plugin: ui.plugin.value, cutting: Number(ui.cutting.value), edits: [], material: ui.material.value }));
  ui.material.addEventListener('change', () => {
    materialFollowsDesign = false;
    const changed = { ...history.current, material: ui.material.value };
    history.push(changed);
    showDesign(changed);
  });
  $('design-meet').addEventListener('change', (event) => {
    if (!history.current.file) return;
    const changed = { ...history.current, meet: event.target.checked, editedAt: performance.now() };
    history.push(changed);
    showDesign(changed);
  });
  ui.undo.addEventListener('click', undo);
  ui.redo.addEventListener('click', redo);
  $('undo-rejected').addEventListener('click', undo);
  for (const button of document.querySelectorAll('[data-view]')) {
    button.addEventListener('click', () => view.setView(button.dataset.view));
  }
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    if (key === 'z' && !event.shiftKey) { event.preventDefault(); undo(); }
    if ((key === 'z' && event.shiftKey) || key === 'y') { event.preventDefault(); redo(); }
  });

  if (design.fileName) {
    notice = `A design file cannot travel in the page's address: open ${design.fileName} again with Open design…`;
  }
  await openDesign({ ...design, material: design.material || 'diamond' });
  await library.refresh();
}

start().catch((error) => setStatus(`The workbench cannot start: ${error.message}`));
