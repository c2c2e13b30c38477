// Undo and redo over whole designs: every committed edit is one step.
export class DesignHistory {
  constructor(design) {
    this.past = [];
    this.current = design;
    this.future = [];
  }

  push(design) {
    this.past.push(this.current);
    this.current = design;
    this.future = [];
  }

  // Replaces the current design without a step (a drag in progress).
  replace(design) {
    this.current = design;
  }

  canUndo() { return this.past.length > 0; }
  canRedo() { return this.future.length > 0; }

  undo() {
    if (!this.canUndo()) return this.current;
    this.future.push(this.current);
    this.current = this.past.pop();
    return this.current;
  }

  redo() {
    if (!this.canRedo()) return this.current;
    this.past.push(this.current);
    this.current = this.future.pop();
    return this.current;
  }
}
