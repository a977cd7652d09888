// The page side of the canvas back-end (linked with --js-library). The canvas holds the screen
// one pixel per screen pixel; CSS shows it at a whole number of device pixels per screen pixel,
// nearest neighbour, so the picture stays sharp on any display.
mergeInto(LibraryManager.library, {
  fontpick_canvas_open__deps: ['$fontpickCanvas'],
  fontpick_canvas_open: function (width, height) {
    fontpickCanvas.open(Module, width, height);
  },

  // Puts rows first .. first + count - 1 of the RGBA frame at rgba, the canvas's size, into it.
  fontpick_canvas_put_rows__deps: ['$fontpickCanvas'],
  fontpick_canvas_put_rows: function (rgba, first, count) {
    fontpickCanvas.putRows(rgba, first, count);
  },

  fontpick_canvas_close__deps: ['$fontpickCanvas'],
  fontpick_canvas_close: function () {
    fontpickCanvas.close();
  },

  // A mouse event's position in screen pixels, into xy[0], xy[1]. Mouse events carry whole CSS
  // pixels, which at 125 % or 150 % miss one screen pixel in 5 or 3; the pointer event the
  // browser sent just before carries the fractions, so its position is taken when it is the
  // same place. A mouse stands on whole device pixels, but its position in CSS pixels comes
  // rounded (125.59999847 for device pixel 157 at 125 %): it is taken to the device pixel it
  // is on before the division, which a rounding just below a whole number would miss.
  fontpick_canvas_point__deps: ['$fontpickCanvas'],
  fontpick_canvas_point: function (clientX, clientY, xy) {
    var c = fontpickCanvas;
    var x = clientX;
    var y = clientY;
    var last = c.lastPointer;
    if (last && Math.abs(last.x - clientX) < 1 && Math.abs(last.y - clientY) < 1) {
      x = last.x;
      y = last.y;
    }
    var ratio = window.devicePixelRatio || 1;
    var rect = c.canvas.getBoundingClientRect();
    var device = function (css) { return Math.floor(css * ratio + c.snap); };
    var edge = function (css) { return Math.round(css * ratio); };
    HEAP32[xy >> 2] = Math.floor((device(x) - edge(rect.left)) / c.devicePixels);
    HEAP32[(xy >> 2) + 1] = Math.floor((device(y) - edge(rect.top)) / c.devicePixels);
  },

  // The page's typing box (module.typingBox) for on-screen keyboards, whose keys send no key
  // codes: the text they insert goes to the program as typed characters. backend 0 stops it.
  // A word taken from the keyboard's suggestions comes at once, and the program's key queue
  // holds 15: the characters go a few at a time, 20 ms apart.
  fontpick_page_listen_typing__deps: ['$fontpickCanvas', 'fontpick_page_text'],
  fontpick_page_listen_typing: function (backend) {
    var box = Module['typingBox'];
    var c = fontpickCanvas;
    if (!box) return;
    if (c.onTyped) {
      box.removeEventListener('input', c.onTyped);
      box.removeEventListener('compositionend', c.onTyped);
      c.onTyped = null;
    }
    if (c.typingTimer) clearTimeout(c.typingTimer);
    c.typingTimer = null;
    c.typingPending = [];
    if (!backend) return;
    var feed = function () {
      c.typingTimer = null;
      var part = c.typingPending.splice(0, 4).join('');
      if (part === '') return;
      var size = lengthBytesUTF8(part) + 1;
      var bytes = _malloc(size);
      stringToUTF8(part, bytes, size);
      _fontpick_page_text(backend, bytes);
      _free(bytes);
      if (c.typingPending.length) c.typingTimer = setTimeout(feed, 20);
    };
    c.onTyped = function (event) {
      // A word being composed arrives whole when the composition ends.
      if (event.isComposing || box.value === '') return;
      c.typingPending = c.typingPending.concat(Array.from(box.value));
      box.value = '';
      if (!c.typingTimer) feed();
    };
    box.addEventListener('input', c.onTyped);
    box.addEventListener('compositionend', c.onTyped);
  },

  // The screen in words (UTF-8, a line per part) for the page's onScreenDescribed.
  fontpick_page_describe: function (utf8) {
    var told = Module['onScreenDescribed'];
    if (told) told(UTF8ToString(utf8));
  },

  // Whether the page has put the files it keeps into the program's directory (it clears the
  // module's filesPending then); a page that sets none has its files there from the start.
  fontpick_page_files_placed: function () {
    return Module['filesPending'] ? 0 : 1;
  },

  // Whether the page has the input focus now (the pointer reads -1 while it has not).
  fontpick_page_has_focus: function () {
    return document.hasFocus() ? 1 : 0;
  },

  $fontpickCanvas: {
    canvas: null,
    context: null,
    width: 0,
    height: 0,
    onResize: null,
    onPointer: null,
    onTyped: null,
    typingTimer: null,
    typingPending: [],
    lastPointer: null,
    devicePixels: 1,  // device pixels per screen pixel, as fitToDisplay shows the canvas
    // A position this close below a whole device pixel is on it: CSS pixels in single
    // precision (firefox) or layout's 1/64 steps, times the ratio, miss it by far less.
    snap: 1 / 256,
    // One ImageData over the whole frame in the program's memory, and where it starts: made
    // again when the memory grows (a new buffer) or the frame moves.
    frame: null,
    frameAt: 0,

    open: function (module, width, height) {
      var canvas = module['canvas'];
      fontpickCanvas.canvas = canvas;
      fontpickCanvas.width = width;
      fontpickCanvas.height = height;
      canvas.width = width;
      canvas.height = height;
      canvas.style.imageRendering = 'pixelated';
      fontpickCanvas.context = canvas.getContext('2d', {alpha: false});
      fontpickCanvas.fitToDisplay();
      fontpickCanvas.onResize = fontpickCanvas.fitToDisplay;
      window.addEventListener('resize', fontpickCanvas.onResize);
      fontpickCanvas.onPointer = function (event) {
        fontpickCanvas.lastPointer = {x: event.clientX, y: event.clientY};
      };
      ['pointerover', 'pointerenter', 'pointerdown', 'pointermove', 'pointerup', 'pointerout',
       'pointerleave'].forEach(function (type) {
        canvas.addEventListener(type, fontpickCanvas.onPointer, true);
      });
      if (module['onScreenOpened']) module['onScreenOpened']();
    },

    // Whole device pixels per screen pixel: at a ratio of 1.5 one, at 2 two, and on a narrow
    // screen (a phone) the most that fit the page's width, at least one.
    fitToDisplay: function () {
      var ratio = window.devicePixelRatio || 1;
      var room = fontpickCanvas.canvas.parentElement.clientWidth * ratio;
      var whole = Math.max(1, Math.min(Math.floor(ratio),
                                       Math.floor(room / fontpickCanvas.width)));
      fontpickCanvas.devicePixels = whole;
      var canvas = fontpickCanvas.canvas;
      canvas.style.width = (fontpickCanvas.width * whole / ratio) + 'px';
      canvas.style.height = (fontpickCanvas.height * whole / ratio) + 'px';
    },

    // Only the given rows are put (putImageData's dirty rectangle): a new ImageData for each
    // call cost about twice as much as the put itself.
    putRows: function (rgba, first, count) {
      var c = fontpickCanvas;
      if (!c.frame || c.frame.data.buffer !== HEAPU8.buffer || c.frameAt !== rgba) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, c.width * c.height * 4);
        c.frame = new ImageData(bytes, c.width, c.height);
        c.frameAt = rgba;
      }
      c.context.putImageData(c.frame, 0, 0, 0, first, c.width, count);
    },

    close: function () {
      if (fontpickCanvas.onResize) window.removeEventListener('resize', fontpickCanvas.onResize);
      fontpickCanvas.onResize = null;
      var canvas = fontpickCanvas.canvas;
      if (fontpickCanvas.onPointer) {
        ['pointerover', 'pointerenter', 'pointerdown', 'pointermove', 'pointerup', 'pointerout',
         'pointerleave'].forEach(function (type) {
          canvas.removeEventListener(type, fontpickCanvas.onPointer, true);
        });
      }
      fontpickCanvas.onPointer = null;
      fontpickCanvas.lastPointer = null;
      fontpickCanvas.frame = null;
      if (Module['onScreenClosed']) Module['onScreenClosed']();
    },
  },
});
