// The page around the game's module: the canvas, the keyboard and pointer, Web Audio, and the
// module's start with the flags from the page's address. The module reaches all of this
// through the `page` object below (src/platform/web/Page.cpp); the game itself runs inside
// the module, on this thread, and yields to the browser whenever it waits.
'use strict';

(() => {
  const canvas = document.getElementById('screen');
  const messageBox = document.getElementById('message');
  const hintLine = document.getElementById('hint');
  const fullScreenButton = document.getElementById('full-screen');
  const view = canvas.getContext('2d', {alpha: false});
  const status = window.pentoroStatus;  // status.js: loading, notices, offline copy

  // The frame at the mode's own resolution, and scaled up by whole multiples.
  const frame = document.createElement('canvas');
  const frameView = frame.getContext('2d', {alpha: false});
  const scaled = document.createElement('canvas');
  const scaledView = scaled.getContext('2d', {alpha: false});
  let frameImage = null;

  const kMaxQueuedKeys = 64;
  const keys = [];
  let inputNotice = false;
  let resized = true;
  let wake = null;  // resolves the module's wait
  const pointer = {known: false, x: 0, y: 0, held: 0, pressed: 0};
  let shiftLeft = false;
  let shiftRight = false;

  let audio = null;
  let audioEnd = 0;  // audio time at which the sound scheduled so far ends
  let audioIdleTimer = null;
  const audioLog = [];  // the last blocks played: {at, count, rate, peak, samples (if captured)}

  function wakeModule() {
    if (wake) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  function showMessage(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
    status.stopLoading();
  }

  // ---- canvas size in device pixels, kept to the element's size
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      resized = true;
      wakeModule();
    }
  }
  new ResizeObserver(fitCanvas).observe(canvas);
  window.addEventListener('resize', fitCanvas);  // also a new device pixel ratio (zoom)
  // A window moved to a screen of another pixel density changes the ratio alone, with no
  // resize: a query for the current ratio says when it stops matching.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fitCanvas();
      watchPixelRatio();
    }, {once: true});
  }
  watchPixelRatio();
  fitCanvas();

  // ---- full screen: the button, F11 and Alt+Enter
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  fullScreenButton.addEventListener('click', () => {
    toggleFullScreen();
    canvas.focus();
  });

  // The picture's rectangle in the canvas (device pixels), as last presented. The button sits
  // in the black margin beside or above it; where the picture fills the window there is no
  // margin, and it stays out of sight until the pointer or the focus comes to it.
  let picture = {x: 0, y: 0, w: 0, h: 0};
  function placeFullScreenButton() {
    const ratio = canvas.width / Math.max(1, canvas.clientWidth);
    const right = (canvas.width - picture.x - picture.w) / ratio;
    const top = picture.y / ratio;
    const b = fullScreenButton.getBoundingClientRect();
    const fits = right >= b.width + 6 || top >= b.height + 6;
    fullScreenButton.classList.toggle('over-picture', !fits);
  }

  // ---- sound: browsers allow it only after a user gesture
  function userGesture() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context();
      } catch (e) {
        return;
      }
      suspendWhenQuiet();
    }
    if (audio.state === 'suspended') audio.resume().catch(() => {});
  }

  // A running audio output costs a few per cent of a core even when silent: it is suspended
  // once the speaker has been quiet for a second, and resumed by the next tone (which the
  // module schedules far enough ahead for that).
  function suspendWhenQuiet() {
    clearTimeout(audioIdleTimer);
    audioIdleTimer = setTimeout(() => {
      audioIdleTimer = null;
      if (audio.currentTime < audioEnd + 1) {
        suspendWhenQuiet();
      } else if (audio.state === 'running') {
        audio.suspend().catch(() => {});
      }
    }, Math.max(0, audioEnd + 1 - audio.currentTime) * 1000 + 100);
  }

  // ---- keyboard
  function flagByte(e) {
    let flags = 0;
    if (shiftRight) flags |= 1;
    if (shiftLeft || (e.shiftKey && !shiftRight)) flags |= 2;
    if (e.ctrlKey) flags |= 4;
    if (e.altKey) flags |= 8;
    if (e.getModifierState && e.getModifierState('NumLock')) flags |= 32;
    if (e.getModifierState && e.getModifierState('CapsLock')) flags |= 64;
    if (e.getModifierState && e.getModifierState('AltGraph')) flags |= 0x100;
    return flags;
  }

  window.addEventListener('keydown', (e) => {
    if (e.code === 'ShiftLeft') shiftLeft = true;
    if (e.code === 'ShiftRight') shiftRight = true;
    userGesture();
    // After the game the keys are the browser's again (Enter on "Play again", F5).
    if (pentoro.ended) return;
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (e.metaKey || e.target === fullScreenButton) return;
    // The game has no use for Tab or F6: they move the focus on, off the canvas, as anywhere
    // else. Ctrl+F5 and Shift+F5 reload the page; F5 alone is the game's.
    if ((e.key === 'Tab' || e.key === 'F6') && !e.ctrlKey && !e.altKey) return;
    if (e.key === 'F5' && (e.ctrlKey || e.shiftKey) && !e.altKey) return;
    // The game takes every other key; the browser keeps its Ctrl shortcuts (Ctrl+R, Ctrl+W)
    // but none of its own uses of F1-F12, Alt+Space, Backspace, Space or the arrows.
    const browserShortcut = e.ctrlKey && !e.getModifierState('AltGraph') &&
                            !/^F\d+$/.test(e.key);
    if (!browserShortcut) e.preventDefault();
    if (keys.length < kMaxQueuedKeys) keys.push({code: e.code, key: e.key, flags: flagByte(e)});
    inputNotice = true;
    wakeModule();
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === 'ShiftLeft') shiftLeft = false;
    if (e.code === 'ShiftRight') shiftRight = false;
    // Firefox and Chrome open menus and help on the release of some keys.
    if (e.key === 'Alt' || e.key === 'F1' || e.key === 'F10') e.preventDefault();
  });
  window.addEventListener('blur', () => {
    shiftLeft = shiftRight = false;
    pointer.held = 0;
  });
  window.addEventListener('help', (e) => e.preventDefault());

  // ---- pointer, in canvas device pixels; buttons as the mouse driver counts them
  function buttonBit(button) {
    return button === 0 ? 1 : button === 2 ? 2 : 0;
  }
  function trackPointer(e) {
    const r = canvas.getBoundingClientRect();
    pointer.known = true;
    pointer.x = (e.clientX - r.left) * canvas.width / Math.max(1, r.width);
    pointer.y = (e.clientY - r.top) * canvas.height / Math.max(1, r.height);
    // The game hides the pointer over its picture only; the margins are the page's.
    canvas.classList.toggle('over-picture',
                            pointer.x >= picture.x && pointer.x < picture.x + picture.w &&
                            pointer.y >= picture.y && pointer.y < picture.y + picture.h);
    inputNotice = true;
    wakeModule();
  }
  canvas.addEventListener('pointermove', trackPointer);
  canvas.addEventListener('pointerdown', (e) => {
    userGesture();
    canvas.focus();
    trackPointer(e);
    // The release comes to the canvas even outside it.
    canvas.setPointerCapture(e.pointerId);
    const bit = buttonBit(e.button);
    pointer.held |= bit;
    pointer.pressed |= bit;
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', (e) => {
    trackPointer(e);
    pointer.held &= ~buttonBit(e.button);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- what the module calls
  let framesShown = 0;
  const page = {
    takeKey: () => keys.shift() || null,
    takeInputNotice: () => {
      const notice = inputNotice;
      inputNotice = false;
      return notice;
    },
    takeResized: () => {
      const was = resized;
      resized = false;
      return was;
    },
    readPointer: (clearPressed) => {
      if (!pointer.known) return null;
      const state = {x: pointer.x, y: pointer.y, buttons: pointer.held | pointer.pressed,
                     held: pointer.held, pressed: pointer.pressed};
      if (clearPressed) pointer.pressed = 0;
      return state;
    },
    setPointerVisible: (visible) => canvas.classList.toggle('pointer-hidden', !visible),
    canvasSize: () => [canvas.width, canvas.height],
    present: (rgba, w, h, sx, sy, x, y, destW, destH) => {
      if (!frameImage || frame.width !== w || frame.height !== h) {
        frame.width = w;
        frame.height = h;
        frameImage = frameView.createImageData(w, h);
      }
      frameImage.data.set(rgba);
      frameView.putImageData(frameImage, 0, 0);
      // Whole multiples by nearest neighbour, then smoothly to the letterbox: crisp pixels at
      // any size, as in the window.
      if (scaled.width !== w * sx || scaled.height !== h * sy) {
        scaled.width = w * sx;
        scaled.height = h * sy;
      }
      scaledView.imageSmoothingEnabled = false;
      scaledView.drawImage(frame, 0, 0, w * sx, h * sy);
      view.fillStyle = '#000';
      view.fillRect(0, 0, canvas.width, canvas.height);
      view.imageSmoothingEnabled = true;
      view.imageSmoothingQuality = 'low';
      view.drawImage(scaled, x, y, destW, destH);
      if (framesShown++ === 0) {
        performance.mark('pentoro-first-frame');
        status.firstFrame();
      }
      if (picture.x !== x || picture.y !== y || picture.w !== destW || picture.h !== destH) {
        picture = {x, y, w: destW, h: destH};
        placeFullScreenButton();
      }
      for (const listener of pentoro.presentListeners) listener();
      if (pentoro.onFrame) pentoro.onFrame();
    },
    wait: (ms) => new Promise((resolve) => {
      if (keys.length > 0 || inputNotice || resized) {
        resolve();
        return;
      }
      let timer = null;
      wake = () => {
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (ms >= 0) {
        // Whole milliseconds, rounded up: a timer that fires a fraction early would find the
        // clock still on the old tick and cost a second wake.
        timer = setTimeout(() => {
          wake = null;
          resolve();
        }, Math.ceil(ms) + 1);
      }
    }),
    audioRate: () => (audio ? audio.sampleRate : 0),
    audioTime: () => {
      if (!audio) return 0;
      if (audio.state === 'suspended' && navigator.userActivation.hasBeenActive)
        audio.resume().catch(() => {});
      return audio.currentTime;
    },
    // `late`: the page was held up past the rendered lead, so this block leaves a gap.
    playAudio: (samples, at, late) => {
      const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
      buffer.copyToChannel(samples, 0);
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(at);
      audioEnd = Math.max(audioEnd, at + samples.length / audio.sampleRate);
      suspendWhenQuiet();
      let peak = 0;
      for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
      audioLog.push({at, count: samples.length, rate: audio.sampleRate, peak, late,
                     samples: pentoro.captureAudio ? Array.from(samples) : null});
      if (audioLog.length > 1000) audioLog.shift();
    },
    // The advisor's hints (F12): the line under the picture, which makes room for it.
    showHint: (text) => {
      hintLine.textContent = text;
      hintLine.hidden = text === '';
      document.body.classList.toggle('hinting', text !== '');
    },
    advisorState: () => window.pentoroHints.state(),
    advisorHint: (dump) => window.pentoroHints.hint(dump),
    storageSaved: () => {
      ++pentoro.saves;
      status.scoreSaved();
    },
    storageProblem: (why) => status.storageProblem(why),
    openedStore: () => status.openedStore(),
    // A run that failed says what the game said (on its standard error); one the player
    // ended offers another.
    gameEnded: (exitStatus) => {
      pentoro.ended = true;
      if (exitStatus !== 0) {
        showMessage(errors.join('\n') || `The game stopped (status ${exitStatus}).`);
        return;
      }
      showMessage('The game has ended.');
      const again = document.getElementById('play-again');
      again.hidden = false;
      again.addEventListener('click', () => window.location.reload(), {once: true});
      // Focused, so that Enter plays again as a click does.
      again.focus();
    },
  };

  // ---- flags from the address: ?seed=N, ?adapter=ega|cga|mda, ?no-mouse, ?date=MM-DD-YYYY
  function flagsFromAddress() {
    const query = new URLSearchParams(window.location.search);
    const args = [];
    if (query.has('seed')) args.push('--seed', query.get('seed'));
    if (query.has('adapter')) args.push('--adapter', query.get('adapter'));
    if (query.has('no-mouse')) args.push('--no-mouse');
    if (query.has('date')) args.push('--date', query.get('date'));
    return args;
  }

  // What tests and tools can look at.
  const pentoro = {
    page,
    module: null,
    ended: false,
    saves: 0,
    audioLog,
    captureAudio: false,
    // Called after every frame shown (the page's other parts read the screen from there).
    presentListeners: [],
    // A key from the page's own controls (on-screen keys, the text input), as if typed.
    pressKey: (code, key) => {
      userGesture();
      if (keys.length < kMaxQueuedKeys) keys.push({code, key, flags: 0});
      inputNotice = true;
      wakeModule();
    },
    // The picture's rectangle in the canvas, in device pixels.
    picture: () => ({...picture}),
    audioState: () => (audio ? audio.state : 'none'),
    framesShown: () => framesShown,
    // The shown page at the mode's resolution: {width, height, rgba (base64)}.
    frame: () => {
      if (!frameImage) return null;
      const d = frameImage.data;
      let binary = '';
      for (let i = 0; i < d.length; i += 0x8000)
        binary += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
      return {width: frame.width, height: frame.height, rgba: btoa(binary)};
    },
    // A checksum of the shown frame, to see when it changes.
    frameHash: () => {
      if (!frameImage) return '';
      let hash = 2166136261;
      const d = frameImage.data;
      for (let i = 0; i < d.length; i += 4)
        hash = Math.imul(hash ^ (d[i] | (d[i + 1] << 8) | (d[i + 2] << 16)), 16777619) >>> 0;
      return `${frame.width}x${frame.height}:${hash}`;
    },
    // The text on the shown page, 25 lines of 80 characters.
    text: () => (pentoro.module && !pentoro.ended
                     ? pentoro.module.UTF8ToString(pentoro.module._pentoro_shown_text()) : ''),
  };
  window.pentoro = pentoro;

  const errors = [];
  if (status.fromFile) {
    showMessage(status.fileAdvice);
    return;
  }
  createPentoro({
    page,
    arguments: flagsFromAddress(),
    instantiateWasm: (imports, done) => status.instantiateWasm(imports, done, (error) => {
      showMessage('The game could not start: ' + error);
    }),
    print: (text) => console.log(text),
    // The game's reports on its high-score file name the file; they concern the scores,
    // and go to the page's one notice about them.
    printErr: (text) => {
      console.warn(text);
      if (/^pentoro: .*\bpentoro\.cnf\b/.test(text)) status.storageProblem(text.slice(9));
      else errors.push(text);
    },
    onExit: (code) => {
      pentoro.ended = true;
      if (code !== 0) showMessage(errors.join('\n') || `The game stopped (status ${code}).`);
    },
  }).then((module) => {
    pentoro.module = module;
  }, (error) => {
    showMessage('The game could not start: ' + error);
  });
  canvas.focus();
})();
