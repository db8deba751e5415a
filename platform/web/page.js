// The page around the program: the canvas it draws on, the keyboard, the
// display refreshes and timers it waits on, and what the page says when the
// program has ended or cannot run. On a touch screen a tap answers the
// prompts and a command bar gives the keys. What the program prints goes to a
// live region for screen readers. One program runs at a time; each run is a
// fresh instance of the module, with its state as at program start.
// The build (make_page.cmake) fills in the values marked KAVORT-... from the
// program's own headers.
(function () {
  'use strict';

  // The program's refusal (kRefusalText), for when the program never got to
  // say it (no WebAssembly): when it did, the page shows the program's own.
  var REFUSAL = /*KAVORT-REFUSAL*/.trim();
  var ENDED = 'KAVORT has ended.\nPress Enter or click to start it again.';
  var MOTION = 'Once it starts, the picture moves and changes color all the time.';
  var PAUSED = 'paused: type a line and Enter';
  var WIDTH = 640, HEIGHT = 480;
  var MAX_FRAMES_KEPT = 1 << 16;

  var canvas = document.getElementById('picture');
  var message = document.getElementById('message');
  var notice = document.getElementById('notice');
  var commands = document.getElementById('commands');
  var ribbon = document.getElementById('ribbon');
  var typed = document.getElementById('typed');
  var spoken = document.getElementById('spoken');
  var hint = document.getElementById('hint');
  var motion = document.getElementById('motion');
  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  var reducedMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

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
  // The modifiers as the program's key decoding takes them (core/keyboard.h).
  var MOD_SHIFT = /*KAVORT-CONST:kModShift*/, MOD_CTRL = /*KAVORT-CONST:kModCtrl*/, MOD_ALT = /*KAVORT-CONST:kModAlt*/;
  var KEY_EVENT = 1, LAYOUT_EVENT = 2;
  // What the layout calls a key, as the program's key decoding takes it:
  // Esc and Ctrl+letters follow it, every other key its place (code). An
  // ASCII character is its own code (Escape is 27).
  var SYMBOL_UNKNOWN = /*KAVORT-CONST:kSymbolUnknown*/, SYMBOL_NONE = /*KAVORT-CONST:kSymbolNone*/;
  var SYMBOL_ESCAPE = 27, SYMBOL_PAUSE = /*KAVORT-CONST:kSymbolPause*/;
  var SYMBOL_OTHER_CHARACTER = /*KAVORT-CONST:kSymbolOtherCharacter*/;
  var ENTER = { usage: 40, modifiers: 0, text: '' };
  var BACKSPACE = { usage: 42, modifiers: 0, text: '' };
  // The command bar's least depth (CSS pixels) beside or below the picture.
  var BAR_DEPTH = 112;
  var SPOKEN_LINES = 60;
  var KEYS_KEPT = 4096;

  // What the page's tests read: the run's state, how many runs there were,
  // how many presents there were, and whether it waits at a prompt. When a
  // test asks for it before the page loads (window.kavort_record), also the
  // clock reading each frame of this run started at and the page's time
  // (performance.now) when it was drawn, and the key events given to the
  // program; the page visitors get keeps no such records.
  var recording = window.kavort_record === true;
  var hook = window.kavort_test = { state: 'loading', runs: 0, presents: 0, prompt: false };
  function startRecords() {
    if (!recording) return;
    hook.frames = [];
    hook.frame_times = [];
    hook.keys = [];
  }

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

  function touchScreen() { return !!(coarse && coarse.matches); }

  // The notice that the keys go elsewhere. `next` is where the focus is going
  // (a focusout's relatedTarget) while it moves; none is shown while the page
  // itself moves it.
  var movingFocus = false;
  function updateNotice(next) {
    if (movingFocus) return;
    var at = next === undefined ? document.activeElement : next;
    var focused = at === canvas || commands.contains(at);
    var lost = running() && (!document.hasFocus() || !focused);
    notice.textContent = touchScreen() ? 'tap to continue' : 'click to continue';
    notice.style.display = lost ? 'block' : 'none';
  }

  // Where the keys go: the prompt's field while the program reads a line on a
  // touch screen and the field had them last, else the picture.
  var fieldHadKeys = false;
  function focusKeys(element) {
    movingFocus = true;
    try {
      element.focus();
    } finally {
      movingFocus = false;
    }
    updateNotice();
  }
  function giveBackKeys() {
    var field = running() && run.prompt && touchScreen() && fieldHadKeys;
    focusKeys(field ? typed : canvas);
  }

  // ---- what a screen reader reads -----------------------------------------

  var echoLine = null;  // the line being typed at a prompt, as it is echoed

  function speak(text) {
    var line = document.createElement('div');
    line.textContent = text;
    spoken.appendChild(line);
    while (spoken.childNodes.length > SPOKEN_LINES) spoken.removeChild(spoken.firstChild);
    return line;
  }

  // The program's standard output, a line at a time; blank lines say nothing,
  // and the key names in angle brackets are read as words. Without the
  // picture the page's message (a status) says it already.
  function printed(text) {
    console.log(text);
    if (run !== null) run.printed = true;
    if (running() && text.trim()) {
      speak(text.replace(/<esc>/g, 'Esc').replace(/<space>/g, 'Space').replace(/\s+/g, ' ').trim());
    }
  }

  // The echo of a prompt's line, as the program echoes typed keys: each key
  // the program took (a character it has no code for is dropped).
  function echoKey(e) {
    if (e.usage === ENTER.usage || e.usage === 88) {
      echoLine = null;
    } else if (e.usage === BACKSPACE.usage) {
      if (echoLine) echoLine.textContent = Array.from(echoLine.textContent).slice(0, -1).join('');
    } else if (e.text && e.text >= ' ' && !(e.modifiers & (MOD_CTRL | MOD_ALT))) {
      if (!echoLine) echoLine = speak('');
      if (Array.from(echoLine.textContent).length < 127) echoLine.textContent += e.text;
    }
  }

  // ---- keys into the program ----------------------------------------------

  function sendKey(e) {
    if (!running()) return;
    var symbol = e.symbol === undefined ? SYMBOL_UNKNOWN : e.symbol;
    var event = { kind: KEY_EVENT, usage: e.usage, modifiers: e.modifiers, text: e.text, symbol: symbol };
    if (recording && hook.keys.length < KEYS_KEPT) hook.keys.push({ usage: e.usage, modifiers: e.modifiers, text: e.text });
    run.queue.push(event);
    wake(run);
  }

  function wake(r) {
    if (!r.wakeUp) return;
    clearTimeout(r.timer);
    var wakeUp = r.wakeUp;
    r.wakeUp = null;
    wakeUp();
  }

  // The visible part of the page in CSS pixels: the visual viewport, never
  // a size the page's own content stretched.
  function viewport() {
    var v = window.visualViewport;
    if (v && v.width > 0 && v.height > 0) return { x: v.offsetLeft, y: v.offsetTop, width: v.width, height: v.height };
    var d = document.documentElement;
    return { x: 0, y: 0, width: d.clientWidth, height: d.clientHeight };
  }

  // Where the picture may go, and on a touch screen the command bar beside
  // it (a wide screen) or below it: the bar takes what the 4:3 picture
  // leaves, and at least BAR_DEPTH, its buttons next to the picture.
  function arrange() {
    var v = viewport();
    var area = { x: v.x, y: v.y, width: v.width, height: v.height };
    var bar = touchScreen() && running();
    commands.classList.toggle('shown', bar);
    if (!bar) return area;
    var s = commands.style;
    var wide = v.width * 3 >= v.height * 4;
    commands.classList.toggle('below', !wide);
    if (wide) {
      var side = Math.max(BAR_DEPTH, v.width - Math.floor(v.height * 4 / 3));
      area.width = v.width - side;
      s.left = v.x + area.width + 'px';
      s.top = v.y + 'px';
      s.width = side + 'px';
      s.height = v.height + 'px';
    } else {
      var below = Math.max(BAR_DEPTH, v.height - Math.floor(v.width * 3 / 4));
      area.height = v.height - below;
      s.left = v.x + 'px';
      s.top = v.y + area.height + 'px';
      s.width = v.width + 'px';
      s.height = below + 'px';
    }
    return area;
  }

  function layoutChanged() {
    if (!running()) {
      commands.classList.remove('shown');
      return;
    }
    var dpr = window.devicePixelRatio || 1;
    var area = arrange();
    run.dpr = dpr;
    run.area = area;
    run.queue.push({
      kind: LAYOUT_EVENT,
      width: Math.round(area.width * dpr),
      height: Math.round(area.height * dpr),
      fill: !!document.fullscreenElement || touchScreen()
    });
    wake(run);
  }

  // What the page says beside the picture on a touch screen (the title
  // says "hit enter"), and before the start where less motion is asked for.
  function updateHint(r) {
    var title = r.prompt && r.promptKind === 'title';
    var still = title && !!(reducedMotion && reducedMotion.matches);
    var text = '';
    if (r.prompt) text = title ? 'Tap the picture to start.' : 'Paused: type a line, then Enter, or tap the picture.';
    hint.textContent = text + (still ? ' ' + MOTION : '');
    motion.textContent = still ? MOTION : '';
    motion.style.display = still && !touchScreen() && running() ? 'block' : 'none';
  }

  // The prompt began or ended: the text field is there while it lasts. The
  // title's prompt follows the title's text, the f pause's follows a frame;
  // a screen reader hears when the pause begins and when it or the title ends.
  function promptChanged(r) {
    hook.prompt = r.prompt;
    commands.classList.toggle('prompt', r.prompt);
    if (r.prompt) {
      r.promptKind = r.printed ? 'title' : 'pause';
      if (r.promptKind === 'pause') {
        speak(PAUSED);
      } else if (reducedMotion && reducedMotion.matches) {
        speak(MOTION);
      }
    } else {
      echoLine = null;
      typed.value = '';
      typedSent = '';
      if (document.activeElement === typed) focusKeys(canvas);
      if (!r.ended) speak(r.promptKind === 'title' ? 'the animation starts' : 'the animation goes on');
    }
    updateHint(r);
  }

  function showRefusal(refusal, reason) {
    canvas.style.display = 'none';
    say(refusal + '\n' + reason);
    hook.state = 'refused';
  }

  function finish(r) {
    if (r.ended) return;
    r.ended = true;
    r.wakeUp = null;
    clearTimeout(r.timer);
    if (!r.opened) {
      // The program's own refusal when it gave one, with the reason.
      showRefusal(r.text.trim() || REFUSAL, r.reason || 'the program ended before it showed anything');
      return;
    }
    if (r.ctx) {
      r.ctx.fillStyle = '#000';
      r.ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    canvas.style.display = 'none';
    if (r.prompt) {
      r.prompt = false;
      promptChanged(r);
    }
    commands.classList.remove('shown');
    updateHint(r);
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
        canvas.width = WIDTH;
        canvas.height = HEIGHT;
        ctx.fillStyle = '#000';
        ctx.fillRect(0, 0, WIDTH, HEIGHT);
        say('');
        canvas.style.display = 'block';
        hook.state = 'running';
        focusKeys(canvas);
        layoutChanged();
        updateNotice();
        return '';
      },
      close: function () { finish(r); },
      text: function (text) { r.text += text; },
      end: function () { finish(r); },
      nextEvent: function () {
        r.current = r.queue.length ? r.queue.shift() : null;
        return r.current;
      },
      // How many key codes the program took from the last key event.
      keyTaken: function (codes) {
        if (codes > 0 && r.prompt && r.current && r.current.kind === KEY_EVENT) echoKey(r.current);
      },
      // The picture's rectangle in the area's device pixels, and the size of
      // the canvas's own pixels: the picture's when the program scales it,
      // 640 x 480 when the canvas enlarges it.
      place: function (x, y, width, height, canvasWidth, canvasHeight) {
        var dpr = r.dpr || 1;
        var area = r.area || { x: 0, y: 0 };
        if (canvas.width !== canvasWidth || canvas.height !== canvasHeight) {
          canvas.width = canvasWidth;
          canvas.height = canvasHeight;
          r.image = null;
        }
        canvas.style.left = area.x + x / dpr + 'px';
        canvas.style.top = area.y + y / dpr + 'px';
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
      present: function (heap, address, canvasWidth, canvasHeight, x, y, width, height) {
        // The memory never grows, so one view of it serves until the canvas's size changes.
        if (!r.image || r.image.width !== canvasWidth || r.image.height !== canvasHeight) {
          var bytes = new Uint8ClampedArray(heap.buffer, address, canvasWidth * canvasHeight * 4);
          r.image = new ImageData(bytes, canvasWidth, canvasHeight);
        }
        r.ctx.putImageData(r.image, 0, 0, x, y, width, height);
        r.lastPresent = performance.now();
        ++hook.presents;
      },
      wait: function (ms, wakeUp, prompt) {
        if (r.ended) return;
        if (prompt !== r.prompt) {
          r.prompt = prompt;
          promptChanged(r);
        }
        r.wakeUp = wakeUp;
        if (r.queue.length) {
          wake(r);
          return;
        }
        r.timer = setTimeout(function () { wake(r); }, ms);
      },
      frameDrawn: function (clock) {
        r.printed = false;
        if (!recording || r !== run || hook.frames.length >= MAX_FRAMES_KEPT) return;
        hook.frames.push(clock);
        hook.frame_times.push(performance.now());
      }
    };
  }

  function startRun() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      showRefusal(REFUSAL, 'this browser cannot run WebAssembly');
      return;
    }
    var r = {
      queue: [], wakeUp: null, timer: 0, refreshCame: false, refreshAsked: false, lastPresent: -Infinity, dpr: 1,
      area: null, ctx: null, image: null, opened: false, ended: false, prompt: false, text: '', reason: '',
      current: null, printed: false, promptKind: ''
    };
    run = r;
    hook.runs += 1;
    startRecords();
    hook.state = 'starting';
    say('');
    /* global create_kavort */
    create_kavort({
      page: pageFor(r),
      print: printed,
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

  // The symbol of KeyboardEvent.key: Escape, an ASCII character, Pause
  // (Cancel when Ctrl turns it into Break), a character beyond ASCII, or a
  // key without a character; Unidentified leaves the choice to the code.
  function layoutSymbol(key) {
    if (key === 'Escape') return SYMBOL_ESCAPE;
    if (key === 'Pause' || key === 'Cancel') return SYMBOL_PAUSE;
    if (!key || key === 'Unidentified') return SYMBOL_UNKNOWN;
    var chars = Array.from(key);
    if (chars.length !== 1) return SYMBOL_NONE;
    var c = chars[0].codePointAt(0);
    if (c >= 32 && c < 127) return c;
    return c < 32 || c === 127 ? SYMBOL_NONE : SYMBOL_OTHER_CHARACTER;
  }

  function isEnter(e) { return e.code === 'Enter' || e.code === 'NumpadEnter'; }

  window.addEventListener('keydown', function (e) {
    if (e.code === 'AltRight') altRightDown = true;
    if (browserKey(e)) return;
    // The text field takes its own keys (its text arrives as input), all but
    // Ctrl and Alt ones.
    if (e.target === typed && !e.ctrlKey && !e.altKey) return;
    if (!running()) {
      if (run !== null && run.ended && run.opened && isEnter(e) && !e.altKey && !e.repeat) {
        e.preventDefault();
        startRun();
      }
      return;
    }
    // Tab and Shift+Tab take the focus out of the picture (and back in),
    // unless the program reads a line, which takes Tab as a key.
    if (e.code === 'Tab' && !e.ctrlKey && !e.altKey && !run.prompt) return;
    // Every other key is the program's: none scrolls or navigates the page.
    e.preventDefault();
    if (document.activeElement !== canvas) focusKeys(canvas);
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
    sendKey({ usage: USAGES[e.code] || 0, modifiers: modifiers, text: text, symbol: layoutSymbol(e.key) });
  });
  window.addEventListener('keyup', function (e) {
    if (e.code === 'AltRight') altRightDown = false;
    if (running()) e.preventDefault();
  });

  window.addEventListener('mousedown', function (e) {
    if (running() && commands.contains(e.target)) {
      // A button keeps the focus where it was; the list and the field take it.
      if (e.target.tagName === 'BUTTON') e.preventDefault();
    } else if (running()) {
      e.preventDefault();
      giveBackKeys();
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
  window.addEventListener('focus', function () { updateNotice(); });
  document.addEventListener('focusin', function () { updateNotice(); });
  document.addEventListener('focusout', function (e) { updateNotice(e.relatedTarget); });
  typed.addEventListener('focus', function () { fieldHadKeys = true; });
  canvas.addEventListener('focus', function () { fieldHadKeys = false; });
  window.addEventListener('resize', layoutChanged);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', layoutChanged);
    window.visualViewport.addEventListener('scroll', layoutChanged);
  }
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', layoutChanged);

  // ---- touch ----------------------------------------------------------------

  // A tap on the picture answers a prompt as Enter does.
  var tapStart = null;
  canvas.addEventListener('pointerdown', function (e) {
    tapStart = e.pointerType === 'mouse' ? null : { id: e.pointerId, x: e.clientX, y: e.clientY };
  });
  canvas.addEventListener('pointerup', function (e) {
    var t = tapStart;
    tapStart = null;
    if (!t || t.id !== e.pointerId || Math.abs(e.clientX - t.x) > 24 || Math.abs(e.clientY - t.y) > 24) return;
    if (running() && run.prompt) sendKey(ENTER);
  });
  canvas.addEventListener('pointercancel', function () { tapStart = null; });

  // The command bar's buttons send the keys the keyboard sends.
  function keyOf(code, key) {
    return { usage: USAGES[code] || 0, modifiers: 0, text: Array.from(key).length === 1 ? key : '',
      symbol: layoutSymbol(key) };
  }
  Array.prototype.forEach.call(commands.querySelectorAll('button'), function (button) {
    button.addEventListener('click', function () {
      sendKey(keyOf(button.dataset.code, button.dataset.key));
      // The f pause asks for a line: the field, and with it the on-screen keyboard.
      if (running() && run.prompt && button.dataset.key === 'f') {
        focusKeys(typed);
      } else if (running()) {
        focusKeys(canvas);
      }
    });
  });
  ribbon.addEventListener('change', function () {
    var digit = ribbon.value;
    ribbon.value = '';
    if (digit) sendKey(keyOf('Digit' + digit, digit));
    if (running()) focusKeys(canvas);
  });

  // The field's text as typed keys: what was added is typed, what was taken
  // away is erased with Backspace, so that on-screen keyboards that compose
  // or correct words feed the line as a hardware keyboard would.
  var typedSent = '';
  typed.addEventListener('input', function () {
    var now = Array.from(typed.value), before = Array.from(typedSent);
    var same = 0;
    while (same < now.length && same < before.length && now[same] === before[same]) ++same;
    var i;
    for (i = before.length; i > same; --i) sendKey(BACKSPACE);
    for (i = same; i < now.length; ++i) sendKey({ usage: 0, modifiers: 0, text: now[i] });
    typedSent = typed.value;
  });
  typed.addEventListener('keydown', function (e) {
    if (!isEnter(e) || e.ctrlKey || e.altKey) return;
    e.preventDefault();
    typed.value = '';
    typedSent = '';
    sendKey(ENTER);
  });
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
