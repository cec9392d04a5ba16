// The page around the game: starts ledge.js with the level named in the address (?level=NAME),
// draws nothing itself (the C++ side puts each frame into #screen), and turns touches on the
// on-screen controls into calls of the exported input functions. Each finger is tracked by its
// pointerId, so a thumb can hold a direction while the other taps jump.
//
// window.ledge is the page's interface for people and tests:
//   ledge.ready            true once the game runs
//   ledge.state()          {level, frame, x, y, state, onGround, traceHash, paused, replaying,
//                           replayDone, held, error}
//   ledge.replay(script, stepsPerFrame)   plays an input script ('' for the level's demo)
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const level = params.get('level') || 'tour';

  // host::Button numbers, in the order of src/host/FrameInput.h.
  const BUTTONS = { left: 0, right: 1, up: 2, down: 3, jump: 4, dash: 5, shoot: 6, roar: 7, leap: 8, restart: 9 };

  const ledge = {
    ready: false,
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

  window.Module = {
    arguments: [level],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() { ledge.ready = true; },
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

  // No long-press menu, no double-tap zoom, no text selection on the controls.
  document.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('dblclick', (event) => event.preventDefault());

  // Fingers and keys released while the page is hidden never reach it.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) whenReady(() => Module._ledge_release_all());
  });
})();
