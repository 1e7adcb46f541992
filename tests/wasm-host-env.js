// Given to the suite built as wasm for Node (velmo-tests-node, see cmake/Web.cmake):
// the program reads the host's environment as the native suite does, where
// emscripten would give it a fixed one of its own; so GoogleTest's sharding,
// TMPDIR, HOME, XDG_DATA_HOME and VELMO_PREFS mean the same in both.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
