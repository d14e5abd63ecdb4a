// Put before the module's loader (--extern-pre-js). The loader's Node branch
// takes its folder from __dirname, which an ES module does not have; index.js
// hands the loader the wasm's bytes in Node, so the folder locates nothing.
var __dirname = '.';
