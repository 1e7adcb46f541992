// What the page test (web/page-test.mjs) and the browser benchmark
// (bench/web-frame.mjs) share: a static server for the built site, headless
// Chromium with SwiftShader's WebGL2, the game's read-only probe, and the
// taps from the consent screen into the first level.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import puppeteer from "puppeteer-core";

// A failure the caller reports in one line (anything else keeps its stack).
export class Failure extends Error {}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };

// Serves `site` on 127.0.0.1 at a free port; nothing outside the folder.
export function serve(site) {
  const root = path.resolve(site);
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The system's Chromium (CHROMIUM overrides it), headless, drawing WebGL2 on the CPU,
// its languages English unless asked (the game takes the browser's, and the
// test taps buttons by their English labels).
export function launch(userDataDir, extraArgs = []) {
  const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", "--accept-lang=en-US", ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
    userDataDir,
  });
}

// The game's own account of what is on screen (platform/web/WebProbe.h).
export const probe = (page) =>
  page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._velmo_probe())));

// Milliseconds from navigation to the first drawn menu frame, once there is one.
export async function waitForMenu(page) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.velmoFirstMenuFrame,
                             { timeout: 60000 });
  return page.evaluate(() => Module.velmoFirstMenuFrame);
}

// Presses buttons (by touch unless `press` says otherwise) from the consent
// screen until the level scene runs; returns the labels pressed.
export async function tapIntoLevel(page, press = (x, y) => page.touchscreen.tap(x, y)) {
  const tapped = [];
  const order = ["Accept", "I am an adult/parent", "Play", "PLAY"];
  for (let step = 0; step < 40; ++step) {
    const state = await probe(page);
    if (state.scene === "GamePlay") return tapped;
    const pick = order.map((t) => state.buttons.find((b) => b.text.trim() === t)).find(Boolean) ||
                 state.buttons.find((b) => /play/i.test(b.name));
    if (pick) {
      await press(pick.x + pick.w / 2, pick.y + pick.h / 2);
      tapped.push(pick.text || pick.name);
    }
    await sleep(400);
  }
  const state = await probe(page);
  throw new Failure(`no level after tapping ${JSON.stringify(tapped)}; buttons now ` +
                    JSON.stringify(state.buttons.map((b) => b.text || b.name)));
}
