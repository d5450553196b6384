// Runs before the program: where it finds its files, its store on IndexedDB, and the page's
// part of the browser's rules (sound and motion are granted only after a touch).
var Module = typeof Module !== "undefined" ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.SLOSH_SHADER_DIR = "/shaders/glsl";
  ENV.SLOSH_ASSET_PATH = "/generated/assets:/assets";
  // The data folder (HOME/.local/share/slosh) is IndexedDB's: loaded before main, written back
  // after every save (Module.sloshPersist, called by the program) and when the page is left.
  var data = "/home/web_user/.local/share/slosh";
  FS.mkdirTree(data);
  FS.mount(IDBFS, {}, data);
  addRunDependency("slosh-store");
  FS.syncfs(true, function (err) {
    if (err) console.warn("slosh: the saved settings could not be read (" + err + ")");
    removeRunDependency("slosh-store");
  });
  var busy = false, again = false;
  Module.sloshPersist = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.warn("slosh: the settings could not be saved (" + err + ")");
      if (again) { again = false; Module.sloshPersist(); }
    });
  };
});
// iOS asks for motion access only from a touch; the first one asks.
(function () {
  function askOnce() {
    window.removeEventListener("touchend", askOnce, true);
    window.removeEventListener("click", askOnce, true);
    if (typeof DeviceMotionEvent !== "undefined" && typeof DeviceMotionEvent.requestPermission === "function")
      DeviceMotionEvent.requestPermission().catch(function () {});
  }
  if (typeof window !== "undefined") {
    window.addEventListener("touchend", askOnce, true);
    window.addEventListener("click", askOnce, true);
  }
})();
