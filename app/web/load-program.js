// The program's WebAssembly is inside the page, as the base64 text
// growthProgram that the page's own making puts before this script, so that
// the page is one file. The browser's own decoder reads it where the browser
// has one (the page script's byte loop takes longer than the compile
// itself); the module is then compiled and started at once, before the
// program runs, through emscripten's public hook for instantiating it.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  const bytes = typeof Uint8Array.fromBase64 === 'function' ? Uint8Array.fromBase64(growthProgram) : growthDecodeBase64(growthProgram);
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  receiveInstance(instance);
  return instance.exports;
};

function growthDecodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
