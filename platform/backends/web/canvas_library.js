// The page side of the canvas back-end (linked with --js-library). The canvas holds the screen
// one pixel per screen pixel; CSS shows it at a whole number of device pixels per screen pixel,
// nearest neighbour, so the picture stays sharp on any display.
mergeInto(LibraryManager.library, {
  fontpick_canvas_open__deps: ['$fontpickCanvas'],
  fontpick_canvas_open: function (width, height) {
    fontpickCanvas.open(Module, width, height);
  },

  // Puts rows first .. first + count - 1 of an RGBA frame of the canvas's width into the canvas.
  fontpick_canvas_put_rows__deps: ['$fontpickCanvas'],
  fontpick_canvas_put_rows: function (rgba, first, count) {
    fontpickCanvas.putRows(rgba, first, count);
  },

  fontpick_canvas_close__deps: ['$fontpickCanvas'],
  fontpick_canvas_close: function () {
    fontpickCanvas.close();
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
      if (module['onScreenOpened']) module['onScreenOpened']();
    },

    // Whole device pixels per screen pixel: at a ratio of 1.5 one, at 2 two.
    fitToDisplay: function () {
      var ratio = window.devicePixelRatio || 1;
      var whole = Math.max(1, Math.floor(ratio));
      var canvas = fontpickCanvas.canvas;
      canvas.style.width = (fontpickCanvas.width * whole / ratio) + 'px';
      canvas.style.height = (fontpickCanvas.height * whole / ratio) + 'px';
    },

    putRows: function (rgba, first, count) {
      var width = fontpickCanvas.width;
      var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba + first * width * 4,
                                        count * width * 4);
      fontpickCanvas.context.putImageData(new ImageData(bytes, width, count), 0, first);
    },

    close: function () {
      if (fontpickCanvas.onResize) window.removeEventListener('resize', fontpickCanvas.onResize);
      fontpickCanvas.onResize = null;
      if (Module['onScreenClosed']) Module['onScreenClosed']();
    },
  },
});
