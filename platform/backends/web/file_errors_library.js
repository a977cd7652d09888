// The file system's error type, as the stock one but for its prototype (linked with
// --js-library, after the system libraries, so that this definition is the one emitted). The
// stock one makes that prototype with `new Error()` while the module is set up; where the page's
// developer tools are attached, that Error has a detailed stack trace taken, for which V8 parses
// the module's whole factory function again: 2-3 ms of a first visit, before the first frame.
// An object with Error.prototype behind it is what the file system needs of it: instanceof
// Error, a message, and the errno that callers test. Builds with assertions keep the stock one
// (its messages name each errno).
#if !ASSERTIONS
(function () {
  var fs = LibraryManager.library.$FS;
  if (!fs || typeof fs.ensureErrnoError !== 'function') return;
  fs.ensureErrnoError = function () {
    if (FS.ErrnoError) return;
    FS.ErrnoError = /** @this{Object} */ function ErrnoError(errno, node) {
      this.node = node;
      this.setErrno = /** @this{Object} */ function (errno) {
        this.errno = errno;
      };
      this.setErrno(errno);
      this.message = 'FS error';
    };
    FS.ErrnoError.prototype = Object.create(Error.prototype);
    FS.ErrnoError.prototype.constructor = FS.ErrnoError;
    // Errors that happen often are made once (and have no stack of their own).
    [{{{ cDefine('ENOENT') }}}].forEach(function (code) {
      FS.genericErrors[code] = new FS.ErrnoError(code);
      FS.genericErrors[code].stack = '<generic error, no stack>';
    });
  };
})();
#endif
