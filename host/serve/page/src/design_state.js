// The design being shaped: plug-in, cutting, the edits in order and the
// material. It lives in the page's URL too, so a design can be bookmarked
// and sent:
//   /?plugin=Lirento&cutting=1&set=table%3D58%25&set=crown-angle%3D34deg&material=diamond
// A design file ({file: {name, text}, material}) is too large for a URL:
// the URL names the file only (/?design=tolkowsky.asc).

export function designFromUrl(search) {
  const query = new URLSearchParams(search);
  const cutting = Number.parseInt(query.get('cutting') || '0', 10);
  return {
    plugin: query.get('plugin') || '',
    cutting: Number.isFinite(cutting) ? cutting : 0,
    edits: query.getAll('set'),
    material: query.get('material') || '',
    fileName: query.get('design') || '',
  };
}

export function designToSearch(design) {
  const query = new URLSearchParams();
  if (design.file) {
    query.set('design', design.file.name);
    if (design.material) query.set('material', design.material);
    return `?${query.toString()}`;
  }
  query.set('plugin', design.plugin);
  query.set('cutting', String(design.cutting));
  for (const edit of design.edits) query.append('set', edit);
  if (design.material && design.material !== 'diamond') query.set('material', design.material);
  return `?${query.toString()}`;
}

// The key an edit is made under ("table=58%" -> "table").
export function editKey(edit) {
  return edit.slice(0, edit.indexOf('='));
}

// The edits after one more: a repeated edit of the same parameter replaces
// the one just before it, so a drag or a run of arrow keys is one edit.
export function withEdit(edits, edit) {
  const last = edits[edits.length - 1];
  if (last !== undefined && editKey(last) === editKey(edit)) return [...edits.slice(0, -1), edit];
  return [...edits, edit];
}
