// The game in a real browser: headless Chromium, driven through its DevTools protocol by
// puppeteer-core, loads the built page from a loopback server and checks, in one browser session:
//   - the whole game by the autoplay in the fast mode finishes, and its pictures of the loading
//     screen, home, selector, a task and the celebration match the desktop program's pictures of
//     the same seeded moments within the GLES picture tolerance;
//   - task 1 of one toy played to its end by touch events (not the mouse) at a 1080x2400 phone
//     viewport with device pixel ratio 3, at real pace;
//   - the settings survive a reload (the launch counter counts two);
//   - nothing writes an error to the console.
// Usage: node browser_checks.mjs --site DIR --desktop PROGRAM --modules DIR --out DIR
// (tests/web/run.sh installs the modules). Prints figures (download,
// start, home frame time) and closes with "N passed, N failed".
import fs from "fs";
import http from "http";
import path from "path";
import zlib from "zlib";
import { createRequire } from "module";
import { execFileSync } from "child_process";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith("--") ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
for (const need of ["site", "desktop", "modules", "out"]) {
  if (!args[need]) { console.error(`browser_checks: --${need} is missing`); process.exit(2); }
}
const puppeteer = createRequire(path.resolve(args.modules, "package.json"))("puppeteer-core");
fs.mkdirSync(args.out, { recursive: true });

// The seeded moments both programs picture, in simulated seconds of the autoplay of seed 7: found
// in the desktop program's event log of that run (a screen's arrival, the celebration's song), so
// that they stay on the screen they name as the game changes.
const SEED = 7;
const MOMENT_RULES = [
  { name: "loading", after: { scene: "Loading" }, wait: 2.0 },
  { name: "home", after: { scene: "Home" }, wait: 4.6 },
  { name: "selector", after: { scene: "Selector" }, wait: 3.5 },
  { name: "task1", after: { scene: "GameAScene" }, wait: 5.5 },
  { name: "celebration", after: { sound: "sounds/end_game.ogg" }, wait: 2.0 },
];
let MOMENTS = [];
const TOUCH_LEVEL = "balloon";

// --- a static server on loopback, gzip as a server would send it ---------------------------------
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream", ".png": "image/png" };
const gzipped = new Map();
// Message hosts for the loading screen's picture (a host is a scheme, a name and a port, so each
// answer has a server of its own; another origin than the page's, so they allow it by CORS): one
// answers the picture, one a body past the game's 2 MiB cap, sent in pieces with no length said first.
const MESSAGE_PATH = "/web/msg/kelvo/and/msg4s.png";
function messageHost(picture, tooBig) {
  const server = http.createServer((req, res) => {
    if (new URL(req.url, "http://127.0.0.1").pathname !== MESSAGE_PATH) {
      res.writeHead(404, { "access-control-allow-origin": "*" });
      res.end();
      return;
    }
    res.writeHead(200, { "content-type": "image/png", "access-control-allow-origin": "*" });
    if (!tooBig) {
      res.end(picture);
      return;
    }
    const piece = Buffer.alloc(256 * 1024);
    picture.copy(piece, 0, 0, 64);
    let sent = 0;
    const more = () => {
      while (sent < 12 && res.write(piece)) ++sent;
      if (sent >= 12) res.end();
      else res.once("drain", () => { ++sent; more(); });
    };
    res.on("error", () => {});
    more();
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function serve(root) {
  const server = http.createServer((req, res) => {
    let rel = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    if (rel.endsWith("/")) rel += "index.html";
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { "content-type": TYPES[path.extname(file)] || "application/octet-stream", "cache-control": "no-cache" };
    let body = fs.readFileSync(file);
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(body, { level: 6 }));
      body = gzipped.get(file);
      headers["content-encoding"] = "gzip";
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("which", [name], { encoding: "utf8" }).trim(); } catch {}
  }
  throw new Error("no chromium on PATH (set CHROMIUM to its path)");
}

// --- checks ---------------------------------------------------------------------------------------
const results = [];
const consoleErrors = [];
async function check(name, body) {
  const began = Date.now();
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`[ PASS ] ${name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`[ FAIL ] ${name}: ${error && error.stack ? error.stack : error}`);
  }
}
function expect(condition, message) { if (!condition) throw new Error(message); }
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(page, fn, seconds, what, arg) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    if (Date.now() > until) throw new Error(`${what}: not within ${seconds} s`);
    await sleep(100);
  }
}

async function openPage(browser, url, viewport) {
  const context = await browser.createBrowserContext();  // its own storage, as a new visitor's
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.lines = [];
  page.on("console", (m) => {
    page.lines.push(m.text());
    if (m.type() === "error") consoleErrors.push(`${url}: ${m.text()}`);
    if (process.env.WEB_CHECKS_VERBOSE) console.log(`  console.${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => consoleErrors.push(`${url}: ${e}`));
  await page.goto(url);
  return { context, page };
}

// The GLES tests' rule for two pictures of one scene: a pixel within 6 of the other in every channel
// matches; one further off is explained when each channel lies within the other picture's range over
// the 5 x 5 pixels around it (both ways): an edge a pixel apart, half a texel of offset. Those tests
// draw a few sprites; a game screen has thousands of sprite edges (700 snowflakes on the home
// screen) where the two rasterisers round differently, so here scattered unexplained pixels may
// reach 1%, and what the rule is for is caught by where they gather: a sprite misplaced, a wrong
// blend or colour fills whole 16 x 16 blocks, and no block may be more than a quarter unexplained.
function comparePictures(a, b, width, height) {
  const tol = 6;
  const within = (pic, x, y, want) => {
    for (let c = 0; c < 3; ++c) {
      let lo = 255, hi = 0;
      for (let ny = Math.max(y - 2, 0); ny <= Math.min(y + 2, height - 1); ++ny) {
        for (let nx = Math.max(x - 2, 0); nx <= Math.min(x + 2, width - 1); ++nx) {
          const v = pic[(ny * width + nx) * 4 + c];
          lo = Math.min(lo, v); hi = Math.max(hi, v);
        }
      }
      if (want[c] < lo - tol || want[c] > hi + tol) return false;
    }
    return true;
  };
  const blocksWide = Math.ceil(width / 16);
  const blocks = new Uint16Array(blocksWide * Math.ceil(height / 16));
  let differing = 0, unexplained = 0, maxChannel = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = (y * width + x) * 4;
      const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
      maxChannel = Math.max(maxChannel, d);
      if (d <= tol) continue;
      ++differing;
      if (!within(b, x, y, [a[i], a[i + 1], a[i + 2]]) || !within(a, x, y, [b[i], b[i + 1], b[i + 2]])) {
        ++unexplained;
        ++blocks[(y >> 4) * blocksWide + (x >> 4)];
      }
    }
  }
  const pixels = width * height;
  let worst = 0, worstAt = [0, 0];
  blocks.forEach((n, k) => { if (n > worst) { worst = n; worstAt = [(k % blocksWide) * 16, Math.floor(k / blocksWide) * 16]; } });
  return { share: differing / pixels, unexplained: unexplained / pixels, maxChannel, worstBlock: worst, worstAt };
}

// RGBA of a PNG, decoded by the browser itself.
async function decodeInPage(page, dataUrl) {
  const pixels = await page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const c = document.createElement("canvas");
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext("2d");
    g.drawImage(image, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let binary = "";
    for (let i = 0; i < d.length; i += 0x8000) binary += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, rgba: btoa(binary) };
  }, dataUrl);
  return { width: pixels.width, height: pixels.height, rgba: Buffer.from(pixels.rgba, "base64") };
}

const probe = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._web_probe())));

// A child's finger: down on the part, a move every frame for `seconds`, up on the landing point.
async function fingerDrag(page, from, to, seconds) {
  const steps = Math.max(2, Math.round(seconds * 60));
  await page.touchscreen.touchStart(from[0], from[1]);
  for (let i = 1; i <= steps; ++i) {
    const k = i / steps;
    await page.touchscreen.touchMove(from[0] + (to[0] - from[0]) * k, from[1] + (to[1] - from[1]) * k);
    await sleep(1000 / 60);
  }
  await page.touchscreen.touchEnd();
}

// The desktop program's pictures of the moments: headless, the same seed, the same frame size. Its
// event log of the same run says when the moments are.
function desktopPictures(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const data = fs.mkdtempSync(path.join(args.out, "desktop-data-"));
  const run = (extra) => execFileSync(args.desktop, ["--headless", "--size", "960x1280", "--autoplay", "--seed", String(SEED),
    "--data-dir", data, ...extra], { stdio: ["ignore", "ignore", "pipe"] });
  try {
    const events = path.join(data, "events.jsonl");
    run(["--quit-at", "400", "--event-log", events]);
    const lines = fs.readFileSync(events, "utf8").split("\n").filter((l) => l).map((l) => JSON.parse(l));
    MOMENTS = MOMENT_RULES.map((rule) => {
      const at = lines.find((e) => (rule.after.scene && e.type === "scene" && e.name === rule.after.scene) ||
                                   (rule.after.sound && e.type === "sound" && e.file === rule.after.sound && !e.op));
      if (!at) throw new Error(`the desktop run never came to ${JSON.stringify(rule.after)} (400 s)`);
      // Half a frame past a frame, so that both programs take the picture after the same step.
      return { name: rule.name, t: (Math.round((at.t + rule.wait) * 60) + 0.5) / 60 };
    });
    fs.rmSync(data, { recursive: true, force: true });
    fs.mkdirSync(data);
    const last = Math.max(...MOMENTS.map((m) => m.t));
    run(["--quit-at", String(last + 0.5), ...MOMENTS.flatMap((m) => ["--screenshot", `${m.t}:${path.join(dir, m.name + ".png")}`])]);
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

async function main() {
  const desktopDir = path.join(args.out, "desktop");
  desktopPictures(desktopDir);
  const root = path.resolve(args.site);
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(args.out, "profile-"));
  const chromiumArgs = ["--headless=new", "--disable-gpu", "--use-gl=angle", "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) chromiumArgs.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs,
                                           protocolTimeout: 300000 });
  const figures = {};
  try {
    // Sizes first: what a server sends for the page, compressed.
    let compressed = 0, raw = 0;
    for (const name of ["index.html", "toyworkshop.js", "toyworkshop.wasm", "toyworkshop.data.js", "toyworkshop.data"]) {
      const bytes = fs.readFileSync(path.join(root, name));
      raw += bytes.length;
      compressed += zlib.gzipSync(bytes, { level: 6 }).length;
    }
    figures.download = `${(compressed / 1048576).toFixed(2)} MiB gzip (${(raw / 1048576).toFixed(2)} MiB as built)`;

    await check("the page starts, the launch counter survives a reload, the song starts at the first click", async () => {
      const { context, page } = await openPage(browser, base + "?seed=1", { width: 720, height: 1280 });
      await waitFor(page, () => window.toyworkshop && window.toyworkshop.firstFrame, 30, "the first frame");
      figures.firstFrame = await page.evaluate(() => `${window.toyworkshop.firstFrame.toFixed(0)} ms from navigation to the first frame`);
      const counter = () => Module.ccall("web_setting", "number", ["string"], ["session_counter"]);
      const onHome = () => JSON.parse(UTF8ToString(Module._web_probe())).scene === "Home";
      // The loading screen counts the launch as it gives way to the home screen.
      await waitFor(page, onHome, 30, "the home screen");
      const first = await page.evaluate(counter);
      // The home screen, steady: what a frame costs the main thread.
      await sleep(5000);
      const times = await page.evaluate(() => JSON.parse(UTF8ToString(Module._web_frame_times())));
      const sorted = [...times].sort((x, y) => x - y);
      const mean = times.reduce((sum, v) => sum + v, 0) / Math.max(times.length, 1);
      figures.homeFrame = `home screen main thread per frame: mean ${mean.toFixed(2)} ms, median ` +
        `${sorted[sorted.length >> 1].toFixed(2)} ms, 95% ${sorted[Math.floor(sorted.length * 0.95)].toFixed(2)} ms over ${times.length} frames`;
      // Kept once the page has handed it to IndexedDB (it does every second and when hidden).
      const syncs = await page.evaluate(() => window.toyworkshop.syncs);
      await waitFor(page, (n) => window.toyworkshop.syncs > n, 10, "the settings stored", syncs);
      await page.reload();
      await waitFor(page, () => window.toyworkshop && window.toyworkshop.firstFrame, 30, "the first frame after the reload");
      await waitFor(page, onHome, 30, "the home screen after the reload");
      const second = await page.evaluate(counter);
      expect(first === 1 && second === 2, `the launch counter reads ${first}, then ${second} after the reload (want 1, 2)`);
      // The song the home screen wants starts with the first click (browsers allow sound only then).
      const songWaits = await page.evaluate(() => Module.webAudio.musicWanted && Module.webAudio.music.paused);
      await page.mouse.click(30, 260);
      // A busy machine may take a while to start the song: wait for it rather than a fixed time.
      for (const end = Date.now() + 30000; Date.now() < end; await sleep(100)) {
        const started = await page.evaluate(() => Module.webAudio.ctx && Module.webAudio.ctx.state === "running" &&
          !Module.webAudio.music.paused && Module.webAudio.music.currentTime > 0);
        if (started) break;
      }
      const song = await page.evaluate(() => ({ context: Module.webAudio.ctx && Module.webAudio.ctx.state,
        playing: !Module.webAudio.music.paused, at: Module.webAudio.music.currentTime }));
      expect(songWaits && song.context === "running" && song.playing && song.at > 0,
             `the song ${songWaits ? "waited" : "did not wait"} for the click, then: ${JSON.stringify(song)}`);
      globalThis.homePage = page;  // the lost context is checked on it, then it closes
      globalThis.homeContext = context;
    });

    await check("a lost WebGL context comes back, and the game draws on", async () => {
      const page = globalThis.homePage;
      expect(page, "no home page to lose the context on");
      await page.evaluate(() => {
        window.loseContext = document.getElementById("canvas").getContext("webgl").getExtension("WEBGL_lose_context");
        window.loseContext.loseContext();
      });
      await sleep(500);
      const lostAt = (await probe(page)).time;
      await page.evaluate(() => window.loseContext.restoreContext());
      let state = await probe(page);
      for (const end = Date.now() + 30000; !(state.time > lostAt + 0.5) && Date.now() < end; state = await probe(page)) {
        await sleep(100);
      }
      expect(state.time > lostAt + 0.5, `the game stood still after the context came back (${lostAt} -> ${state.time} s)`);
      const shot = await page.screenshot({ encoding: "base64" });
      fs.writeFileSync(path.join(args.out, "home-after-lost-context.png"), Buffer.from(shot, "base64"));
      const picture = await decodeInPage(page, "data:image/png;base64," + shot);
      const colours = new Set();
      for (let i = 0; i < picture.rgba.length && colours.size < 500; i += 4 * 97) {
        colours.add((picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2]);
      }
      expect(colours.size >= 500, `the picture after the lost context has only ${colours.size} colours: not drawn again`);
      await globalThis.homeContext.close();
    });

    await check("the message picture comes through the browser's fetch from the second launch, within the size cap", async () => {
      const picture = fs.readFileSync(path.join(desktopDir, "loading.png"));
      const ok = await messageHost(picture, false);
      const big = await messageHost(picture, true);
      const hostOf = (server) => `http://127.0.0.1:${server.address().port}`;
      const { context, page } = await openPage(browser, `${base}?seed=2&message-host=${hostOf(ok)}`, { width: 720, height: 1280 });
      const logged = (pattern) => page.lines.some((l) => pattern.test(l));
      const until = async (pattern, what) => {
        for (const end = Date.now() + 30000; !logged(pattern); await sleep(100)) {
          expect(Date.now() < end, `${what}: no log line ${pattern} within 30 s; the page said:\n    ` +
                 page.lines.filter((l) => /message|Download|Request|Http|fetch/i.test(l)).join("\n    "));
        }
      };
      await until(/first launch; the message picture shows from the second launch on/, "the first launch");
      page.lines = [];
      await page.reload();
      await until(/Loading: showing the message picture \(960 x 1280\)/, "the second launch");
      page.lines = [];
      await page.goto(`${base}?seed=2&message-host=${hostOf(big)}`);
      await until(/no message picture/, "a body past the cap");
      const refusal = page.lines.find((l) => /no message picture/.test(l));
      expect(/larger than 2097152 bytes/.test(refusal), `the refusal does not name the cap: ${refusal}`);
      await context.close();
      ok.close();
      big.close();
    });

    let shots = [];
    await check("the whole game by the autoplay in the fast mode finishes", async () => {
      const url = `${base}?autoplay=1&fast=1&seed=${SEED}&shot=${MOMENTS.map((m) => m.t).join(",")}`;
      const { context, page } = await openPage(browser, url, { width: 960, height: 1280 });
      const began = Date.now();
      const status = await waitFor(page, () => document.documentElement.dataset.autoplay, 600, "the autoplay's end");
      figures.autoplay = `whole game autoplay (fast mode): ${((Date.now() - began) / 1000).toFixed(1)} s`;
      shots = await page.evaluate(() => window.toyworkshop.shots || []);
      for (const m of MOMENTS) {
        const shot = shots.find((s) => Math.abs(s.t - m.t) < 1e-6);
        if (shot) fs.writeFileSync(path.join(args.out, `web-${m.name}.png`), Buffer.from(shot.png.split(",")[1], "base64"));
      }
      const line = await page.evaluate(() => JSON.stringify(window.toyworkshop.autoplay));
      expect(status === "finished", `the autoplay ended ${status}: ${line}`);
      globalThis.comparePage = page;  // the pictures are compared in this page, then it closes
      globalThis.compareContext = context;
    });

    for (const m of MOMENTS) {
      await check(`the ${m.name} picture at ${m.t.toFixed(2)} s matches the desktop program's`, async () => {
        const page = globalThis.comparePage;
        expect(page, "no autoplay page to compare in");
        const shot = shots.find((s) => Math.abs(s.t - m.t) < 1e-6);
        expect(shot, `the page kept no picture at ${m.t} s`);
        const desktopFile = path.join(desktopDir, `${m.name}.png`);
        expect(fs.existsSync(desktopFile), `no desktop picture ${desktopFile}`);
        const web = await decodeInPage(page, shot.png);
        const desktop = await decodeInPage(page, "data:image/png;base64," + fs.readFileSync(desktopFile).toString("base64"));
        expect(web.width === desktop.width && web.height === desktop.height,
               `sizes differ: web ${web.width}x${web.height}, desktop ${desktop.width}x${desktop.height}`);
        const d = comparePictures(web.rgba, desktop.rgba, web.width, web.height);
        console.log(`  ${m.name}: max channel ${d.maxChannel}, differing ${(100 * d.share).toFixed(3)}%, ` +
                    `unexplained ${(100 * d.unexplained).toFixed(3)}%, worst 16x16 block ${d.worstBlock} of 256 at ${d.worstAt}`);
        expect(d.unexplained <= 0.01 && d.worstBlock <= 64,
               `unexplained ${(100 * d.unexplained).toFixed(3)}% (at most 1%), worst block ${d.worstBlock} of 256 at ${d.worstAt} (at most 64)`);
      });
    }
    if (globalThis.compareContext) await globalThis.compareContext.close();

    await check(`task 1 of ${TOUCH_LEVEL} played to its end by touches on a 1080x2400 phone (DPR 3)`, async () => {
      const { context, page } = await openPage(browser, `${base}?level=${TOUCH_LEVEL}&seed=3`,
        { width: 360, height: 800, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const size = await waitFor(page, () => {
        const c = document.getElementById("canvas");
        return window.toyworkshop && window.toyworkshop.firstFrame && [c.width, c.height];
      }, 30, "the first frame");
      expect(size[0] === 1080 && size[1] === 2400, `the canvas is ${size[0]}x${size[1]} pixels, not 1080x2400`);
      let drags = 0;
      const until = Date.now() + 150000;
      let state = await probe(page);
      while (state.scene !== "GameBScene") {
        expect(Date.now() < until, `task 1 did not end within 150 s (${drags} drags; ${JSON.stringify(state)})`);
        if (state.scene === "GameAScene" && state.open && state.from) {
          await fingerDrag(page, state.from, state.to, 0.4);
          ++drags;
          await sleep(500);
          if (drags === 2) await page.screenshot({ path: path.join(args.out, "phone-task1.png") });
        } else {
          await sleep(200);
        }
        state = await probe(page);
      }
      console.log(`  ${drags} drags by touch; task 2 is on`);
      // The first touch started sound: every effect decoded (as MP3: no Vorbis ships).
      const sound = await page.evaluate(() => {
        const A = Module.webAudio;
        const states = {};
        A.effects.forEach((e) => { states[e.state] = (states[e.state] || 0) + 1; });
        const vorbis = FS.readdir("/Resources/sounds").filter((f) => f.endsWith(".ogg"));
        return { context: A.ctx && A.ctx.state, states, vorbis };
      });
      console.log(`  sound: ${JSON.stringify(sound)}`);
      expect(sound.context === "running", `the sound context is ${sound.context} after the touches`);
      expect(!sound.states.failed && sound.states.ready > 0, `effects: ${JSON.stringify(sound.states)}`);
      expect(sound.vorbis.length === 0, `Vorbis files ship: ${sound.vorbis.join(", ")}`);
      await page.screenshot({ path: path.join(args.out, "phone-task2.png") });
      await context.close();
    });

    await check("nothing wrote an error to the console", async () => {
      expect(consoleErrors.length === 0, `${consoleErrors.length} errors:\n  ${consoleErrors.join("\n  ")}`);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  for (const [name, value] of Object.entries(figures)) console.log(`figure ${name}: ${value}`);
  const passed = results.filter((r) => r.ok).length;
  console.log(`${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length ? 0 : 1);
}

main().catch((e) => { console.error(e); process.exit(1); });
