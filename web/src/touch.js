// Playing by touch: a bar of on-screen keys beside the picture for the keys a phone lacks
// (Escape, F1 to F5, and Y and N when the game asks a yes-or-no question), and a real text
// input that is focused while the game reads typed answers (the number of players, a name),
// so that the phone's own keyboard opens. The bar appears on a device whose main pointer is a
// finger, or at the first touch on the picture; without one the page is left as it was.
'use strict';

(() => {
  const pentoro = window.pentoro;
  const canvas = document.getElementById('screen');
  const bar = document.getElementById('keys');
  const typing = document.getElementById('typing');
  const fullScreenButton = document.getElementById('full-screen');

  // label, KeyboardEvent code and key, and whether it answers a question.
  const kKeys = [
    ['Y', 'KeyY', 'y', true],
    ['N', 'KeyN', 'n', true],
    ['Esc', 'Escape', 'Escape', false],
    ['F1', 'F1', 'F1', false],
    ['F2', 'F2', 'F2', false],
    ['F3', 'F3', 'F3', false],
    ['F4', 'F4', 'F4', false],
    ['F5', 'F5', 'F5', false],
  ];
  const kTitles = {F1: 'Help', F2: 'Sound on or off', F3: 'Speed of the computer',
                   F4: 'Remarks on or off', F5: 'Mouse on or off', Esc: 'Quit'};

  let active = false;
  let asking = '';         // what the game's prompt asks for: count, name, yes-no or ''
  let focusedByUs = false;  // the input has the focus because a prompt asked for typing
  let readTimer = null;

  for (const [label, code, key, answer] of kKeys) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.code = code;
    if (answer) button.className = 'answer';
    if (kTitles[label]) button.title = kTitles[label];
    // The key goes to the game without taking the focus: a name being typed keeps the phone's
    // keyboard open.
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => pentoro.pressKey(code, key));
    bar.appendChild(button);
  }

  function activate() {
    if (active) return;
    active = true;
    document.body.classList.add('touch');
    bar.hidden = false;
    bar.appendChild(fullScreenButton);
    readScreenSoon();
  }

  // ---- what the game asks, read from its screen a little after each frame
  function askingIn(text) {
    const prompt = text.split('\n')[12] || '';  // the prompt box of the set-up
    if (prompt.includes('Number of players ?')) return 'count';
    if (prompt.includes('Enter player')) return 'name';
    if (prompt.includes('Can I play too ?') || text.includes('(Y or N)?') ||
        text.includes('Same players?'))
      return 'yes-no';
    return '';
  }

  function show(next) {
    if (next === asking) return;
    asking = next;
    document.body.dataset.asking = next;
    if (next === 'count' || next === 'name') {
      typing.inputMode = next === 'count' ? 'numeric' : 'text';
      typing.enterKeyHint = 'next';
      typing.placeholder = next === 'count' ? '⌨ Number' : '⌨ Name';
      if (document.activeElement !== typing) typing.focus({preventScroll: true});
      focusedByUs = true;
    } else {
      typing.inputMode = 'text';
      typing.enterKeyHint = 'enter';
      typing.placeholder = '⌨ Type';
      // The prompt that opened the keyboard is answered: close it, so that the picture and the
      // keys are in view again.
      if (focusedByUs && document.activeElement === typing) canvas.focus({preventScroll: true});
      focusedByUs = false;
    }
  }

  function readScreenSoon() {
    if (!active || readTimer !== null) return;
    readTimer = setTimeout(() => {
      readTimer = null;
      show(askingIn(pentoro.text()));
    }, 100);
  }
  pentoro.presentListeners.push(readScreenSoon);

  // ---- the text input: what is typed goes to the game character by character
  function codeOf(ch) {
    if (/^[a-z]$/i.test(ch)) return 'Key' + ch.toUpperCase();
    if (/^[0-9]$/.test(ch)) return 'Digit' + ch;
    if (ch === ' ') return 'Space';
    return '';
  }
  function sendTyped() {
    const text = typing.value;
    typing.value = '';
    for (const ch of text) pentoro.pressKey(codeOf(ch), ch);
  }
  typing.addEventListener('input', (e) => {
    if (e.isComposing) return;  // a word being composed is sent when it is done
    if (e.inputType && e.inputType.startsWith('delete') && typing.value === '') {
      pentoro.pressKey('Backspace', 'Backspace');
      return;
    }
    sendTyped();
  });
  typing.addEventListener('compositionend', sendTyped);
  // A soft keyboard's keys arrive as key events the page cannot name; their text comes
  // through the input above. Enter and Backspace arrive named and go to the game as keys.
  typing.addEventListener('keydown', (e) => {
    if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) e.stopPropagation();
  });

  // A tap on the picture while the game waits for typing opens the keyboard: browsers open it
  // only for a focus given in a user's gesture.
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') activate();
    if (active && (asking === 'count' || asking === 'name')) {
      typing.focus({preventScroll: true});
      focusedByUs = true;
    }
  });

  if (window.matchMedia('(pointer: coarse)').matches) activate();
})();
