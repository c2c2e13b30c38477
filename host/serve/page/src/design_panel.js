// Design files: a GemCad design (.asc text or .gem binary) opened from the Open button or
// dropped on the page, and its sheet shown in place of the sliders: the
// designer's tiers in cutting order with their kinds, angles, distances,
// indices as written, meet points and notes, as `diagram --format json`
// lists them. Angle, distance and indices are edited in place.
// The page's URL cannot hold a whole file, so the panel says so; the design
// stays open until another design or a plug-in is chosen.

const MAX_BYTES = 16 * 1024 * 1024;

// Whether a file's bytes are GemCad text ("GemCad" after a byte-order mark
// and blanks); anything else is sent as a binary design.
function isDesignText(bytes) {
  let start = 0;
  if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) start = 3;
  while (start < bytes.length && [0x20, 0x09, 0x0D, 0x0A].includes(bytes[start])) start += 1;
  const head = String.fromCharCode(...bytes.subarray(start, start + 6));
  return head.toLowerCase() === 'gemcad';
}

function base64(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export class DesignPanel {
  // `onFile({name, text})` or `onFile({name, gem})` (a binary design in base64) opens a file the designer chose;
  // `onError(message)` reports one that cannot be read. `onTierEdit(edit)` applies a tier edit made in the facet table.
  constructor({ button, input, dropTarget, section, table, title, gear, note }, onFile, onError, onTierEdit) {
    this.section = section;
    this.table = table;
    this.title = title;
    this.gear = gear;
    this.note = note;
    this.onFile = onFile;
    this.onError = onError;
    this.onTierEdit = onTierEdit;
    button.addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      const [file] = input.files;
      input.value = '';  // the same file can be chosen again
      if (file) this.read(file);
    });
    dropTarget.addEventListener('dragover', (event) => {
      if (![...(event.dataTransfer?.types || [])].includes('Files')) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      dropTarget.classList.add('dropping');
    });
    dropTarget.addEventListener('dragleave', (event) => {
      if (event.target === dropTarget || !dropTarget.contains(event.relatedTarget)) dropTarget.classList.remove('dropping');
    });
    dropTarget.addEventListener('drop', (event) => {
      dropTarget.classList.remove('dropping');
      const file = event.dataTransfer?.files?.[0];
      if (!file) return;
      event.preventDefault();
      this.read(file);
    });
  }

  async read(file) {
    if (file.size > MAX_BYTES) {
      this.onError(`${file.name}: too large for a design (${file.size} bytes)`);
      return;
    }
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (isDesignText(bytes) || /\.asc$/i.test(file.name)) {
        this.onFile({ name: file.name, text: new TextDecoder('utf-8').decode(bytes) });
      } else {
        this.onFile({ name: file.name, gem: base64(bytes) });
      }
    } catch (error) {
      this.onError(`${file.name}: cannot be read: ${error.message}`);
    }
  }

  // The facet table of a design file's stone; hidden for a plug-in's. Its
  // angle, distance and index cells are fields: a changed value becomes a
  // tier edit ("NAME:angle=41deg") through `onTierEdit(edit)`.
  show(stone, fileName) {
    const facetTable = stone.facet_table;
    this.section.hidden = !facetTable;
    if (!facetTable) return;
    this.title.textContent = `${stone.design.title} (${fileName})`;
    this.gear.textContent = gearText(facetTable);
    this.note.textContent = 'This design is not in the page\'s address: a URL cannot hold a whole file. '
      + 'It stays open until you open another design or choose a plug-in.';
    const focused = this.focusedField();
    this.table.tBodies[0].replaceChildren(...facetTable.tiers.flatMap((tier) => this.rows(tier)));
    if (focused) this.refocus(focused);
  }

  // A tier's fields, then a row under them with its meet points and the designer's note.
  rows(tier) {
    const tr = document.createElement('tr');
    tr.dataset.tier = tier.name;
    tr.title = tooltip(tier);
    const name = document.createElement('th');
    name.scope = 'row';
    const kind = document.createElement('span');
    kind.className = 'tier-kind';
    kind.textContent = tier.kind;
    name.append(tier.name, kind);
    const angle = this.field(tier, 'angle', angleValue(tier.angle_deg), 'deg', `Angle of tier ${tier.name}, degrees`);
    const distance = this.field(tier, 'distance', distanceValue(tier.distance), '', `Distance of tier ${tier.name}, in the design's unit`);
    const index = this.field(tier, 'index', indicesText(tier), '', `Indices of tier ${tier.name}, on the gear`);
    index.classList.add('indices');
    tr.append(name, angle, distance, index);
    const detail = document.createElement('tr');
    detail.className = 'tier-detail';
    detail.title = tr.title;
    const meets = document.createElement('td');
    meets.colSpan = 4;
    meets.dataset.tier = tier.name;
    const cue = document.createElement('span');
    cue.className = 'tier-cue';
    cue.textContent = tier.cue;
    meets.append(cue);
    if (tier.note) {
      const note = document.createElement('span');
      note.className = 'tier-note';
      note.textContent = tier.note;
      meets.append(note);
    }
    detail.append(meets);
    return [tr, detail];
  }

  // A cell holding a field for one value of a tier; `suffix` is the unit
  // sent with a bare number.
  field(tier, key, value, suffix, label) {
    const cell = document.createElement('td');
    const input = document.createElement('input');
    input.type = 'text';
    input.inputMode = key === 'index' ? 'text' : 'decimal';
    input.value = value;
    input.dataset.tier = tier.name;
    input.dataset.field = key;
    input.setAttribute('aria-label', label);
    input.spellcheck = false;
    if (tier.named === false) {  // edits name their tier, and the file gives this line no name
      input.readOnly = true;
      input.title = 'This line has no name in the file, so it cannot be edited here';
    }
    const commit = () => {
      const text = input.value.trim();
      if (text === value) return;
      const edit = tierEdit(tier.name, key, text, suffix);
      if (!edit) {
        this.onError(`Tier ${tier.name}: '${text}' is not ${key === 'index' ? 'a list of indices' : 'a number'}`);
        input.value = value;
        return;
      }
      value = text;
      this.onTierEdit(edit);
    };
    input.addEventListener('change', commit);
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') commit();
      if (event.key === 'Escape') input.value = value;
    });
    cell.append(input);
    return cell;
  }

  focusedField() {
    const active = document.activeElement;
    if (!active || !this.table.contains(active) || !active.dataset.field) return null;
    return { tier: active.dataset.tier, field: active.dataset.field };
  }

  refocus({ tier, field }) {
    const input = [...this.table.querySelectorAll('input[data-field]')]
      .find((i) => i.dataset.tier === tier && i.dataset.field === field);
    input?.focus();
  }
}

// "gear 96", "gear -96 (counterclockwise), offset 48": the gear as the file writes it.
function gearText(facetTable) {
  let text = `Gear ${facetTable.gear}`;
  if (facetTable.gear < 0) text += ' (counting counterclockwise)';
  if (facetTable.gear_offset) text += `, offset ${facetTable.gear_offset}`;
  return `${text}; ${facetTable.symmetry}-fold symmetry${facetTable.mirror ? ' with mirror' : ''}`;
}

function angleValue(degrees) {
  if (Object.is(degrees, -0)) return '-0';
  return String(Number(degrees.toFixed(4)));
}

// A distance as the file writes it, every digit kept.
function distanceValue(distance) {
  return distance === undefined ? '' : String(distance);
}

function indicesText(tier) {
  const list = tier.indices ?? tier.facets.map((facet) => facet.fractional_index);
  return list.map((index) => String(index)).join(', ');
}

function tooltip(tier) {
  const lines = [`${tier.name}: ${tier.kind}${tier.line ? `, line ${tier.line} of the file` : ''}`
    + `${tier.named === false ? ' (unnamed there)' : ''}`];
  lines.push(`${tier.facets.length} facet${tier.facets.length === 1 ? '' : 's'} at ${tier.distance_mm.toFixed(4)} mm from the centre`);
  lines.push(`Meet points: ${tier.cue}`);
  if (tier.note) lines.push(`Designer's note: ${tier.note}`);
  return lines.join('\n');
}

// "NAME:angle=41deg" from a field's text, or null for text that is not a
// value: a number (an angle may carry "deg" or "°", a distance "mm"), or a
// list of indices separated by commas or blanks.
export function tierEdit(name, key, text, suffix) {
  if (key === 'index') {
    const indices = text.split(/[\s,;]+/).filter(Boolean);
    if (indices.length === 0 || !indices.every((i) => /^[-+]?(\d+\.?\d*|\.\d+)$/.test(i))) return null;
    return `${name}:index=${indices.map(Number).join(',')}`;
  }
  const match = /^([-+]?(?:\d+\.?\d*|\.\d+))\s*(deg|°|mm)?$/.exec(text);
  if (!match) return null;
  const unit = match[2] === '°' ? 'deg' : (match[2] ?? suffix);
  return `${name}:${key}=${match[1]}${unit}`;
}
