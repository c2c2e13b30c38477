// The stone's light: a face-up view (light, colour, angle, leak or look), the
// brightness figures, leakage, head, bow-tie and fire, at a tilt the
// designer chooses. It asks the server (POST /api/light) for the latest
// design only: while one trace runs, newer designs replace each other and
// only the newest is traced next. While a slider is dragged the picture
// follows the stone with a small trace, and the full one comes once the
// value settles.
import { ApiError, designBody, postJson } from './api.js';
import { LatestOnly } from './latest_only.js';

const SIZE = 256;
const DRAG_SIZE = 64;     // the small trace that follows a drag
const SETTLE_MS = 300;    // a drag that rests this long is traced in full
const CONFLICT = 409;     // a stone the plug-in rejects: the stone panel says so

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
  ['Dropped', 'dropped', '%'],
];

// With the look view: what the picture itself shows.
const LOOK_FIGURES = [
  ['Look brightness', 'look-brightness', '%'],
  ['Look fire', 'look-fire', 'C*'],
  ['Tone', 'look-tone', 'L*'],
  ['Saturation', 'look-saturation', 'C*'],
  ['Windowing', 'look-windowing', '%'],
  ['Extinction', 'look-extinction', '%'],
  // Under the spotlit room as the stone rocks; asked for with the smooth picture.
  ['Scintillation', 'look-scintillation', '/°/cm²'],
  ['Contrast', 'look-contrast', 'L*'],
];
const MOVIE_SIZE = 128;         // the rocking movie: small frames, shown beside the still
const MOVIE_FRAMES = 12;
const MOVIE_ROCK_DEG = 10;
const LOOK_SAMPLES = 4;          // the first look picture: quick and grainy
const LOOK_REFINED_SAMPLES = 32; // then, while nothing changes, a smooth one

const DESCRIPTIONS = {
  light: 'returned light under a uniform sky, in grey levels',
  colour: 'red, green and blue light under spotlights, showing fire',
  angle: 'where the light came from: green low, red 45 to 75 degrees, blue high and the head, black leakage',
  leak: 'light lost through the pavilion, in red',
  look: 'the stone in colour, as a camera sees it',
};

// The phases of a Server-Timing header ("trace;dur=12.5, render;dur=3.1"), ms by name.
function serverPhases(header) {
  const phases = {};
  for (const part of (header ?? '').split(',')) {
    const [name, ...parameters] = part.trim().split(';');
    const duration = parameters.map((p) => p.trim()).find((p) => p.startsWith('dur='));
    if (name && duration) phases[name] = Number(duration.slice(4));
  }
  return phases;
}

export class LightPanel {
  // `timings` receives lightMs, from the request to the picture shown, and
  // editToLightMs, from an edit (design.editedAt) to its full picture shown.
  constructor(root, timings) {
    this.root = root;
    this.timings = timings;
    this.image = root.querySelector('#light-image');
    this.viewSelect = root.querySelector('#light-view');
    this.tilt = root.querySelector('#light-tilt');
    this.tiltValue = root.querySelector('#light-tilt-value');
    this.axis = root.querySelector('#light-axis');
    this.lighting = root.querySelector('#light-lighting');
    this.lightingLabel = root.querySelector('#light-lighting-label');
    this.rockButton = root.querySelector('#light-rock');
    this.movie = root.querySelector('#light-movie');
    this.movieFigure = root.querySelector('#light-movie-figure');
    this.movieRequest = null;  // the AbortController of the movie being made
    this.body = root.querySelector('#light-figures').tBodies[0];
    this.status = root.querySelector('#light-status');
    this.design = null;
    this.designKey = '';   // the body of the design last asked for
    this.askedSize = 0;    // and the size it was asked at
    this.settleTimer = null;
    this.timed = new WeakSet();  // designs whose edit-to-light time is taken
    this.fullTrace = null;       // the AbortController of a full-size trace under way
    this.requests = new LatestOnly((request, overtaken) => this.trace(request, overtaken));
    const again = () => this.refresh();
    this.viewSelect.addEventListener('change', () => {
      this.lightingLabel.hidden = this.viewSelect.value !== 'look';
      this.rockButton.hidden = this.viewSelect.value !== 'look';
      this.dropMovie();
      again();
    });
    this.lighting.addEventListener('change', () => {
      this.dropMovie();
      again();
    });
    this.rockButton.addEventListener('click', () => this.makeMovie());
    this.tilt.addEventListener('input', () => {
      this.tiltValue.textContent = `${this.tilt.value}°`;
      again();
    });
    this.axis.addEventListener('change', again);
  }

  // The design of the stone shown, once the server has answered it: an
  // accepted one is traced unless an edit already asked for it; a rejected
  // one keeps the last picture.
  show(design, accepted) {
    this.root.classList.toggle('stale', !accepted);
    if (!accepted) return;
    if (JSON.stringify(designBody(design)) === this.designKey) return;
    this.design = design;
    this.refresh();
  }

  // An edit as it is made, before its stone is back: traced at once, small
  // while a slider is being dragged (`final` false), in full otherwise.
  follow(design, final) {
    clearTimeout(this.settleTimer);
    const key = JSON.stringify(designBody(design));
    if (final && key === this.designKey && this.askedSize === SIZE) return;  // the drag came to rest here
    this.design = design;
    this.refresh(final ? SIZE : DRAG_SIZE);
    if (!final) this.settleTimer = setTimeout(() => this.refresh(), SETTLE_MS);
  }

  // The look view rocking about x and y, beside the still: made on request,
  // as it takes a few seconds, and dropped when the design or lighting changes.
  async makeMovie() {
    if (!this.design) return;
    this.dropMovie();
    const abort = new AbortController();
    this.movieRequest = abort;
    const lighting = this.lighting.value;
    this.status.textContent = 'Making the movie…';
    try {
      const response = await postJson('/api/look-movie', {
        ...designBody(this.design), size: MOVIE_SIZE, lighting, samples: LOOK_SAMPLES, rock: MOVIE_ROCK_DEG,
        frames: MOVIE_FRAMES,
      }, abort.signal);
      const answer = await response.json();
      if (this.movieRequest !== abort) return;
      this.movie.src = answer.movie;
      this.movie.alt = `The stone rocking ${MOVIE_ROCK_DEG}° about x and y under the ${lighting} lighting`;
      this.movie.dataset.lighting = lighting;
      this.movieFigure.hidden = false;
      this.status.textContent = '';
    } catch (error) {
      if (this.movieRequest !== abort || error.name === 'AbortError') return;
      this.status.textContent = `No movie: ${error.message}`;
    } finally {
      if (this.movieRequest === abort) this.movieRequest = null;
    }
  }

  dropMovie() {
    if (this.movieRequest) this.movieRequest.abort();
    this.movieRequest = null;
    this.movieFigure.hidden = true;
    this.movie.removeAttribute('src');
  }

  refresh(size = SIZE, samples = LOOK_SAMPLES) {
    if (!this.design) return;
    if (size === SIZE) clearTimeout(this.settleTimer);
    const key = JSON.stringify(designBody(this.design));
    if (key !== this.designKey) this.dropMovie();
    this.designKey = key;
    this.askedSize = size;
    // A full-size trace under way would be dropped when it came: it is
    // cancelled, and the server stops tracing it.
    if (this.fullTrace) this.fullTrace.abort();
    this.requests.request({
      design: this.design,
      size,
      view: this.viewSelect.value,
      tilt: Number(this.tilt.value),
      axis: this.axis.value,
      lighting: this.lighting.value,
      samples,
    });
  }

  async trace({ design, size, view, tilt, axis, lighting, samples }, overtaken) {
    const started = performance.now();
    try {
      const body = { ...designBody(design), size, tilt, tilt_axis: axis, views: [view] };
      // The smooth picture brings scintillation too: about a second more.
      if (view === 'look') Object.assign(body, { lighting, samples, scintillation: samples >= LOOK_REFINED_SAMPLES });
      const abort = size === SIZE ? new AbortController() : null;
      this.fullTrace = abort;
      let response;
      let light;
      try {
        response = await postJson('/api/light', body, abort?.signal);
        light = await response.json();
      } finally {
        if (this.fullTrace === abort) this.fullTrace = null;
      }
      const answered = performance.now();
      // A small picture still follows the drag when a newer one waits; a full one is dropped.
      if (overtaken() && size === SIZE) return;
      this.image.src = light.views[view];
      this.image.alt = `The stone face-up, tilted ${tilt}° about ${axis}: ${DESCRIPTIONS[view]}` +
        (view === 'look' ? ` under the ${lighting} lighting` : '');
      await this.image.decode();
      const shown = performance.now();
      this.timings.lightMs.push(shown - started);
      if (size === SIZE) {
        // Where the milliseconds went; drawing ends with the next frame.
        const server = serverPhases(response.headers.get('Server-Timing'));
        const traced = server.trace ?? 0;
        const encoded = server.render ?? 0;
        requestAnimationFrame(() => this.timings.lightSplits.push({
          request: answered - started - traced - encoded,
          trace: traced,
          png: encoded,
          decode: shown - answered,
          draw: performance.now() - shown,
        }));
      }
      if (size === SIZE && design.editedAt !== undefined && !this.timed.has(design)) {
        this.timed.add(design);
        this.timings.editToLightMs.push(shown - design.editedAt);
      }
      this.image.dataset.tilt = `${tilt} ${axis}`;
      this.image.dataset.size = String(size);
      this.showFigures(light.figures);
      // A drag's small trace gives rough figures: greyed until the full one.
      this.body.parentElement.classList.toggle('provisional', size !== SIZE);
      this.image.dataset.view = view === 'look' ? `look ${lighting} ${samples}` : view;
      this.status.textContent = '';
      // A first look picture is refined while the design, view and tilt stay.
      if (view === 'look' && size === SIZE && samples < LOOK_REFINED_SAMPLES && !overtaken()) {
        this.refresh(SIZE, LOOK_REFINED_SAMPLES);
      }
    } catch (error) {
      if (overtaken()) return;
      // A rejected stone keeps the last picture; the verdict says why.
      if (error instanceof ApiError && error.status === CONFLICT && !design.file) return;
      this.status.textContent = `No light trace: ${error.message}`;
    }
  }

  showFigures(figures) {
    const rows = figures['look-fire'] === undefined ? FIGURES : [...FIGURES, ...LOOK_FIGURES];
    this.body.replaceChildren(...rows.map(([name, key, unit]) => {
      const value = figures[key];
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      const td = document.createElement('td');
      td.dataset.figure = key;
      // Roulette's dropped balance may be a hair below zero: no "-0.0".
      const shown = value === null || value === undefined ? null : (Math.abs(value) < 0.05 ? 0 : value);
      td.textContent = shown === null ? '–' : `${shown.toFixed(1)} ${unit}`;
      tr.append(th, td);
      return tr;
    }));
  }
}
