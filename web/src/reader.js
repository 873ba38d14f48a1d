// What the emulated screen says, in words, for a screen reader: a polite live region off the
// screen that gets what changed on the shown page since it was last read (the prompt, the
// message line, the card's new values with their row's label, a help page or the high-score
// list as a whole) and the dice, which are drawn rather than written, as the game shows them.
// It is read a moment after the picture last changed, so a roll's tumbling dice or a banner
// make one announcement, and left alone when nothing a listener would hear has changed.
'use strict';

(() => {
  const region = document.getElementById('reader');
  const pentoro = window.pentoro;
  const kSettleMs = 250;

  let timer = null;
  let shown = [];     // the pieces of the page as last read
  const covered = [];  // the last pages that a new one replaced (a help page, the list)
  const kCoveredKept = 4;
  let dice = '';       // the dice as last said
  let marks = '';

  // The words of an 80x25 dump: runs of text split at box edges and at gaps of two or more
  // blanks, each with where it starts and whether a box edge lies between it and the piece
  // before on its row. Box and block characters are no words.
  function pieces(text) {
    const out = [];
    text.split('\n').forEach((line, row) => {
      const cells = Array.from(line);
      let start = -1;
      let blanks = 0;
      let edge = false;
      for (let col = 0; col <= cells.length; ++col) {
        const c = col < cells.length ? cells[col] : ' ';
        const box = /[\u2500-\u259f]/.test(c);
        if (c === ' ' || box) {
          ++blanks;
          if (start >= 0 && (blanks >= 2 || box || col === cells.length)) {
            out.push({row, col: start, edge, words: cells.slice(start, col - blanks + 1).join('')});
            start = -1;
            edge = false;
          }
          if (box) {
            edge = true;
            blanks = 2;
          }
        } else {
          if (start < 0) start = col;
          blanks = 0;
        }
      }
    });
    return out;
  }

  // The new words on the page against `before`, a line each row. A new number, or a new word
  // in the same box as the words left of it, is said after those words when they stayed: the
  // card's row label, "Round", "Player".
  function whatChanged(now, before) {
    const was = new Map(before.map((p) => [`${p.row}:${p.col}`, p.words]));
    const lines = [];
    let count = 0;
    let line = null;
    let lineRow = -1;
    let left = null;  // the piece before, on this row
    for (const piece of now) {
      if (piece.row !== lineRow) {
        if (line) lines.push(line.join(' '));
        line = null;
        lineRow = piece.row;
        left = null;
      }
      if (was.get(`${piece.row}:${piece.col}`) !== piece.words) {
        ++count;
        if (!line) {
          line = [];
          if (left && (/^[\d\s.-]+$/.test(piece.words) || !piece.edge)) line.push(left.words);
        }
        line.push(piece.words);
      } else if (line) {
        lines.push(line.join(' '));
        line = null;
      }
      left = piece;
    }
    if (line) lines.push(line.join(' '));
    return {lines, count};
  }

  // Against the page as last read; where most of it is new, against the nearest of the
  // pages that new ones replaced: the board back after the help pages says only what changed
  // on it meanwhile.
  function newWords(now) {
    let changed = whatChanged(now, shown);
    if (changed.count * 2 > now.length) {
      for (const before of covered) {
        const back = whatChanged(now, before);
        if (back.count < changed.count) changed = back;
      }
      covered.push(shown);
      if (covered.length > kCoveredKept) covered.shift();
    }
    shown = now;
    return changed.lines;
  }

  // dice: {roll, faces, marked} as the module gives them.
  function diceWords(dice) {
    if (!dice || !(dice.roll > 0)) return ['', ''];
    const faces = dice.faces;
    if (faces.some((f) => !(f >= 1 && f <= 6))) return ['', ''];
    const rolled = `Roll ${dice.roll}: ${faces.join(', ')}`;
    const marked = [1, 2, 3, 4, 5].filter((i) => dice.marked[i - 1]);
    return [rolled, marked.length ? `Marked to roll again: ${marked.join(', ')}` : ''];
  }

  function read() {
    timer = null;
    const module = pentoro.module;
    if (!module || pentoro.ended) return;
    const lines = newWords(pieces(module.UTF8ToString(module._pentoro_shown_text())));
    let shownDice = null;
    try {
      shownDice = JSON.parse(module.UTF8ToString(module._pentoro_shown_dice()) || 'null');
    } catch (e) {
      shownDice = null;
    }
    const [rolled, marked] = diceWords(shownDice);
    if (rolled && rolled !== dice) lines.push(rolled);
    if (marked && marked !== marks) lines.push(marked);
    dice = rolled;
    marks = marked;
    if (lines.length === 0) return;
    const words = lines.join('\n');
    // The same words again (a redraw after help) are said again: the region's text is
    // replaced, so that the change is announced.
    region.textContent = words === region.textContent ? `${words}\u00a0` : words;
    ++pentoro.readerUpdates;
  }

  pentoro.readerUpdates = 0;
  pentoro.onFrame = () => {
    clearTimeout(timer);
    timer = setTimeout(read, kSettleMs);
  };
})();
