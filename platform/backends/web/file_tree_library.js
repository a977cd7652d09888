// The page's count of changes to its file system (linked with --js-library), for the web
// back-end's file_tree_version. The file system is a JavaScript object that every change goes
// through, the program's calls and the page's own (a dropped file, a removed one) alike. Each of
// its operations that can change what a name leads to, or what stat says of it, moves the count
// before it runs; the others go through these (open's O_CREAT and O_TRUNC call mknod and
// truncate, writeFile calls write). Set up at the first call: a change before it cannot matter
// to a caller that had no count yet. A change also ends the program's rest (rest_library.js), so
// that a file the resting frames look at is seen at once.
mergeInto(LibraryManager.library, {
  fontpick_file_tree_version__deps: ['$FS', '$fontpickRest'],
  fontpick_file_tree_version: function () {
    if (FS.fontpickTreeVersion === undefined) {
      FS.fontpickTreeVersion = 0;
      ['mknod', 'symlink', 'rename', 'rmdir', 'unlink', 'chmod', 'chown', 'truncate', 'utime',
       'write', 'allocate', 'msync', 'mount', 'unmount', 'chdir', 'syncfs'].forEach(function (name) {
        var original = FS[name];
        FS[name] = function () {
          FS.fontpickTreeVersion++;
          if (fontpickRest.wake) fontpickRest.wake();
          return original.apply(FS, arguments);
        };
      });
    }
    return FS.fontpickTreeVersion;
  },
});
