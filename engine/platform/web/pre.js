// Runs inside pelko.js before the game starts: the player's data folder on IndexedDB.
// /pelko-data is read from IndexedDB before main() (the store must see the saved coins), and
// written back after every frame that changed a file in it, so a commit reaches the disk as
// soon as the frame that made it ends. Where the browser refuses storage the folder stays in
// memory and the page is told (pelkoPage.storageError).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var dir = '/pelko-data';
  var failed = false;
  Module['pelkoStorage'] = 'memory';
  FS.mkdir(dir);

  var refuse = function(what, e) {
    if (failed) return;
    failed = true;
    Module['pelkoStorage'] = 'memory';
    var reason = e && (e.message || e.name) ? (e.message || e.name) : String(e || '');
    var message = 'The browser refused to keep the game\'s data (' + what +
        (reason ? ': ' + reason : '') + '). You can play, but coins and progress ' +
        'will be lost when this tab closes.';
    console.warn('pelko: ' + message);
    var page = typeof window !== 'undefined' ? window['pelkoPage'] : undefined;
    if (page && typeof page['storageError'] === 'function') {
      try { page['storageError'](message); } catch (x) { console.warn(x); }
    }
  };

  var idb = null;
  try { idb = typeof indexedDB !== 'undefined' ? indexedDB : null; } catch (e) { idb = null; }
  if (!idb) { refuse('no IndexedDB'); return; }
  try {
    FS.mount(IDBFS, {}, dir);
  } catch (e) {
    refuse('cannot mount', e);
    return;
  }

  // Writes back whatever changed; one sync at a time: one in flight schedules the next.
  var dirty = false, busy = false, queued = false;
  var schedule = function() {
    if (!queued) { queued = true; setTimeout(sync, 0); }
  };
  var sync = function() {
    queued = false;
    if (failed || !dirty || busy) return;
    dirty = false;
    busy = true;
    FS.syncfs(false, function(err) {
      busy = false;
      if (err) { refuse('cannot save', err); return; }
      if (dirty) schedule();
    });
  };
  // Runs after the frame's code returns: the whole commit (journal, pages, journal gone) is in.
  var loading = true;  // the first read writes the files it brings: nothing to save then
  var touched = function(path) {
    if (failed || loading || typeof path !== 'string' || path.indexOf(dir + '/') !== 0) return;
    dirty = true;
    schedule();
  };
  var pathOf = function(target) {
    if (typeof target === 'string') return target;
    if (target && target.path) return target.path;
    try { return target && target.node ? FS.getPath(target.node) : FS.getPath(target); }
    catch (e) { return null; }
  };
  var wrap = function(name, pick) {
    var original = FS[name];
    FS[name] = function() {
      var result = original.apply(this, arguments);
      touched(pick(arguments));
      return result;
    };
  };
  wrap('write', function(a) { return pathOf(a[0]); });
  wrap('unlink', function(a) { return a[0]; });
  wrap('rename', function(a) { touched(a[0]); return a[1]; });
  wrap('truncate', function(a) { return pathOf(a[0]); });
  wrap('ftruncate', function(a) { var s = FS.getStream(a[0]); return s && s.path; });
  wrap('mkdir', function(a) { return a[0]; });
  wrap('rmdir', function(a) { return a[0]; });

  // A hidden tab may be killed without another frame: save what is pending at once.
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') sync();
    });
  }

  addRunDependency('pelko-data');
  FS.syncfs(true, function(err) {
    loading = false;
    if (err) refuse('cannot read', err);
    else Module['pelkoStorage'] = 'indexeddb';
    removeRunDependency('pelko-data');
  });
});
