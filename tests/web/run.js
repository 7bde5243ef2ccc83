#!/usr/bin/env node
// The web build played in Debian's headless Chromium over the DevTools protocol.
//
//   node tests/web/run.js --site build/web --out build/web-test [--only NAME] [--bench [--profile FILE]]
//
// Where to tap comes from the game's own screen-reader snapshot (pelkoPage.snapshot): each
// button's id, label and rectangle, so no test knows a pixel of the layout. Screenshots of the
// screens the scenarios pass through are kept in --out.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync, spawn } = require('child_process');
const { chromium } = require('playwright-core');

const repo = path.resolve(__dirname, '..', '..');
const opts = { site: path.join(repo, 'build', 'web'), out: path.join(repo, 'build', 'web-test'),
               only: null, bench: false, profile: null, port: 0 };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === '--site') opts.site = path.resolve(process.argv[++i]);
  else if (a === '--out') opts.out = path.resolve(process.argv[++i]);
  else if (a === '--only') opts.only = process.argv[++i];
  else if (a === '--port') opts.port = Number(process.argv[++i]);
  else if (a === '--bench') opts.bench = true;
  else if (a === '--profile') opts.profile = path.resolve(process.argv[++i]);
  else { console.error('run.js: unknown argument ' + a); process.exit(2); }
}
fs.mkdirSync(opts.out, { recursive: true });

// ---- the browser: the system's chromium, never a downloaded one ----
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set $CHROMIUM)');
}
function chromiumArgs() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// ---- the static server ----
// `swappable`: the site is a symbolic link that a scenario points at another build while it runs;
// our server fixes its root when it starts, Python's own follows the link on every request.
async function serve(site, { swappable = false } = {}) {
  const tool = path.join(repo, 'tools', 'web', 'serve.py');
  const port = opts.port || 18000 + Math.floor(Math.random() * 2000);
  const cmd = fs.existsSync(tool) && !swappable
    ? ['python3', [tool, '--root', site, '--port', String(port)]]
    : ['python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site]];
  const proc = spawn(cmd[0], cmd[1], { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  proc.stderr.on('data', (d) => { err += d; });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; i++) {
    try {
      const r = await fetch(url);
      if (r.ok) return { proc, url };
    } catch (e) { /* not yet */ }
    if (proc.exitCode !== null) throw new Error('server ended: ' + err);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('server did not answer at ' + url);
}

// ---- what the statements' answers are, from the bundled documents ----
function loadTruths() {
  const truths = new Map();
  const dir = path.join(repo, 'content', 'questions');
  for (const lang of fs.readdirSync(dir)) {
    for (const f of fs.readdirSync(path.join(dir, lang))) {
      if (!f.endsWith('.json') || f.endsWith('_boss.json')) continue;
      let list;
      try { list = JSON.parse(fs.readFileSync(path.join(dir, lang, f), 'utf8')); } catch (e) { continue; }
      if (!Array.isArray(list)) continue;
      for (const s of list) {
        if (typeof s !== 'string' || s.length < 2) continue;
        const mark = s[s.length - 1];
        if (mark === 'T' || mark === 'F') truths.set(norm(s.slice(0, -1)), mark === 'T');
      }
    }
  }
  return truths;
}
// Each boss question's right answer (the first of its answers), from the bundled documents.
function loadBossAnswers() {
  const right = new Map();
  const dir = path.join(repo, 'content', 'questions');
  for (const lang of fs.readdirSync(dir)) {
    for (const f of fs.readdirSync(path.join(dir, lang))) {
      if (!f.endsWith('_boss.json')) continue;
      let list;
      try { list = JSON.parse(fs.readFileSync(path.join(dir, lang, f), 'utf8')); } catch (e) { continue; }
      for (const q of Array.isArray(list) ? list : []) {
        if (q && typeof q.text === 'string' && Array.isArray(q.answers) && q.answers.length) {
          right.set(norm(q.text), norm(q.answers[0]));
        }
      }
    }
  }
  return right;
}
const bossAnswers = loadBossAnswers();
function norm(s) { return String(s).replace(/\s+/g, ' ').trim(); }

// ---- driving the page ----
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true,
                hasTouch: true };
const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, isMobile: false,
                  hasTouch: false };

class Game {
  constructor(page, name, touch) {
    this.page = page;
    this.name = name;
    this.touch = touch;
    this.log = [];
    this.unnamed = new Set();
    page.on('console', (m) => this.log.push(`[${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => this.log.push('[pageerror] ' + e.message));
  }
  async open(url) {
    await this.page.goto(url, { waitUntil: 'load' });
    await this.page.waitForFunction(() => window.pelkoPage && window.pelkoPage.marks.firstFrame,
                                    null, { timeout: 120000 });
  }
  snapshot() { return this.page.evaluate(() => window.pelkoPage.snapshot); }
  async items() {
    const s = await this.snapshot();
    const items = (s && s.items) || [];
    // A screen reader must hear what a button does, never the object's own name.
    for (const i of items) {
      const name = i.id.split('/').pop().replace(/#\d+$/, '');
      if (i.kind === 'button' && i.text === name && /^[A-Za-z][A-Za-z0-9_]*(#\d+)?$/.test(name)) this.unnamed.add(i.id);
    }
    return items;
  }
  // Waits until an item matches; `test` gets the item and the whole list.
  async waitFor(what, test, timeout = 60000) {
    const end = Date.now() + timeout;
    for (;;) {
      const items = await this.items();
      const hit = items.find((i) => test(i, items));
      if (hit) return hit;
      if (Date.now() > end) {
        throw new Error(`${this.name}: no ${what} within ${timeout / 1000} s; the screen lists ` +
                        JSON.stringify(items.map((i) => `${i.kind}:${i.id}:${i.text}`)));
      }
      await this.page.waitForTimeout(150);
    }
  }
  button(suffix, timeout) {
    return this.waitFor('button ' + suffix,
                        (i) => i.kind === 'button' && (i.id.endsWith(suffix) ||
                                                       i.id.endsWith(suffix + '#1')), timeout);
  }
  async tap(item) {
    const r = await this.page.evaluate((it) => window.pelkoPage.itemRect(it), item);
    const x = r.x + r.w / 2;
    const y = r.y + r.h / 2;
    if (this.touch) await this.page.touchscreen.tap(x, y);
    else await this.page.mouse.click(x, y);
    await this.page.waitForTimeout(350);
  }
  async tapButton(suffix, timeout) { await this.tap(await this.button(suffix, timeout)); }
  async shot(name) {
    await this.page.waitForTimeout(500);
    const file = path.join(opts.out, `${name}.png`);
    await this.page.screenshot({ path: file });
    return file;
  }
  text(id) {
    return this.items().then((items) => {
      const i = items.find((it) => it.id.endsWith(id));
      return i ? i.text : null;
    });
  }
}

async function withGame(browser, device, name, fn, contextOptions = {}) {
  const context = await browser.newContext({ ...device, ...contextOptions });
  const page = await context.newPage();
  const game = new Game(page, name, device.hasTouch);
  try {
    await fn(game, context);
    if (opts.bench) return;  // the bench times a build, whatever it says
    // Sound waits for the first gesture: the browser never has to refuse an audio context.
    const refused = game.log.find((l) => /AudioContext was not allowed/i.test(l));
    expect(!refused, 'no audio context before a gesture, got: ' + refused);
    expect(game.unnamed.size === 0, 'a spoken label on every button, not its name: ' +
           [...game.unnamed].join(', '));
  } catch (e) {
    try { await game.shot(`FAILED-${name}`); } catch (e2) { /* page gone */ }
    e.message += '\n--- page log ---\n' + game.log.slice(-40).join('\n');
    throw e;
  } finally {
    await context.close();
  }
}

function expect(cond, what) { if (!cond) throw new Error('expected ' + what); }
const numberOf = (s) => { const m = /-?\d+/.exec(String(s || '').replace(/\s/g, '')); return m ? Number(m[0]) : NaN; };

// Answers the statement on screen by tap (right or wrong), waiting for the next one.
async function answer(game, truths, right = true) {
  const items = await game.items();
  const stmt = items.find((i) => i.kind === 'text' && truths.has(norm(i.text)));
  if (!stmt) {
    return false;
  }
  const truth = truths.get(norm(stmt.text));
  const want = right === truth ? 'TrueButton' : 'FalseButton';
  const b = items.find((i) => i.kind === 'button' && i.id.endsWith(want));
  if (!b) return false;
  await game.tap(b);
  await game.waitFor('the next screen', (i, all) => !all.some((x) => x.text === stmt.text), 20000)
    .catch(() => {});
  return true;
}
// Right answers by tap until `done(items)`: statements by the documents' marks, boss questions
// by their first answer.
async function playUntil(game, truths, what, done, timeout = 300000) {
  const end = Date.now() + timeout;
  let lastScreen = '';
  for (;;) {
    const items = await game.items();
    if (done(items)) return items;
    if (items.some((i) => i.id.includes('gameOverPanel'))) {
      throw new Error(`${game.name}: the game ended before ${what}`);
    }
    if (Date.now() > end) throw new Error(`${game.name}: no ${what} within ${timeout / 1000} s`);
    if (await answer(game, truths, true)) continue;
    const q = items.find((i) => i.kind === 'text' && bossAnswers.has(norm(i.text)));
    if (q) {
      const want = bossAnswers.get(norm(q.text));
      const b = items.find((i) => i.kind === 'button' && i.id.includes('BossQuestionDisplayPanel') &&
                                  norm(i.text).includes(want));
      if (b) {
        await game.tap(b);
        await game.page.waitForTimeout(500);
        continue;
      }
    }
    const screen = items.map((i) => `${i.kind}:${i.id.split('/').slice(-2).join('/')}`).join(' ');
    if (screen !== lastScreen) game.log.push('[screen] ' + screen);
    lastScreen = screen;
    await game.page.waitForTimeout(250);
  }
}
const bossButton = (i) => i.kind === 'button' && i.id.includes('BossQuestionDisplayPanel');
async function playToBoss(game, truths, timeout = 900000) {
  return (await playUntil(game, truths, 'boss', (items) => items.some(bossButton), timeout)).filter(bossButton);
}
const statementShown = (truths) => (i) => i.kind === 'text' && truths.has(norm(i.text));

async function toFirstStatement(game, truths, language) {
  await game.tapButton(language === 'Latin' ? 'LatinButton' : 'GeorgianButton');
  await startScreen(game);
  await toFirstStatementFromStart(game, truths);
}

// The start screen, through the login card (as a guest) and the greeting when they come.
const ON_THE_WAY = ['LoginPanel/Card/GuestButton', 'IntroPanel/Card/ContinueButton'];
async function startScreen(game, timeout = 90000) {
  return game.waitFor('the start screen', (i, all) => {
    const guest = all.find((x) => x.kind === 'button' && ON_THE_WAY.some((w) => x.id.endsWith(w)));
    if (guest && !game.tapping) {
      game.tapping = true;
      // Not awaited: the scenario may end (and close the page) while this tap still waits.
      game.tap(guest)
        .catch((e) => { if (!game.page.isClosed()) game.log.push('tap on the way failed: ' + e.message); })
        .finally(() => { game.tapping = false; });
    }
    return i.kind === 'button' && i.id.endsWith('StartTheGamePanel/StartButton');
  }, timeout);
}

// ---- scenarios ----
const scenarios = [];
const scenario = (name, fn) => scenarios.push({ name, fn });

scenario('phone: language, a statement, coins, a purchase, a reload, offline', async (b, url, truths) => {
  await withGame(b, PHONE, 'phone', async (game, context) => {
    await game.open(url);
    await game.button('GeorgianButton');
    await game.shot('phone-Georgian-language');
    await game.tapButton('GeorgianButton');
    await startScreen(game);
    await game.shot('phone-Georgian-start');

    // A game: each statement answered rightly by tap, the score grows; then the boss.
    await toFirstStatementFromStart(game, truths);
    await game.shot('phone-Georgian-question');
    const before = numberOf(await game.text('ScoreText'));
    expect(await answer(game, truths, true), 'to answer the first statement');
    await game.waitFor('a higher score', (i) => i.id.endsWith('ScoreText') && numberOf(i.text) > (before || 0), 20000);
    await playToBoss(game, truths);
    await game.shot('phone-Georgian-boss');
    // On through the bosses until the game's coins pay for the first character, then home.
    await playUntil(game, truths, '150 coins', (items) =>
      items.some((i) => i.id.endsWith('IngameCoinsText') && numberOf(i.text) >= 150), 900000);
    await game.tapButton('TopBar/HomeButton');
    for (let n = 0; n < 3 && !(await game.items()).some((i) => i.id.endsWith('StartTheGamePanel/StartButton')); n++) {
      const yes = (await game.items()).find((i) => i.kind === 'button' && /Yes|Confirm|HomeButton/.test(i.id));
      if (yes) await game.tap(yes);
    }
    await startScreen(game);
    const coins = numberOf(await game.text('MenuCoinsText'));
    expect(coins >= 150, `coins earned (have ${coins})`);

    // The shop: the cheapest character the coins pay for.
    await game.tapButton('ShopButton');
    await game.shot('phone-Georgian-shop');
    const card = await game.waitFor('a character to buy', (i) => i.kind === 'button' &&
      i.id.includes('CharacterTab') && numberOf(i.text) > 0 && numberOf(i.text) <= coins, 20000);
    await game.tap(card);
    const confirm = (await game.items()).find((i) => i.kind === 'button' && /Buy|Confirm|Yes/.test(i.id));
    if (confirm) await game.tap(confirm);
    const after = numberOf(await game.text('CurrentMoneyText'));
    expect(after === coins - numberOf(card.text), `coins paid (${coins} - ${card.text} = ${after}?)`);

    // Reload: coins and the purchase are kept.
    await game.page.reload({ waitUntil: 'load' });
    await game.page.waitForFunction(() => window.pelkoPage.marks.firstFrame, null, { timeout: 120000 });
    await startScreen(game);
    expect(numberOf(await game.text('MenuCoinsText')) === after, 'the coins after a reload');
    await game.tapButton('ShopButton');
    const again = await game.waitFor('the bought card', (i) => i.id === card.id, 20000);
    expect(numberOf(again.text) !== numberOf(card.text) || again.text !== card.text,
           'the bought character no longer offered at its price');

    // Offline: the service worker serves the whole game.
    await game.page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller,
                                    null, { timeout: 60000 });
    await context.setOffline(true);
    await game.page.reload({ waitUntil: 'load' });
    await game.page.waitForFunction(() => window.pelkoPage.marks.firstFrame, null, { timeout: 120000 });
    await startScreen(game);
    await game.shot('phone-Georgian-offline-start');
  });
});

// The start screen, the shop, a question and a boss in the other viewport and language pairs
// (the phone in Georgian is the scenario above), played side by side: a boss comes only after
// every statement of the subject.
scenario('the screens in both viewports and languages', async (b, url, truths) => {
  const one = (device, label, language) => withGame(b, device, `${label}-${language}`, async (game) => {
    await game.open(url);
    await game.tapButton(language === 'Latin' ? 'LatinButton' : 'GeorgianButton');
    await startScreen(game);
    await game.shot(`${label}-${language}-start`);
    await game.tapButton('ShopButton');
    await game.shot(`${label}-${language}-shop`);
    await game.page.keyboard.press('Escape');
    await startScreen(game);
    await toFirstStatementFromStart(game, truths);
    await game.shot(`${label}-${language}-question`);
    await playToBoss(game, truths, 900000);
    await game.shot(`${label}-${language}-boss`);
  });
  const results = await Promise.allSettled([one(PHONE, 'phone', 'Latin'), one(DESKTOP, 'desktop', 'Latin'),
                                            one(DESKTOP, 'desktop', 'Georgian')]);
  const failures = results.filter((r) => r.status === 'rejected').map((r) => r.reason);
  if (failures.length) throw failures[0];
});

// From the start screen to the first statement of a history game. The questions may still be
// loading when the start screen shows: then the subject does not start yet, and we try again.
async function toFirstStatementFromStart(game, truths) {
  const end = Date.now() + 90000;
  for (;;) {
    const items = await game.items();
    if (items.some(statementShown(truths))) return;
    if (Date.now() > end) {
      throw new Error(`${game.name}: no statement; the screen lists ` +
                      JSON.stringify(items.map((i) => `${i.kind}:${i.id}`)));
    }
    const subject = items.find((i) => i.kind === 'button' && i.id.endsWith('Subject_ISTORIA'));
    const start = items.find((i) => i.kind === 'button' && i.id.endsWith('StartTheGamePanel/StartButton'));
    if (subject) await game.tap(subject);
    else if (start) await game.tap(start);
    await game.waitFor('a statement', statementShown(truths), 3000).catch(() => {});
  }
}

scenario('desktop: the keyboard alone reaches a question', async (b, url, truths) => {
  await withGame(b, DESKTOP, 'keyboard', async (game) => {
    await game.open(url);
    await game.button('GeorgianButton');
    const k = game.page.keyboard;
    // Focus the first button, then walk to the language, start and a subject by keys alone.
    const pressUntil = async (suffix, key) => {
      for (let n = 0; n < 30; n++) {
        const f = (await game.items()).find((i) => i.focused);
        if (f && f.id.endsWith(suffix)) return;
        await k.press(key);
        await game.page.waitForTimeout(200);
      }
      throw new Error('keyboard: focus never reached ' + suffix);
    };
    await k.press('Tab');
    await pressUntil('GeorgianButton', 'Tab');
    await k.press('Enter');
    // The login card may come first: as a guest, by keys too.
    for (;;) {
      const next = await game.waitFor('the login card, the greeting or the start screen', (i) =>
        i.kind === 'button' && (ON_THE_WAY.some((w) => i.id.endsWith(w)) ||
                                i.id.endsWith('StartTheGamePanel/StartButton')), 90000);
      if (next.id.endsWith('StartTheGamePanel/StartButton')) break;
      await pressUntil(next.id.split('/').pop(), 'Tab');
      await k.press('Enter');
      await game.page.waitForTimeout(600);
    }
    await pressUntil('StartButton', 'Tab');
    await k.press('Enter');
    await game.button('Subject_ISTORIA');
    await pressUntil('Subject_ISTORIA', 'Tab');
    await k.press('Enter');
    await game.waitFor('a statement', statementShown(truths), 60000);
  });
});

scenario('a hidden tab pauses the game', async (b, url, truths) => {
  await withGame(b, PHONE, 'hidden', async (game, context) => {
    await game.open(url);
    await toFirstStatement(game, truths, 'Georgian');
    // Another tab comes to the front; this one is hidden.
    const other = await context.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    const hidden = await game.page.evaluate(() => document.visibilityState);
    if (hidden !== 'hidden') {
      // Headless builds without tab switching: the same event as the browser sends.
      await game.page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
        document.dispatchEvent(new Event('visibilitychange'));
        window.dispatchEvent(new Event('blur'));
      });
    }
    await game.page.waitForTimeout(1500);
    await game.waitFor('the pause panel', (i) => i.id.includes('PausePanel'), 20000);
    await other.close();
  });
});

scenario('refused storage: a clear message, the game still plays', async (b, url, truths) => {
  await withGame(b, PHONE, 'storage', async (game, context) => {
    // As a private window or a full disk answers: every database open fails.
    await context.addInitScript(() => {
      IDBFactory.prototype.open = function () {
        const listeners = [];
        const req = {
          error: new DOMException('The user denied permission to access the database.', 'InvalidStateError'),
          result: undefined, readyState: 'done', source: null, transaction: null,
          onerror: null, onsuccess: null, onupgradeneeded: null, onblocked: null,
          addEventListener(t, f) { listeners.push([t, f]); },
          removeEventListener(t, f) {
            const k = listeners.findIndex((l) => l[0] === t && l[1] === f);
            if (k >= 0) listeners.splice(k, 1);
          },
        };
        setTimeout(() => {
          const ev = { type: 'error', target: req, currentTarget: req, preventDefault() {}, stopPropagation() {} };
          if (typeof req.onerror === 'function') req.onerror.call(req, ev);
          for (const [t, f] of listeners) if (t === 'error') f.call(req, ev);
        }, 0);
        return req;
      };
    });
    await game.open(url);
    await game.page.waitForFunction(() => !document.getElementById('notice').hidden, null,
                                    { timeout: 60000 });
    const msg = await game.page.textContent('#notice-text');
    expect(msg && msg.trim().length > 10, 'a message, got ' + JSON.stringify(msg));
    await game.shot('phone-storage-refused');
    await toFirstStatement(game, truths, 'Georgian');
  });
});

// The social login in a browser without a configured network: the card does not offer it (the
// "or" between the ways in stands in its place), opens no tab, and the guest's way in works.
scenario('social login: not offered where it is not configured', async (b, url) => {
  await withGame(b, PHONE, 'social', async (game, context) => {
    await game.open(url);
    await game.tapButton('LatinButton');
    await game.button('LoginPanel/Card/GuestButton', 90000);
    await game.shot('phone-Latin-login');
    const items = await game.items();
    expect(!items.some((i) => i.id.includes('FacebookButton') || i.id.includes('DeviceCodePanel')),
           'no social login offered: ' + JSON.stringify(items.map((i) => i.id)));
    expect(items.some((i) => i.id.endsWith('OrDivider/Or')), 'the card whole without it');
    expect(context.pages().length === 1, 'no tab opened');
    await startScreen(game);  // it taps the guest's way in itself
  });
});

// Sharing the coins from the start screen: the text on the clipboard (permission granted, as a
// player's tap grants it), the card offered as a download where there is no Web Share API, and
// the game saying it was copied.
scenario('share: the clipboard, the card and the message', async (b, url) => {
  await withGame(b, PHONE, 'share', async (game) => {
    await game.open(url);
    await game.tapButton('LatinButton');
    await startScreen(game);
    const hasWebShare = await game.page.evaluate(() => typeof navigator.share === 'function' &&
                                                       typeof navigator.canShare === 'function');
    const download = hasWebShare ? null : game.page.waitForEvent('download', { timeout: 30000 });
    if (hasWebShare) {
      // Where the browser has it, the card goes to the Web Share API: record what it is given.
      await game.page.evaluate(() => {
        window.pelkoShared = [];
        navigator.canShare = () => true;
        navigator.share = (data) => { window.pelkoShared.push(data.files.map((f) => f.name)); return Promise.resolve(); };
      });
    }
    await game.tapButton('StartTheGamePanel/ShareBalanceButton');
    const phrases = JSON.parse(fs.readFileSync(path.join(repo, 'content', 'locale.json'), 'utf8')).phrases;
    const copied = typeof phrases.ShareCopied.Latin === 'string' ? phrases.ShareCopied.Latin : phrases.ShareCopied.Latin.text;
    await game.waitFor('the copied message', (i) => i.text.includes(copied), 20000);
    await game.shot('phone-Latin-share');
    const clip = await game.page.evaluate(() => navigator.clipboard.readText());
    expect(clip && clip.length > 10, 'the shared text on the clipboard, got ' + JSON.stringify(clip));
    if (download) {
      const d = await download;
      expect(/\.png$/.test(d.suggestedFilename()), 'a PNG card, got ' + d.suggestedFilename());
      const file = path.join(opts.out, 'share-card.png');
      await d.saveAs(file);
      const head = fs.readFileSync(file).subarray(0, 8);
      expect(head.equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10])), 'the card is a PNG');
    } else {
      await game.page.waitForFunction(() => window.pelkoShared.length > 0, null, { timeout: 30000 });
    }
  }, { permissions: ['clipboard-read', 'clipboard-write'] });
});

// The page itself, with any game behind it: loading, the reader's mirror, the worker, the icons.
scenario('page: loader, mirror, manifest and the worker', async (b, url) => {
  await withGame(b, PHONE, 'page', async (game, context) => {
    await game.page.goto(url, { waitUntil: 'commit' });
    await game.page.waitForFunction(() => window.pelkoPage && window.pelkoPage.marks.firstFrame,
                                    null, { timeout: 120000 });
    await game.page.waitForFunction(() => document.getElementById('loader').hidden, null,
                                    { timeout: 5000 });
    // The snapshot's buttons are real, focusable buttons of the page.
    const first = await game.waitFor('a button', (i) => i.kind === 'button');
    const dom = await game.page.$$eval('#a11y-buttons button', (bs) => bs.map((x) => x.textContent));
    expect(dom.includes(first.text), `the button "${first.text}" in the page (${dom})`);
    const manifest = await (await fetch(url + 'manifest.webmanifest')).json();
    expect(manifest.orientation === 'portrait' && manifest.icons.length >= 4, 'a portrait manifest with icons');
    for (const icon of manifest.icons) {
      const r = await fetch(url + icon.src);
      expect(r.ok, 'the icon ' + icon.src);
    }
    // Sharing without the Web Share API is a download of the card; an address that is not
    // http or https never opens.
    const [download] = await Promise.all([
      game.page.waitForEvent('download', { timeout: 20000 }),
      game.page.evaluate(() => {
        if (navigator.canShare) navigator.canShare = () => false;
        window.pelkoPage.share('pelko score.png', new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]));
      }),
    ]);
    expect(download.suggestedFilename() === 'pelko_score.png', 'the card as pelko_score.png, got ' +
           download.suggestedFilename());
    for (const bad of ['javascript:alert(1)', 'data:text/html,<p>x', 'file:///etc/passwd']) {
      const opened = await game.page.evaluate((u) => window.pelkoPage.openUrl(u), bad);
      expect(opened === false, 'no tab for ' + bad);
    }
    expect(context.pages().length === 1, 'no other tab opened');

    // Pressing a mirrored button reaches the game.
    await game.page.focus('#a11y-buttons button');
    await game.page.keyboard.press('Enter');
    await game.waitFor('another screen', (i, all) => !all.some((x) => x.id === first.id), 60000);
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
    const cached = await game.page.evaluate(async () => {
      const keys = await caches.keys();
      const c = await caches.open(keys.find((k) => k.startsWith('pelko-')));
      return (await c.keys()).map((r) => new URL(r.url).pathname);
    });
    for (const f of ['/pelko.js', '/pelko.wasm', '/pelko.data', '/index.html']) {
      expect(cached.includes(f), `${f} in the offline cache (${cached})`);
    }
    await context.setOffline(true);
    await game.page.reload({ waitUntil: 'load' });
    await game.page.waitForFunction(() => window.pelkoPage.marks.firstFrame, null, { timeout: 120000 });
  });
});

// A new build served while the old one runs: the old page keeps all of its own files, and on
// the start screen the new build takes over whole; the old cache is gone.
scenario('page: a new build takes over whole', async (b, url) => {
  const work = fs.mkdtempSync(path.join(require('os').tmpdir(), 'pelko-update-'));
  const server = { proc: null };
  try {
    const a = path.join(work, 'a');
    const bdir = path.join(work, 'b');
    fs.cpSync(opts.site, a, { recursive: true });
    fs.cpSync(opts.site, bdir, { recursive: true });
    fs.appendFileSync(path.join(bdir, 'pelko.js'), "\n;window.pelkoBuildMark = 'B';\n");
    execFileSync(path.join(repo, 'web', 'build-page.sh'), [bdir], { stdio: 'ignore' });
    const newId = fs.readFileSync(path.join(bdir, 'build-id.txt'), 'utf8').trim();
    // A later build is newer by the clock too (servers answer If-Modified-Since by the second).
    const later = new Date(Date.now() + 60000);
    for (const f of fs.readdirSync(bdir)) fs.utimesSync(path.join(bdir, f), later, later);
    const current = path.join(work, 'current');
    fs.symlinkSync(a, current);
    Object.assign(server, await serve(current, { swappable: true }));
    await withGame(b, PHONE, 'update', async (game) => {
      const tapLanguage = async () => {
        const items = await game.items();
        const lang = items.find((i) => i.kind === 'button' && i.id.endsWith('GeorgianButton'));
        if (lang) await game.tap(lang);
      };
      const toStart = async () => {
        await tapLanguage();
        await startScreen(game, 120000);  // through the login card and the greeting
        await game.page.waitForFunction(() => window.pelkoPage.marks.startScreen, null,
                                        { timeout: 120000 });
      };
      await game.open(server.url);
      await toStart();
      await game.page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
      fs.unlinkSync(current);
      fs.symlinkSync(bdir, current);
      // The next visit still runs the old build whole, while the new one installs beside it.
      await game.page.reload({ waitUntil: 'load' });
      await game.page.waitForFunction(() => window.pelkoPage && window.pelkoPage.marks.firstFrame,
                                      null, { timeout: 120000 });
      expect(await game.page.evaluate(() => window.pelkoBuildMark === undefined),
             'the old build served whole before the switch');
      await tapLanguage();
      // On the start screen the page hands over and reloads onto the new build.
      const end = Date.now() + 90000;
      for (;;) {
        const mark = await game.page.evaluate(() => window.pelkoBuildMark).catch(() => null);
        if (mark === 'B') break;
        if (Date.now() > end) {
          const st = await game.page.evaluate(async () => {
            const r = await navigator.serviceWorker.getRegistration();
            let upd = 'ok';
            try { await r.update(); } catch (e) { upd = String(e); }
            const sw = await (await fetch('sw.js', { cache: 'no-store' })).text();
            return { upd, swHead: sw.slice(120, 260), waiting: !!(r && r.waiting), installing: !!(r && r.installing),
                     active: r && r.active && r.active.state, marks: window.pelkoPage.marks,
                     keys: await caches.keys() };
          }).catch((e) => String(e));
          throw new Error(`the new build ${newId} never took over: ` + JSON.stringify(st));
        }
        await new Promise((r) => setTimeout(r, 300));
        await tapLanguage().catch(() => {});
      }
      await game.page.waitForFunction(() => window.pelkoPage && window.pelkoPage.marks.firstFrame,
                                      null, { timeout: 120000 });
      const keys = await game.page.evaluate(() => caches.keys());
      expect(keys.length === 1 && keys[0] === 'pelko-' + newId,
             `only the new build's cache pelko-${newId} (have ${keys})`);
    });
  } finally {
    if (server.proc) server.proc.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// ---- startup and frame times, for bench/web-startup.sh ----
async function bench(b, url, truths) {
  const results = {};
  // PELKO_BENCH_DPR: the phone's pixel ratio (2 unless set), to tell fill rate from the rest.
  const dpr = Number(process.env.PELKO_BENCH_DPR || PHONE.deviceScaleFactor);
  results.deviceScaleFactor = dpr;
  await withGame(b, { ...PHONE, deviceScaleFactor: dpr }, 'bench', async (game, context) => {
    // Where a frame's time goes: the script's own time in each animation-frame callback (the
    // game's step and its WebGL calls), the draw calls and texture uploads per frame.
    await context.addInitScript(() => {
      const c = { step: [], draws: 0, vertices: 0, uploads: 0, on: false };
      window.pelkoBenchCounters = c;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => raf((t) => {
        const t0 = performance.now();
        f(t);
        if (c.on) c.step.push(performance.now() - t0);
      });
      for (const Ctx of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
        if (!Ctx) continue;
        for (const name of ['drawArrays', 'drawElements']) {
          const o = Ctx.prototype[name];
          Ctx.prototype[name] = function (mode, a, b) {
            if (c.on) { c.draws++; c.vertices += name === 'drawArrays' ? b : a; }
            return o.apply(this, arguments);
          };
        }
        for (const name of ['texImage2D', 'texSubImage2D']) {
          const o = Ctx.prototype[name];
          Ctx.prototype[name] = function () { if (c.on) c.uploads++; return o.apply(this, arguments); };
        }
      }
    });
    // A second visit of a player who chose a language, as the desktop's second launch.
    await game.open(url);
    await game.tapButton('GeorgianButton');
    await startScreen(game);
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 })
      .catch(() => {});
    await game.page.reload({ waitUntil: 'commit' });
    await game.page.waitForFunction(() => window.pelkoPage && window.pelkoPage.marks.startScreen,
                                    null, { timeout: 120000 });
    const marks = await game.page.evaluate(() => window.pelkoPage.marks);
    results.firstFrameMs = Math.round(marks.firstFrame);
    results.startScreenMs = Math.round(marks.startScreen);
    await toFirstStatementFromStart(game, truths).catch(() => {});
    const cdp = opts.profile ? await context.newCDPSession(game.page) : null;
    if (cdp) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    await game.page.evaluate(() => { window.pelkoBenchCounters.on = true; });
    const frames = await game.page.evaluate(() => new Promise((done) => {
      const times = [];
      let last = performance.now();
      function tick(now) {
        times.push(now - last);
        last = now;
        if (times.length < 600) requestAnimationFrame(tick); else done(times);
      }
      requestAnimationFrame(tick);
    }));
    const counters = await game.page.evaluate(() => {
      const c = window.pelkoBenchCounters;
      c.on = false;
      return { step: c.step, draws: c.draws, vertices: c.vertices, uploads: c.uploads };
    });
    if (cdp) writeProfile((await cdp.send('Profiler.stop')).profile, opts.profile);
    const q = (xs, p) => {
      const s = [...xs].sort((a, c) => a - c);
      return Number((s[Math.min(s.length - 1, Math.floor(p * s.length))] || 0).toFixed(2));
    };
    results.frameP50Ms = q(frames, 0.5);
    results.frameP99Ms = q(frames, 0.99);
    results.stepP50Ms = q(counters.step, 0.5);
    results.stepP99Ms = q(counters.step, 0.99);
    results.drawCallsPerFrame = Number((counters.draws / frames.length).toFixed(1));
    results.verticesPerFrame = Math.round(counters.vertices / frames.length);
    results.uploadsPerFrame = Number((counters.uploads / frames.length).toFixed(1));
  });
  return results;
}

// The functions the sampled script time went to, most first (a --profiling-funcs build names
// the game's own), as text.
function writeProfile(profile, file) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = profile.timeDeltas || [];
  let total = 0;
  (profile.samples || []).forEach((id, k) => {
    const n = byId.get(id);
    const name = n ? n.callFrame.functionName || '(anonymous)' : '?';
    const ms = (dt[k] || 0) / 1000;
    total += ms;
    self.set(name, (self.get(name) || 0) + ms);
  });
  const rows = [...self.entries()].sort((a, c) => c[1] - a[1]).slice(0, 60)
    .map(([name, ms]) => `${ms.toFixed(1).padStart(9)} ms ${(100 * ms / total).toFixed(1).padStart(5)}%  ${name}`);
  fs.writeFileSync(file, `total ${total.toFixed(0)} ms sampled\n` + rows.join('\n') + '\n');
}

// ---- run ----
(async () => {
  const truths = loadTruths();
  const server = await serve(opts.site);
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true,
                                          args: chromiumArgs() });
  let failed = 0;
  try {
    if (opts.bench) {
      console.log(JSON.stringify(await bench(browser, server.url, truths)));
    } else {
      for (const s of scenarios) {
        if (opts.only && !s.name.includes(opts.only)) continue;
        const t = Date.now();
        try {
          await s.fn(browser, server.url, truths);
          console.log(`ok    ${s.name} (${((Date.now() - t) / 1000).toFixed(1)} s)`);
        } catch (e) {
          failed++;
          console.log(`FAIL  ${s.name}\n${e.stack || e}`);
        }
      }
      console.log(failed ? "web scenarios failed" : "all web scenarios passed");
      console.log('screenshots in ' + opts.out);
    }
  } finally {
    await browser.close();
    server.proc.kill();
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => { console.error(e); process.exit(1); });
