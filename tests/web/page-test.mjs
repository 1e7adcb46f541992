// The browser build in headless Chromium, as a phone would open it:
//   node page-test.mjs SITE_DIR [OUT_DIR]
// Serves SITE_DIR as `make web-serve` does (compressed, scripts/serve-site.py)
// on 127.0.0.1, opens it at a phone's portrait size with touch, waits for the
// menu, checks that the page is an installable web app (the browser finds the
// manifest valid and the page installable, its icons are PNGs of their sizes,
// the service worker controls the page) and what it downloaded compressed.
// Then it goes offline (the server stopped, the browser offline), reloads the
// page from its service worker, taps through the consent and age screens and
// Play by touch (the first tap asks for the full screen), and plays level 1
// to the won screen by touch (the on-screen stick, look drags, a tap to use)
// with no network: no connectivity screen, no advert, the screen kept awake
// while the level is played. Back online it reloads and checks that what was
// stored (the next level unlocked) came back from IndexedDB. Then the same
// start in landscape, a player with a mouse (the pointer locked in the level,
// a rotation during the pause's advert), a player with a gamepad, the safe
// area of a notched phone reaching the game, and the page without WebGL2,
// with its storage blocked or full, without a service worker, and with the
// wake lock and the full screen refused; a damaged save told on the page and
// offered for download; a browser set to German getting the game in German.
// VELMO_TRACE=1 prints each step of the play. Also checks that everything the
// page loads is at most 1 MB gzipped. Prints the figures; exits 1 on the first failure. Screenshots go
// to OUT_DIR. Every wait is for a state the page or the game reports.
import { appendFile, copyFile, readFile, readdir, mkdtemp, mkdir, rm } from "node:fs/promises";
import { spawnSync } from "node:child_process";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import path from "node:path";
import { Failure, launch, probe, serveCompressed, sleep, tapIntoLevel, waitForMenu } from "./page-kit.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
const site = path.resolve(process.argv[2] || "../../build/web/site");
const out = path.resolve(process.argv[3] || path.join(site, "..", "page-test"));
const kMaxGzipBytes = 1024 * 1024;

function fail(message) {
  throw new Failure(message);
}

// Polls the game's probe until `test(state)` holds; fails with `what` after `timeoutMs`.
async function waitFor(page, what, test, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  let state;
  while (Date.now() < until) {
    state = await probe(page);
    if (test(state)) return state;
    await sleep(100);
  }
  fail(`${what} within ${timeoutMs / 1000} s (the game says ${JSON.stringify({
    scene: state.scene, buttons: state.buttons.map((b) => b.text || b.name), advert: state.advert,
    cursorLocked: state.cursorLocked })})`);
}

// In the level with the view the player's: the level scene runs, its clock
// and target are up and the HUD holds the pointer (nothing covers it).
const playing = (s) => s.scene === "GamePlay" && !!s.target && s.cursorLocked && !s.advert;

async function sizeCheck() {
  let total = 0;
  for (const name of await readdir(site)) {
    const bytes = gzipSync(await readFile(path.join(site, name)), { level: 9 }).length;
    console.log(`  ${name}: ${bytes} bytes gzipped`);
    total += bytes;
  }
  console.log(`page test: everything the page loads is ${(total / 1024).toFixed(0)} KB gzipped`);
  if (total > kMaxGzipBytes) fail(`${total} bytes gzipped is over the 1 MB budget`);
}

async function menuShown(page, label) {
  const ms = await waitForMenu(page);
  console.log(`page test: ${label}: first menu frame ${ms.toFixed(0)} ms after navigation`);
  return ms;
}

// What the game shows, as sizes in CSS pixels from its own layout: the smallest text
// and the smallest button. Held to a phone's sizes (text 14 px, targets 44 px) when
// `hold`; only reported otherwise.
async function phoneSizes(page, what, hold = true) {
  const s = await probe(page);
  const texts = s.texts || [];
  if (!texts.length || !s.buttons.length) fail(`${what}: the game's probe shows no text or no button`);
  const small = texts.filter((t) => t.px < 14 - 0.05).map((t) => `'${t.text}' ${t.px.toFixed(1)} px`);
  const tiny = s.buttons.filter((b) => b.w < 44 - 0.05 || b.h < 44 - 0.05)
    .map((b) => `${b.text.trim() || b.name} ${b.w.toFixed(0)}x${b.h.toFixed(0)}`);
  const least = Math.min(...texts.map((t) => t.px));
  const target = s.buttons.reduce((m, b) => (Math.min(b.w, b.h) < Math.min(m.w, m.h) ? b : m));
  console.log(`page test: ${what}: smallest text ${least.toFixed(1)} CSS px, smallest button ` +
              `${target.text.trim() || target.name} ${target.w.toFixed(0)}x${target.h.toFixed(0)} (${texts.length} texts, ` +
              `${s.buttons.length} buttons)`);
  if (hold && (small.length || tiny.length))
    fail(`${what}: under a phone's sizes: ${[...small, ...tiny].join("; ")}`);
}

// One finger down at (x, y), dragged by (dx, dy) in a few moves, held `holdMs`, lifted.
async function drag(page, x, y, dx, dy, holdMs = 0) {
  const steps = 3;
  await page.touchscreen.touchStart(x, y);
  await sleep(40);
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(x + (dx * i) / steps, y + (dy * i) / steps);
    await sleep(25);
  }
  if (holdMs) await sleep(holdMs);
  await page.touchscreen.touchEnd();
  await sleep(60);
}

// Plays the level by touch as a player would: turns by dragging on the right
// half until the guide's target is ahead, walks with the on-screen stick in
// the lower left, aims and taps to use, until the level is won. The probe
// only says where the target is; every move is a touch.
async function playLevelByTouch(page, viewport, limitMs, watch = () => {}) {
  const kAttempts = 3;
  const w = viewport.width, h = viewport.height;
  const look = { x: w * 0.7, y: h * 0.5 };         // off the stick and the HUD's buttons
  const stick = { x: w * 0.14, y: h * 0.76 };      // where the stick's ring is drawn
  const stickRadius = Math.min(w, h) * 0.12;
  let degreesPerPixel = 0.2;                        // measured from the first turns
  const log = { turns: 0, walks: 0, taps: 0, stuck: 0, timeUps: 0, tasks: [] };
  let stuck = false;
  const started = Date.now();
  let lastInstruction = "";
  while (Date.now() - started < limitMs) {
    const state = await probe(page);
    watch(state);
    if (state.levelComplete) return log;
    if (state.levelFailed) {
      // The level's clock is a player's, not the test's: on a slow machine the
      // fumbling hands can run it out. Try again from RESTART, as a player would.
      await page.screenshot({ path: path.join(out, `touch-time-up-${log.timeUps}.png`) });
      if (++log.timeUps >= kAttempts) fail(`the level's time ran out ${log.timeUps} times while it was played by touch (${JSON.stringify(log)})`);
      const restart = (await waitForButton(page, /restart/i, 10000)).find((b) => /restart/i.test(b.text) || /restart/i.test(b.name));
      await page.touchscreen.tap(restart.x + restart.w / 2, restart.y + restart.h / 2);
      console.log("page test:   the level's time ran out: tapped RESTART");
      lastInstruction = "";
      await waitFor(page, "the level restarted", (s) => playing(s) && !s.levelFailed);
      continue;
    }
    if (state.instruction && state.instruction !== lastInstruction) {
      lastInstruction = state.instruction;
      log.tasks.push(state.instruction);
      console.log(`page test:   task "${state.instruction}"`);
    }
    const t = state.target;
    if (process.env.VELMO_TRACE) console.log(JSON.stringify({ t, way: state.way, locked: state.cursorLocked }));
    if (!t || !state.way) { await sleep(150); continue; }
    const close = t.metres < t.reach * 0.85;
    if (t.aimed && close) {
      await page.touchscreen.tap(look.x, look.y * 0.8);
      ++log.taps;
      await sleep(300);
      continue;
    }
    // Far off: turn towards the next stop of the way; close by: aim at the item itself.
    const right = close ? t.right : state.way.right;
    // Close by, aim up or down at the item; far off, only undo a steep look up
    // or down, which the way's left-right steering never corrects.
    const needUp = (close && Math.abs(t.up) > 2) || Math.abs(t.up) > 35;
    if (Math.abs(right) > (close ? 2 : 8) || needUp) {
      const dx = Math.max(-w * 0.45, Math.min(w * 0.45, right / degreesPerPixel));
      const dy = needUp ? Math.max(-h * 0.2, Math.min(h * 0.2, -t.up / degreesPerPixel)) : 0;
      await drag(page, look.x - dx / 2, look.y - dy / 2, dx, dy);
      ++log.turns;
      const after = await probe(page);
      // The turn answers the drag: learn how far a pixel turns. A reading that
      // turned the wrong way (the way moved on to its next stop meanwhile) or
      // not at all teaches nothing, and one reading moves the estimate only half way.
      const turned = after.way && !close ? right - after.way.right : after.target ? right - after.target.right : 0;
      const measured = turned / dx;
      if (Math.abs(dx) > 20 && Math.abs(turned) > 1 && measured > 0.02 && measured < 2)
        degreesPerPixel = (degreesPerPixel + measured) / 2;
      continue;
    }
    // Ahead: walk towards it, shorter steps when near. A push that moved
    // nothing (caught on a corner) is followed by one to the side, as a
    // player would step round it, alternating sides.
    const metres = close ? t.metres : state.way.metres;
    const holdMs = Math.min(700, Math.max(120, metres * 250));
    const side = stuck ? (log.walks % 2 ? 0.7 : -0.7) * stickRadius : 0;
    await drag(page, stick.x, stick.y, side, -stickRadius * (stuck ? 0.7 : 1), holdMs);
    ++log.walks;
    const after = await probe(page);
    stuck = !!after.target && Math.abs(after.target.metres - t.metres) < 0.05 &&
            !!after.way && Math.abs(after.way.metres - state.way.metres) < 0.05;
    if (stuck) ++log.stuck;
  }
  const state = await probe(page);
  await page.screenshot({ path: path.join(out, "touch-failed.png") });
  fail(`the level was not won by touch within ${limitMs / 1000} s (${JSON.stringify(log)}; now ${JSON.stringify(state.target)}, "${state.instruction}")`);
}

// Waits for a button whose label or name matches; returns the buttons then on screen.
async function waitForButton(page, pattern, timeoutMs) {
  const until = Date.now() + timeoutMs;
  let state;
  while (Date.now() < until) {
    state = await probe(page);
    if (state.buttons.some((b) => pattern.test(b.text) || pattern.test(b.name))) return state.buttons;
    await sleep(200);
  }
  fail(`no button like ${pattern} within ${timeoutMs / 1000} s; buttons ${JSON.stringify(state.buttons.map((b) => b.text || b.name))}`);
}

// A laptop's browser, played with the mouse on a fresh profile: in the level
// the pointer is locked to the canvas, so the view turns without stopping at
// the window's edge; a move behind the pause screen turns nothing; the
// browser taking the pointer back (its Esc, which the page never hears)
// pauses the level (a pause the player asked for: it shows an interstitial);
// the window turned to portrait and back under the advert leaves the game
// playing; RESUME and the next click lock the pointer again.
async function mousePlayer(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const locked = () => page.evaluate(() => document.pointerLockElement?.id === "canvas");
  const waitLocked = (want, what) =>
    page.waitForFunction((w) => (document.pointerLockElement?.id === "canvas") === w, { timeout: 10000 }, want)
      .catch(() => fail(`mouse player: ${what}`));
  try {
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url);
    await waitForMenu(page);
    await tapIntoLevel(page, (x, y) => page.mouse.click(x, y));
    await waitFor(page, "mouse player: the level is played", playing);
    await page.mouse.click(900, 300);  // the click that lets the page take the pointer
    await waitLocked(true, "the pointer is not locked in the level");
    let before = (await probe(page)).target.right;
    await page.mouse.move(960, 300, { steps: 5 });
    await waitFor(page, "mouse player: a locked mouse move turns the view",
                  (s) => s.target && Math.abs(s.target.right - before) >= 2, 5000);
    await waitFor(page, "mouse player: an interstitial is loaded", (s) => s.interstitialReady, 15000);
    await page.evaluate(() => document.exitPointerLock());
    const buttons = await waitForButton(page, /resume/i, 5000);
    if (await locked()) fail("mouse player: the pointer stayed locked behind the pause screen");
    before = (await probe(page)).target.right;
    await page.mouse.move(700, 500, { steps: 5 });
    // What a move does is seen at the next frame; two frames later it has been seen.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    if (Math.abs((await probe(page)).target.right - before) > 0.01) fail("mouse player: a move behind the pause screen turned the view");
    // The player's pause shows an interstitial. Turned to portrait under it and
    // back, the game keeps it up and keeps running; Esc then closes it.
    await waitFor(page, "mouse player: the pause's advert is shown", (s) => s.advert, 15000);
    const frames = (await probe(page)).frameCount;
    await page.setViewport({ width: 720, height: 1280 });
    await waitFor(page, "mouse player: the game runs on under the advert in portrait",
                  (s) => s.advert && s.frameCount > frames + 10, 10000);
    await page.setViewport({ width: 1280, height: 720 });
    await waitFor(page, "mouse player: the advert is still up in landscape again", (s) => s.advert, 5000);
    for (let i = 0; i < 40 && (await probe(page)).advert; ++i) {
      await page.keyboard.press("Escape");
      await sleep(500);  // its close button is offered after a moment: press again until it goes
    }
    if ((await probe(page)).advert) fail("mouse player: Esc did not close the pause's advert within 20 s");
    if (await locked()) fail("mouse player: the pointer was locked over the advert");
    const resume = (await waitForButton(page, /resume/i, 5000)).find((b) => /resume/i.test(b.text)) ||
                   buttons.find((b) => /resume/i.test(b.text));
    await page.mouse.click(resume.x + resume.w / 2, resume.y + resume.h / 2);
    await waitFor(page, "mouse player: RESUME goes back to the level", playing, 5000);
    await page.mouse.click(900, 300);
    await waitLocked(true, "the pointer was not locked again after RESUME");
    console.log("page test: mouse player: the pointer is locked in the level and turns the view; " +
                "the browser taking it back pauses, a rotation under the pause's advert leaves the " +
                "game playing, and RESUME and a click lock it again");
  } finally {
    await context.close();
  }
}

// A fake gamepad with the standard layout, as navigator.getGamepads() gives
// one; the test moves its sticks and presses its buttons through window.velmoPad.
function withGamepad(page) {
  return page.evaluateOnNewDocument(() => {
    const pad = { id: "test pad (standard)", index: 0, connected: true, mapping: "standard",
                  timestamp: 0, axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.velmoPad = {
      stick(which, x, y) { pad.axes[which === "left" ? 0 : 2] = x; pad.axes[which === "left" ? 1 : 3] = y; pad.timestamp++; },
      button(index, down) { pad.buttons[index] = { pressed: down, touched: down, value: down ? 1 : 0 }; pad.timestamp++; },
    };
    navigator.getGamepads = () => [pad, null, null, null];
  });
}

// A player with a gamepad at 1280x720: in the level the right stick turns the
// view, the left stick walks, Start pauses; the pad's keys reach the pause screen.
async function gamepadPlayer(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport({ width: 1280, height: 720 });
    await withGamepad(page);
    await page.goto(url);
    await waitForMenu(page);
    await tapIntoLevel(page, (x, y) => page.mouse.click(x, y));
    let state = await waitFor(page, "gamepad player: the level is played", playing);
    await page.evaluate(() => velmoPad.stick("right", 1, 0));
    await waitFor(page, "gamepad player: the right stick turns the view",
                  (s) => s.target && Math.abs(s.target.right - state.target.right) > 10, 10000);
    await page.evaluate(() => velmoPad.stick("right", 0, 0));
    // Ahead may be a wall: forward, else back, else to either side, until the body moves.
    const from = (await probe(page)).camera;
    const moved = (s) => s.camera && Math.hypot(s.camera.x - from.x, s.camera.z - from.z) > 0.3;
    let walked = false;
    for (const [x, y] of [[0, -1], [0, 1], [1, 0], [-1, 0]]) {
      await page.evaluate((a, b) => velmoPad.stick("left", a, b), x, y);
      walked = await waitFor(page, "", moved, 3000).then(() => true, () => false);
      if (walked) break;
    }
    await page.evaluate(() => velmoPad.stick("left", 0, 0));
    if (!walked) fail("gamepad player: the left stick does not walk the player any way");
    await page.evaluate(() => velmoPad.button(9, true));
    await waitForButton(page, /resume/i, 5000);
    await page.evaluate(() => velmoPad.button(9, false));
    console.log("page test: gamepad player: the right stick looks, the left stick walks, Start pauses");
  } finally {
    await context.close();
  }
}

// A phone with a notch: the safe area's insets (as the browser gives them to
// CSS) reach the game, in CSS pixels, and follow a change.
async function notchedPhone(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    const client = await page.createCDPSession();
    const insets = { top: 47, bottom: 34, left: 0, right: 0 };
    try {
      await client.send("Emulation.setSafeAreaInsetsOverride", { insets });
    } catch (e) {
      console.log(`page test: notched phone: skipped, this Chromium cannot emulate a notch (${e.message})`);
      return;
    }
    await page.goto(url);
    await waitForMenu(page);
    const near = (a, b) => Math.abs(a - b) < 0.6;
    await waitFor(page, "notched phone: the game is told the safe area", (s) =>
      s.safeArea && near(s.safeArea.top, 47) && near(s.safeArea.bottom, 34) && near(s.safeArea.left, 0), 10000);
    await client.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 0, bottom: 21, left: 47, right: 47 } });
    await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await waitFor(page, "notched phone: turned, the game is told the new safe area", (s) =>
      near(s.safeArea.left, 47) && near(s.safeArea.right, 47) && near(s.safeArea.top, 0), 10000);
    console.log("page test: notched phone: the safe area's insets reach the game and follow a rotation");
  } finally {
    await context.close();
  }
}

// The page's answers to a browser that cannot run the game as it should, each on
// a fresh profile: without WebGL2 (none at all, or none for the game's canvas)
// a message on the page instead of a blank screen; with storage blocked or full
// the game plays and says once that progress will not be kept.
async function badInputPaths(browser, url) {
  const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
  const open = async (setUp) => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(phone);
    await setUp(page);
    // What the page tells the player, counted from before the game starts: each line of #notices.
    await page.evaluateOnNewDocument(() => {
      window.velmoNoticesShown = [];
      new MutationObserver((records) => {
        for (const r of records)
          for (const n of r.addedNodes)
            if (n.parentElement && n.parentElement.id === "notices") window.velmoNoticesShown.push(n.textContent);
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(url);
    return { context, page };
  };
  const withoutWebGL2 = (canvasId) => (page) => page.evaluateOnNewDocument((id) => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === "webgl2" && (!id || this.id === id) ? null : get.call(this, kind, ...rest);
    };
  }, canvasId);
  for (const c of [{ what: "no WebGL2", setUp: withoutWebGL2(null) },
                   { what: "no WebGL2 for the game's canvas", setUp: withoutWebGL2("canvas") }]) {
    const { context, page } = await open(c.setUp);
    try {
      await page.waitForFunction(() => /WebGL2/.test(document.getElementById("message").textContent),
                                 { timeout: 30000 }).catch(() => {});
      const shown = await page.evaluate(() => ({
        cover: getComputedStyle(document.getElementById("cover")).display !== "none",
        text: document.getElementById("message").textContent }));
      if (!shown.cover || !/WebGL2/.test(shown.text))
        fail(`${c.what}: the page does not say so (cover shown ${shown.cover}, "${shown.text}")`);
      console.log(`page test: ${c.what}: the page says "${shown.text}"`);
    } finally {
      await context.close();
    }
  }
  const origin = url.replace(/\/$/, "");
  const progressLost = /^Progress will not be kept/;
  const offlineLost = /^Offline play is not available/;
  // Each plays into the level; `says` lists the notices shown, each exactly once.
  const cases = [
    { what: "storage blocked", says: [progressLost],
      setUp: (page) => page.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = () => { throw new DOMException("denied", "SecurityError"); };
      }) },
    // A quota of one byte: neither the progress nor the site for offline play can be kept.
    { what: "storage full", says: [progressLost, /^Offline play is not available: the browser's storage is full/],
      setUp: async (page) => (await page.createCDPSession()).send("Storage.overrideQuotaForOrigin",
                                                                  { origin, quotaSize: 1 }) },
    // As a private window that has no service worker.
    { what: "no service worker", says: [offlineLost],
      setUp: (page) => page.evaluateOnNewDocument(() => {
        Object.defineProperty(Navigator.prototype, "serviceWorker", { get: () => undefined });
      }) },
    // Nothing is lost but a dimmed screen and the browser's bars: no notice.
    { what: "wake lock and full screen refused", says: [], refused: true,
      setUp: (page) => page.evaluateOnNewDocument(() => {
        const no = (name) => () => Promise.reject(new DOMException("refused", name));
        if (navigator.wakeLock) navigator.wakeLock.request = no("NotAllowedError");
        Element.prototype.requestFullscreen = no("TypeError");
      }) },
  ];
  for (const c of cases) {
    const { context, page } = await open(c.setUp);
    try {
      await waitForMenu(page);
      await tapIntoLevel(page);  // the consent and Play are written, or tried
      await waitFor(page, `${c.what}: the level is played`, playing);
      if (c.refused) {
        await page.waitForFunction(() => Module.velmoWakeLockRefused && /refused/.test(Module.velmoFullscreen || ""),
                                   { timeout: 10000 })
          .catch(() => fail(`${c.what}: the page did not ask for the wake lock and the full screen`));
      }
      // The storage and the service worker answer within moments; the notices come with them.
      if (c.says.length)
        await page.waitForFunction((n) => window.velmoNoticesShown.length >= n, { timeout: 15000 }, c.says.length)
          .catch(() => {});
      const told = await page.evaluate(() => window.velmoNoticesShown);
      const once = c.says.every((re) => told.filter((t) => re.test(t)).length === 1);
      if (!once || told.length !== c.says.length)
        fail(`${c.what}: the player was told ${JSON.stringify(told)}, not once each ${c.says}`);
      await waitFor(page, `${c.what}: the level is still played`, playing, 5000);
      console.log(`page test: ${c.what}: the game plays into the level` +
                  (told.length ? ` and says once each ${JSON.stringify(told)}` : ", saying nothing"));
    } finally {
      await context.close();
    }
  }
}

// A damaged save: the game starts over and says so on the page, with the damaged copy
// to download (not only a console line and a copy in IndexedDB no player can reach);
// the next visit, the copy kept and the damaged file gone, says nothing.
async function damagedSave(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const damaged = '{"COINS": 12, "LEVEL_SESSIONS": ';
  try {
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(url);
    await waitForMenu(page);
    // The record IDBFS reads back at the next start, as the game's own writes store it.
    await page.evaluate((text) => new Promise((resolve, reject) => {
      const open = indexedDB.open("/velmo");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const t = open.result.transaction(["FILE_DATA"], "readwrite");
        t.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100644,
                                         contents: new TextEncoder().encode(text) }, "/velmo/prefs.json");
        t.oncomplete = () => { open.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
    }), damaged);
    await page.reload();
    await page.waitForFunction(() => getComputedStyle(document.getElementById("damaged")).display !== "none",
                               { timeout: 30000 }).catch(() => {});
    const told = await page.evaluate(async () => {
      const link = document.getElementById("damaged-download");
      const shown = getComputedStyle(document.getElementById("damaged")).display !== "none";
      return { shown, text: document.getElementById("damaged-text").textContent, name: link.download,
               kept: shown && link.href.startsWith("blob:") ? await (await fetch(link.href)).text() : null };
    });
    if (!told.shown || !/could not be read/.test(told.text))
      fail(`a damaged save is not told on the page: ${JSON.stringify(told)}`);
    if (!/^prefs\.corrupt-.+\.json$/.test(told.name) || told.kept !== damaged)
      fail(`the damaged save is not offered as it was: ${JSON.stringify(told)}`);
    await menuShown(page, "after a damaged save");
    await page.reload();
    await waitForMenu(page);
    await sleep(500);
    if (await page.evaluate(() => getComputedStyle(document.getElementById("damaged")).display !== "none"))
      fail("the damaged-save notice came back at the next visit");
    console.log(`page test: a damaged save is told on the page and offered as ${told.name}; not again after`);
  } finally {
    await context.close();
  }
}

// A browser set to German, on a fresh profile: the game starts in German, and
// every character of its texts is in the packed font (a missing one is an error).
async function germanBrowser(url) {
  const profile = await mkdtemp(path.join(tmpdir(), "velmo-chromium-de-"));
  const browser = await launch(profile, ["--accept-lang=de-DE,de"]);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("console", (m) => {
      if (m.type() === "error" || /^error: /.test(m.text())) errors.push(m.text());
    });
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(url);
    await menuShown(page, "a browser set to German");
    const buttons = await waitForButton(page, /^Akzeptieren$/, 15000);
    await page.screenshot({ path: path.join(out, "menu-german.png") });
    if (errors.length) fail(`the German page reported errors:\n${errors.join("\n")}`);
    console.log(`page test: a browser set to German gets the game in German (${buttons.map((b) => b.text.trim() || b.name).join(", ")})`);
  } finally {
    await browser.close();
    await rm(profile, { recursive: true, force: true });
  }
}

// The page as an installable web app: the browser finds the manifest valid
// and the page installable; the icons are PNGs of the sizes they say; the
// service worker has kept the site and controls the page.
async function installable(page) {
  const client = await page.createCDPSession();
  try {
    const { errors, data } = await client.send("Page.getAppManifest");
    if (errors.length || !data) fail(`the manifest has errors: ${JSON.stringify(errors)}`);
    const m = JSON.parse(data);
    const expect = { name: "Velmo", display: "fullscreen", orientation: "any" };
    for (const [key, value] of Object.entries(expect))
      if (m[key] !== value) fail(`the manifest's ${key} is ${JSON.stringify(m[key])}, not "${value}"`);
    for (const key of ["short_name", "start_url", "theme_color", "background_color"])
      if (!m[key]) fail(`the manifest has no ${key}`);
    for (const size of [192, 512]) {
      const icon = (m.icons || []).find((i) => i.sizes === `${size}x${size}`);
      if (!icon) fail(`the manifest has no ${size}x${size} icon`);
      const head = await page.evaluate(async (src) =>
        Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer()).slice(0, 24)), icon.src);
      const word = (at) => ((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]) >>> 0;
      if (head[1] !== 0x50 || head[2] !== 0x4e || head[3] !== 0x47 || word(16) !== size || word(20) !== size)
        fail(`the ${size}x${size} icon ${icon.src} is not a PNG of that size`);
    }
    await page.waitForFunction(() => navigator.serviceWorker.controller && Module.velmoOffline === "ready",
                               { timeout: 60000 })
      .catch(async () => fail(`the service worker does not control the page (offline: ${await page.evaluate(() => Module.velmoOffline)})`));
    const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
    if (installabilityErrors.length) fail(`the page is not installable: ${JSON.stringify(installabilityErrors)}`);
    console.log(`page test: installable: the manifest is valid (${m.name}, ${m.display}, ${m.orientation}, ` +
                "icons 192 and 512), the service worker controls the page");
  } finally {
    await client.detach();
  }
}

// What the first visit downloaded, as the network sent it: compressed.
async function downloaded(page) {
  const entries = await page.evaluate(() =>
    [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
      .map((e) => ({ name: new URL(e.name).pathname.split("/").pop() || "index.html",
                     encoded: e.encodedBodySize, decoded: e.decodedBodySize })));
  const wasm = entries.find((e) => e.name === "velmo.wasm");
  if (!wasm || !(wasm.encoded > 0 && wasm.encoded < wasm.decoded * 0.5))
    fail(`velmo.wasm did not come compressed: ${JSON.stringify(wasm)}`);
  const total = entries.reduce((sum, e) => sum + e.encoded, 0);
  console.log(`page test: the first visit downloaded ${(total / 1024).toFixed(0)} KB compressed ` +
              `(${entries.map((e) => `${e.name} ${(e.encoded / 1024).toFixed(0)} KB`).join(", ")})`);
  if (total > kMaxGzipBytes) fail(`${total} bytes downloaded is over the 1 MB budget`);
}

// A new build served at the same address: the browser finds the new worker at
// the next visit, it keeps the new build whole, takes over and drops the old
// cache, and the visit after that runs the new build. The new build is written
// over the old one under the running server, as a site is deployed (a server
// started again on the same port left Chromium's look for a new worker waiting
// a minute on its sockets to the stopped one).
async function newBuildTakesOver(page, served) {
  const mark = `// a later build ${Date.now()}`;
  await appendFile(path.join(served, "page.js"), `\n${mark}\n`);
  const finish = spawnSync("python3", [path.join(here, "../../scripts/finish-site.py"),
                                       path.join(here, "../../platform/web/sw.js"), served], { encoding: "utf8" });
  if (finish.status !== 0) fail(`finish-site.py failed on the new build: ${finish.stderr}`);
  const oldCaches = await page.evaluate(() => caches.keys());
  if (process.env.VELMO_TRACE) console.log("update: old", oldCaches);
  await page.reload();
  if (process.env.VELMO_TRACE) console.log("update: reloaded");
  await waitForMenu(page);
  if (process.env.VELMO_TRACE) console.log("update: menu");
  // Each look at the caches is bounded: one that never answers is reported, not waited on.
  const look = () => Promise.race([
    page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { caches: await caches.keys(),
               workers: r ? ["installing", "waiting", "active"].map((k) => `${k}: ${r[k] ? r[k].state : "-"}`) : [] };
    }).catch((e) => ({ caches: [], workers: [`no answer: ${e.message}`] })),
    sleep(5000).then(() => ({ caches: [], workers: ["no answer within 5 s"] }))]);
  const until = Date.now() + 60000;
  let seen = await look();
  while (!(seen.caches.length === 1 && !oldCaches.includes(seen.caches[0])) && Date.now() < until) {
    await sleep(250);
    seen = await look();
  }
  if (!(seen.caches.length === 1 && !oldCaches.includes(seen.caches[0])))
    fail(`the new build did not take over within 60 s: ${JSON.stringify(seen)}, before ${JSON.stringify(oldCaches)}`);
  if (process.env.VELMO_TRACE) console.log("update: taken over", seen);
  await page.reload();
  if (process.env.VELMO_TRACE) console.log("update: reloaded again");
  await waitForMenu(page);
  if (process.env.VELMO_TRACE) console.log("update: menu again");
  const runs = await page.evaluate(async (m) => (await (await fetch("page.js")).text()).includes(m), mark);
  if (!runs) fail("the visit after a new build's worker took over still runs the old build");
  console.log(`page test: a new build served: its worker kept it whole and took over (${oldCaches} -> ${seen.caches})`);
}

async function main() {
  await sizeCheck();
  await mkdir(out, { recursive: true });
  // Served from a scratch copy of the site, which the update step writes a new build over.
  const served = await mkdtemp(path.join(tmpdir(), "velmo-site-"));
  for (const name of await readdir(site)) await copyFile(path.join(site, name), path.join(served, name));
  let server = await serveCompressed(served);
  const url = server.url;
  const origin = url.replace(/\/$/, "");
  const profile = await mkdtemp(path.join(tmpdir(), "velmo-chromium-"));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    // The game's own errors reach the console as its stderr, which the page prints as warnings.
    // Not counted: once the page has been full screen, headless Chromium sends
    // its emulated touches as events that cannot be cancelled (even after
    // leaving full screen) and says so for each; the game still gets every one,
    // and the page has nothing to scroll or zoom.
    const uncancellable = /^Ignored attempt to cancel a touch\w+ event with cancelable=false/;
    page.on("console", (m) => {
      if ((m.type() === "error" || /^error: /.test(m.text())) && !uncancellable.test(m.text()))
        errors.push(m.text());
    });
    // The screen may be kept awake: a phone's browser asks nothing of the player for it.
    await (await browser.target().createCDPSession()).send("Browser.setPermission",
      { permission: { name: "screen-wake-lock" }, setting: "granted", origin });
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(url);
    await menuShown(page, "portrait 390x844, fresh profile");
    await page.screenshot({ path: path.join(out, "menu-portrait.png") });
    await phoneSizes(page, "the first screen in portrait");
    await downloaded(page);
    await installable(page);

    // No network at all from here: the server stopped, the browser offline.
    await server.close();
    await page.setOfflineMode(true);
    const fromWorker = await page.reload();
    if (!fromWorker || !fromWorker.fromServiceWorker()) fail("the offline reload did not come from the service worker");
    await menuShown(page, "offline, reloaded from the service worker");
    if (await page.evaluate(() => navigator.onLine)) fail("the browser still says it is online");
    const tapped = await tapIntoLevel(page);
    console.log(`page test: tapped ${tapped.join(", ")} into the level`);
    const fullscreen = await page.evaluate(() => Module.velmoFullscreen);
    if (!fullscreen) fail("the first tap on the phone did not ask for the full screen");
    await waitFor(page, "the level is played offline", playing);
    await page.waitForFunction(() => Module.velmoWakeLockHeld(), { timeout: 10000 })
      .catch(() => fail("the screen is not kept awake while the level is played"));
    await page.screenshot({ path: path.join(out, "level-portrait.png") });
    await phoneSizes(page, "the level in portrait");
    const offlineSeen = { retry: false, adverts: 0 };
    const playStart = Date.now();
    const played = await playLevelByTouch(page, { width: 390, height: 844 }, 90000, (state) => {
      if (state.buttons.some((b) => /retry/i.test(b.text) || /retry/i.test(b.name))) offlineSeen.retry = true;
      offlineSeen.adverts = Math.max(offlineSeen.adverts, state.advertsShown);
    });
    console.log(`page test: level 1 won by touch offline in ${((Date.now() - playStart) / 1000).toFixed(1)} s ` +
                `(${played.turns} look drags, ${played.walks} stick pushes, ${played.taps} taps` +
                (played.timeUps ? `, ${played.timeUps} restarts after the time ran out` : "") + ")");
    if (offlineSeen.retry) fail("the connectivity screen came up while the level was played offline");
    if (offlineSeen.adverts) fail("an advert was shown with no network");
    const won = await waitForButton(page, /home/i, 15000);
    await page.waitForFunction(() => !Module.velmoWakeLockHeld(), { timeout: 10000 })
      .catch(() => fail("the screen is still kept awake on the won screen"));
    await page.screenshot({ path: path.join(out, "won-portrait.png") });
    await phoneSizes(page, "the won screen in portrait");
    console.log(`page test: the won screen shows (${won.map((b) => b.text.trim() || b.name).join(", ")}); ` +
                `no connectivity screen and no advert offline; the screen was kept awake in the level; ` +
                `full screen ${fullscreen}`);
    // The won screen credits the coins a moment after it opens: what is stored then is all of it.
    const before = (await waitFor(page, "the won level's coins are stored",
                                  (st) => "COINS" in JSON.parse(st.prefs || "{}"), 10000)).prefs;
    // Levels are stored by their place from 0: the second is Level1.
    const unlocked = Object.entries(JSON.parse(before || "{}")).find(([k]) => /^[A-Z]+Level1Unlocked$/.test(k));
    if (!unlocked || Number(unlocked[1]) !== 1) fail(`level 2 is not stored as unlocked after the win:\n${before}`);
    if (!before) fail("nothing was stored after the consent and Play");

    // Online again, at the same address (the service worker's origin).
    server = await serveCompressed(served, server.port);
    await page.setOfflineMode(false);
    await page.reload();
    await menuShown(page, "portrait, online again, reloaded");
    const after = await probe(page);
    if (after.prefs !== before) fail(`the stored file changed across the reload:\n${before}\n---\n${after.prefs}`);
    if (after.buttons.some((b) => b.text.trim() === "Accept"))
      fail("the consent screen came back after a reload: the consent was not kept");
    console.log(`page test: the stored preferences came back after the reload (${unlocked[0]} = 1)`);
    // A page is left by closing it: the menu offers no Exit.
    if (!after.buttons.some((b) => /play/i.test(b.text))) fail("the main menu is not up after the reload");
    if (after.buttons.some((b) => b.text.trim() === "Exit")) fail("the browser's menu shows Exit");
    console.log("page test: the menu shows no Exit in the browser");
    await phoneSizes(page, "the main menu in portrait");
    await newBuildTakesOver(page, served);

    await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true });
    await page.screenshot({ path: path.join(out, "menu-landscape.png") });
    await tapIntoLevel(page);
    await waitFor(page, "the level is played in landscape", playing);
    await page.screenshot({ path: path.join(out, "level-landscape.png") });
    // Sideways the desktop's layout is shown, scaled: reported, not yet held to a phone's sizes.
    await phoneSizes(page, "the level in landscape", false);
    if (errors.length) fail(`the page reported errors:\n${errors.join("\n")}`);
    await mousePlayer(browser, url);
    await gamepadPlayer(browser, url);
    await notchedPhone(browser, url);
    await badInputPaths(browser, url);
    await damagedSave(browser, url);
    await germanBrowser(url);
    console.log(`page test: passed (screenshots in ${out})`);
  } finally {
    await browser.close();
    await server.close();
    await rm(profile, { recursive: true, force: true });
    await rm(served, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`page test: FAIL: ${e instanceof Failure ? e.message : e.stack || e}`);
  process.exitCode = 1;
});
