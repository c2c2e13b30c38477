// Downloads of the current stone in every format the server writes, and the
// drawing shown beside the stone. Files come from the server's memory into
// the browser; nothing is written on the server.
import { designBody, postJson } from './api.js';

function fileName(response, fallback) {
  const disposition = response.headers.get('Content-Disposition') || '';
  const match = /filename="([^"]+)"/.exec(disposition);
  return match ? match[1] : fallback;
}

export async function fetchExport(design, format) {
  const response = await postJson('/api/export', { ...designBody(design), format });
  return { blob: await response.blob(), name: fileName(response, `stone.${format}`) };
}

export class Downloads {
  // formats: [{format, name, label}] as /api/formats lists them.
  constructor(container, formats, currentDesign, onError) {
    this.buttons = formats.map(({ format, name, label }) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.title = `Download the stone as ${name}`;
      button.dataset.format = format;
      button.addEventListener('click', async () => {
        try {
          const { blob, name: file } = await fetchExport(currentDesign(), format);
          const link = document.createElement('a');
          link.href = URL.createObjectURL(blob);
          link.download = file;
          document.body.append(link);
          link.click();
          link.remove();
          setTimeout(() => URL.revokeObjectURL(link.href), 60000);
        } catch (error) {
          onError(error.message);
        }
      });
      container.append(button);
      return button;
    });
  }

  // Downloads need a stone the plug-in accepts.
  enable(accepted) {
    for (const button of this.buttons) button.disabled = !accepted;
  }
}

// The drawing, fetched a little after the last edit so that drags do not
// ask for it on every step.
export class Drawing {
  constructor(image) {
    this.image = image;
    this.timer = null;
    this.url = null;
  }

  refresh(design) {
    clearTimeout(this.timer);
    this.timer = setTimeout(async () => {
      try {
        const { blob } = await fetchExport(design, 'svg');
        if (this.url) URL.revokeObjectURL(this.url);
        this.url = URL.createObjectURL(blob);
        this.image.src = this.url;
      } catch (_) { /* the stone changed under us; the next refresh shows it */ }
    }, 250);
  }
}
