// Runs in the game's module before main: the data folder in IndexedDB (loaded before the
// game reads its preferences), the one-game-per-origin lock, and what the page shows.
var velnorFolder = '/velnor-data';

Module.velnorStorage = {
  written: 0,     // atomic writes in the data folder so far
  stored: 0,      // of those, how many the browser has stored (a finished IndexedDB sync)
  lastSyncMs: 0,  // how long the last sync took
  secondTab: false,
  loaded: false,
  busy: false,
  failure: '',
  // How soon the last write was stored: in ms and in frames drawn meanwhile.
  storedAfterMs: 0,
  storedAfterFrames: 0,
  changed: function () {
    this.written++;
    this.writtenAt = performance.now();
    this.writtenFrame = Module.velnorFrames.count;
    this.flush();
  },
  // One sync at a time; writes made during one are stored by the next.
  flush: function () {
    if (this.busy || this.stored >= this.written || this.secondTab) return;
    var self = this, upTo = this.written, t0 = performance.now();
    this.busy = true;
    FS.syncfs(false, function (err) {
      self.busy = false;
      if (err) {
        self.failure = String(err && err.message || err);
        return;  // tried again with the next write
      }
      self.stored = upTo;
      self.lastSyncMs = performance.now() - t0;
      if (self.stored === self.written) {
        self.storedAfterMs = performance.now() - self.writtenAt;
        self.storedAfterFrames = Module.velnorFrames.count - self.writtenFrame;
      }
      self.flush();
    });
  },
  takeFailure: function () {
    var f = this.failure;
    this.failure = '';
    return f;
  }
};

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
