// The page around the game: what only a browser has. The URL's arguments are the desktop's
// flags (?route=6&autoplay is --route 6 --autoplay), but for the page's own ?simd=0, which loads
// the plain WebAssembly build where the browser would run the SIMD one; the save lives in the
// browser's database, one tab at a time writing it; the first touch unlocks sound, motion and
// fullscreen; a hidden page is the game's background. The game (tovan.js or tovan-simd.js) calls
// back through Module.tovanPage, and window.tovan tells a person at the console, or a test, how
// things stand.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  let canvas = $('canvas');
  const log = [];
  const save = { claimed: false, writes: 0, persisted: 0, failures: 0, loaded: false };
  let started = false;
  let unlocked = false;  // the first touch, click or key has happened

  // --- The URL's arguments as the program's --------------------------------------------
  const args = [];
  let simdAllowed = true;
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (key === 'simd') {
      simdAllowed = value !== '0';
      continue;
    }
    args.push('--' + key);
    if (value !== '') args.push(value);
  }
  const recordPath = (() => {
    const at = args.indexOf('--record');
    return at >= 0 && at + 1 < args.length ? args[at + 1] : null;
  })();

  function say(line) {
    log.push(line);
    console.log(line);
  }

  function showProblem(text) {
    const box = $('problem');
    box.textContent = text;
    box.hidden = false;
    $('loading').hidden = true;
  }

  // --- The save: one tab writes, every write reaches the database in order ------------
  const saveRoot = '/save';
  // Tabs of this page share a database but no file locks: the one holding the claim writes.
  function claimSave() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request('tovan-save', { ifAvailable: true }, (lock) => {
          resolve(lock !== null);
          // Held for as long as the tab lives.
          return lock ? new Promise(() => {}) : undefined;
        }).catch(() => resolve(true));
      });
    }
    // Without the lock manager (a page not served over HTTPS or from this machine): a
    // heartbeat in local storage, taken when no other tab renewed it in the last seconds.
    const key = 'tovan-save-claim', me = String(Math.random()), stale = 3000;
    const held = JSON.parse(localStorage.getItem(key) || 'null');
    if (held && Date.now() - held.at < stale) return Promise.resolve(false);
    const beat = () => localStorage.setItem(key, JSON.stringify({ id: me, at: Date.now() }));
    beat();
    setInterval(beat, 1000);
    addEventListener('pagehide', () => {
      const now = JSON.parse(localStorage.getItem(key) || 'null');
      if (now && now.id === me) localStorage.removeItem(key);
    });
    return Promise.resolve(true);
  }

  let syncing = false, again = false;
  // Copies the file system's save folder into the database; a write made meanwhile waits for
  // the copy after it, so each acknowledged write is in the database before the next one.
  function persist() {
    save.writes += 1;
    if (syncing) {
      again = true;
      return;
    }
    runSync();
  }
  function runSync() {
    syncing = true;
    const covered = save.writes;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) {
        save.failures += 1;
        say('Page: the save could not be written to the browser\'s database: ' + error);
      } else {
        save.persisted = covered;
      }
      if (again) {
        again = false;
        runSync();
      }
    });
  }

  function mountSave() {
    const FS = Module.FS;
    FS.mkdir(saveRoot);
    FS.mount(FS.filesystems.IDBFS, {}, saveRoot);
    Module.addRunDependency('tovan-save');
    claimSave().then((claimed) => {
      save.claimed = claimed;
      if (!claimed) {
        const banner = $('banner');
        banner.textContent = 'This tab does not save: Tovan is open in another tab, which keeps ' +
          'your progress. Close this one to go on there.';
        banner.hidden = false;
      }
      FS.syncfs(true, (error) => {
        if (error) say('Page: the saved game could not be read from the browser\'s database: ' + error);
        save.loaded = !error;
        Module.removeRunDependency('tovan-save');
      });
    });
  }

  // --- The game's content: the world map's before the game starts, a stage's on entry ----
  // content.json (web/assemble.py) lists the bundles the pack is cut into and the bundles of
  // each screen (0 the world map, 1..10 the stages). The map's start downloading with the game
  // itself and are written into the file system before the game starts; a stage's are fetched
  // when the game's loading scene asks for them, and each bundle only once: a file that two
  // stages share is in one bundle of theirs. A bundle is named after what it holds, so the
  // browser keeps it; one that is missing, cut short or damaged is named on the page.
  const contentRoot = '/pack';
  const content = { index: null, bundles: [], fetched: [], problem: '' };
  let contentWritable = false;  // the file system is up: a bundle is written as it arrives

  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function writeBundle(b) {
    const FS = Module.FS;
    let at = 0;
    for (const [name, size] of b.files) {
      const path = contentRoot + '/' + name;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, b.bytes.subarray(at, at + size));
      at += size;
    }
    b.bytes = null;
    b.state = 'ready';
  }

  // A line that stays silent this long is given up (the loading screen does not wait forever).
  const stallSeconds = 30;

  async function download(b, again) {
    const stop = new AbortController();
    let stalled = false;
    let watch = 0;
    const wait = () => {
      clearTimeout(watch);
      watch = setTimeout(() => { stalled = true; stop.abort(); }, stallSeconds * 1000);
    };
    wait();
    try {
      // A new try goes past the browser's copy, which may be what was damaged.
      const response = await fetch(b.url, { signal: stop.signal, cache: again ? 'reload' : 'default' });
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      const bytes = new Uint8Array(b.size);
      const reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        wait();
        if (b.received + value.length > b.size) {
          reader.cancel();
          throw new ContentError('longer than its ' + b.size + ' bytes');
        }
        bytes.set(value, b.received);
        b.received += value.length;
        if (!started) showLoading();
      }
      if (b.received !== b.size) throw new ContentError('cut short at ' + b.received + ' of ' + b.size + ' bytes');
      if (crc32(bytes) !== b.crc32) throw new ContentError('damaged (its checksum differs)');
      return bytes;
    } catch (error) {
      if (stalled) throw new Error('no answer for ' + stallSeconds + ' s');
      throw error;
    } finally {
      clearTimeout(watch);
    }
  }
  // Bytes that arrived but are not the bundle's.
  class ContentError extends Error {}

  function fetchBundle(b) {
    const again = b.state === 'failed';
    b.state = 'fetching';
    b.received = 0;
    b.reported = false;
    content.fetched.push(b.url);
    // Bytes that fail the check may be the browser's own damaged copy: they are fetched once
    // more from the server before the failure is said.
    b.done = download(b, again).catch((error) => {
      if (again || !(error instanceof ContentError)) throw error;
      b.received = 0;
      return download(b, true);
    }).then((bytes) => {
      b.bytes = bytes;
      b.state = 'arrived';
      if (contentWritable) writeBundle(b);
    }).catch((error) => {
      b.bytes = null;
      b.state = 'failed';
      b.problem = b.url + ': ' + (error && error.message ? error.message : error);
      say('Page: the game\'s content could not be loaded: ' + b.problem);
    });
  }

  const contentIndex = fetch('content.json', { cache: 'no-store' })
    .then((response) => {
      if (!response.ok) throw new Error('content.json: ' + response.status + ' ' + response.statusText);
      return response.json();
    })
    .then((index) => {
      content.index = index;
      content.bundles = index.bundles.map((b) => ({ ...b, state: 'idle', received: 0, problem: '' }));
      screenBundles(0).forEach(fetchBundle);
    });

  contentIndex.catch(() => {});  // said when the game would start (mountContent)

  function screenBundles(code) {
    const list = content.index && content.index.screens[code];
    return list ? list.map((i) => content.bundles[i]) : [];
  }

  // A notice stays long enough to be read, then leaves the map to the player.
  const kNoticeSeconds = 15;
  let noticeTimer = 0;
  function showNotice(text) {
    const box = $('notice');
    box.textContent = text;
    box.hidden = !text;
    clearTimeout(noticeTimer);
    if (text) noticeTimer = setTimeout(() => { box.hidden = true; }, kNoticeSeconds * 1000);
  }

  // What the game's loading scene asks: 1 the screen's files are on hand, 0 on their way
  // (the first ask starts them), -1 failed (fetchProblem says what). A failure is said once;
  // the next entry of the screen tries again.
  function fetchScreen(code) {
    const list = screenBundles(code);
    for (const b of list)
      if (b.state === 'idle' || (b.state === 'failed' && b.reported)) fetchBundle(b);
    const failed = list.filter((b) => b.state === 'failed');
    if (failed.length) {
      failed.forEach((b) => { b.reported = true; });
      content.problem = failed[0].problem;
      showNotice('This part of the game could not be loaded: ' + content.problem +
        '. Back to the map: going in again tries once more.');
      return -1;
    }
    if (list.some((b) => b.state !== 'ready')) return 0;
    if (code !== 0 && list.length) showNotice('');
    return 1;
  }
  function fetchFraction(code) {
    let size = 0, received = 0;
    for (const b of screenBundles(code)) {
      size += b.size;
      received += b.state === 'ready' || b.state === 'arrived' ? b.size : b.received;
    }
    return size ? received / size : 1;
  }

  function showLoading() {
    const fraction = content.index ? fetchFraction(0) : 0;
    $('loading-fill').style.width = (100 * fraction).toFixed(1) + '%';
  }

  // The game starts once the map's bundles are in the file system.
  function mountContent() {
    contentWritable = true;
    Module.addRunDependency('tovan-content');
    contentIndex
      .then(() => Promise.all(screenBundles(0).map((b) => b.done)))
      .then(() => {
        for (const b of screenBundles(0)) {
          if (b.state === 'failed') throw new Error(b.problem);
          if (b.state === 'arrived') writeBundle(b);
        }
        Module.removeRunDependency('tovan-content');
      })
      .catch((error) => showProblem('The game could not load its content: ' +
        (error && error.message ? error.message : error) + '\n\nReload the page to try again.'));
  }

  // --- Sound, motion and fullscreen wait for the player's first touch --------------------
  function audioContext() {
    return Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext : null;
  }

  const motion = { listening: false, readings: 0 };
  // The phone's pull of gravity along the screen's right edge, in g, as the game takes it
  // (positive: tilted to the right). The reading is in the phone's own axes (x to its right,
  // y to its top, as held upright); the screen's angle says which of them is the screen's right.
  function onMotion(event) {
    const a = event.accelerationIncludingGravity;
    if (!a || a.x === null || a.y === null) {
      if (started) Module._tovan_web_tilt(0, 0);
      return;
    }
    const angle = screen.orientation && typeof screen.orientation.angle === 'number'
      ? screen.orientation.angle : (window.orientation || 0);
    let right;  // the reading along the screen's right edge
    switch (((angle % 360) + 360) % 360) {
      case 90: right = -a.y; break;
      case 180: right = -a.x; break;
      case 270: right = a.y; break;
      default: right = a.x;
    }
    motion.readings += 1;
    if (started) Module._tovan_web_tilt(-right / 9.80665, 1);
  }
  function listenToMotion() {
    if (motion.listening) return;
    motion.listening = true;
    addEventListener('devicemotion', onMotion);
  }
  // Browsers that ask the player first (iOS) only ask from a touch.
  const motionNeedsPermission = typeof DeviceMotionEvent !== 'undefined' &&
    typeof DeviceMotionEvent.requestPermission === 'function';
  if (!motionNeedsPermission) listenToMotion();

  function unlock() {
    if (unlocked) return;
    unlocked = true;
    const context = audioContext();
    if (context && context.state !== 'running') context.resume();
    if (motionNeedsPermission) {
      DeviceMotionEvent.requestPermission()
        .then((answer) => { if (answer === 'granted') listenToMotion(); })
        .catch((error) => say('Page: no motion: ' + error));
    }
    // A phone plays full screen and in landscape where the browser lets a page ask.
    const coarse = matchMedia && matchMedia('(pointer: coarse)').matches;
    const root = document.documentElement;
    if (coarse && root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock &&
          screen.orientation.lock('landscape').catch(() => {}))
        .catch(() => {});
    }
  }
  for (const type of ['touchstart', 'pointerdown', 'mousedown', 'keydown'])
    addEventListener(type, unlock, { capture: true, passive: true });
  // The game reads touches as touches: the mouse events a browser makes up after a tap would
  // be a second tap, so the tap's own events stop them (and the page's scrolling and zoom).
  function guard(c) {
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel'])
      c.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  }
  guard(canvas);
  // A canvas that held WebGL can never show a software frame: the game, having lost its WebGL
  // context, goes on in a new one in the old one's place.
  function freshCanvas() {
    const old = canvas;
    canvas = document.createElement('canvas');
    canvas.id = old.id;
    canvas.tabIndex = -1;
    canvas.oncontextmenu = (event) => event.preventDefault();
    guard(canvas);
    old.replaceWith(canvas);
    Module.canvas = canvas;
    canvas.focus();
  }

  // --- A hidden page is the game's background ------------------------------------------
  let shown = true;
  function setShown(now) {
    if (now === shown) return;
    shown = now;
    if (started) Module._tovan_web_visibility(now ? 1 : 0);
    const context = audioContext();
    if (context) {
      if (!now) context.suspend();
      else if (unlocked) context.resume();
    }
  }
  document.addEventListener('visibilitychange', () => setShown(document.visibilityState === 'visible'));
  addEventListener('pagehide', () => setShown(false));
  addEventListener('pageshow', () => setShown(document.visibilityState === 'visible'));

  // --- --record: the file, once ended, offered as a download ---------------------------
  function offerRecording() {
    const button = $('record');
    button.hidden = false;
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      Module._tovan_web_end_recording();
      const bytes = Module.FS.readFile(recordPath);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
      link.download = recordPath.split('/').pop();
      document.body.appendChild(link);
      link.click();
      link.remove();
      button.hidden = true;
    });
  }

  // --- What the game calls ------------------------------------------------------------
  const page = {
    saveClaimed: () => save.claimed,
    persist,
    viewport: () => [Math.round(innerWidth), Math.round(innerHeight)],
    failed: (text) => showProblem(text),
    fetchScreen,
    fetchFraction,
    fetchProblem: () => content.problem,
    freshCanvas,
    started: () => {
      started = true;
      $('loading').hidden = true;
      canvas.focus();
      if (!shown) Module._tovan_web_visibility(0);
      // Sound starts with the first touch, as a phone's browser has it, whatever a computer's
      // browser would allow.
      const context = audioContext();
      if (context && !unlocked) context.suspend();
      if (recordPath) offerRecording();
    },
  };

  // --- Which build: the SIMD one where the browser runs WebAssembly SIMD -----------------
  // The smallest module that uses SIMD: one function returning a v128 constant. A browser that
  // validates it runs tovan-simd.wasm (pixman's fast paths); any other runs tovan.wasm.
  const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
    0, 10, 22, 1, 20, 0, 253, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11]);
  const simd = typeof WebAssembly === 'object' && WebAssembly.validate(simdProbe);
  const build = simd && simdAllowed ? 'tovan-simd' : 'tovan';

  window.Module = {
    canvas,
    arguments: args,
    tovanPage: page,
    print: say,
    printErr: say,
    preRun: [mountSave, mountContent],
    onAbort: (what) => showProblem('The game stopped: ' + what + '\n\n' + log.slice(-20).join('\n')),
  };

  const script = document.createElement('script');
  script.src = build + '.js';
  script.async = true;
  document.body.appendChild(script);

  window.tovan = {
    build,
    simd,
    log,
    save,
    motion,
    content,
    get started() { return started; },
    get unlocked() { return unlocked; },
    audioState: () => { const c = audioContext(); return c ? c.state : 'none'; },
    probe: () => (started ? JSON.parse(Module.UTF8ToString(Module._tovan_web_probe())) : null),
  };
})();
