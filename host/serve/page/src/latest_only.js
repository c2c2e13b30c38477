// Runs requests one at a time and drops those overtaken while waiting: when
// a slider moves faster than the server answers, only the newest state is
// asked for next, so requests never queue up behind each other.
export class LatestOnly {
  constructor(run) {
    this.run = run;        // async (value) => result
    this.busy = false;
    this.waiting = null;   // {value} of the newest request not yet sent
  }

  request(value) {
    this.waiting = { value };
    if (!this.busy) this.next();
  }

  async next() {
    if (!this.waiting) return;
    const { value } = this.waiting;
    this.waiting = null;
    this.busy = true;
    try {
      await this.run(value, () => this.waiting !== null);
    } finally {
      this.busy = false;
      this.next();
    }
  }
}
