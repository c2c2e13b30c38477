// The Library panel: the designs of the library file the server was started
// with (`cutting-host library add` fills it), searched by title, filtered by
// shape and L/W, sorted by a measure or, once ranked, by a light figure;
// each with its face-up thumbnail and a button that opens it in the
// workbench. Hidden when the server has no library.
import { getJson, postJson } from './api.js';

const SORTS = [
  ['title', 'Title'], ['lw', 'L/W'], ['facets', 'Facets'], ['index', 'Index'],
  ['crown', 'Crown angle'], ['pavilion', 'Pavilion angle'], ['iso', 'Brightness (ISO)'], ['fire', 'Fire'],
];

function number(value, decimals) {
  return typeof value === 'number' ? value.toFixed(decimals) : '–';
}

export class LibraryPanel {
  // `material()` names the page's material (diamond while a design of unknown density shows its own index);
  // `onOpen({name, text})` opens a design file.
  constructor(elements, material, onOpen, onStatus) {
    this.el = elements;
    this.material = material;
    this.onOpen = onOpen;
    this.onStatus = onStatus;
    this.ranked = null;  // the material of the last rank, whose figures the list shows
    for (const [value, label] of SORTS) this.el.sort.add(new Option(label, value));
    let timer = 0;
    const later = () => { clearTimeout(timer); timer = setTimeout(() => this.refresh(), 150); };
    for (const input of [this.el.text, this.el.lwFrom, this.el.lwTo]) input.addEventListener('input', later);
    for (const select of [this.el.shape, this.el.sort, this.el.descending]) select.addEventListener('change', () => this.refresh());
    this.el.rank.addEventListener('click', () => this.rank());
  }

  query() {
    const params = new URLSearchParams();
    if (this.el.text.value.trim()) params.set('text', this.el.text.value.trim());
    if (this.el.shape.value) params.set('shape', this.el.shape.value);
    const from = this.el.lwFrom.value.trim();
    const to = this.el.lwTo.value.trim();
    if (from || to) params.append('range', `lw=${from}:${to}`);
    let sort = this.el.sort.value;
    if ((sort === 'iso' || sort === 'fire') && !this.ranked) sort = 'title';
    params.set('sort', sort);
    if (this.el.descending.checked) params.set('descending', '1');
    if (this.ranked) params.set('material', this.ranked);
    return params;
  }

  async refresh() {
    let answer;
    try {
      answer = await getJson(`/api/library/designs?${this.query()}`);
    } catch (error) {
      if (error.status === 404) { this.el.section.hidden = true; return; }
      this.el.count.textContent = error.message;
      return;
    }
    this.el.section.hidden = false;
    this.el.count.textContent = answer.total === 0
      ? `The library ${answer.library} is empty: fill it with cutting-host library add FOLDER`
      : `${answer.designs.length} of ${answer.total} designs`;
    this.el.list.replaceChildren(...answer.designs.map((design) => this.item(design)));
  }

  item(design) {
    const li = document.createElement('li');
    li.className = 'library-item';
    li.dataset.id = design.id;
    const img = document.createElement('img');
    img.src = design.thumbnail;
    img.alt = `${design.title} face-up`;
    img.width = 64;
    img.height = 64;
    const text = document.createElement('div');
    const title = document.createElement('strong');
    title.className = 'library-title';
    title.textContent = design.title;
    const facts = document.createElement('small');
    const figures = design.figures ? ` · ISO ${number(design.figures.iso, 1)} %` : '';
    facts.textContent = `${design.shape} · L/W ${number(design.length_to_width, 2)} · ${design.facets} facets · n ${number(design.refractive_index, 3)}${figures}`;
    text.append(title, document.createElement('br'), facts);
    const open = document.createElement('button');
    open.type = 'button';
    open.textContent = 'Open';
    open.setAttribute('aria-label', `Open ${design.title}`);
    open.addEventListener('click', () => this.open(design));
    li.append(img, text, open);
    return li;
  }

  async open(design) {
    try {
      const file = await getJson(`/api/library/designs/${design.id}/file`);
      this.onOpen(file.gem !== undefined ? { name: file.name, gem: file.gem } : { name: file.name, text: file.text });
    } catch (error) {
      this.onStatus(`${design.title}: ${error.message}`);
    }
  }

  async rank() {
    const material = this.material();
    this.el.rank.disabled = true;
    this.el.count.textContent = `Ranking in ${material}…`;
    try {
      await postJson('/api/library/rank', { material });
      this.ranked = material;
      if (this.el.sort.value === 'title') { this.el.sort.value = 'iso'; this.el.descending.checked = true; }
    } catch (error) {
      this.onStatus(`Rank: ${error.message}`);
    } finally {
      this.el.rank.disabled = false;
    }
    await this.refresh();
  }
}
