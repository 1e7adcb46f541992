// The browser build in headless Chromium, as a phone would open it:
//   node page-test.mjs SITE_DIR [OUT_DIR]
// Serves SITE_DIR on 127.0.0.1, opens it at a phone's portrait size with
// touch, waits for the menu, taps through the consent and age screens and
// Play by touch, sees the level drawn, plays level 1 to the won screen by
// touch (the on-screen stick, look drags, a tap to use), then reloads and
// checks that what was stored (the next level unlocked) came back from
// IndexedDB. Then the same start in landscape, a player with a mouse (the
// pointer locked in the level), and the page without WebGL2 and with its
// storage blocked or full. VELMO_TRACE=1 prints each step of
// the play. Also
// checks that everything the page loads is at most 1 MB gzipped. Prints the
// figures; exits 1 on the first failure. Screenshots go to OUT_DIR.
import { readFile, readdir, mkdtemp, mkdir, rm } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import path from "node:path";
import { Failure, launch, probe, serve, sleep, tapIntoLevel, waitForMenu } from "./page-kit.mjs";

const site = path.resolve(process.argv[2] || "../build/web/site");
const out = path.resolve(process.argv[3] || path.join(site, "..", "page-test"));
const kMaxGzipBytes = 1024 * 1024;

function fail(message) {
  throw new Failure(message);
}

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
async function playLevelByTouch(page, viewport, limitMs) {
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
      await sleep(1500);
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
// pauses the level; RESUME and the next click lock it again.
async function mousePlayer(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const locked = () => page.evaluate(() => document.pointerLockElement?.id === "canvas");
  const right = async () => (await probe(page)).target.right;
  try {
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url);
    await waitForMenu(page);
    await tapIntoLevel(page, (x, y) => page.mouse.click(x, y));
    await sleep(1500);
    await page.mouse.click(900, 300);  // the click that lets the page take the pointer
    await sleep(300);
    if (!(await locked())) fail("mouse player: the pointer is not locked in the level");
    let before = await right();
    await page.mouse.move(960, 300, { steps: 5 });
    await sleep(300);
    if (Math.abs((await right()) - before) < 2) fail("mouse player: a locked mouse move did not turn the view");
    await page.evaluate(() => document.exitPointerLock());
    const buttons = await waitForButton(page, /resume/i, 5000);
    if (await locked()) fail("mouse player: the pointer stayed locked behind the pause screen");
    before = await right();
    await page.mouse.move(700, 500, { steps: 5 });
    await sleep(300);
    if (Math.abs((await right()) - before) > 0.01) fail("mouse player: a move behind the pause screen turned the view");
    // The pause shows an interstitial: Esc closes it once it offers its close button.
    await sleep(1000);
    for (let i = 0; i < 40 && (await probe(page)).advert; ++i) {
      await page.keyboard.press("Escape");
      await sleep(500);
    }
    if ((await probe(page)).advert) fail("mouse player: Esc did not close the pause's advert within 20 s");
    if (await locked()) fail("mouse player: the pointer was locked over the advert");
    const resume = buttons.find((b) => /resume/i.test(b.text));
    await page.mouse.click(resume.x + resume.w / 2, resume.y + resume.h / 2);
    await sleep(500);
    await page.mouse.click(900, 300);
    await sleep(300);
    if (!(await locked())) fail("mouse player: the pointer was not locked again after RESUME");
    console.log("page test: mouse player: the pointer is locked in the level and turns the view; " +
                "the browser taking it back pauses, and RESUME and a click lock it again");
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
    // What the page tells the player, counted from before the game starts.
    await page.evaluateOnNewDocument(() => {
      window.velmoNoticesShown = [];
      const wrap = () => {
        if (typeof Module === "undefined" || !Module.velmoNotice) { setTimeout(wrap, 2); return; }
        const show = Module.velmoNotice;
        Module.velmoNotice = (text) => { window.velmoNoticesShown.push(text); show(text); };
      };
      wrap();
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
  const storage = [
    { what: "storage blocked", says: /does not let the game store it/,
      setUp: (page) => page.evaluateOnNewDocument(() => {
        IDBFactory.prototype.open = () => { throw new DOMException("denied", "SecurityError"); };
      }) },
    { what: "storage full", says: /storage is full/,
      setUp: async (page) => (await page.createCDPSession()).send("Storage.overrideQuotaForOrigin",
                                                                  { origin, quotaSize: 1 }) },
  ];
  for (const c of storage) {
    const { context, page } = await open(c.setUp);
    try {
      await waitForMenu(page);
      await tapIntoLevel(page);  // the consent and Play are written, or tried
      await sleep(1000);
      const told = await page.evaluate(() => window.velmoNoticesShown);
      if (told.length !== 1 || !c.says.test(told[0]))
        fail(`${c.what}: the player was told ${JSON.stringify(told)}, not once that progress ` +
             "will not be kept");
      console.log(`page test: ${c.what}: the game plays into the level and says once "${told[0]}"`);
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

async function main() {
  await sizeCheck();
  await mkdir(out, { recursive: true });
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = await mkdtemp(path.join(tmpdir(), "velmo-chromium-"));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    // The game's own errors reach the console as its stderr, which the page prints as warnings.
    page.on("console", (m) => {
      if (m.type() === "error" || /^error: /.test(m.text())) errors.push(m.text());
    });
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(url);
    await menuShown(page, "portrait 390x844, fresh profile");
    await page.screenshot({ path: path.join(out, "menu-portrait.png") });
    const tapped = await tapIntoLevel(page);
    console.log(`page test: tapped ${tapped.join(", ")} into the level`);
    await sleep(1500);
    await page.screenshot({ path: path.join(out, "level-portrait.png") });
    const playStart = Date.now();
    const played = await playLevelByTouch(page, { width: 390, height: 844 }, 90000);
    console.log(`page test: level 1 won by touch in ${((Date.now() - playStart) / 1000).toFixed(1)} s ` +
                `(${played.turns} look drags, ${played.walks} stick pushes, ${played.taps} taps` +
                (played.timeUps ? `, ${played.timeUps} restarts after the time ran out` : "") + ")");
    const won = await waitForButton(page, /home/i, 15000);
    await sleep(1000);  // the stars and coins count up
    await page.screenshot({ path: path.join(out, "won-portrait.png") });
    console.log(`page test: the won screen shows (${won.map((b) => b.text.trim() || b.name).join(", ")})`);
    const before = (await probe(page)).prefs;
    // Levels are stored by their place from 0: the second is Level1.
    const unlocked = Object.entries(JSON.parse(before || "{}")).find(([k]) => /^[A-Z]+Level1Unlocked$/.test(k));
    if (!unlocked || Number(unlocked[1]) !== 1) fail(`level 2 is not stored as unlocked after the win:\n${before}`);
    if (!before) fail("nothing was stored after the consent and Play");

    await page.reload();
    await menuShown(page, "portrait, reloaded");
    const after = await probe(page);
    if (after.prefs !== before) fail(`the stored file changed across the reload:\n${before}\n---\n${after.prefs}`);
    if (after.buttons.some((b) => b.text.trim() === "Accept"))
      fail("the consent screen came back after a reload: the consent was not kept");
    console.log(`page test: the stored preferences came back after the reload (${unlocked[0]} = 1)`);
    // A page is left by closing it: the menu offers no Exit.
    if (!after.buttons.some((b) => /play/i.test(b.text))) fail("the main menu is not up after the reload");
    if (after.buttons.some((b) => b.text.trim() === "Exit")) fail("the browser's menu shows Exit");
    console.log("page test: the menu shows no Exit in the browser");

    await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true });
    await sleep(500);
    await page.screenshot({ path: path.join(out, "menu-landscape.png") });
    await tapIntoLevel(page);
    await sleep(1500);
    await page.screenshot({ path: path.join(out, "level-landscape.png") });
    if (errors.length) fail(`the page reported errors:\n${errors.join("\n")}`);
    await mousePlayer(browser, url);
    await badInputPaths(browser, url);
    await damagedSave(browser, url);
    await germanBrowser(url);
    console.log(`page test: passed (screenshots in ${out})`);
  } finally {
    await browser.close();
    server.close();
    await rm(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`page test: FAIL: ${e instanceof Failure ? e.message : e.stack || e}`);
  process.exitCode = 1;
});
