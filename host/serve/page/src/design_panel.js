// Design files: a GemCad design (.asc text or .gem binary) opened from the Open button or
// dropped on the page, and its facet table shown in place of the sliders
// (tier, angle, index, meet points, as `diagram --format json` lists them).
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

function angleText(degrees) {
  return `${degrees.toFixed(2)}°`;
}

function indexText(tier) {
  return tier.facets.map((facet) => String(facet.index).padStart(2, '0')).join('-');
}

export class DesignPanel {
  // `onFile({name, text})` or `onFile({name, gem})` (a binary design in base64) opens a file the designer chose; `onError(message)` reports one that cannot be read.
  constructor({ button, input, dropTarget, section, table, title, note }, onFile, onError) {
    this.section = section;
    this.table = table;
    this.title = title;
    this.note = note;
    this.onFile = onFile;
    this.onError = onError;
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

  // The facet table of a design file's stone; hidden for a plug-in's.
  show(stone, fileName) {
    const facetTable = stone.facet_table;
    this.section.hidden = !facetTable;
    if (!facetTable) return;
    this.title.textContent = `${stone.design.title} (${fileName})`;
    this.note.textContent = 'This design is not in the page\'s address: a URL cannot hold a whole file. '
      + 'It stays open until you open another design or choose a plug-in.';
    this.table.tBodies[0].replaceChildren(...facetTable.tiers.map((tier) => {
      const tr = document.createElement('tr');
      const name = document.createElement('th');
      name.scope = 'row';
      const kind = document.createElement('span');
      kind.className = 'tier-kind';
      kind.textContent = tier.kind;
      name.append(tier.name, kind);
      tr.append(name, ...[angleText(tier.angle_deg), indexText(tier), tier.cue].map((text) => {
        const cell = document.createElement('td');
        cell.textContent = text;
        return cell;
      }));
      return tr;
    }));
  }
}
