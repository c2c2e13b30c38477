// The server's JSON API (see docs/serve-api.md).

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function answer(response) {
  if (response.ok) return response;
  let message = `${response.status} ${response.statusText}`;
  try {
    message = (await response.json()).error || message;
  } catch (_) { /* not JSON */ }
  throw new ApiError(response.status, message);
}

export async function getJson(path) {
  return (await answer(await fetch(path))).json();
}

// `signal` (an AbortSignal) may cancel the request: the server then stops
// its work.
export async function postJson(path, body, signal = undefined) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
    signal,
  });
  return answer(response);
}

// The design as the API takes it: a plug-in's stone, or a design file's text
// (or a binary design's bytes in base64) with its tier edits ("NAME:angle=41deg").
export function designBody(design) {
  const fileBody = (file) => (file.gem !== undefined ? { designGem: file.gem } : { design: file.text });
  const body = design.file ? fileBody(design.file)
    : { plugin: design.plugin, cutting: design.cutting, edits: design.edits };
  if (design.file && design.tiers?.length) {  // tier edits, in order, and whether later tiers re-meet
    body.tiers = design.tiers;
    if (design.meet === false) body.meet = false;
  }
  if (design.material) body.material = design.material;
  return body;
}
