// The Optimise button: runs the optimiser (POST /api/optimize) on the current
// design with the default merit and parameters and a small budget, shows its
// progress by polling the job, and hands the result's edits to `apply` when
// it is done. Cancel cancels the job on the server (DELETE /api/optimize/ID)
// and drops its result. The result is applied only to the design it was
// started from: a design changed meanwhile keeps its changes.
import { designBody, getJson, postJson } from './api.js';

const POLL_MS = 400;
// The page's budget: two starts of 24 evaluations on 64-pixel traces.
const BUDGET = { starts: 2, evaluations: 24, optics_size: 64 };

const percent = (value) => `${(100 * value).toFixed(0)} %`;
const merit = (value) => (value === null || value === undefined ? '–' : `${value.toFixed(1)} %`);

export class OptimisePanel {
  // `currentDesign()` gives the design shown; `apply(from, edits)` makes the
  // result's edits the design (one undo step).
  constructor(root, currentDesign, apply) {
    this.button = root.querySelector('#optimise');
    this.cancelButton = root.querySelector('#optimise-cancel');
    this.progress = root.querySelector('#optimise-progress');
    this.status = root.querySelector('#optimise-status');
    this.currentDesign = currentDesign;
    this.apply = apply;
    this.accepted = false;
    this.run = null;  // {design} of the search being watched
    this.button.addEventListener('click', () => this.start());
    this.cancelButton.addEventListener('click', () => this.cancelJob());
    this.update();
  }

  // The current stone: a rejected one cannot be optimised.
  show(stone) {
    this.accepted = stone.accepted;
    this.update();
  }

  update() {
    const running = this.run !== null;
    this.button.disabled = running || !this.accepted;
    this.button.title = this.accepted ? 'Search for the brightest proportions near this stone'
      : 'The plug-in rejects this stone: nothing to optimise from';
    this.cancelButton.hidden = !running;
    this.progress.hidden = !running;
  }

  // Stops watching the search (its result is dropped).
  cancel(message = '') {
    if (!this.run) return;
    const hadFocus = document.activeElement === this.cancelButton;
    this.run = null;
    this.status.textContent = message;
    this.update();
    if (hadFocus && !this.button.disabled) this.button.focus();
  }

  // Cancels the job on the server and tells how it ended.
  async cancelJob() {
    const run = this.run;
    if (!run) return;
    this.cancel('Cancelling the optimisation…');
    if (!run.job) return;  // not started yet: start() cancels it as soon as it has its id
    await this.deleteJob(run.job);
  }

  async deleteJob(job) {
    try {
      const response = await fetch(`/api/optimize/${encodeURIComponent(job)}`, { method: 'DELETE' });
      const state = await response.json();
      if (this.run) return;  // another search started meanwhile
      this.status.textContent = state.state === 'cancelled' ? 'Optimisation cancelled.'
        : `The optimisation had ended (${state.state || state.error}).`;
    } catch (error) {
      if (!this.run) this.status.textContent = `The optimisation could not be cancelled: ${error.message}`;
    }
  }

  async start() {
    const design = this.currentDesign();
    if (!design || this.run) return;
    const run = { design };
    this.run = run;
    this.progress.removeAttribute('value');  // indeterminate until the first answer
    this.status.textContent = 'Optimising: starting…';
    this.update();
    this.cancelButton.focus();
    try {
      const { job } = await (await postJson('/api/optimize', { ...designBody(design), ...BUDGET })).json();
      run.job = job;
      if (this.run !== run) {  // cancelled while it was being started
        await this.deleteJob(job);
        return;
      }
      for (;;) {
        if (this.run !== run) return;
        const state = await getJson(`/api/optimize/${encodeURIComponent(job)}`);
        if (this.run !== run) return;
        if (state.state === 'running') {
          this.progress.value = state.fraction;
          this.status.textContent =
            `Optimising: evaluations ${state.evaluations} · best ${merit(state.best)} · ${percent(state.fraction)}`;
        } else if (state.state === 'failed') {
          throw new Error(state.error);
        } else {
          this.finish(run, state);
          return;
        }
        await new Promise((resolve) => { setTimeout(resolve, POLL_MS); });
      }
    } catch (error) {
      if (this.run === run) this.cancel(`The optimisation failed: ${error.message}`);
    }
  }

  finish(run, { report, edits }) {
    const from = merit(report.merit.before);
    const to = merit(report.merit.after);
    let message;
    if (report.outcome !== 'found') {
      message = `The optimisation found no better set (${report.outcome}).`;
    } else if (this.currentDesign() !== run.design) {
      message = `Optimised ${report.merit.name} ${from} → ${to}, not applied: the design changed meanwhile.`;
    } else {
      message = `Optimised ${report.merit.name}: ${from} → ${to}. Undo (Ctrl+Z) goes back.`;
      this.apply(run.design, edits);
    }
    this.cancel(message);
  }
}
