// The page around the game: starts ledge.js on the title, or on the level named in the address
// (?level=NAME),
// draws nothing itself (the C++ side puts each frame into #screen), and turns touches on the
// on-screen controls into calls of the exported input functions. Each finger is tracked by its
// pointerId, so a thumb can hold a direction while the other taps jump.
//
// window.ledge is the page's interface for people and tests:
//   ledge.ready            true once the game runs
//   ledge.state()          {level, frame, x, y, state, onGround, traceHash, paused, screen (title,
//                           levels, playing, paused, end), sound (audio started), replaying,
//                           replayDone, held, error}
//   ledge.replay(script, stepsPerFrame)   plays an input script ('' for the level's demo)
//   ledge.firstFrameAt     performance.now() when the game drew its first frame (null before)
//   ledge.loaded           bytes of the game's code received so far; ledge.total its size
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const level = params.get('level') || ''; // none: the title

  // host::Button numbers, in the order of src/host/FrameInput.h.
  const BUTTONS = { left: 0, right: 1, up: 2, down: 3, jump: 4, dash: 5, shoot: 6, roar: 7, leap: 8, restart: 9 };

  const ledge = {
    ready: false,
    firstFrameAt: null,
    loaded: 0,
    total: 0,
    state() {
      if (!ledge.ready) return null;
      return JSON.parse(Module.UTF8ToString(Module._ledge_state()));
    },
    replay(script, stepsPerFrame) {
      return Module.ccall('ledge_replay', 'number', ['string', 'number'], [script || '', stepsPerFrame || 0]);
    },
    togglePause() { if (ledge.ready) Module._ledge_toggle_pause(); },
    restart() { if (ledge.ready) Module._ledge_restart(); },
  };
  window.ledge = ledge;

  // ---- loading: the game's code is fetched here (the page's preload has already started it) so
  // its progress can be shown from the first byte; it compiles while it downloads.
  const loading = document.getElementById('loading');
  const progressBox = document.getElementById('progress');
  const progressBar = document.getElementById('progress-bar');
  const loadingText = document.getElementById('loading-text');
  // The uncompressed size, written in by web/build.sh: a compressed download's Content-Length
  // counts other bytes than the ones the stream delivers.
  const WASM_BYTES = Number('@LEDGE_WASM_BYTES@') || 0;

  function showProgress(received, total) {
    ledge.loaded = received;
    ledge.total = total;
    const percent = total > 0 ? Math.min(100, Math.floor((received * 100) / total)) : 0;
    progressBar.style.width = percent + '%';
    progressBox.setAttribute('aria-valuenow', String(percent));
    loadingText.textContent = total > 0 ? `Loading ${percent} %` : `Loading ${Math.round(received / 1024)} KB`;
  }

  function failLoading(error) {
    loadingText.textContent = 'The game could not be loaded: ' + (error && error.message ? error.message : error);
  }

  const wasmDownload = fetch('ledge.wasm', { credentials: 'same-origin' }).then((response) => {
    if (!response.ok) throw new Error(`ledge.wasm: ${response.status} ${response.statusText}`);
    const encoded = response.headers.get('Content-Encoding');
    const length = Number(response.headers.get('Content-Length')) || 0;
    const total = WASM_BYTES || (encoded ? 0 : length);
    let received = 0;
    showProgress(0, total);
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, controller) {
        received += chunk.byteLength;
        showProgress(received, total);
        controller.enqueue(chunk);
      },
    }));
    // The type is set here, so a server that does not know .wasm does not stop streaming compilation.
    return new Response(counted, { headers: { 'Content-Type': 'application/wasm' } });
  });
  // Compiling needs no imports: it starts with the first bytes, before ledge.js has arrived.
  const wasmModule = wasmDownload.then((response) => WebAssembly.compileStreaming(response));
  wasmModule.catch(failLoading);

  // The first frame the game draws ends the loading screen.
  const screen = document.getElementById('screen');
  const context2d = screen.getContext('2d');
  context2d.putImageData = function firstFrame(...args) {
    delete context2d.putImageData; // back to the prototype's: later frames pay nothing
    context2d.putImageData(...args);
    ledge.firstFrameAt = performance.now();
    loading.hidden = true;
    // Registered only now, so caching the files for later does not slow the first start.
    registerServiceWorker();
  };

  window.Module = {
    arguments: [level],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() { ledge.ready = true; },
    instantiateWasm(imports, receive) {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch(failLoading);
      return {};
    },
  };

  function whenReady(call) { if (ledge.ready) call(); }

  // ---- touch controls
  const controls = document.getElementById('controls');
  const pad = document.getElementById('pad');
  const knob = document.getElementById('knob');
  const touchScreen = params.has('touch') || navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  controls.hidden = !touchScreen && !params.has('controls');

  const padFingers = new Set();

  function padInput(event) {
    const box = pad.getBoundingClientRect();
    const cx = box.left + box.width / 2;
    const cy = box.top + box.height / 2;
    const radius = box.width / 2;
    whenReady(() => Module._ledge_touch_pad(event.pointerId, event.clientX, event.clientY, cx, cy, radius));
    // The knob follows the finger, held inside the pad.
    let dx = event.clientX - cx;
    let dy = event.clientY - cy;
    const length = Math.hypot(dx, dy);
    const reach = radius * 0.6;
    if (length > reach) { dx *= reach / length; dy *= reach / length; }
    knob.style.transform = `translate(${dx}px, ${dy}px)`;
  }

  function lift(event) {
    whenReady(() => Module._ledge_touch_lift(event.pointerId));
  }

  pad.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    pad.setPointerCapture(event.pointerId);
    padFingers.add(event.pointerId);
    pad.classList.add('down');
    padInput(event);
  });
  pad.addEventListener('pointermove', (event) => {
    if (padFingers.has(event.pointerId)) padInput(event);
  });
  function padUp(event) {
    if (!padFingers.delete(event.pointerId)) return;
    lift(event);
    if (padFingers.size === 0) {
      pad.classList.remove('down');
      knob.style.transform = '';
    }
  }
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) pad.addEventListener(type, padUp);

  for (const element of document.querySelectorAll('.button')) {
    const button = BUTTONS[element.dataset.button];
    const fingers = new Set();
    element.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      element.setPointerCapture(event.pointerId);
      fingers.add(event.pointerId);
      element.classList.add('down');
      whenReady(() => Module._ledge_touch_button(event.pointerId, button, 1));
    });
    const up = (event) => {
      if (!fingers.delete(event.pointerId)) return;
      whenReady(() => Module._ledge_touch_button(event.pointerId, button, 0));
      if (fingers.size === 0) element.classList.remove('down');
    };
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) element.addEventListener(type, up);
  }

  // ---- layout. Landscape: the picture as large as it fits, centred; the pad and the buttons sit in
  // the black bars beside it when the bars are wide enough for them, and over the picture's edges
  // otherwise. Portrait: the picture across the top, the controls on the free part below it.
  const buttons = document.getElementById('buttons');
  const pauseButton = document.getElementById('button-pause');
  const MIN_CONTROL = 110; // CSS pixels: smaller than this is hard to hit with a thumb

  function place(element, left, top, size) {
    Object.assign(element.style, { left: `${left}px`, top: `${top}px`, width: `${size}px`, height: `${size}px`, right: 'auto', bottom: 'auto' });
  }

  function layout() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const portrait = height > width;
    document.body.classList.toggle('portrait', portrait);
    const insets = getComputedStyle(controls);
    const insetLeft = parseFloat(insets.paddingLeft) || 0;
    const insetRight = parseFloat(insets.paddingRight) || 0;
    const insetBottom = parseFloat(insets.paddingBottom) || 0;
    if (portrait) {
      const pictureBottom = (width * 9) / 16;
      const free = height - insetBottom - pictureBottom;
      const margin = width * 0.04;
      const padSize = Math.max(0, Math.min(width * 0.42, free * 0.8));
      const buttonsSize = Math.max(0, Math.min(width * 0.46, free * 0.8));
      // Centred a little below the middle of the free part: easier to reach with a thumb.
      const centreY = Math.min(pictureBottom + free * 0.58, height - insetBottom - margin - buttonsSize / 2);
      place(pad, insetLeft + margin, centreY - padSize / 2, padSize);
      place(buttons, width - insetRight - margin - buttonsSize, centreY - buttonsSize / 2, buttonsSize);
      // The pause button leaves the picture for the free part's top corner.
      if (pauseButton) pauseButton.style.top = `${pictureBottom + margin}px`;
      return;
    }
    if (pauseButton) pauseButton.style.top = '';
    const pictureWidth = Math.min(width, (height * 16) / 9);
    const bar = (width - pictureWidth) / 2;
    const margin = width * 0.03;
    const padMax = Math.min(height * 0.4, width * 0.3);
    const buttonsMax = Math.min(height * 0.44, width * 0.34);
    const bottom = height - insetBottom - height * 0.05;
    const room = Math.min(bar - insetLeft, bar - insetRight) - margin;
    if (room >= MIN_CONTROL) {
      const padSize = Math.min(padMax, room);
      const buttonsSize = Math.min(buttonsMax, room);
      place(pad, insetLeft + (bar - insetLeft - padSize) / 2, bottom - padSize, padSize);
      place(buttons, width - bar + (bar - insetRight - buttonsSize) / 2, bottom - buttonsSize, buttonsSize);
    } else {
      place(pad, Math.max(margin, insetLeft), bottom - padMax, padMax);
      place(buttons, width - Math.max(margin, insetRight) - buttonsMax, bottom - buttonsMax, buttonsMax);
    }
  }
  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  // ---- a hint on the controls until the first touch on one of them (once per device).
  const HINT_SEEN = 'ledge.controlsHintSeen';
  const hints = document.querySelectorAll('.hint');
  function storedFlag(name) {
    try { return window.localStorage.getItem(name) !== null; } catch { return false; }
  }
  if (!controls.hidden && !storedFlag(HINT_SEEN)) {
    for (const hint of hints) hint.hidden = false;
    controls.addEventListener('pointerdown', () => {
      for (const hint of hints) hint.hidden = true;
      try { window.localStorage.setItem(HINT_SEEN, '1'); } catch { /* private mode: the hint comes back next time */ }
    }, { once: true, capture: true });
  }

  // ---- offline: the service worker keeps this build's files once the game runs.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline play:', error.message));
  }

  // The pause control, and taps on the picture (a menu's rows), in the view's 320 x 180 pixels.
  document.getElementById('button-pause').addEventListener('pointerdown', (event) => {
    event.preventDefault();
    whenReady(() => Module._ledge_toggle_pause());
  });
  screen.addEventListener('pointerdown', (event) => {
    const box = screen.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * 320 / box.width);
    const y = Math.floor((event.clientY - box.top) * 180 / box.height);
    whenReady(() => Module._ledge_menu_tap(x, y));
  });

  // No long-press menu, no double-tap zoom, no text selection on the controls.
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('dblclick', (event) => event.preventDefault());

  // Fingers and keys released while the page is hidden never reach it.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) whenReady(() => Module._ledge_release_all());
  });
})();
