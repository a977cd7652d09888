// The page side of the program's frames at rest (linked with --js-library): while the frames
// would all draw what the screen holds, the program waits here instead of waking every 4 ms.
// The wait is one Asyncify sleep that its timer ends, or the page: an input event's handler
// (through fontpick_rest_wake) or a change to the page's files (file_tree_library.js).
mergeInto(LibraryManager.library, {
  $fontpickRest: {
    // Ends the wait under way; null while there is none.
    wake: null,
    // fontpick_rest_wake came while no wait was under way: the next one ends at once.
    pending: false,
  },

  // Sleeps ms milliseconds, or less when woken first: returns 1 when woken, else 0.
  fontpick_rest_wait__deps: ['$fontpickRest', '$callUserCallback'],
  fontpick_rest_wait: function (ms) {
    // (Called again as the program resumes, to return what ended the wait.)
    if (Asyncify.state === Asyncify.State.Normal && fontpickRest.pending) {
      fontpickRest.pending = false;
      return 1;
    }
    return Asyncify.handleSleep(function (wakeUp) {
      var timer = null;
      var ended = false;
      var end = function (woken) {
        if (ended) return;
        ended = true;
        if (timer !== null) clearTimeout(timer);
        fontpickRest.wake = null;
        callUserCallback(function () { wakeUp(woken); });
      };
      // The program resumes from the browser's event loop, never from inside the handler that
      // woke it (which may itself have called into the program, and holds its stack).
      fontpickRest.wake = function () { Promise.resolve().then(function () { end(1); }); };
      timer = setTimeout(function () { end(0); }, ms);
    });
  },

  fontpick_rest_wake__deps: ['$fontpickRest'],
  fontpick_rest_wake: function () {
    if (fontpickRest.wake) {
      fontpickRest.wake();
    } else {
      fontpickRest.pending = true;
    }
  },
});
