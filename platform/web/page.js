// The page around the game (index.html): the loading cover and what went
// wrong when the game cannot start, short notices, and what makes it a phone
// web app: the service worker that keeps the whole site for offline play, the
// safe area's insets told to the game, the screen kept awake while a level is
// played and the full screen asked for at the first tap on a phone. Each of
// these may be refused by the browser (private mode, a full storage, a denied
// permission): the game plays on, and says so in a notice only where the
// player loses something (offline play).
"use strict";
(function () {
  var cover = document.getElementById("cover");
  var bar = document.querySelector("#bar div");
  var message = document.getElementById("message");
  var notices = document.getElementById("notices");

  function fail(text) {
    cover.style.display = "flex";
    document.getElementById("bar").style.display = "none";
    message.textContent = text;
  }

  // Several may be up at once (a storage and an offline notice): one line each, 6 s.
  function notice(text) {
    var line = document.createElement("div");
    line.textContent = text;
    notices.appendChild(line);
    setTimeout(function () { line.remove(); }, 6000);
  }

  // ---- the safe area: CSS pixels the notch and the rounded corners take, for the game's HUD
  var safeProbe = document.getElementById("safe");
  var safeArea = { top: 0, right: 0, bottom: 0, left: 0 };
  function readSafeArea() {
    var s = getComputedStyle(safeProbe);
    safeArea = { top: parseFloat(s.paddingTop) || 0, right: parseFloat(s.paddingRight) || 0,
                 bottom: parseFloat(s.paddingBottom) || 0, left: parseFloat(s.paddingLeft) || 0 };
  }
  readSafeArea();
  window.addEventListener("resize", readSafeArea);
  window.addEventListener("orientationchange", readSafeArea);

  // ---- the screen kept awake while a level is played (the game says when)
  var wakeWanted = false, wakeLock = null, wakeAsking = false, wakeRefusalLogged = false;
  function askWakeLock() {
    if (!wakeWanted || wakeLock || wakeAsking || document.hidden) return;
    if (!navigator.wakeLock || !navigator.wakeLock.request) return;
    wakeAsking = true;
    navigator.wakeLock.request("screen").then(function (lock) {
      wakeAsking = false;
      wakeLock = lock;
      lock.addEventListener("release", function () { if (wakeLock === lock) wakeLock = null; });
      if (!wakeWanted) releaseWakeLock();
    }, function (e) {
      wakeAsking = false;
      // Refused (battery saver, a browser's policy): the screen may dim, nothing else changes.
      Module.velmoWakeLockRefused = e && e.name || "refused";
      if (!wakeRefusalLogged) console.info("velmo: the screen cannot be kept awake: " + e);
      wakeRefusalLogged = true;
    });
  }
  function releaseWakeLock() {
    var lock = wakeLock;
    wakeLock = null;
    if (lock) lock.release().catch(function () {});
  }
  // The browser lets a lock go when the page is hidden: ask again on the way back.
  document.addEventListener("visibilitychange", function () { if (!document.hidden) askWakeLock(); });

  // ---- the full screen, asked for at the first tap on a phone (a page may only ask on a tap)
  function askFullscreenAtFirstTap() {
    var standalone = matchMedia("(display-mode: fullscreen)").matches ||
                     matchMedia("(display-mode: standalone)").matches;
    if (!matchMedia("(pointer: coarse)").matches || standalone) return;
    var askFullscreen = function () {
      window.removeEventListener("touchend", askFullscreen, true);
      var root = document.documentElement;
      var ask = root.requestFullscreen || root.webkitRequestFullscreen;
      if (!ask) { Module.velmoFullscreen = "unsupported"; return; }
      Module.velmoFullscreen = "asked";
      try {
        var answer = ask.call(root, { navigationUI: "hide" });
        if (answer && answer.then) {
          answer.then(function () { Module.velmoFullscreen = "granted"; },
                      function (e) { Module.velmoFullscreen = "refused: " + (e && e.name); });
        }
      } catch (e) {
        Module.velmoFullscreen = "refused: " + e.name;
      }
    };
    window.addEventListener("touchend", askFullscreen, true);
  }

  // ---- the service worker: the whole site kept at the first visit, for the next ones offline
  var offlineTold = false;
  function offlineUnavailable(why) {
    if (offlineTold) return;
    offlineTold = true;
    Module.velmoOffline = "unavailable: " + why;
    Module.velmoNotice(why === "storage full"
      ? "Offline play is not available: the browser's storage is full."
      : "Offline play is not available in this browser window; the game plays while online.");
  }
  function keepForOffline() {
    var workers = navigator.serviceWorker;
    if (!workers || !workers.register) { offlineUnavailable("no service worker"); return; }
    workers.addEventListener("message", function (e) {
      if (!e.data || e.data.velmoOffline !== "failed") return;
      console.warn("velmo: the site could not be kept for offline play: " + e.data.error);
      offlineUnavailable(e.data.quota ? "storage full" : "caching failed");
    });
    workers.addEventListener("controllerchange", function () {
      if (workers.controller) Module.velmoOffline = "ready";
    });
    if (workers.controller) Module.velmoOffline = "ready";
    workers.register("sw.js", { updateViaCache: "none" }).then(function (registration) {
      var watch = function (worker) {
        if (!worker) return;
        worker.addEventListener("statechange", function () {
          // Given up on (it could not keep the site): the worker's own message says why.
          if (worker.state === "redundant" && !registration.active)
            setTimeout(function () { offlineUnavailable("caching failed"); }, 500);
        });
      };
      watch(registration.installing);
      registration.addEventListener("updatefound", function () { watch(registration.installing); });
    }, function (e) {
      offlineUnavailable(e && e.name === "QuotaExceededError" ? "storage full" : "no service worker");
    });
  }

  // Without WebGL2 the game cannot draw: say so instead of a blank page.
  if (!document.createElement("canvas").getContext("webgl2")) {
    fail("This browser cannot show the game: it has no WebGL2. A current Chrome, Firefox or Safari has it.");
    return;
  }
  var Module = window.Module = {
    canvas: document.getElementById("canvas"),
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) bar.style.width = (100 * m[1] / m[2]) + "%";
    },
    velmoFail: fail,
    velmoOnFirstFrame: function () { cover.style.display = "none"; },
    velmoNotice: notice,
    // The saved progress could not be read: the game starts over, and the damaged copy
    // kept aside (file `name`, at `url`) is the player's to download.
    velmoSetAside: function (name, url) {
      var link = document.getElementById("damaged-download");
      document.getElementById("damaged-text").textContent = name
        ? "Your saved progress could not be read, so the game starts over. The damaged save is kept."
        : "Your saved progress could not be read. It is left as it is, and progress will not be kept this time.";
      link.style.display = url ? "" : "none";
      if (url) { link.href = url; link.download = name; }
      document.getElementById("damaged").style.display = "block";
    },
    // Asked by the game each frame: the insets in CSS pixels.
    velmoSafeArea: function () { return safeArea; },
    // Told by the game when a level starts or stops being played.
    velmoPlaying: function (playing) {
      wakeWanted = playing;
      if (playing) askWakeLock(); else releaseWakeLock();
    },
    velmoWakeLockHeld: function () { return !!wakeLock; },
    onAbort: function (what) { fail("The game stopped: " + what); },
  };

  keepForOffline();
  askFullscreenAtFirstTap();
  var script = document.createElement("script");
  script.src = "velmo.js";
  script.async = true;
  document.body.appendChild(script);
})();
