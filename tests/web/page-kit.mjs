// What the page test (tests/web/page-test.mjs) and the browser benchmark
// (bench/web-frame.mjs) share: a static server for the built site (and the
// compressing one that `make web-serve` runs), headless Chromium with
// SwiftShader's WebGL2, the game's read-only probe, and the taps from the
// consent screen into the first level.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import puppeteer from "puppeteer-core";

// A failure the caller reports in one line (anything else keeps its stack).
export class Failure extends Error {}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png",
                ".webmanifest": "application/manifest+json" };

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

// Servers still running when the test ends (by a failure or a signal) are stopped with it.
const running = new Set();
process.once("exit", () => { for (const child of running) child.kill(); });
for (const signal of ["SIGINT", "SIGTERM"])
  process.once(signal, () => process.exit(128 + (signal === "SIGINT" ? 2 : 15)));

// The site as `make web-serve` serves it (scripts/serve-site.py: compressed),
// on `port` (0: a free one). Resolves once it serves; close() stops it.
export function serveCompressed(site, port = 0) {
  const script = path.join(path.dirname(new URL(import.meta.url).pathname), "../../scripts/serve-site.py");
  return new Promise((resolve, reject) => {
    const child = spawn("python3", [script, site, "--port", String(port)],
                        { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    let serving = false;
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serving (http:\/\/\S+)/.exec(out);
      if (!m || serving) return;
      serving = true;
      const url = m[1];
      // Closing twice, or a server that has stopped by itself, is no wait.
      const close = () => new Promise((done) => {
        if (child.exitCode !== null || child.signalCode !== null) { done(); return; }
        child.once("exit", done);
        child.kill();
      });
      running.add(child);
      child.once("exit", () => running.delete(child));
      resolve({ url, port: Number(new URL(url).port), close });
    });
    child.once("exit", (code) => {
      if (!serving) reject(new Failure(`the site's server stopped (status ${code}) before serving: ${out}`));
    });
  });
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
  // The daily gift stands over the menu once a level has been won: it is taken first.
  const order = ["Accept", "I am an adult/parent", "Claim", "Play", "PLAY"];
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
