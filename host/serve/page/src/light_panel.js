// The stone's light: a face-up view (light, colour, angle or leak), the
// brightness figures, leakage, head, bow-tie and fire, at a tilt the
// designer chooses. It asks the server (POST /api/light) for the latest
// accepted design only: while one trace runs, newer designs replace each
// other and only the newest is traced next.
import { designBody, postJson } from './api.js';
import { LatestOnly } from './latest_only.js';

const SIZE = 256;

// In two columns: each brightness over the stone beside the same over the table.
const FIGURES = [
  ['ISO', 'iso', '%'],
  ['Table ISO', 'table-iso', '%'],
  ['COS', 'cos', '%'],
  ['Table COS', 'table-cos', '%'],
  ['SC2', 'sc2', '%'],
  ['Table SC2', 'table-sc2', '%'],
  ['Leakage', 'leakage', '%'],
  ['Head', 'head', '%'],
  ['Bow-tie', 'bow-tie', 'pt'],
  ['Fire', 'fire', '%'],
];

const DESCRIPTIONS = {
  light: 'returned light under a uniform sky, in grey levels',
  colour: 'red, green and blue light under spotlights, showing fire',
  angle: 'where the light came from: green low, red 45 to 75 degrees, blue high and the head, black leakage',
  leak: 'light lost through the pavilion, in red',
};

export class LightPanel {
  // `timings` receives lightMs: from the request to the picture shown.
  constructor(root, timings) {
    this.root = root;
    this.timings = timings;
    this.image = root.querySelector('#light-image');
    this.viewSelect = root.querySelector('#light-view');
    this.tilt = root.querySelector('#light-tilt');
    this.tiltValue = root.querySelector('#light-tilt-value');
    this.axis = root.querySelector('#light-axis');
    this.body = root.querySelector('#light-figures').tBodies[0];
    this.status = root.querySelector('#light-status');
    this.design = null;
    this.requests = new LatestOnly((request, overtaken) => this.trace(request, overtaken));
    const again = () => this.refresh();
    this.viewSelect.addEventListener('change', again);
    this.tilt.addEventListener('input', () => {
      this.tiltValue.textContent = `${this.tilt.value}°`;
      again();
    });
    this.axis.addEventListener('change', again);
  }

  // The design of an accepted stone; a rejected one keeps the last picture.
  show(design, accepted) {
    this.root.classList.toggle('stale', !accepted);
    if (!accepted) return;
    this.design = design;
    this.refresh();
  }

  refresh() {
    if (!this.design) return;
    this.requests.request({
      design: this.design,
      view: this.viewSelect.value,
      tilt: Number(this.tilt.value),
      axis: this.axis.value,
    });
  }

  async trace({ design, view, tilt, axis }, overtaken) {
    const started = performance.now();
    try {
      const body = { ...designBody(design), size: SIZE, tilt, tilt_axis: axis, views: [view] };
      const light = await (await postJson('/api/light', body)).json();
      if (overtaken()) return;
      this.image.src = light.views[view];
      this.image.alt = `The stone face-up, tilted ${tilt}° about ${axis}: ${DESCRIPTIONS[view]}`;
      await this.image.decode();
      this.timings.lightMs.push(performance.now() - started);
      this.image.dataset.tilt = `${tilt} ${axis}`;
      this.showFigures(light.figures);
      this.status.textContent = '';
    } catch (error) {
      if (!overtaken()) this.status.textContent = `No light trace: ${error.message}`;
    }
  }

  showFigures(figures) {
    this.body.replaceChildren(...FIGURES.map(([name, key, unit]) => {
      const value = figures[key];
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      const td = document.createElement('td');
      td.dataset.figure = key;
      td.textContent = value === null || value === undefined ? '–' : `${value.toFixed(1)} ${unit}`;
      tr.append(th, td);
      return tr;
    }));
  }
}
