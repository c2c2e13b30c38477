// The measures beside the stone, with the weight for the chosen material.
const ROWS = [
  ['Length', 'length_mm', 'mm', 3],
  ['Width', 'width_mm', 'mm', 3],
  ['Depth', 'depth_mm', 'mm', 3],
  ['Length / width', 'length_to_width', '', 3],
  ['Total depth', 'total_depth_pct', '%', 1],
  ['Table', 'table_pct', '%', 1],
  ['Crown height', 'crown_height_pct', '%', 1],
  ['Pavilion depth', 'pavilion_depth_pct', '%', 1],
  ['Girdle', 'girdle_thickness_pct', '%', 1],
  ['Crown angle', 'crown_angle_deg', '°', 2],
  ['Pavilion angle', 'pavilion_angle_deg', '°', 2],
  ['Volume', 'volume_mm3', 'mm³', 2],
];

export class MeasuresPanel {
  constructor(table) {
    this.table = table;
    this.body = table.tBodies[0];
  }

  // Shows the measures of the last accepted stone; `stale` greys them when
  // the current design is rejected.
  show(measures, stale) {
    this.table.classList.toggle('stale', stale);
    if (!measures) return;
    const rows = ROWS.map(([name, key, unit, decimals]) => {
      const value = measures[key];
      return [name, value === null || value === undefined ? '–' : `${value.toFixed(decimals)} ${unit}`.trim(), ''];
    });
    rows.push(measures.carats === null || measures.carats === undefined
      ? ['Weight', 'density unknown', 'weight']
      : [`Weight (${measures.material})`, `${measures.carats.toFixed(3)} ct`, 'weight']);
    this.body.replaceChildren(...rows.map(([name, text, kind]) => {
      const tr = document.createElement('tr');
      if (kind) tr.className = kind;
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = name;
      const td = document.createElement('td');
      td.textContent = text;
      td.dataset.measure = kind || name;
      tr.append(th, td);
      return tr;
    }));
  }
}
