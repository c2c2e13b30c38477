// The parameter panel: a slider and a number field per parameter of the
// cutting, in the designer's unit (mm, % of the width, degrees; ratios and
// the plug-in's own numbers bare). Derived parameters are edited like the
// others; the plug-in solves back for the stored ones and every field shows
// what it answers.

const UNIT_LABEL = { mm: 'mm', '%': '% of width', deg: '°' };

function unitText(parameter) {
  if (UNIT_LABEL[parameter.unit]) return UNIT_LABEL[parameter.unit];
  return parameter.unitDescription === 'ratio' ? 'ratio' : 'plain number';
}

// A slider range around the default that covers what a designer tries.
function sliderRange(parameter) {
  const value = parameter.value ?? 0;
  if (parameter.unit === '%') return [0, Math.max(100, Math.ceil(value * 1.5))];
  if (parameter.unit === 'deg') return [0, Math.max(90, Math.ceil(value * 1.5))];
  if (value > 0) return [0, niceCeiling(value * 2)];
  if (value < 0) return [niceFloor(value * 2), -niceFloor(value * 2)];
  return [-1, 1];
}

function niceCeiling(x) {
  const power = 10 ** Math.floor(Math.log10(x));
  return Math.ceil(x / power) * power;
}

function niceFloor(x) {
  return -niceCeiling(-x);
}

function stepFor(min, max) {
  const span = max - min;
  return 10 ** Math.floor(Math.log10(span / 500));
}

// Rounded for the field: enough digits for the slider's step.
function shown(value, step) {
  if (value === null || value === undefined) return '';
  const decimals = Math.max(0, Math.min(6, -Math.floor(Math.log10(step)) + 1));
  return String(Number(value.toFixed(decimals)));
}

export class ParameterPanel {
  // onEdit(edit, final): edit is "KEY=VALUE"; final is false while a slider is dragged.
  constructor(form, onEdit) {
    this.form = form;
    this.onEdit = onEdit;
    this.rows = new Map();  // parameter id -> {slider, field, parameter, step}
    form.addEventListener('submit', (event) => event.preventDefault());
  }

  // Builds the rows for a cutting's parameter list (values are the defaults).
  build(parameters) {
    this.form.replaceChildren();
    this.rows.clear();
    for (const parameter of parameters) this.addRow(parameter);
  }

  addRow(parameter) {
    const [min, max] = sliderRange(parameter);
    const step = stepFor(min, max);
    const id = `parameter-${parameter.id}`;
    const row = document.createElement('div');
    row.className = 'parameter';
    const label = document.createElement('label');
    label.htmlFor = `${id}-field`;
    label.textContent = `${parameter.name} `;
    const unit = document.createElement('span');
    unit.className = 'unit';
    unit.textContent = `(${unitText(parameter)})`;
    label.append(unit);

    const controls = document.createElement('div');
    controls.className = 'controls';
    const slider = document.createElement('input');
    Object.assign(slider, { type: 'range', id: `${id}-slider`, min, max, step });
    slider.setAttribute('aria-label', `${parameter.name}, ${unitText(parameter)}`);
    slider.dataset.key = parameter.key || String(parameter.id);
    const field = document.createElement('input');
    Object.assign(field, { type: 'number', id: `${id}-field`, step: 'any' });
    field.dataset.key = slider.dataset.key;
    controls.append(slider, field);
    row.append(label, controls);
    this.form.append(row);

    const entry = { slider, field, parameter, step };
    this.rows.set(parameter.id, entry);
    this.show(entry, parameter.value);

    const edit = (value) => `${slider.dataset.key}=${value}${parameter.unit === '%' || parameter.unit === 'mm' || parameter.unit === 'deg' ? parameter.unit : ''}`;
    slider.addEventListener('input', () => {
      field.value = shown(Number(slider.value), step);
      this.onEdit(edit(slider.value), false);
    });
    slider.addEventListener('change', () => this.onEdit(edit(slider.value), true));
    field.addEventListener('change', () => {
      if (field.value.trim() === '' || !Number.isFinite(Number(field.value))) return;
      this.onEdit(edit(field.value), true);
    });
  }

  show(entry, value) {
    const { slider, field, step } = entry;
    if (value === null || value === undefined) {
      field.value = '';
      field.placeholder = 'refused';
      return;
    }
    if (value > Number(slider.max)) slider.max = niceCeiling(value * 1.2);
    if (value < Number(slider.min)) slider.min = value < 0 ? niceFloor(value * 1.2) : 0;
    if (document.activeElement !== slider) slider.value = value;
    if (document.activeElement !== field) field.value = shown(value, step);
    slider.setAttribute('aria-valuetext', `${shown(value, step)} ${unitText(entry.parameter)}`);
  }

  // Shows the values the plug-in answered.
  update(parameters) {
    for (const parameter of parameters) {
      const entry = this.rows.get(parameter.id);
      if (entry) this.show(entry, parameter.value);
    }
  }

  // Sets every field to what the plug-in answered, focused ones included.
  reset(parameters) {
    for (const parameter of parameters) {
      const entry = this.rows.get(parameter.id);
      if (!entry) continue;
      entry.slider.value = parameter.value ?? 0;
      entry.field.value = shown(parameter.value, entry.step);
    }
  }
}
