// Frame time of the browser build on the GamePlay scene in headless Chromium,
// drawing WebGL2 on the CPU with SwiftShader as the page test does. A figure,
// not a test: it measures and does not judge.
//   node bench/web-frame.mjs [SITE_DIR] [RUNS] [SECONDS]
// Each run opens the page on a fresh profile at 1280x720 (a desktop window,
// the mouse) and at 390x844 (a phone, touch), one after the other, times the
// first menu frame from navigation, presses into level 1 (timing the first
// level frame from the press on Play that starts it) and, standing at its
// start, records SECONDS of frames: the interval between animation frames
// (what the player sees) and the game's own work in each main-loop step.
// Prints each run and the medians over the runs, and the gzipped size of
// everything the page loaded.
import { mkdtemp, rm } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, probe, serve, sleep, tapIntoLevel, waitForMenu } from "../tests/web/page-kit.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.argv[2] || path.join(here, "../build/web/site"));
const runs = Number(process.argv[3] || 5);
const seconds = Number(process.argv[4] || 4);
const shapes = [
  { name: "1280x720", viewport: { width: 1280, height: 720 }, touch: false },
  { name: "390x844", viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
    touch: true },
];

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.95))];

// Records `seconds` of animation-frame times and main-loop work inside the page.
function recordFrames(page) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const stamps = [], work = [];
    let began = 0;
    Module.preMainLoop = () => { began = performance.now(); };
    Module.postMainLoop = () => { work.push(performance.now() - began); };
    const end = performance.now() + ms;
    const tick = (t) => {
      stamps.push(t);
      if (t < end) { requestAnimationFrame(tick); return; }
      delete Module.preMainLoop;
      delete Module.postMainLoop;
      const intervals = stamps.slice(1).map((s, i) => s - stamps[i]);
      resolve({ intervals, work });
    };
    requestAnimationFrame(tick);
  }), seconds * 1000);
}

async function measure(browser, url, shape, loaded) {
  const context = await browser.createBrowserContext();  // fresh storage and cache
  try {
    const page = await context.newPage();
    page.on("response", async (r) => {
      try {
        const name = new URL(r.url()).pathname;
        if (!(name in loaded)) loaded[name] = gzipSync(await r.buffer(), { level: 9 }).length;
      } catch { /* a response without a body */ }
    });
    await page.setViewport(shape.viewport);
    await page.goto(url);
    const firstMenuMs = await waitForMenu(page);
    // Every press, on the page's clock, to time the level's first frame from the one that began it.
    await page.evaluate(() => {
      window.velmoPresses = [];
      window.addEventListener("pointerdown", (e) => window.velmoPresses.push(e.timeStamp),
                              { capture: true });
    });
    const tapped = await tapIntoLevel(page, shape.touch ? undefined : (x, y) => page.mouse.click(x, y));
    await page.waitForFunction(() => (Module.velmoLevelFrames || []).length > 0,
                               { timeout: 60000 });
    // From the first press on Play (the taps go on while the menu fades out, one press each).
    const levelMs = await page.evaluate((play) => {
      const press = window.velmoPresses[play];
      return press === undefined ? NaN : Module.velmoLevelFrames[0] - press;
    }, tapped.findIndex((t) => /^play$/i.test(t.trim())));
    await sleep(1500);  // the level's start: the fade in, the first instruction
    const state = await probe(page);
    if (state.scene !== "GamePlay") throw new Error(`not in the level: ${state.scene}`);
    const { intervals, work } = await recordFrames(page);
    return {
      firstMenuMs,
      levelMs,
      frame: { median: median(intervals), p95: p95(intervals), count: intervals.length },
      work: { median: median(work), p95: p95(work), count: work.length },
    };
  } finally {
    await context.close();
  }
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = await mkdtemp(path.join(tmpdir(), "velmo-bench-"));
  const browser = await launch(profile);
  const results = Object.fromEntries(shapes.map((s) => [s.name, []]));
  const loaded = {};
  const f = (x) => x.toFixed(1);
  try {
    for (let run = 1; run <= runs; ++run) {
      for (const shape of shapes) {  // interleaved, so a busy moment touches both alike
        const r = await measure(browser, url, shape, loaded);
        results[shape.name].push(r);
        console.log(`run ${run} ${shape.name}: first menu frame ${r.firstMenuMs.toFixed(0)} ms; ` +
                    `first level frame ${r.levelMs.toFixed(0)} ms after the press on Play; ` +
                    `frame interval median ${f(r.frame.median)} ms, p95 ${f(r.frame.p95)} ms ` +
                    `(${r.frame.count} frames); main-loop work median ${f(r.work.median)} ms, ` +
                    `p95 ${f(r.work.p95)} ms`);
      }
    }
  } finally {
    await browser.close();
    server.close();
    await rm(profile, { recursive: true, force: true });
  }
  console.log(`GamePlay, level 1 standing at its start, ${seconds} s a run, ${runs} runs, ` +
              `medians over the runs (headless Chromium, SwiftShader WebGL2, device pixel ratio 1):`);
  for (const shape of shapes) {
    const rs = results[shape.name];
    const m = (pick) => f(median(rs.map(pick)));
    console.log(`  ${shape.name}: frame interval median ${m((r) => r.frame.median)} ms, ` +
                `p95 ${m((r) => r.frame.p95)} ms; main-loop work median ${m((r) => r.work.median)} ms, ` +
                `p95 ${m((r) => r.work.p95)} ms; first menu frame ` +
                `${median(rs.map((r) => r.firstMenuMs)).toFixed(0)} ms after navigation (fresh profile); ` +
                `first level frame ${median(rs.map((r) => r.levelMs)).toFixed(0)} ms after the press on ` +
                `Play (runs: ${rs.map((r) => r.levelMs.toFixed(0)).join(", ")})`);
  }
  const total = Object.values(loaded).reduce((a, b) => a + b, 0);
  console.log(`  the page loaded ${(total / 1024).toFixed(0)} KB gzipped: ` +
              Object.entries(loaded).map(([n, b]) => `${n} ${(b / 1024).toFixed(0)} KB`).join(", "));
}

main().catch((e) => {
  console.error(`web-frame: ${e.stack || e}`);
  process.exitCode = 1;
});
