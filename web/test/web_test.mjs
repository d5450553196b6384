// Drives the page in Debian's Chromium (headless) through puppeteer-core: loading, the fluid and
// how it compares with the native program's picture, a touch drag, device motion, sound after a
// touch, a setting kept over a reload (IndexedDB), and the page's frame times.
//   node web_test.mjs URL NATIVE.png [SHOTS_DIR]
// NATIVE.png: the native program's picture of the same look, seed and size (scripts/web-test.sh).
// SHOTS_DIR: also keep the pictures, at a phone's 412x915 CSS pixels and DPR 2.625.
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { PNG } from "./png.mjs";

const [url, nativePng, shotsDir] = process.argv.slice(2);
const W = 412, H = 915;
const DPR = Number(process.env.WEB_TEST_DPR || (shotsDir ? 2.625 : 1));
const args = ["--seed", "7", "--content", "Water"];
const pageUrl = url + "?" + args.map((a) => "arg=" + encodeURIComponent(a)).join("&");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const failures = [];
const check = (ok, what) => { console.log((ok ? "ok   " : "FAIL ") + what); if (!ok) failures.push(what); };

const userData = fs.mkdtempSync(path.join(os.tmpdir(), "slosh-web-test-"));
const flags = ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
  "--user-data-dir=" + userData,
  // Containers give /dev/shm little room; a machine without a GPU draws WebGL with SwiftShader,
  // which Chromium now wants asked for (the page is our own build, served on loopback).
  "--disable-dev-shm-usage", "--enable-unsafe-swiftshader"];
if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: flags });
const page = await browser.newPage();
const errors = [];

// Chromium's note that a synthesized touch could not be cancelled is about the driver, not the page.
// A shader that does not compile for WebGL2 is said on stderr (a console warning): it counts too.
page.on("console", (m) => {
  const t = m.text();
  if ((m.type() === "error" && !t.startsWith("Ignored attempt to cancel a touch")) || / cannot be used: /.test(t)) errors.push(t);
});
page.on("pageerror", (e) => errors.push(e.message));
await page.setViewport({ width: W, height: H, deviceScaleFactor: DPR, isMobile: true, hasTouch: true });

async function shot(name) {
  const buf = await page.screenshot({ type: "png" });
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, name + ".png"), buf);
  return PNG.decode(buf);
}
const started = () => page.evaluate(() => typeof Module !== "undefined" && !!Module.calledRun);
async function waitForRun() {
  for (let i = 0; i < 240 && !(await started()); i++) await sleep(250);
}
// A slow machine (two loaded cores, a software GPU) draws a frame in a tenth of a second or more:
// waits for the app's own animations scale with the frames the page has been drawing.
let pace = 1;
async function measurePace() {
  const t = await page.evaluate(() => Module.frameTimes.slice(-60));
  const sorted = t.slice().sort((a, b) => a - b);
  pace = Math.min(6, Math.max(1, (sorted[sorted.length >> 1] || 33) / 33));
}
const settle = (ms) => sleep(ms * pace);
// Waits (up to two minutes) until the loading scene has given way to the fluid and its buttons.
async function waitForFluid(name, dark) {
  let img = await shot(name);
  for (let i = 0; i < 60 && img.meanLuma() < dark + 15; i++) { await sleep(2000); img = await shot(name); }
  await sleep(3000);
  return shot(name);
}
const storeBytes = () => page.evaluate(() => {
  try { return Array.from(Module.FS.readFile("/home/web_user/.local/share/slosh/store.sqlite3")).join(","); }
  catch (e) { return ""; }
});

try {
  // Loading: the app's own loading scene (a dark screen, the drop and a bar), then the fluid.
  await page.goto(pageUrl);
  await waitForRun();
  check(await started(), "the program starts");
  const early = [];
  for (let i = 0; i < 6; i++) { early.push(await shot("loading-" + i)); await sleep(300); }
  const loading = early.find((img) => img.meanLuma() < 40 && img.brightestRow(0.60, 0.70) > img.bandLuma(0.70, 0.75) + 20);
  check(!!loading, "the loading bar shows first");
  if (shotsDir && loading) fs.copyFileSync(path.join(shotsDir, "loading-" + early.indexOf(loading) + ".png"), path.join(shotsDir, "1-loading.png"));
  const rest = await waitForFluid("2-rest", loading ? loading.meanLuma() : 0);
  await measurePace();
  console.log("info pace: waits scaled by " + pace.toFixed(2));
  // Everything the first visit fetched (the service worker's own copies come from the HTTP cache).
  const loaded = await page.evaluate(() => performance.getEntriesByType("navigation").concat(performance.getEntriesByType("resource"))
    .reduce((sum, e) => sum + (e.encodedBodySize || e.transferSize || 0), 0));
  console.log("info the page loaded " + (loaded / 1e6).toFixed(2) + " MB");
  check(loaded > 1e6 && loaded <= 15e6, "the page loads at most 15 MB");
  check(rest.meanLuma() > (loading ? loading.meanLuma() : 0) + 15, "then the fluid shows (mean level " + rest.meanLuma().toFixed(1) + ")");
  if (nativePng && fs.existsSync(nativePng)) {
    const native = PNG.decode(fs.readFileSync(nativePng));
    // Pixel by pixel the sparkle of single beads never lines up (the page's clock is the
    // browser's, the native run's a fixed step); the look is compared on 8x8 blocks of CSS pixels.
    const fine = rest.meanDifference(native), coarse = rest.blocks(8 * DPR).meanDifference(native.blocks(8 * native.width / W));
    console.log("info native picture vs page: mean difference " + fine.toFixed(2) + " levels pixel by pixel, " +
      coarse.toFixed(2) + " on 8x8 blocks");
    check(coarse <= 8, "the page looks like the native build (mean difference on 8x8 blocks " + coarse.toFixed(2) + " <= 8)");
  }

  // A touch drag stirs the fluid along its path; the sound starts with the first touch.
  console.log("info sound before the first touch: " +
    (await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state)));
  const before = await shot("drag-before");
  const from = [90, 300], to = [320, 620];
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= 24; i++)
    await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * i / 24, from[1] + (to[1] - from[1]) * i / 24);
  await page.touchscreen.touchEnd();
  await settle(150);
  const after = await shot("3-drag");
  // On 8x8 blocks, so the beads' own sparkle averages out and the stir's trail stands out.
  const b = 8 * DPR, ab = after.blocks(b), bb = before.blocks(b);
  const along = ab.meanDifference(bb, (x, y) => distToSegment(x * 8, y * 8, from, to) < 24);
  const away = ab.meanDifference(bb, (x, y) => distToSegment(x * 8, y * 8, from, to) > 120);
  console.log("info drag: change along the path " + along.toFixed(2) + ", away from it " + away.toFixed(2));
  check(along > 2 * away && along > 4, "a touch drag changes the pixels along its path");
  await sleep(500);
  check((await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state)) === "running",
    "an AudioContext runs after the touch");

  // Device motion: the fluid sloshes with changes of the phone's acceleration. The same two
  // seconds with and without a side-to-side swing: the swing moves it much more.
  const motion = (x, y) => page.evaluate((x, y) => window.dispatchEvent(new DeviceMotionEvent("devicemotion", {
    acceleration: { x: 0, y: 0, z: 0 }, accelerationIncludingGravity: { x, y, z: 0 },
    rotationRate: { alpha: 0, beta: 0, gamma: 0 }, interval: 16 })), x, y);
  const swing = async (amplitude) => {
    for (let i = 0; i < 8; i++) { await motion(i % 2 ? amplitude : -amplitude, 9.8); await sleep(250); }
  };
  await swing(0);
  await settle(3000);
  const still0 = await shot("tilt-still-0");
  await swing(0);
  const still1 = await shot("tilt-still-1");
  await swing(9.8);
  const swung = await shot("tilt-swung");
  const bs = 8 * DPR, calm = still1.blocks(bs).meanDifference(still0.blocks(bs)), moved = swung.blocks(bs).meanDifference(still1.blocks(bs));
  console.log("info tilt: change without motion " + calm.toFixed(2) + ", with a side-to-side swing " + moved.toFixed(2));
  check(moved > 1.5 * calm && moved > 2, "devicemotion events slosh the fluid");

  // A setting kept over a reload: the language, from the settings menu, saved to IndexedDB.
  await page.touchscreen.tap(357, 845);  // Settings
  await settle(2500);
  const menuEn = await shot("4-settings-en");
  const storeBefore = await storeBytes();
  await page.touchscreen.tap(368, 668);  // the next language: Japanese
  await settle(2500);
  const menuJa = await shot("5-settings-ja");
  check(menuJa.meanDifference(menuEn, (x, y) => y / DPR > 640 && y / DPR < 700) > 2, "the language changes in the menu");
  await page.touchscreen.tap(386, 42);  // close the menu (saves the settings)
  await settle(2500);
  const storeAfter = await storeBytes();
  check(storeAfter !== "" && storeAfter !== storeBefore, "the change is written to the store");
  await sleep(1500);  // IndexedDB's copy is asynchronous
  await page.reload();
  await waitForRun();
  await waitForFluid("6-rest-ja", loading ? loading.meanLuma() : 0);
  check((await storeBytes()) === storeAfter, "the store comes back from IndexedDB after a reload");
  await page.touchscreen.tap(357, 845);
  await settle(2500);
  const menuAgain = await shot("7-settings-ja-after-reload");
  const band = (x, y) => y / DPR > 640 && y / DPR < 700;
  check(menuAgain.meanDifference(menuJa, band) < menuAgain.meanDifference(menuEn, band),
    "the language chosen survives the reload");

  // The page's own frame timer.
  const times = await page.evaluate(() => Module.frameTimes.slice());
  const sorted = times.slice().sort((a, b) => a - b);
  const mean = times.reduce((a, b) => a + b, 0) / Math.max(1, times.length);
  console.log("info frame times: " + times.length + " frames, mean " + mean.toFixed(1) + " ms, median " +
    (sorted[sorted.length >> 1] || 0).toFixed(1) + " ms, 95th percentile " + (sorted[Math.floor(sorted.length * 0.95)] || 0).toFixed(1) + " ms");
  check(times.length > 10, "the page reports its frame times");

  // Installed, it opens without the network: the service worker has the whole build.
  const cached = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    return !!reg.active && (await caches.keys()).some((k) => k.startsWith("slosh-"));
  });
  check(cached, "the service worker has cached the build");
  await page.setOfflineMode(true);
  await page.reload();
  await waitForRun();
  check(await started(), "the page opens offline");
  await page.setOfflineMode(false);
  check(errors.length === 0, "no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
} catch (e) {
  check(false, "the test ran to its end (" + e.message + ")");
} finally {
  await browser.close();
  fs.rmSync(userData, { recursive: true, force: true });
}
console.log(failures.length ? "web-test: " + failures.length + " check(s) failed" : "web-test: all checks passed");
process.exit(failures.length ? 1 : 0);

function distToSegment(x, y, a, b) {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const t = Math.max(0, Math.min(1, ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(x - a[0] - t * dx, y - a[1] - t * dy);
}
