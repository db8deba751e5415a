// The page around the program: the canvas it draws on, the keyboard, the
// display refreshes and timers it waits on, and what the page says when the
// program has ended or cannot run. One program runs at a time; each run is a
// fresh instance of the module, with its state as at program start.
(function () {
  'use strict';

  var REFUSAL = 'this program runs on VGA 16 color only';
  var ENDED = 'KAVORT has ended.\nPress Enter or click to start it again.';
  var WIDTH = 640, HEIGHT = 480;
  var MAX_FRAMES_KEPT = 1 << 16;

  var canvas = document.getElementById('picture');
  var message = document.getElementById('message');
  var notice = document.getElementById('notice');

  // KeyboardEvent.code names a physical key; the program's key table is
  // indexed by the USB HID usage of that key, as SDL's scancodes are.
  var USAGES = (function () {
    var t = {};
    var i;
    for (i = 0; i < 26; ++i) t['Key' + String.fromCharCode(65 + i)] = 4 + i;
    for (i = 1; i <= 9; ++i) t['Digit' + i] = 29 + i;
    t.Digit0 = 39;
    var named = [
      'Enter', 'Escape', 'Backspace', 'Tab', 'Space', 'Minus', 'Equal', 'BracketLeft',
      'BracketRight', 'Backslash', 'IntlHash', 'Semicolon', 'Quote', 'Backquote', 'Comma',
      'Period', 'Slash', 'CapsLock'];
    for (i = 0; i < named.length; ++i) t[named[i]] = 40 + i;
    for (i = 1; i <= 12; ++i) t['F' + i] = 57 + i;
    var more = [
      'PrintScreen', 'ScrollLock', 'Pause', 'Insert', 'Home', 'PageUp', 'Delete', 'End',
      'PageDown', 'ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'NumLock', 'NumpadDivide',
      'NumpadMultiply', 'NumpadSubtract', 'NumpadAdd', 'NumpadEnter', 'Numpad1', 'Numpad2',
      'Numpad3', 'Numpad4', 'Numpad5', 'Numpad6', 'Numpad7', 'Numpad8', 'Numpad9', 'Numpad0',
      'NumpadDecimal', 'IntlBackslash', 'ContextMenu'];
    for (i = 0; i < more.length; ++i) t[more[i]] = 70 + i;
    t.NumpadEqual = 103;
    var modifiers = [
      'ControlLeft', 'ShiftLeft', 'AltLeft', 'MetaLeft', 'ControlRight', 'ShiftRight',
      'AltRight', 'MetaRight'];
    for (i = 0; i < modifiers.length; ++i) t[modifiers[i]] = 224 + i;
    return t;
  })();
  var MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4;
  var KEY_EVENT = 1, LAYOUT_EVENT = 2;

  // What the page's tests read: the run's state, how many runs there were,
  // the clock reading each frame of this run started at and the page's time
  // (performance.now) when it was drawn, and how many presents there were.
  var hook = window.kavort_test = { state: 'loading', runs: 0, frames: [], frame_times: [], presents: 0 };

  var run = null;
  // The display's refresh interval, from two refreshes in a row.
  var refreshMs = 1000 / 60;
  requestAnimationFrame(function (first) {
    requestAnimationFrame(function (second) {
      if (second - first > 2 && second - first < 100) refreshMs = second - first;
    });
  });
  var altRightDown = false;  // right Alt is AltGr on many layouts: it types, it is no Alt

  function say(text) {
    message.textContent = text;
    message.style.display = text ? 'block' : 'none';
  }

  function running() { return run !== null && run.opened && !run.ended; }

  function updateNotice() {
    var lost = running() && (!document.hasFocus() || document.activeElement !== canvas);
    notice.style.display = lost ? 'block' : 'none';
  }

  function wake(r) {
    if (!r.wakeUp) return;
    clearTimeout(r.timer);
    var wakeUp = r.wakeUp;
    r.wakeUp = null;
    wakeUp();
  }

  function layoutChanged() {
    if (!running()) return;
    var dpr = window.devicePixelRatio || 1;
    run.dpr = dpr;
    run.queue.push({
      kind: LAYOUT_EVENT,
      width: Math.round(window.innerWidth * dpr),
      height: Math.round(window.innerHeight * dpr),
      fullscreen: !!document.fullscreenElement
    });
    wake(run);
  }

  function showRefusal(reason) {
    canvas.style.display = 'none';
    say(REFUSAL + '\n' + reason);
    hook.state = 'refused';
  }

  function finish(r) {
    if (r.ended) return;
    r.ended = true;
    r.wakeUp = null;
    clearTimeout(r.timer);
    if (!r.opened) {
      showRefusal(r.reason || r.text.trim() || 'the program ended before it showed anything');
      return;
    }
    if (r.ctx) {
      r.ctx.fillStyle = '#000';
      r.ctx.fillRect(0, 0, WIDTH, HEIGHT);
    }
    canvas.style.display = 'none';
    say(ENDED);
    hook.state = 'ended';
    updateNotice();
  }

  // The calls the program makes (web_page.cpp).
  function pageFor(r) {
    return {
      open: function () {
        var ctx = null;
        try {
          // Desynchronized: the canvas reaches the screen without waiting for
          // the rest of the page, which costs the browser far less per frame.
          ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
        } catch (e) {
          ctx = null;
        }
        if (!ctx) {
          r.reason = 'this browser gives no 2D canvas';
          return r.reason;
        }
        r.ctx = ctx;
        r.opened = true;
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, WIDTH, HEIGHT);
        say('');
        canvas.style.display = 'block';
        canvas.focus();
        hook.state = 'running';
        layoutChanged();
        updateNotice();
        return '';
      },
      close: function () { finish(r); },
      text: function (text) { r.text += text; },
      end: function () { finish(r); },
      nextEvent: function () { return r.queue.length ? r.queue.shift() : null; },
      place: function (x, y, width, height) {
        var dpr = r.dpr || 1;
        canvas.style.left = x / dpr + 'px';
        canvas.style.top = y / dpr + 'px';
        canvas.style.width = width / dpr + 'px';
        canvas.style.height = height / dpr + 'px';
      },
      // Whether the picture may be shown now: never while the page is
      // hidden (becoming visible wakes the program), and at most once per
      // display refresh. Too soon after the last present, the next refresh
      // wakes the program.
      presentDue: function () {
        if (r.ended || document.hidden) return false;
        if (r.refreshCame || performance.now() - r.lastPresent >= refreshMs) {
          r.refreshCame = false;
          return true;
        }
        if (!r.refreshAsked) {
          r.refreshAsked = true;
          requestAnimationFrame(function () {
            r.refreshAsked = false;
            if (r.ended) return;
            r.refreshCame = true;
            wake(r);
          });
        }
        return false;
      },
      present: function (heap, address, x, y, width, height) {
        // The memory never grows, so one view of it serves the whole run.
        if (!r.image) {
          r.image = new ImageData(new Uint8ClampedArray(heap.buffer, address, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
        }
        r.ctx.putImageData(r.image, 0, 0, x, y, width, height);
        r.lastPresent = performance.now();
        ++hook.presents;
      },
      wait: function (ms, wakeUp) {
        if (r.ended) return;
        r.wakeUp = wakeUp;
        if (r.queue.length) {
          wake(r);
          return;
        }
        r.timer = setTimeout(function () { wake(r); }, ms);
      },
      frameDrawn: function (clock) {
        if (r !== run || hook.frames.length >= MAX_FRAMES_KEPT) return;
        hook.frames.push(clock);
        hook.frame_times.push(performance.now());
      }
    };
  }

  function startRun() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showRefusal('this browser cannot run WebAssembly');
      return;
    }
    var r = {
      queue: [], wakeUp: null, timer: 0, refreshCame: false, refreshAsked: false, lastPresent: -Infinity, dpr: 1,
      ctx: null, image: null, opened: false, ended: false, text: '', reason: ''
    };
    run = r;
    hook.runs += 1;
    hook.frames = [];
    hook.frame_times = [];
    hook.state = 'starting';
    say('');
    /* global create_kavort */
    create_kavort({
      page: pageFor(r),
      print: function (line) { console.log(line); },
      printErr: function (line) { console.warn(line); },
      onAbort: function (what) {
        r.reason = 'the program stopped: ' + what;
        r.opened = false;
        finish(r);
      }
    }).catch(function (e) {
      r.reason = 'this browser cannot run the program: ' + e;
      r.opened = false;
      finish(r);
    });
  }

  // Keys the browser keeps for itself: reload, fullscreen, developer tools,
  // and closing, opening and switching tabs and windows.
  function browserKey(e) {
    if (e.metaKey) return true;
    if (e.code === 'F5' || e.code === 'F11' || e.code === 'F12') return true;
    if (e.ctrlKey && !e.altKey) {
      var letter = e.key.length === 1 ? e.key.toLowerCase() : '';
      if (letter && 'wtnlrq'.indexOf(letter) >= 0) return true;
      if (letter && e.shiftKey && 'ijc'.indexOf(letter) >= 0) return true;
      if (e.code === 'Tab' || e.code === 'PageUp' || e.code === 'PageDown') return true;
    }
    return false;
  }

  function toggleFullscreen() {
    var noop = function () {};
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(noop);
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(noop);
    }
  }

  function isEnter(e) { return e.code === 'Enter' || e.code === 'NumpadEnter'; }

  window.addEventListener('keydown', function (e) {
    if (e.code === 'AltRight') altRightDown = true;
    if (browserKey(e)) return;
    if (!running()) {
      if (run !== null && run.ended && run.opened && isEnter(e) && !e.altKey && !e.repeat) {
        e.preventDefault();
        startRun();
      }
      return;
    }
    // Every other key is the program's: none scrolls or navigates the page.
    e.preventDefault();
    if (document.activeElement !== canvas) canvas.focus();
    if (isEnter(e) && e.altKey) {
      if (!e.repeat) toggleFullscreen();
      return;
    }
    var altGraph = !!(e.getModifierState && e.getModifierState('AltGraph'));
    var modifiers = 0;
    if (e.shiftKey) modifiers |= MOD_SHIFT;
    if (e.ctrlKey && !altGraph) modifiers |= MOD_CTRL;
    if (e.altKey && !altGraph && !altRightDown) modifiers |= MOD_ALT;
    // The character the layout gives, when the key gives one; the program
    // drops it after a key its key table knows.
    var text = !e.isComposing && Array.from(e.key).length === 1 ? e.key : '';
    run.queue.push({ kind: KEY_EVENT, usage: USAGES[e.code] || 0, modifiers: modifiers, text: text });
    wake(run);
  });
  window.addEventListener('keyup', function (e) {
    if (e.code === 'AltRight') altRightDown = false;
    if (running()) e.preventDefault();
  });

  window.addEventListener('mousedown', function (e) {
    if (running()) {
      e.preventDefault();
      canvas.focus();
    } else if (run !== null && run.ended && run.opened && e.button === 0) {
      e.preventDefault();
      startRun();
    }
    updateNotice();
  });
  window.addEventListener('blur', function () {
    altRightDown = false;
    updateNotice();
  });
  window.addEventListener('focus', updateNotice);
  canvas.addEventListener('blur', updateNotice);
  canvas.addEventListener('focus', updateNotice);
  window.addEventListener('resize', layoutChanged);
  document.addEventListener('visibilitychange', function () {
    if (run !== null && !document.hidden) wake(run);
  });
  // A change of the device pixel ratio alone (zoom, another monitor) fires
  // no resize everywhere: a query for the ratio in use says when it ends.
  (function watchPixelRatio() {
    var query = window.matchMedia && window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    if (!query || !query.addEventListener) return;
    query.addEventListener('change', function () {
      layoutChanged();
      watchPixelRatio();
    }, { once: true });
  })();
  document.addEventListener('fullscreenchange', layoutChanged);

  startRun();
})();
