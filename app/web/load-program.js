// The program's WebAssembly is inside the page as base64 text, so that the
// page is one file. The browser's own decoder reads it where the browser has
// one (the page script's byte loop takes longer than the compile itself);
// the module is then compiled and started at once, before the program runs.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  const text = wasmBinaryFile.slice(wasmBinaryFile.indexOf(',') + 1);
  const bytes = typeof Uint8Array.fromBase64 === 'function' ? Uint8Array.fromBase64(text) : intArrayFromBase64(text);
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  receiveInstance(instance);
  return instance.exports;
};
