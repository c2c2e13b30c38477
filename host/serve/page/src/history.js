// Undo and redo over whole designs: every committed edit is one step. A
// slider being dragged replaces the current design without a step; the step
// is made when the drag ends, from the design before the drag.
export class DesignHistory {
  constructor(design) {
    this.past = [];
    this.committed = design;
    this.current = design;
    this.future = [];
  }

  push(design) {
    this.past.push(this.committed);
    this.committed = design;
    this.current = design;
    this.future = [];
  }

  replace(design) {
    this.current = design;
  }

  canUndo() { return this.past.length > 0 || this.current !== this.committed; }
  canRedo() { return this.future.length > 0; }

  undo() {
    if (this.current !== this.committed) {  // an unfinished drag: back to where it started
      this.current = this.committed;
      return this.current;
    }
    if (this.past.length === 0) return this.current;
    this.future.push(this.committed);
    this.committed = this.past.pop();
    this.current = this.committed;
    return this.current;
  }

  redo() {
    if (this.future.length === 0) return this.current;
    this.past.push(this.committed);
    this.committed = this.future.pop();
    this.current = this.committed;
    return this.current;
  }

  // Forgets the current design (one the server could not take) and the redo steps.
  dropCurrent() {
    if (this.current !== this.committed) {
      this.current = this.committed;
    } else if (this.past.length > 0) {
      this.committed = this.past.pop();
      this.current = this.committed;
    }
    this.future = [];
  }
}
