//# allFunctionsCalledOnLoad
// (The line above: the browser compiles all of this file while it loads, not each function at its first call.)
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var endedLine = document.getElementById('ended');
  var kDemo = '/demo';
  var kMaxListed = 100;            // what the dialog lists
  var kMaxBytes = 1024 * 1024;     // a font image is a few kilobytes
  var kMaxNameBytes = 200;
  // Files the user added, in the order given: each new start gets them again.
  var added = [];
  var refused = [];
  var notes = [];                  // what fontpick-make would say on stderr of a converted font
  var damaged = [];                // stored records that cannot be loaded: {name, problem}
  var running = null;
  // The names the demo directory has in fonts/ and beside it, read at the first start.
  var demoNames = null;
  var samplesInFonts = 0;
  // Once the first start has the demo directory's names and the stored files in place: what
  // changes the added files waits for it.
  var settle;
  var settled = new Promise(function (resolve) { settle = resolve; });

  // As in the demo directory: each font image in fonts/ and beside font16, where the
  // preview opens a listed name. Nothing is sent anywhere.
  function place(module, name, bytes) {
    module.FS.writeFile(kDemo + '/fonts/' + name, bytes);
    module.FS.writeFile(kDemo + '/' + name, bytes);
  }

  function unplace(module, name) {
    [kDemo + '/fonts/' + name, kDemo + '/' + name].forEach(function (file) {
      try { module.FS.unlink(file); } catch (error) { /* not there */ }
    });
  }

  function readDemo(module) {
    var names = {};
    var entries = function (dir) {
      return module.FS.readdir(dir).filter(function (n) { return n !== '.' && n !== '..'; });
    };
    entries(kDemo).forEach(function (n) { names[n] = true; });
    var fonts = entries(kDemo + '/fonts');
    fonts.forEach(function (n) { names[n] = true; });
    demoNames = names;
    samplesInFonts = fonts.length;
  }

  // Why a name cannot be taken, or '' when it can.
  function nameProblem(name) {
    if (name === '' || name === '.' || name === '..') return 'not a usable file name';
    if (new TextEncoder().encode(name).length > kMaxNameBytes) {
      return 'a name longer than ' + kMaxNameBytes + ' bytes';
    }
    if (/[\/\\]/.test(name)) return 'a name with "/" or "\\"';
    if (/[\x00-\x1f\x7f]/.test(name)) return 'a name with a control character';
    if (demoNames && demoNames[name]) return 'the demo directory has a file of that name';
    return '';
  }

  // ---- The file store: IndexedDB keeps the added files, one record a name, with its place.
  // Every tab of the page shares it: a change is made in one transaction (the browser runs
  // them one after another across tabs), then the other tabs are told to read it again.
  var store = {
    db: null,
    channel: null,
    open: function () {
      return new Promise(function (resolve) {
        if (!window.indexedDB) return resolve(null);
        var request;
        try { request = indexedDB.open('fontpick', 1); } catch (error) { return resolve(null); }
        request.onupgradeneeded = function () {
          request.result.createObjectStore('added', {keyPath: 'name'});
        };
        request.onsuccess = function () { store.db = request.result; resolve(store.db); };
        request.onerror = function () { resolve(null); };
        request.onblocked = function () { resolve(null); };
      });
    },
    run: function (mode, work) {
      return new Promise(function (resolve, reject) {
        if (!store.db) return reject(new Error('no storage'));
        var transaction;
        try {
          transaction = store.db.transaction('added', mode);
        } catch (error) {
          return reject(error);
        }
        var result = {};
        work(transaction.objectStore('added'), result);
        transaction.oncomplete = function () { resolve(result); };
        transaction.onerror = transaction.onabort = function () { reject(transaction.error); };
      });
    },
    // The records as stored, good or damaged.
    load: function () {
      return store.run('readonly', function (s, result) {
        var request = s.getAll();
        request.onsuccess = function () { result.rows = request.result || []; };
      }).then(function (result) { return result.rows || []; });
    },
    // Puts each candidate {name, bytes} in: a name stored already keeps its place, a new one
    // goes last while fonts/ has room (room: how many stored files it can list). Returns the
    // names refused for want of room.
    add: function (candidates, room) {
      return store.run('readwrite', function (s, result) {
        result.full = [];
        var request = s.getAll();
        request.onsuccess = function () {
          var checked = checkRecords(request.result || [], room + candidates.length);
          var places = {};
          var last = 0;
          checked.good.forEach(function (entry) {
            places[entry.name] = entry.place;
            last = Math.max(last, entry.place);
          });
          var count = checked.good.length;
          candidates.forEach(function (entry) {
            var at = places[entry.name];
            if (at === undefined) {
              if (count >= room) return result.full.push(entry.name);
              at = places[entry.name] = ++last;
              ++count;
            }
            s.put({name: entry.name, bytes: entry.bytes, place: at});
          });
        };
      }).then(function (result) { return result.full; });
    },
    remove: function (names) {
      return store.run('readwrite', function (s) {
        names.forEach(function (name) { s.delete(name); });
      });
    },
    clear: function () {
      return store.run('readwrite', function (s) { s.clear(); });
    },
    // Tells the other tabs that the store changed; onChange runs when another tab says so.
    listen: function (onChange) {
      if (typeof BroadcastChannel !== 'function') return;
      store.channel = new BroadcastChannel('fontpick-added');
      store.channel.onmessage = onChange;
    },
    tell: function () {
      if (store.channel) store.channel.postMessage('changed');
    },
  };

  // The stored records that can be files again, in their order, and the others with why: a
  // record another version wrote, or one damaged, must not keep the page from starting.
  // limit: how many files the dialog can list; those past it are left out too.
  function checkRecords(rows, limit) {
    var good = [];
    var damaged = [];
    (Array.isArray(rows) ? rows : []).forEach(function (row) {
      var name = row && typeof row === 'object' ? row.name : undefined;
      var shown = typeof name === 'string' ? name : String(name).slice(0, kMaxNameBytes);
      var problem = '';
      var bytes = row && row.bytes;
      if (typeof name !== 'string') {
        problem = 'its name is not text';
      } else if ((problem = nameProblem(name)) !== '') {
        // as worded by the rules
      } else if (bytes instanceof ArrayBuffer) {
        bytes = new Uint8Array(bytes);
      } else if (!(bytes instanceof Uint8Array)) {
        problem = 'its bytes are missing or not bytes';
      }
      if (!problem && bytes.length > kMaxBytes) problem = 'larger than 1 MiB';
      if (problem) return damaged.push({name: shown, problem: problem});
      var place = typeof row.place === 'number' && isFinite(row.place) ? row.place : Infinity;
      good.push({name: name, bytes: bytes, place: place});
    });
    good.sort(function (a, b) {
      return a.place !== b.place ? (a.place < b.place ? -1 : 1) : (a.name < b.name ? -1 : 1);
    });
    // A record without a place of its own goes last, in name order.
    var last = 0;
    good.forEach(function (entry) {
      if (entry.place === Infinity) entry.place = last + 1;
      last = entry.place;
    });
    good.slice(Math.max(0, limit)).forEach(function (entry) {
      damaged.push({name: entry.name, problem: 'beyond the ' + kMaxListed +
                                               ' names the dialog lists'});
    });
    return {good: good.slice(0, Math.max(0, limit)), damaged: damaged};
  }

  // How many added files the dialog can list beside the samples.
  function room() {
    return kMaxListed - samplesInFonts;
  }

  function storageNote(text) {
    var note = document.getElementById('storage-note');
    note.textContent = text;
    note.hidden = text === '';
  }

  function show() {
    var list = document.getElementById('added');
    list.textContent = '';
    added.forEach(function (entry) {
      var item = document.createElement('li');
      item.appendChild(document.createTextNode(entry.name + ' (' + entry.bytes.length + ' bytes)'));
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Remove';
      button.setAttribute('aria-label', 'Remove ' + entry.name);
      button.addEventListener('click', function () { removeFiles([entry.name]); });
      item.appendChild(button);
      list.appendChild(item);
    });
    document.getElementById('none-added').hidden = added.length > 0 || damaged.length > 0;
    document.getElementById('remove-line').hidden = added.length === 0 && damaged.length === 0;
    showLines('refused', refused);
    showLines('damaged', damaged.map(function (entry) {
      return entry.name + ': kept in this browser but not loaded, ' + entry.problem +
             ' ("Remove all added files" takes it out)';
    }));
    showLines('font-notes', notes);
  }

  // A list of plain lines, shown as the items of the list element id.
  function showLines(id, lines) {
    var list = document.getElementById(id);
    list.textContent = '';
    lines.forEach(function (line) {
      var item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    });
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  // The added files become next: the running program's directory follows.
  function apply(next) {
    if (running) {
      added.forEach(function (entry) {
        if (!next.some(function (e) { return e.name === entry.name; })) unplace(running, entry.name);
      });
      next.forEach(function (entry) {
        var before = added.find(function (e) { return e.name === entry.name; });
        if (!before || !sameBytes(before.bytes, entry.bytes)) place(running, entry.name, entry.bytes);
      });
    }
    added = next;
    show();
  }

  // Reads the store again (after this tab's change or another's).
  function reload() {
    return store.load().then(function (rows) {
      var checked = checkRecords(rows, room());
      damaged = checked.damaged;
      apply(checked.good);
    }, function () {
      storageNote('This browser did not read its kept files back.');
    });
  }

  function storeFailed() {
    storageNote('This browser did not keep the files: they last until the tab is closed.');
    store.db = null;
  }

  // Takes the candidates {name, bytes} into the added files, in the order given; calls
  // refuse(name) for each that fonts/ has no room for.
  function take(candidates, refuse) {
    if (candidates.length === 0) return Promise.resolve();
    var inMemory = function () {
      var next = added.slice();
      candidates.forEach(function (entry) {
        var earlier = next.findIndex(function (e) { return e.name === entry.name; });
        if (earlier >= 0) {
          next[earlier] = {name: entry.name, bytes: entry.bytes, place: next[earlier].place};
        } else if (next.length >= room()) {
          refuse(entry.name);
        } else {
          var last = next.length ? next[next.length - 1].place : 0;
          next.push({name: entry.name, bytes: entry.bytes, place: last + 1});
        }
      });
      apply(next);
    };
    if (!store.db) return Promise.resolve(inMemory());
    return store.add(candidates, room()).then(function (full) {
      full.forEach(refuse);
      store.tell();
      return reload();
    }, function () {
      storeFailed();
      inMemory();
    });
  }

  // ---- Fonts become font images: what fontpick-make makes of them by default, through its own
  // layout built for the page (fontpick-fonts.wasm, loaded at the first font). Outline fonts
  // are drawn by the browser (FontFace), console fonts and BDF read by the converter.
  var kMaxFontBytes = 64 * 1024 * 1024;  // as fontpick-make: decompressed, no font is larger
  var kFontKinds = [
    {suffix: /\.psf\.gz$/i, format: 0, gzip: true},
    {suffix: /\.psf$/i, format: 0, gzip: false},
    {suffix: /\.bdf$/i, format: 1, gzip: false},
    {suffix: /\.(ttf|otf|woff2?)$/i, format: 2, gzip: false},
  ];
  var converter = null;
  var drawnFonts = 0;

  function fontKind(name) {
    return kFontKinds.find(function (kind) { return kind.suffix.test(name); }) || null;
  }

  function loadConverter() {
    if (!converter) {
      converter = new Promise(function (resolve, reject) {
        var script = document.createElement('script');
        script.src = 'fontpick-fonts.js';
        script.onload = function () {
          createFontpickFonts({
            locateFile: function (name) {
              return /\.wasm$/.test(name) ? 'fontpick-fonts.wasm' : name;
            },
          }).then(resolve, reject);
        };
        script.onerror = function () { reject(new Error('the font converter did not load')); };
        document.head.appendChild(script);
      });
      converter.catch(function () { converter = null; });
    }
    return converter;
  }

  // gzip through the browser's own decompression, stopped past the largest font.
  function gunzip(bytes) {
    var reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')).getReader();
    var parts = [];
    var total = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var out = new Uint8Array(total);
          var at = 0;
          parts.forEach(function (part) { out.set(part, at); at += part.length; });
          return out;
        }
        total += step.value.length;
        if (total > kMaxFontBytes) {
          reader.cancel();
          throw new Error('larger than ' + (kMaxFontBytes >> 20) + ' MiB unpacked');
        }
        parts.push(step.value);
        return next();
      });
    }
    return next().catch(function (error) {
      throw new Error(/MiB/.test(error.message) ? error.message : 'not gzip data');
    });
  }

  function convert(module, bytes, format) {
    var input = bytes.length ? module._malloc(bytes.length) : 0;
    var slots = module._malloc(12);  // size, error, missing
    try {
      if (bytes.length) module.HEAPU8.set(bytes, input);
      var out = module._fp_page_font_image(input, bytes.length, format, slots, slots + 4, slots + 8);
      var size = module.HEAPU32[slots >> 2];
      var error = module.HEAPU32[(slots >> 2) + 1];
      var missing = module.HEAPU32[(slots >> 2) + 2];
      var result = {};
      if (out) result.bytes = module.HEAPU8.slice(out, out + size);
      if (error) result.problem = module.UTF8ToString(error);
      if (missing) result.missing = module.UTF8ToString(missing);
      [out, error, missing].forEach(function (p) { if (p) module._free(p); });
      return result;
    } finally {
      if (input) module._free(input);
      module._free(slots);
    }
  }

  // The font image of a font file, named after it: {name, bytes} or {name, problem}.
  function fontImage(name, bytes) {
    var kind = fontKind(name);
    var imageName = name.replace(kind.suffix, '') + '.fnt';
    var fail = function (problem) { return {name: imageName, problem: problem}; };
    if (bytes.length > kMaxFontBytes) return Promise.resolve(fail('a font larger than 64 MiB'));
    var ready = loadConverter();
    if (kind.format === 2) {
      var family = 'fontpick-dropped-' + (++drawnFonts);
      var face;
      try {
        face = new FontFace(family, bytes);
      } catch (error) {
        return Promise.resolve(fail('the browser cannot read it as a font'));
      }
      return Promise.all([ready, face.load()]).then(function (done) {
        var module = done[0];
        document.fonts.add(face);
        module.fontFamily = family;
        try {
          return convert(module, new Uint8Array(0), kind.format);
        } finally {
          document.fonts.delete(face);
        }
      }).then(function (result) {
        return result.problem ? fail(result.problem)
                              : {name: imageName, bytes: result.bytes, missing: result.missing};
      }, function (error) {
        return fail(/converter/.test(String(error && error.message))
                        ? error.message : 'the browser cannot read it as a font');
      });
    }
    var plain = kind.gzip ? gunzip(bytes) : Promise.resolve(bytes);
    return Promise.all([ready, plain]).then(function (done) {
      var result = convert(done[0], done[1], kind.format);
      return result.problem ? fail(result.problem)
                            : {name: imageName, bytes: result.bytes, missing: result.missing};
    }, function (error) { return fail(error.message); });
  }

  // Takes files in the order given, whatever order their reads finish in.
  function addFiles(files) {
    var list = Array.prototype.slice.call(files);
    // A font is read, then converted: its font image takes the font's place in the list.
    var reads = Promise.all(list.map(function (file) {
      return file.arrayBuffer().then(function (buffer) {
        var bytes = new Uint8Array(buffer);
        return fontKind(file.name) ? fontImage(file.name, bytes) : {name: file.name, bytes: bytes};
      }, function () { return {name: file.name, bytes: null}; });
    }));
    // The rules need the demo directory's names, and the store's files the first start placed.
    Promise.all([reads, settled]).then(function (done) {
      var contents = done[0];
      var lines = [];       // one a file, in the order given, '' for a file taken
      var shownAs = {};     // the line of a name taken, should fonts/ have no room for it
      var fontNotes = [];
      var candidates = [];
      list.forEach(function (file, i) {
        var name = contents[i].name;
        var bytes = contents[i].bytes;
        if (contents[i].problem) {
          lines.push(file.name + ': refused, ' + contents[i].problem);
          return;
        }
        var problem = nameProblem(name);
        if (!problem && bytes === null) problem = 'the browser could not read it';
        if (!problem && bytes.length > kMaxBytes) problem = 'larger than 1 MiB';
        var label = name === file.name ? name : file.name + ' (as ' + name + ')';
        if (problem) {
          lines.push(label + ': refused, ' + problem);
          return;
        }
        // A name given twice is taken once, the later one, in its own place.
        candidates = candidates.filter(function (e) { return e.name !== name; });
        candidates.push({name: name, bytes: bytes});
        shownAs[name] = {at: lines.length, label: label};
        lines.push('');
        if (contents[i].missing) {
          fontNotes.push({name: name, line: name + ': ' + file.name + ' has no glyph for ' +
                                            contents[i].missing + '; their cells are left blank'});
        }
      });
      var full = {};
      return take(candidates, function (name) {
        full[name] = true;
        lines[shownAs[name].at] = shownAs[name].label + ': refused, the dialog lists at most ' +
                                  kMaxListed + ' names, and fonts/ has as many';
      }).then(function () {
        refused = lines.filter(function (line) { return line !== ''; });
        notes = fontNotes.filter(function (n) { return !full[n.name]; })
                    .map(function (n) { return n.line; });
        show();
      });
    });
  }

  function removeFiles(names) {
    refused = [];
    notes = [];
    var local = function () {
      apply(added.filter(function (entry) { return names.indexOf(entry.name) < 0; }));
    };
    if (!store.db) return local();
    // Remove all clears what cannot be loaded too.
    var all = names === null;
    (all ? store.clear() : store.remove(names)).then(function () {
      store.tell();
      return reload();
    }, function () {
      storeFailed();
      if (all) names = added.map(function (entry) { return entry.name; });
      local();
    });
  }

  // ---- Loading: the page fetches the program's WebAssembly and data itself, so that what
  // fails to arrive is named, and a retry asks the server again.
  var kProgramScript = 'fontpick.js';
  var kProgramWasm = 'fontpick.wasm';
  var kProgramData = 'fontpick.data';
  // Once the script and data are here: {wasm: the compiled WebAssembly.Module to come (a
  // promise), data: ArrayBuffer}.
  var program = null;

  function failure(what, why) {
    return new Error(what + ' ' + why);
  }

  // The answer for url, when it is one; a failure naming what, else.
  function fetchFile(url, what, again) {
    return fetch(url, again ? {cache: 'reload'} : {}).then(function (response) {
      if (!response.ok) {
        throw failure(what, 'did not load: the server answered ' + response.status +
                            (response.statusText ? ' ' + response.statusText : ''));
      }
      return response;
    }, function () {
      throw failure(what, 'did not load: no answer (is the network down?)');
    });
  }

  function fetchBytes(url, what, again) {
    return fetchFile(url, what, again).then(function (response) {
      return response.arrayBuffer().catch(function () {
        throw failure(what, 'was cut off while loading');
      });
    });
  }

  // Compiled while it arrives where the host serves it as WebAssembly.
  function fetchWasm(url, what, again) {
    var damaged = function (error) {
      throw failure(what, 'is damaged or cut short (' + error.message + ')');
    };
    return fetchFile(url, what, again).then(function (response) {
      var type = response.headers.get('Content-Type') || '';
      if (WebAssembly.compileStreaming && /^application\/wasm\b/.test(type)) {
        return WebAssembly.compileStreaming(response).catch(damaged);
      }
      return response.arrayBuffer().then(function (bytes) {
        return WebAssembly.compile(bytes).catch(damaged);
      }, function () {
        throw failure(what, 'was cut off while loading');
      });
    });
  }

  function loadScript(url, what, ready) {
    if (ready()) return Promise.resolve();
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = url;
      script.onload = function () {
        if (ready()) return resolve();
        reject(failure(what, 'loaded but is not the page\'s script'));
      };
      script.onerror = function () {
        script.remove();
        reject(failure(what, 'did not load (a network error or no such file)'));
      };
      document.head.appendChild(script);
    });
  }

  function loadProgram(again) {
    var script = loadScript(kProgramScript, kProgramScript, function () {
      return typeof createFontpick === 'function';
    });
    var wasm = fetchWasm(kProgramWasm, kProgramWasm, again);
    wasm.catch(function () { /* told by makeProgram, which waits for it */ });
    var data = fetchBytes(kProgramData, kProgramData, again);
    // The program's set-up runs while its WebAssembly still compiles.
    return Promise.all([script, data]).then(function (done) {
      program = {wasm: wasm, data: done[1]};
    });
  }

  function showFailure(error) {
    document.getElementById('loading').hidden = true;
    document.getElementById('retry').hidden = false;
    canvas.hidden = true;
    document.getElementById('load-problem').textContent =
        'fontpick did not start: ' + (error && error.message ? error.message : String(error)) + '.';
    document.getElementById('load-failed').hidden = false;
    document.getElementById('retry').focus();
  }

  // The program's words for its screen become the canvas's description; the lines that
  // changed are said politely (of the list of names, how many: the rest is in the description).
  var screenLines = [];
  function describeScreen(text) {
    var lines = text === '' ? [] : text.split('\n');
    document.getElementById('screen-words').textContent = lines.join(' ');
    var news = lines.filter(function (line, i) { return line !== screenLines[i]; })
                    .map(function (line) {
                      return /^Listed, /.test(line) ? line.replace(/:[\s\S]*$/, '.') : line;
                    });
    screenLines = lines;
    if (news.length) document.getElementById('screen-news').textContent = news.join(' ');
  }

  // fontpick.html?literal-sleep runs every frame, none left out at rest: the browser test's
  // comparison. Off by default.
  var literalSleep = /(^|&)literal-sleep(&|=|$)/.test(location.search.slice(1));

  // A new program from the loaded parts; rejects with what failed.
  function makeProgram(said) {
    return new Promise(function (resolve, reject) {
      createFontpick({
        canvas: canvas,
        filesPending: true,
        printErr: function (line) {
          said.push(line);
          console.warn(line);
        },
        preRun: literalSleep ? [function (module) { module.ENV.FONTPICK_LITERAL_SLEEP = '1'; }] : [],
        typingBox: document.getElementById('typing'),
        onScreenOpened: function () {
          canvas.hidden = false;
          canvas.focus();
        },
        onScreenClosed: function () {
          canvas.hidden = true;
          describeScreen('');
        },
        onScreenDescribed: describeScreen,
        instantiateWasm: function (imports, receive) {
          program.wasm.then(function (compiled) {
            return WebAssembly.instantiate(compiled, imports).then(function (instance) {
              receive(instance, compiled);
            }, function (error) {
              throw failure(kProgramWasm, 'does not fit ' + kProgramScript + ' (' +
                                          error.message + ')');
            });
          }).catch(reject);
          return {};
        },
        getPreloadedPackage: function (name, size) {
          if (program.data.byteLength !== size) {
            throw failure(kProgramData, 'is cut short or not this build\'s (' +
                                        program.data.byteLength + ' bytes, not ' + size + ')');
          }
          return program.data.slice(0);
        },
      }).then(resolve, function (error) {
        reject(failure(kProgramWasm, 'did not run (' + (error && error.message) + ')'));
      });
    });
  }

  // The program's arguments, from the page's address: each keys=VALUE is --keys=VALUE, for the
  // program's own parser to take or refuse. The address's other parts are the host's.
  function programArguments() {
    var args = [];
    try {
      new URLSearchParams(window.location.search).getAll('keys').forEach(function (value) {
        args.push('--keys=' + value);
      });
    } catch (error) { /* no query the page can read */ }
    return args;
  }

  // argv for main in the program's memory: "fontpick", then args, as UTF-8 (main copies them).
  function argumentVector(module, args) {
    var words = ['fontpick'].concat(args).map(function (word) {
      return new TextEncoder().encode(word);
    });
    var size = 4 * (words.length + 1);
    words.forEach(function (bytes) { size += bytes.length + 1; });
    var at = module._malloc(size);
    var text = at + 4 * (words.length + 1);
    words.forEach(function (bytes, i) {
      module.HEAPU32[(at >> 2) + i] = text;
      module.HEAPU8.set(bytes, text);
      module.HEAPU8[text + bytes.length] = 0;
      text += bytes.length + 1;
    });
    module.HEAPU32[(at >> 2) + words.length] = 0;
    return {argc: words.length, argv: at};
  }

  // The stored files go into a started program's directory; its first listing waits for them
  // (the module's filesPending, which the web back-end asks).
  var storeRead = false;
  function placeStored(module) {
    if (running !== module) return;
    // Stored files whose name the rules now refuse, or past what the dialog lists, stay out.
    var checked = checkRecords(added, room());
    damaged = damaged.concat(checked.damaged);
    added = checked.good;
    added.forEach(function (entry) { place(module, entry.name, entry.bytes); });
    show();
    module.filesPending = false;
    settle();
  }

  // The program ended with a failure and said why: status 2 is a usage error, a value it refuses
  // in the page's address, which trying again would only repeat.
  function showEnded(status, said) {
    var query = window.location.search;
    document.getElementById('load-problem').textContent =
        (status === 2 ? 'fontpick did not start: ' : 'fontpick ended: ') + said.join(' ') +
        (query ? ' (the page\'s address gave it ' + query + ')' : '');
    document.getElementById('retry').hidden = status === 2;
    document.getElementById('load-failed').hidden = false;
  }

  function start() {
    endedLine.hidden = true;
    var made;
    var said = [];  // what the program writes on stderr
    try {
      made = makeProgram(said);
    } catch (error) {
      made = Promise.reject(error);
    }
    // The program starts without waiting for the store: its first frame needs none of it.
    made.then(function (module) {
      running = module;
      if (!demoNames) readDemo(module);
      if (storeRead) {
        placeStored(module);
      } else {
        loaded.then(function () { placeStored(module); });
      }
      document.getElementById('loading').hidden = true;
      module.FS.chdir(kDemo);
      var main = argumentVector(module, programArguments());
      return module.ccall('main', 'number', ['number', 'number'], [main.argc, main.argv],
                          {async: true})
          .then(function (status) {
            module._free(main.argv);
            running = null;
            canvas.hidden = true;
            if (status !== 0 && said.length) return showEnded(status, said);
            endedLine.hidden = false;
            document.getElementById('restart').focus();
          });
    }, showFailure);
  }

  function boot(again) {
    document.getElementById('load-failed').hidden = true;
    var loading = document.getElementById('loading');
    loading.textContent = 'Loading fontpick\u2026';
    loading.hidden = false;
    loadProgram(again).then(start, showFailure);
  }

  document.getElementById('retry').addEventListener('click', function () { boot(true); });
  document.getElementById('restart').addEventListener('click', start);
  document.getElementById('remove-all').addEventListener('click', function () {
    removeFiles(null);
  });
  document.getElementById('add-fonts').addEventListener('change', function (event) {
    addFiles(event.target.files);
    event.target.value = '';
  });
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function () {
    document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer) addFiles(event.dataTransfer.files);
  });
  // The right button is one of the program's buttons, not the page's menu.
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // After one visit the page's own files load without the network.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('fontpick-sw.js').catch(function () {});
  }

  // Whatever the store holds, the page starts: what cannot be read is named and left out.
  var loaded = store.open().then(function (db) {
    if (!db) {
      storageNote('This browser keeps no files for the page: added files last until the tab is closed.');
      return;
    }
    store.listen(function () { settled.then(reload); });
    return store.load().then(function (rows) {
      var checked = checkRecords(rows, kMaxListed);
      added = checked.good;
      damaged = checked.damaged;
    }, function () {
      storageNote('This browser did not read its kept files back.');
    });
  }).catch(function () {}).then(function () { storeRead = true; });
  boot(false);
})();
