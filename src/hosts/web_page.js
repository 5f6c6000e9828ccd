// The page of orbiplot's web host: the PC's screen on a canvas, drawn from what the
// program sends over a WebSocket, and every key pressed on the page sent back to it.
"use strict";
(() => {
  const Width = 640;
  const Height = 200;
  const Columns = 80;
  const Rows = 25;
  // The 8 x 8 font of the text screen, 8 rows a character from the top, put in by the
  // program when it serves this script.
  const FontHex = "@FONT@";
  const Font = new Uint8Array(256 * 8);
  for (let i = 0; i < Font.length; ++i) Font[i] = parseInt(FontHex.substr(2 * i, 2), 16);

  // The adapter's colours: light grey text, white graphics, on black (as RGBA words).
  const TextColour = 0xffaaaaaa;
  const GraphicsColour = 0xffffffff;
  const Black = 0xff000000;

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  context.imageSmoothingEnabled = false;
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const takeOver = document.getElementById("take-over");
  const statusLine = document.getElementById("status");
  const sizeChoice = document.getElementById("size");

  // The picture as the adapter puts it out: one byte a pixel, 1 where lit.
  const picture = new Uint8Array(Width * Height);
  let lit = TextColour;

  // What a person and a test can read of the page: how many screens and bells came and
  // keys went, how long the last key took to change the canvas (in milliseconds, from its
  // dispatch to the drawing of the next screen), and how the connection stands.
  const stats = { screens: 0, bells: 0, keys: 0, keyToScreen: 0, connection: "connecting" };
  let keyPressed = 0;  // when the key not yet answered by a screen was pressed
  window.orbiplot = stats;

  // ---- Scaling, as the window host scales: each shown pixel of a larger picture shows
  // the source pixel under its centre; of a smaller one, it is lit when any source pixel
  // whose centre lies in it is. ----
  function spans(destSize, sourceSize) {
    const out = new Int32Array(2 * destSize);
    const first = (edge) => Math.max(0, Math.floor(
      (2 * edge * sourceSize - destSize + 2 * destSize - 1) / (2 * destSize)));
    for (let d = 0; d < destSize; ++d) {
      if (destSize >= sourceSize) {
        const s = Math.floor(((2 * d + 1) * sourceSize) / (2 * destSize));
        out[2 * d] = s;
        out[2 * d + 1] = s;
      } else {
        out[2 * d] = first(d);
        out[2 * d + 1] = first(d + 1) - 1;
      }
    }
    return out;
  }

  // The size of the picture in device pixels, for an area of width x height: the 4:3
  // shape as large as fits, or 640 x 480 (the window host's at its start), or whole
  // multiples of its pixels.
  function viewSize(choice, width, height) {
    const whole = /^(\d)x(\d)$/.exec(choice);
    if (whole) return [Width * Number(whole[1]), Height * Number(whole[2])];
    if (choice === "4:3") return [640, 480];
    let w;
    let h;
    if (width * 3 <= height * 4) {
      w = width;
      h = Math.floor((3 * width + 2) / 4);
    } else {
      h = height;
      w = Math.floor((4 * height + 1) / 3);
    }
    return [Math.max(1, Math.min(w, width)), Math.max(1, Math.min(h, height))];
  }

  let image = null;
  let columnSpans = null;
  let rowSpans = null;

  function paint() {
    const ratio = window.devicePixelRatio || 1;
    const stage = document.getElementById("stage");
    const [w, h] = viewSize(sizeChoice.value, Math.floor(stage.clientWidth * ratio),
                            Math.floor(stage.clientHeight * ratio));
    if (!image || image.width !== w || image.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = context.createImageData(w, h);
      columnSpans = spans(w, Width);
      rowSpans = spans(h, Height);
    }
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    const pixels = new Uint32Array(image.data.buffer);
    const merged = new Uint8Array(Width);
    let lastFirst = -1;
    let lastLast = -1;
    for (let y = 0; y < h; ++y) {
      const first = rowSpans[2 * y];
      const last = rowSpans[2 * y + 1];
      const row = y * w;
      if (first === lastFirst && last === lastLast) {
        pixels.copyWithin(row, row - w, row);
        continue;
      }
      merged.set(picture.subarray(first * Width, (first + 1) * Width));
      for (let r = first + 1; r <= last; ++r) {
        for (let x = 0; x < Width; ++x) merged[x] |= picture[r * Width + x];
      }
      for (let x = 0; x < w; ++x) {
        let any = 0;
        for (let s = columnSpans[2 * x]; s <= columnSpans[2 * x + 1] && !any; ++s) any = merged[s];
        pixels[row + x] = any ? lit : Black;
      }
      lastFirst = first;
      lastLast = last;
    }
    context.putImageData(image, 0, 0);
  }

  // ---- The screens the program sends ----
  function showText(bytes) {
    const cells = bytes.subarray(1, 1 + Columns * Rows);
    for (let y = 0; y < Height; ++y) {
      const line = y & 7;
      const cellRow = (y >> 3) * Columns;
      for (let column = 0; column < Columns; ++column) {
        const glyph = Font[cells[cellRow + column] * 8 + line];
        const at = y * Width + column * 8;
        for (let bit = 0; bit < 8; ++bit) picture[at + bit] = (glyph >> (7 - bit)) & 1;
      }
    }
    const [row, column, visible, start, end] = bytes.subarray(1 + Columns * Rows);
    if (visible && row >= 1 && row <= Rows && column >= 1 && column <= Columns) {
      // The cursor from its start scan line to its end line, round the cell's foot when the
      // start lies below the end.
      for (let line = 0; line < 8; ++line) {
        if (start <= end ? line >= start && line <= end : line >= start || line <= end) {
          picture.fill(1, ((row - 1) * 8 + line) * Width + (column - 1) * 8,
                       ((row - 1) * 8 + line) * Width + column * 8);
        }
      }
    }
    lit = TextColour;
  }

  function showGraphics(bytes) {
    for (let i = 0; i < Width * Height / 8; ++i) {
      const byte = bytes[1 + i];
      for (let bit = 0; bit < 8; ++bit) picture[8 * i + bit] = (byte >> (7 - bit)) & 1;
    }
    lit = GraphicsColour;
  }

  function showScreen(bytes) {
    if (bytes[0] === 1 && bytes.length === 1 + Columns * Rows + 5) {
      showText(bytes);
    } else if (bytes[0] === 2 && bytes.length === 1 + Width * Height / 8) {
      showGraphics(bytes);
    } else {
      return;
    }
    paint();
    ++stats.screens;
    if (keyPressed) {
      stats.keyToScreen = performance.now() - keyPressed;
      keyPressed = 0;
    }
  }

  function showStatus(scrollLock) {
    statusLine.textContent = (scrollLock ? " Scroll Lock ON " : " Scroll Lock off") +
      " (F12, Ctrl-S)  Alt+1…0 or Ctrl-F 1…0: F1…F10  Ctrl-C: end";
  }

  function showNotice(text, offerTakeOver) {
    noticeText.textContent = text;
    notice.hidden = text === "";
    takeOver.hidden = !offerTakeOver;
  }

  // ---- The bell: a short tone, once the page has had a key (browsers let a page sound
  // only after a person's gesture). A bell still sounding is not lengthened. ----
  let audio = null;
  let bellEnds = 0;
  function allowSound() {
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === "suspended") audio.resume();
    } catch (e) {
      audio = null;
    }
  }
  function bell() {
    ++stats.bells;
    if (!audio || audio.state !== "running" || audio.currentTime < bellEnds) return;
    const now = audio.currentTime;
    const tone = audio.createOscillator();
    const level = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 880;
    level.gain.value = 0.05;
    tone.connect(level).connect(audio.destination);
    tone.start(now);
    tone.stop(now + 0.2);
    bellEnds = now + 0.2;
  }

  // ---- The connection ----
  let socket = null;
  let retries = 0;

  function onMessage(event) {
    if (typeof event.data !== "string") {
      showScreen(new Uint8Array(event.data));
      return;
    }
    let message;
    try {
      message = JSON.parse(event.data);
    } catch (e) {
      return;
    }
    if (message.type === "status") {
      showStatus(message.scrollLock === true);
    } else if (message.type === "bell") {
      bell();
    } else if (message.type === "ended") {
      stats.connection = "ended";
      showNotice("The program has ended.", false);
    } else if (message.type === "takenOver") {
      stats.connection = "takenOver";
      showNotice("Another page has taken over the program.", true);
    }
  }

  function connect() {
    stats.connection = "connecting";
    const scheme = location.protocol === "https:" ? "wss" : "ws";
    socket = new WebSocket(`${scheme}://${location.host}/socket`);
    socket.binaryType = "arraybuffer";
    socket.onopen = () => {
      retries = 0;
      stats.connection = "open";
      showNotice("", false);
    };
    socket.onmessage = onMessage;
    socket.onclose = () => {
      socket = null;
      if (stats.connection === "ended" || stats.connection === "takenOver") return;
      stats.connection = "lost";
      showNotice("The connection to the program is lost; trying again…", false);
      setTimeout(connect, Math.min(10000, 250 * 2 ** retries++));
    };
  }

  takeOver.addEventListener("click", () => {
    showNotice("", false);
    connect();
  });

  // ---- Keys: every key the program may read goes to it, and the browser's own action for
  // it (help, find, reload, caret browsing, the menu ...) is stopped. The keys a browser
  // keeps for itself (F11, Ctrl-W, Ctrl-T, Ctrl-N ...) stay the browser's, as do Ctrl with
  // a key that is no letter (zoom) and the system's own key. ----
  const Modifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super",
    "Hyper", "CapsLock", "NumLock", "Fn", "FnLock", "Symbol", "SymbolLock"]);
  const taken = new Set();

  function browsersKey(event, ctrl, alt) {
    if (event.metaKey || event.key === "F11") return true;
    if (!ctrl || alt || event.key.length !== 1) return false;
    return !/^[a-zA-Z[\\\]]$/.test(event.key) && !/^(Key[A-Z]|Bracket|Backslash)/.test(event.code);
  }

  window.addEventListener("keydown", (event) => {
    allowSound();
    if (event.isComposing || Modifiers.has(event.key)) return;
    // AltGr, which some systems report as Ctrl and Alt, types characters.
    const altGraph = event.getModifierState && event.getModifierState("AltGraph");
    const ctrl = event.ctrlKey && !altGraph;
    const alt = event.altKey && !altGraph;
    if (browsersKey(event, ctrl, alt)) return;
    event.preventDefault();
    taken.add(event.code);
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    const modifiers = (event.shiftKey ? "s" : "") + (ctrl ? "c" : "") + (alt ? "a" : "");
    socket.send(`${modifiers}\t${event.code}\t${event.key}`);
    ++stats.keys;
    if (!keyPressed) keyPressed = event.timeStamp;
  }, true);

  // The release of a key taken, and of Alt (which would open a browser's menu bar), does
  // nothing either.
  window.addEventListener("keyup", (event) => {
    if (taken.delete(event.code) || event.key === "Alt") event.preventDefault();
  }, true);

  // ---- The size ----
  try {
    const kept = localStorage.getItem("orbiplot-size");
    if (kept && [...sizeChoice.options].some((o) => o.value === kept)) sizeChoice.value = kept;
  } catch (e) {
    // no storage: the first size
  }
  sizeChoice.addEventListener("change", () => {
    try {
      localStorage.setItem("orbiplot-size", sizeChoice.value);
    } catch (e) {
      // not kept
    }
    sizeChoice.blur();
    paint();
  });
  window.addEventListener("resize", paint);

  paint();
  connect();
})();
