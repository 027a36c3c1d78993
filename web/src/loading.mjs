// loading.mjs -- loading the program. koralimbus.js, the program's own script, follows the page's
// in index.html and takes its wasm compiled from here (instantiateWasm). Served, koralimbus.wasm
// compiles while it downloads, from index.html's head on (koralimbusCompiling); if that fails (a
// server that does not call it application/wasm, say) it is fetched again and compiled whole.
// Opened from disk, where the browser fetches no file but runs scripts, the same wasm comes as
// text inside koralimbus-wasm.js, which hands it over (koralimbusWasm).
function fetchAndCompile() {
  return fetch('koralimbus.wasm', { credentials: 'same-origin' })
    .then((r) => {
      if (!r.ok) throw new Error(`koralimbus.wasm: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));
}

function fromScript() {
  return new Promise((resolve, reject) => {
    window.koralimbusWasm = (base64) => {
      const text = atob(base64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      resolve(WebAssembly.compile(bytes));
    };
    const script = document.createElement('script');
    script.src = 'koralimbus-wasm.js';
    script.onerror = () => reject(new Error('koralimbus-wasm.js is missing'));
    document.head.appendChild(script);
  });
}

// Hands the program (window.Module, made already) its wasm once compiled; one that cannot be had
// ends the run with the reason (Module.onAbort).
export function loadProgram() {
  const compiled = window.location.protocol === 'file:' ? fromScript() :
    (window.koralimbusCompiling || Promise.reject(new Error('no streaming compile'))).catch(fetchAndCompile);
  Module.instantiateWasm = (imports, receive) => {
    compiled
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((e) => Module.onAbort(`the program cannot be loaded: ${e.message}`));
    return {};
  };
}
