// The converter's side in the page: outline fonts are drawn by the browser. Before converting,
// the page sets Module.fontFamily to the family of a FontFace it has loaded.
mergeInto(LibraryManager.library, {
  $fontCanvas: function (side) {
    if (!Module.glyphCanvas) Module.glyphCanvas = document.createElement('canvas');
    var canvas = Module.glyphCanvas;
    if (canvas.width !== side) {
      canvas.width = side;
      canvas.height = side;
    }
    var context = canvas.getContext('2d', {willReadFrequently: true});
    context.clearRect(0, 0, side, side);
    context.imageSmoothingEnabled = false;
    context.textBaseline = 'alphabetic';
    context.textAlign = 'left';
    context.fillStyle = '#000';
    return context;
  },

  // The glyph drawn in `font` with its pen at (pixels, 2 * pixels) of a square of 3 * pixels:
  // its advance and the alpha of each pixel.
  $drawGlyph__deps: ['$fontCanvas'],
  $drawGlyph: function (text, pixels, font) {
    var side = 3 * pixels;
    var context = fontCanvas(side);
    context.font = font;
    context.fillText(text, pixels, 2 * pixels);
    var rgba = context.getImageData(0, 0, side, side).data;
    var alpha = new Uint8Array(side * side);
    for (var i = 0; i < alpha.length; i++) alpha[i] = rgba[4 * i + 3];
    return {advance: context.measureText(text).width, alpha: alpha};
  },

  // Whether the font has a glyph for the text: the browser draws a glyph a font lacks from a
  // fallback font, so with two different fallbacks a lacking glyph is drawn two ways. (Where
  // both fallbacks are one font, a lacking glyph goes unnoticed.)
  $fontHasGlyph__deps: ['$drawGlyph'],
  $fontHasGlyph: function (text, family) {
    if (Module.checkedFamily !== family) {
      Module.checkedFamily = family;
      Module.hasGlyph = {};
    }
    if (!(text in Module.hasGlyph)) {
      var a = drawGlyph(text, 32, '32px "' + family + '", monospace');
      var b = drawGlyph(text, 32, '32px "' + family + '", serif');
      var same = a.advance === b.advance && a.alpha.every(function (v, i) { return v === b.alpha[i]; });
      Module.hasGlyph[text] = same;
    }
    return Module.hasGlyph[text];
  },

  fp_page_draw_glyph__deps: ['$drawGlyph', '$fontHasGlyph'],
  fp_page_draw_glyph: function (codePoint, pixels, ink) {
    var family = Module.fontFamily;
    var text = String.fromCodePoint(codePoint);
    if (!fontHasGlyph(text, family)) return -1;
    var glyph = drawGlyph(text, pixels, pixels + 'px "' + family + '"');
    // A canvas always smooths its text: a pixel at least half covered is ink. A stroke thinner
    // than a pixel covers none by half, so, as a monochrome rasteriser's dropout control keeps
    // such strokes, a pixel covered more than its neighbours across the stroke is ink too.
    var kThinStroke = 48;  // the least coverage (of 255) a thin stroke's pixel keeps as ink
    var alpha = glyph.alpha;
    var side = 3 * pixels;
    var at = function (x, y) {
      return x < 0 || y < 0 || x >= side || y >= side ? 0 : alpha[y * side + x];
    };
    for (var y = 0; y < side; y++) {
      for (var x = 0; x < side; x++) {
        var a = alpha[y * side + x];
        var thin = a >= kThinStroke &&
                   ((a > at(x - 1, y) && a >= at(x + 1, y)) || (a > at(x, y - 1) && a >= at(x, y + 1)));
        HEAPU8[ink + y * side + x] = a >= 128 || thin ? 1 : 0;
      }
    }
    return Math.round(glyph.advance);
  },
});
