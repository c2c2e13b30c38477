// Design files: a GemCad design (.asc) opened from the Open button or
// dropped on the page, and its facet table shown in place of the sliders
// (tier, angle, index, meet points, as `diagram --format json` lists them).
// The page's URL cannot hold a whole file, so the panel says so; the design
// stays open until another design or a plug-in is chosen.

const MAX_BYTES = 16 * 1024 * 1024;

function angleText(degrees) {
  return `${degrees.toFixed(2)}°`;
}

function indexText(tier) {
  return tier.facets.map((facet) => String(facet.index).padStart(2, '0')).join('-');
}

export class DesignPanel {
  // `onFile({name, text})` opens a file the designer chose; `onError(message)` reports one that cannot be read.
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
      this.onFile({ name: file.name, text: await file.text() });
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
