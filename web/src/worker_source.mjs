// worker_source.mjs -- the picture worker's script as text, which the page starts from a Blob.
// The build (web/bundle.mjs) puts the bundled canvas_worker.mjs here in place of this empty
// text; without it (these modules loaded as they are) the page draws the pictures itself.
export const canvasWorkerSource = '';
