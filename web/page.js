// The page around the game: loading screen, the hooks the game calls (window.pelkoPage), sound
// after the first tap, fullscreen, the screen reader's mirror, and the offline worker.
'use strict';
(function () {
  const LOGICAL_W = 540;
  const LOGICAL_H = 960;
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const loader = $('loader');
  const fill = $('loader-fill');
  const statusText = $('loader-status');
  let pageLanguage = null;  // the game's, once a snapshot names it
  const lang = () => {
    if (pageLanguage) return pageLanguage;
    try { return localStorage.getItem('pelko.page.language') || 'Georgian'; } catch (e) { return 'Georgian'; }
  };
  const say = (ka, latin) => (lang() === 'Latin' ? latin : ka);
  const marks = { navigation: performance.timeOrigin };

  // ---- arguments from the address: only switches that cannot point the game elsewhere ----
  // ?seed=42&language=Latin  or  ?args=--seed%2042%20--show-fps
  const SAFE_SWITCHES = {
    '--seed': 1, '--language': 1, '--show-fps': 0, '--safe-area': 1,
    '--autoplay': 0, '--games': 1, '--accuracy': 1, '--max-levels': 1,
  };
  function argumentsFromQuery(search) {
    const out = [];
    const q = new URLSearchParams(search);
    const words = [];
    for (const v of q.getAll('args')) words.push(...v.split(/\s+/).filter(Boolean));
    for (const [k, v] of q) {
      if (k === 'args') continue;
      words.push('--' + k);
      if (v !== '') words.push(v);
    }
    for (let i = 0; i < words.length; i++) {
      const w = words[i];
      if (!(w in SAFE_SWITCHES)) {
        console.warn('pelko: ignoring address argument ' + w);
        continue;
      }
      out.push(w);
      const takes = SAFE_SWITCHES[w];
      if (takes && i + 1 < words.length) out.push(String(words[++i]).slice(0, 64));
    }
    return out;
  }

  // ---- loading ----
  let dataFraction = 0;
  let depsTotal = 0;
  let depsLeft = 0;
  function showProgress() {
    const deps = depsTotal ? (depsTotal - depsLeft) / depsTotal : 0;
    const p = Math.min(100, Math.round(85 * dataFraction + 15 * deps));
    fill.style.width = p + '%';
    loader.setAttribute('aria-valuenow', String(p));
  }
  function setStatus(text) {
    if (!text) return;
    const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
    if (m && Number(m[2]) > 0) dataFraction = Math.min(1, Number(m[1]) / Number(m[2]));
    statusText.textContent = m ? say('იტვირთება…', 'Itvirteba…') : statusText.textContent;
    showProgress();
  }
  function failed(what) {
    loader.classList.remove('done');
    loader.classList.add('failed');
    statusText.textContent = say('თამაში ვერ ჩაიტვირთა. განაახლეთ გვერდი.',
                                 'Tamashi ver chaitvirta. Ganaaxlet gverdi.');
    console.error('pelko: ' + what);
  }

  // ---- sound: browsers start audio only after a gesture ----
  const audioContexts = new Set();
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    const Tracked = function (...args) {
      const ctx = new Original(...args);
      audioContexts.add(ctx);
      return ctx;
    };
    Tracked.prototype = Original.prototype;
    window[name] = Tracked;
  }
  // The game opens its sound device only after the first gesture (engine/core/web/Host.cpp):
  // this flag tells it so where the browser has no navigator.userActivation.
  function resumeAudio(e) {
    if (e && e.isTrusted && window.Module) window.Module.pelkoGesture = true;
    for (const ctx of audioContexts) {
      if (ctx.state === 'suspended' && !document.hidden) ctx.resume().catch(() => {});
    }
  }
  for (const type of ['pointerdown', 'touchend', 'keydown', 'mousedown']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }
  document.addEventListener('visibilitychange', () => {
    // A hidden tab is silent; the game pauses on the same event.
    for (const ctx of audioContexts) {
      if (document.hidden && ctx.state === 'running') ctx.suspend().catch(() => {});
    }
    if (!document.hidden) resumeAudio();
  });

  // ---- no zoom, no scrolling, no pull-to-refresh under the game ----
  let lastTouchEnd = 0;
  document.addEventListener('touchend', (e) => {
    const now = e.timeStamp;
    if (now - lastTouchEnd < 350 && e.target === canvas) e.preventDefault();
    lastTouchEnd = now;
  }, { passive: false });
  document.addEventListener('touchmove', (e) => {
    if (e.touches.length > 1 || e.target === canvas) e.preventDefault();
  }, { passive: false });
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  // ---- fullscreen on request ----
  const fsButton = $('fullscreen');
  const canFullscreen = !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  function inFullscreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }
  // The control sits in the bar beside the letterboxed game, never over it.
  function placeFullscreenButton() {
    if (!canFullscreen || inFullscreen() || !loader.classList.contains('done')) {
      fsButton.hidden = true;
      return;
    }
    const r = canvas.getBoundingClientRect();
    const scale = Math.min(r.width / LOGICAL_W, r.height / LOGICAL_H);
    const barH = (r.height - LOGICAL_H * scale) / 2;
    const barW = (r.width - LOGICAL_W * scale) / 2;
    fsButton.hidden = !(barH >= 52 || barW >= 52);
  }
  fsButton.addEventListener('click', () => {
    const el = document.documentElement;
    const req = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!req) return;
    Promise.resolve(req.call(el, { navigationUI: 'hide' }))
      .then(() => screen.orientation && screen.orientation.lock &&
                  screen.orientation.lock('portrait').catch(() => {}))
      .catch(() => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', placeFullscreenButton);
  document.addEventListener('webkitfullscreenchange', placeFullscreenButton);
  window.addEventListener('resize', placeFullscreenButton);

  // ---- notices ----
  let storageRefused = false;
  const storageText = () => say(
    'ბრაუზერმა თამაშის მონაცემების შენახვა არ დაუშვა. თამაში შეგიძლია, მაგრამ მონეტები და პროგრესი ამ ჩანართის დახურვისას დაიკარგება.',
    'Brauzerma tamashis monacemebis shenaxva ar daushva. Tamashi shegidzlia, magram monetebi da progresi am chanartis daxurvisas daikargeba.');
  function notice(text) {
    $('notice-text').textContent = text;
    $('notice').hidden = false;
  }
  $('notice-close').addEventListener('click', () => { $('notice').hidden = true; canvas.focus(); });

  // ---- the screen reader's mirror ----
  const live = $('a11y-live');
  const timerLive = $('a11y-timer');
  const buttonBox = $('a11y-buttons');
  let spoken = '';
  let lastSnapshot = null;
  function press(id) {
    try {
      if (typeof Module.ccall === 'function') {
        Module.ccall('pelko_web_press', 'number', ['string'], [id]);
        return;
      }
    } catch (e) { /* ccall not exported: pass the string by hand */ }
    const fn = Module._pelko_web_press;
    if (typeof fn !== 'function' || typeof Module._malloc !== 'function' ||
        typeof Module._free !== 'function' || !Module.HEAPU8) return;
    const bytes = new TextEncoder().encode(id);
    const ptr = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, ptr);
    Module.HEAPU8[ptr + bytes.length] = 0;
    try { fn(ptr); } finally { Module._free(ptr); }
  }
  function renderSnapshot(doc) {
    const items = Array.isArray(doc.items) ? doc.items : [];
    // Texts are announced only when the words change, not when a panel moves.
    const words = items.filter((i) => i.kind === 'text').map((i) => i.text).join('\n');
    if (words !== spoken) {
      spoken = words;
      live.replaceChildren(...items.filter((i) => i.kind === 'text').map((i) => {
        const p = document.createElement('p');
        p.textContent = i.text;
        return p;
      }));
    }
    const timer = items.find((i) => i.kind === 'timer');
    const timerText = timer ? timer.text : '';
    if (timerLive.textContent !== timerText) timerLive.textContent = timerText;

    // Buttons: the same element for the same id, so the reader's focus stays put.
    const hadFocus = buttonBox.contains(document.activeElement);
    const old = new Map();
    for (const b of buttonBox.children) old.set(b.dataset.id, b);
    const next = [];
    for (const i of items) {
      if (i.kind !== 'button') continue;
      let b = old.get(i.id);
      if (!b) {
        b = document.createElement('button');
        b.type = 'button';
        b.dataset.id = i.id;
        b.addEventListener('click', () => press(b.dataset.id));
        // The game must not also see the keys meant for this button.
        for (const t of ['keydown', 'keyup', 'keypress']) {
          b.addEventListener(t, (e) => e.stopPropagation());
        }
      }
      if (b.textContent !== i.text) b.textContent = i.text;
      next.push({ b, focused: !!i.focused });
    }
    const keep = new Set(next.map((n) => n.b));
    for (const b of [...buttonBox.children]) if (!keep.has(b)) b.remove();
    next.forEach((n, k) => {
      if (buttonBox.children[k] !== n.b) buttonBox.insertBefore(n.b, buttonBox.children[k] || null);
    });
    if (hadFocus) {
      const f = next.find((n) => n.focused) || next[0];
      if (f && document.activeElement !== f.b) f.b.focus();
    }
  }

  // Where a listed item is on the page, in CSS pixels (for taps by tests and tools).
  function itemRect(item) {
    const r = canvas.getBoundingClientRect();
    const win = lastSnapshot && lastSnapshot.window;
    if (item.win && win && win[0] > 0 && win[1] > 0) {
      const sx = r.width / win[0];
      const sy = r.height / win[1];
      return { x: r.left + item.win[0] * sx, y: r.top + item.win[1] * sy,
               w: item.win[2] * sx, h: item.win[3] * sy };
    }
    const scale = Math.min(r.width / LOGICAL_W, r.height / LOGICAL_H);
    const ox = r.left + (r.width - LOGICAL_W * scale) / 2;
    const oy = r.top + (r.height - LOGICAL_H * scale) / 2;
    return { x: ox + item.rect[0] * scale, y: oy + item.rect[1] * scale,
             w: item.rect[2] * scale, h: item.rect[3] * scale };
  }

  // ---- the hooks the game calls ----
  window.pelkoPage = {
    marks,
    // The first frame is drawn: the game takes over from the loading screen.
    ready() {
      if (marks.firstFrame) return;
      marks.firstFrame = performance.now();
      fill.style.width = '100%';
      loader.classList.add('done');
      loader.setAttribute('aria-hidden', 'true');
      setTimeout(() => { loader.hidden = true; placeFullscreenButton(); }, 400);
      canvas.focus();
    },
    startScreen() {
      if (!marks.startScreen) marks.startScreen = performance.now();
      offerUpdate();
    },
    // The browser refused to keep player data: say so, the game plays on without it.
    // The detail is for developers; the player reads the page's own words in their language.
    storageError(detail) {
      if (detail) console.warn('pelko: storage refused: ' + detail);
      storageRefused = true;
      notice(storageText());
    },
    openUrl(url) {
      let u;
      try { u = new URL(String(url), location.href); } catch (e) { return false; }
      if (u.protocol !== 'https:' && u.protocol !== 'http:') return false;
      return window.open(u.href, '_blank', 'noopener,noreferrer') !== null;
    },
    share(name, bytes) {
      const safeName = String(name || 'pelko.png').replace(/[^\w.\-]+/g, '_');
      const file = new File([bytes], safeName, { type: 'image/png' });
      const download = () => {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(file);
        a.download = safeName;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(a.href), 10000);
      };
      if (navigator.canShare && navigator.canShare({ files: [file] })) {
        navigator.share({ files: [file], title: 'პელკო' }).catch((e) => {
          if (!e || e.name !== 'AbortError') download();
        });
      } else {
        download();
      }
    },
    a11y(json) {
      try {
        lastSnapshot = typeof json === 'string' ? JSON.parse(json) : json;
      } catch (e) {
        return;
      }
      if (!lastSnapshot || typeof lastSnapshot !== 'object') return;
      // A snapshot comes with every drawn screen: the first one means the game is showing.
      window.pelkoPage.ready();
      if (lastSnapshot.language) window.pelkoPage.language(lastSnapshot.language);
      const items = Array.isArray(lastSnapshot.items) ? lastSnapshot.items : [];
      if (items.some((i) => i.kind === 'button' && /StartTheGamePanel\/StartButton$/.test(i.id))) {
        window.pelkoPage.startScreen();
      }
      renderSnapshot(lastSnapshot);
    },
    get snapshot() { return lastSnapshot; },
    itemRect,
    // The game tells the page its language, for the page's own messages.
    language(name) {
      if (name !== 'Georgian' && name !== 'Latin') return;
      pageLanguage = name;
      try {
        if (localStorage.getItem('pelko.page.language') !== name) {
          localStorage.setItem('pelko.page.language', name);
        }
      } catch (e) { /* storage refused: the page speaks Georgian */ }
      document.documentElement.lang = name === 'Latin' ? 'ka-Latn' : 'ka';
      if (storageRefused && !$('notice').hidden) $('notice-text').textContent = storageText();
    },
  };

  // ---- reduced motion ----
  const motion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  function applyMotion() {
    if (motion && typeof Module._pelko_web_reduced_motion === 'function') {
      Module._pelko_web_reduced_motion(motion.matches ? 1 : 0);
    }
  }
  if (motion && motion.addEventListener) motion.addEventListener('change', applyMotion);

  // ---- the toolchain's module ----
  const Module = window.Module = {
    canvas,
    arguments: argumentsFromQuery(location.search),
    locateFile: (path) => path,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus,
    monitorRunDependencies(left) {
      depsTotal = Math.max(depsTotal, left);
      depsLeft = left;
      showProgress();
    },
    onRuntimeInitialized() {
      marks.runtime = performance.now();
      applyMotion();
    },
    onAbort: (what) => failed('aborted: ' + what),
  };
  window.addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT') failed('cannot load ' + e.target.src);
  }, true);

  // ---- offline: the worker caches each build whole ----
  let waitingWorker = null;
  let registration = null;
  let lastCheck = 0;
  // Looks for a new build now and then: at load and whenever the start screen comes back.
  function checkForUpdate() {
    const now = Date.now();
    if (!registration || now - lastCheck < 30000) return;
    lastCheck = now;
    registration.update().catch(() => {});
  }
  function offerUpdate() {
    checkForUpdate();
    // A new build waits until the player is on the start screen, then the page reloads with
    // all of it, never a mix of two builds.
    if (waitingWorker && marks.startScreen) waitingWorker.postMessage('activate');
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    let reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (reloading || !waitingWorker) return;
      reloading = true;
      location.reload();
    });
    navigator.serviceWorker.register('sw.js').then((reg) => {
      registration = reg;
      const track = (w) => {
        if (!w) return;
        const check = () => {
          if (w.state === 'installed' && navigator.serviceWorker.controller) {
            waitingWorker = w;
            offerUpdate();
          }
        };
        w.addEventListener('statechange', check);
        check();
      };
      track(reg.waiting);
      reg.addEventListener('updatefound', () => track(reg.installing));
      if (navigator.serviceWorker.controller) checkForUpdate();
    }).catch((e) => console.warn('pelko: no offline cache: ' + e));
  }
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
})();
