// The browser build in headless Chromium, as a phone would open it:
//   node page-test.mjs SITE_DIR [OUT_DIR]
// Serves SITE_DIR on 127.0.0.1, opens it at a phone's portrait size with
// touch, waits for the menu, taps through the consent and age screens and
// Play by touch, sees the level drawn, then reloads and checks that what was
// stored came back from IndexedDB. Then the same start in landscape. Also
// checks that everything the page loads is at most 1 MB gzipped. Prints the
// figures; exits 1 on the first failure. Screenshots go to OUT_DIR.
import { createServer } from "node:http";
import { readFile, readdir, mkdtemp, mkdir, rm } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const site = path.resolve(process.argv[2] || "../build/web/site");
const out = path.resolve(process.argv[3] || path.join(site, "..", "page-test"));
const kMaxGzipBytes = 1024 * 1024;
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };

function fail(message) {
  console.error(`page test: FAIL: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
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

function serve() {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(site, name === "/" ? "index.html" : name);
    if (!file.startsWith(site + path.sep)) { res.writeHead(403).end(); return; }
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

const probe = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._velmo_probe())));

async function waitForMenu(page, label) {
  await page.waitForFunction(() => typeof Module !== "undefined" && Module.velmoFirstMenuFrame,
                             { timeout: 60000 });
  const ms = await page.evaluate(() => Module.velmoFirstMenuFrame);
  console.log(`page test: ${label}: first menu frame ${ms.toFixed(0)} ms after navigation`);
  return ms;
}

// Taps buttons by touch until the level scene runs; returns the labels tapped.
async function tapIntoLevel(page) {
  const tapped = [];
  const order = ["Accept", "I am an adult/parent", "Play", "PLAY"];
  for (let step = 0; step < 40; ++step) {
    const state = await probe(page);
    if (state.scene === "GamePlay") return tapped;
    const pick = order.map((t) => state.buttons.find((b) => b.text.trim() === t)).find(Boolean) ||
                 state.buttons.find((b) => /play/i.test(b.name));
    if (pick) {
      await page.touchscreen.tap(pick.x + pick.w / 2, pick.y + pick.h / 2);
      tapped.push(pick.text || pick.name);
    }
    await new Promise((r) => setTimeout(r, 400));
  }
  const state = await probe(page);
  fail(`no level after tapping ${JSON.stringify(tapped)}; buttons now ${JSON.stringify(state.buttons.map((b) => b.text || b.name))}`);
}

async function main() {
  await sizeCheck();
  await mkdir(out, { recursive: true });
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = await mkdtemp(path.join(tmpdir(), "velmo-chromium-"));
  const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
    userDataDir: profile,
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.goto(url);
    await waitForMenu(page, "portrait 390x844, fresh profile");
    await page.screenshot({ path: path.join(out, "menu-portrait.png") });
    const tapped = await tapIntoLevel(page);
    console.log(`page test: tapped ${tapped.join(", ")} into the level`);
    await new Promise((r) => setTimeout(r, 1500));
    await page.screenshot({ path: path.join(out, "level-portrait.png") });
    const before = (await probe(page)).prefs;
    if (!before) fail("nothing was stored after the consent and Play");

    await page.reload();
    await waitForMenu(page, "portrait, reloaded");
    const after = await probe(page);
    if (after.prefs !== before) fail(`the stored file changed across the reload:\n${before}\n---\n${after.prefs}`);
    if (after.buttons.some((b) => b.text.trim() === "Accept"))
      fail("the consent screen came back after a reload: the consent was not kept");
    console.log("page test: the stored preferences came back after the reload");

    await page.setViewport({ width: 844, height: 390, isMobile: true, hasTouch: true });
    await new Promise((r) => setTimeout(r, 500));
    await page.screenshot({ path: path.join(out, "menu-landscape.png") });
    await tapIntoLevel(page);
    await new Promise((r) => setTimeout(r, 1500));
    await page.screenshot({ path: path.join(out, "level-landscape.png") });
    if (errors.length) fail(`the page reported errors:\n${errors.join("\n")}`);
    console.log(`page test: passed (screenshots in ${out})`);
  } finally {
    await browser.close();
    server.close();
    await rm(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  if (!process.exitCode) console.error(`page test: FAIL: ${e.stack || e}`);
  process.exitCode = 1;
});
