// The converter's side in the page: outline fonts are drawn by the browser. Before converting,
// the page sets Module.fontFamily to the family of a FontFace it has loaded.
mergeInto(LibraryManager.library, {
  fp_page_draw_glyph: function (codePoint, pixels, ink) {
    var side = 3 * pixels;
    if (!Module.glyphCanvas) {
      Module.glyphCanvas = document.createElement('canvas');
    }
    var canvas = Module.glyphCanvas;
    if (canvas.width !== side) {
      canvas.width = side;
      canvas.height = side;
    }
    var context = canvas.getContext('2d', {willReadFrequently: true});
    context.clearRect(0, 0, side, side);
    context.imageSmoothingEnabled = false;
    context.font = pixels + 'px "' + Module.fontFamily + '"';
    context.textBaseline = 'alphabetic';
    context.textAlign = 'left';
    context.fillStyle = '#000';
    var text = String.fromCodePoint(codePoint);
    context.fillText(text, pixels, 2 * pixels);
    var advance = Math.round(context.measureText(text).width);
    // The edge pixels' coverage is the only smoothing a canvas has: half covered is ink.
    var alpha = context.getImageData(0, 0, side, side).data;
    for (var i = 0; i < side * side; i++) HEAPU8[ink + i] = alpha[4 * i + 3] >= 128 ? 1 : 0;
    return advance;
  },
});
