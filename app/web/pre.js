// Runs in the game's module before main: the data folder in IndexedDB (loaded before the
// game reads its preferences), the one-game-per-origin lock, and what the page shows.
var velnorFolder = '/velnor-data';

Module.velnorStorage = {
  written: 0,     // atomic writes in the data folder so far
  stored: 0,      // of those, how many the browser has stored (a finished IndexedDB transaction)
  lastSyncMs: 0,  // how long the last store took
  // How soon the last write was stored: in ms and in frames drawn meanwhile.
  storedAfterMs: 0,
  storedAfterFrames: 0,
  secondTab: false,
  loaded: false,
  busy: false,
  failure: '',
  pending: {},       // files written since the last store began
  foldersStored: null,  // the folders IndexedDB holds, once known
  changed: function (path) {
    this.written++;
    this.writtenAt = performance.now();
    this.writtenFrame = Module.velnorFrames.count;
    this.pending[path] = true;
    this.flush();
  },
  // One store at a time; writes made during one are stored by the next. Files in folders
  // IndexedDB already holds go in one transaction of their own (a frame or two); a new folder,
  // or anything after a failure, takes a whole sync of the folder tree.
  flush: function () {
    if (this.busy || this.stored >= this.written || this.secondTab) return;
    var self = this, upTo = this.written, t0 = performance.now();
    var paths = Object.keys(this.pending);
    this.pending = {};
    this.busy = true;
    var finished = false;
    var done = function (err) {
      if (finished) return;
      finished = true;
      self.busy = false;
      if (err) {
        self.failure = String(err && err.message || err);
        self.foldersStored = null;
        paths.forEach(function (p) { self.pending[p] = true; });
        return;  // tried again with the next write
      }
      self.stored = upTo;
      self.lastSyncMs = performance.now() - t0;
      if (self.stored === self.written) {
        self.storedAfterMs = performance.now() - self.writtenAt;
        self.storedAfterFrames = Module.velnorFrames.count - self.writtenFrame;
      }
      self.flush();
    };
    var known = this.foldersStored;
    if (known && paths.every(function (p) { return known[p.substring(0, p.lastIndexOf('/'))]; }))
      this.putFiles(paths, done);
    else
      this.syncAll(done);
  },
  syncAll: function (done) {
    var self = this, folders = velnorFolders();
    FS.syncfs(false, function (err) {
      if (!err) self.foldersStored = folders;
      done(err);
    });
  },
  putFiles: function (paths, done) {
    IDBFS.getDB(velnorFolder, function (err, db) {
      if (err) return done(err);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        paths.forEach(function (p) {
          // The entry as IndexedDB's file system keeps it (and reads it back at the next load).
          IDBFS.loadLocalEntry(p, function (e, entry) {
            if (e) throw e;
            store.put(entry, p);
          });
        });
      } catch (e) {
        if (tx) tx.abort();
        return done(e);
      }
      tx.oncomplete = function () { done(null); };
      tx.onabort = tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        done(tx.error || 'the transaction failed');
      };
    });
  },
  takeFailure: function () {
    var f = this.failure;
    this.failure = '';
    return f;
  }
};

// Every folder of the data folder's tree, as a set.
function velnorFolders() {
  var out = {};
  (function walk(dir) {
    out[dir] = true;
    FS.readdir(dir).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      if (FS.isDir(FS.stat(p).mode)) walk(p);
    });
  })(velnorFolder);
  return out;
}

// The data folder belongs to the origin: the first tab holds it while it is open. Web Locks
// where the page is a secure context; over plain HTTP to another device there are none, and
// the tabs ask each other on a channel instead.
function velnorHoldFolder(done) {
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('velnor-data-folder', {ifAvailable: true}, function (lock) {
      done(!!lock);
      if (lock) return new Promise(function () {});  // held until the tab closes
    });
    return;
  }
  if (typeof BroadcastChannel !== 'function') {
    done(true);
    return;
  }
  var channel = new BroadcastChannel('velnor-data-folder'), taken = false;
  channel.onmessage = function (e) { if (e.data === 'held') taken = true; };
  channel.postMessage('who');
  setTimeout(function () {
    if (!taken) channel.onmessage = function (e) { if (e.data === 'who') channel.postMessage('held'); };
    done(!taken);
  }, 250);
}

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The desktop's environment settings, from the page's address: ?msaa=0 is VELNOR_MSAA=0.
  var query = new URLSearchParams(location.search);
  if (query.has('msaa')) ENV.VELNOR_MSAA = query.get('msaa');
  addRunDependency('velnor-lock');
  velnorHoldFolder(function (held) {
    Module.velnorStorage.secondTab = !held;
    removeRunDependency('velnor-lock');
  });
  FS.mkdir(velnorFolder);
  FS.mount(IDBFS, {}, velnorFolder);
  addRunDependency('velnor-data');
  FS.syncfs(true, function (err) {
    if (err) Module.velnorStorage.failure = 'cannot load: ' + String(err && err.message || err);
    Module.velnorStorage.loaded = !err;
    if (!err) Module.velnorStorage.foldersStored = velnorFolders();  // what IndexedDB holds
    removeRunDependency('velnor-data');
  });
});

// What the frames drew, for the benchmark: times from the page's navigation, in ms.
Module.velnorFrames = {
  count: 0, draws: 0, firstMs: 0, firstUiMs: 0,
  drawn: function (draws, ui) {
    var now = performance.now();
    if (!this.count) this.firstMs = now;
    if (ui > 0 && !this.firstUiMs) this.firstUiMs = now;
    this.count++;
    this.draws += draws;
  }
};

Module.velnorShowMessage = function (text) {
  var box = document.getElementById('message');
  if (!box) return;
  box.textContent = text;
  box.hidden = false;
};
Module.velnorEnded = function (code) {
  Module.velnorExitCode = code;
  Module.velnorShowMessage(code === 0 ? 'Velnor has ended. Reload the page to play again.'
                                      : 'Velnor stopped (exit code ' + code + '). Reload the page to try again.');
};
