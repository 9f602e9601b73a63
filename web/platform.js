// The browser's side of the platform, run before the game starts (linked with --pre-js):
// the automation script from the page address, and the profile folder kept in IndexedDB.
//
// Page address: ?script=<JSON lines> runs that script (its results are printed to the console),
// ?seed=N seeds the game, ?scene=N starts on that scene; a later #script=<JSON lines> adds lines
// whose times count from then. ?headless=1 plays without drawing, on fixed frame times and as fast
// as the page allows, ?bot=1 has the game play itself, ?seconds=S ends a headless run after S
// seconds of game time, and ?trace=1 keeps the hash of the simulated state once a game second,
// printed to the console as "trace <line>" lines when the run ends (the desktop's --trace file).
// ?replay=NAME plays the replay file NAME of this site (see playReplay).
//
// Profile: every file of the profile folder is one IndexedDB record (key: its path, value: its
// bytes). The game writes the profile file (and the last replay beside it) atomically in memory,
// then a save copies the whole folder in one transaction (a large file the store already holds as
// it is stays as it is), asked to reach the disk before it reports completion; a save that
// is cut short (a closed tab) leaves the previous one whole. A refused save is tried again, and
// the player is told when it keeps failing; a page that is leaving saves at once. A record that
// is not a file is moved to the "aside" store, not read, and the game starts without it. One tab
// plays on the profile at a time: another one says so and waits.

Module.arguments = Module.arguments || [];
Module.preRun = Module.preRun || [];

(function () {
  const params = new URLSearchParams(location.search);
  const SCRIPT_FILE = '/tmp/page-script.jsonl';
  const script = params.get('script');
  if (script !== null) Module.arguments.push('--script', SCRIPT_FILE);
  const seed = params.get('seed');
  if (seed !== null && /^\d+$/.test(seed)) Module.arguments.push('--seed', seed);
  const scene = params.get('scene');
  if (scene !== null && /^\d+$/.test(scene)) Module.arguments.push('--scene', scene);
  if (params.get('headless') === '1') Module.arguments.push('--headless');
  if (params.get('bot') === '1') Module.arguments.push('--bot');
  const seconds = params.get('seconds');
  if (seconds !== null && /^\d+(\.\d+)?$/.test(seconds)) Module.arguments.push('--seconds', seconds);
  const TRACE_FILE = '/tmp/page-trace.txt';
  const trace = params.get('trace') === '1';
  if (trace) {
    Module.arguments.push('--trace', TRACE_FILE);
    const ended = Module.onGameEnded;
    Module.onGameEnded = (code) => {
      let text = '';
      try {
        text = FS.readFile(TRACE_FILE, { encoding: 'utf8' });
      } catch (error) {
        console.warn('no trace written: ' + error);
      }
      for (const line of text.split('\n')) if (line) console.log('trace ' + line);
      if (ended) ended(code);
    };
  }

  const replay = params.get('replay');
  if (replay !== null) playReplay(replay);

  Module.preRun.push(() => {
    if (script !== null) {
      FS.mkdirTree('/tmp');
      FS.writeFile(SCRIPT_FILE, script.endsWith('\n') ? script : script + '\n');
    }
  });

  // ?replay=NAME: a file of this site, by a plain relative name, played as --replay plays it. The
  // game starts once the file is in, and not at all when it cannot be had; either way the page
  // says how it went, on the console as the desktop does on its output (the game's result line,
  // or the refusal and its reason) and, for a refusal, on the page.
  function playReplay(name) {
    const file = '/replay/' + name;
    Module.arguments.push('--replay', file);
    let ran = false;
    let lastError = '';
    const printErr = Module.printErr || ((line) => console.warn(line));
    Module.printErr = (line) => {
      if (!/^\[(info|warning)\]/.test(line)) lastError = line.replace(/^\[error\] /, '');
      printErr(line);
    };
    // The game's main returns once its frame loop is set up; a run that ends before that never
    // started.
    Module.postRun = [].concat(Module.postRun || [], () => {
      ran = true;
    });
    const ended = Module.onGameEnded;
    Module.onGameEnded = (code) => {
      // The game would not play it (a damaged file, another version): it said why on its way out.
      if (code !== 0 && !ran) refused(lastError || 'the game ended with code ' + code);
      if (ended) ended(code);
    };
    function refused(reason) {
      window.zsReplayRefusal = reason;
      console.error(reason);
      if (Module.onReplayRefused) Module.onReplayRefused(reason);
    }
    Module.preRun.push(() => {
      addRunDependency('replay');
      fetchReplay(name).then(
        (bytes) => {
          FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
          FS.writeFile(file, bytes);
          removeRunDependency('replay');
        },
        // The game does not start: there is nothing for it to play.
        (error) => refused('cannot play the replay ' + name + ': ' + error.message),
      );
    });
  }

  // The game's own limit on a replay file: a body past it is not read to its end.
  const REPLAY_MAX_BYTES = 64 * 1024 * 1024;
  // A download that sends nothing for this long is given up.
  const REPLAY_STALL_MS = 30000;

  // Only a name of this site's own files: letters, digits, '.', '_', '-' and '/' between
  // segments, none of them empty, '.' or '..' (so no scheme, no host, no way up or out).
  function replayNameProblem(name) {
    if (name === '') return 'no file is named';
    if (name.length > 512) return 'the name is too long';
    if (!/^[A-Za-z0-9._\/-]+$/.test(name)) return 'the name has characters other than letters, digits and . _ - /';
    if (name.split('/').some((segment) => segment === '' || segment === '.' || segment === '..'))
      return 'the name must be a plain path inside the site (no leading "/", no empty, "." or ".." part)';
    return '';
  }

  async function fetchReplay(name) {
    const problem = replayNameProblem(name);
    if (problem) throw new Error(problem);
    const url = new URL(name, document.baseURI);
    if (url.origin !== location.origin) throw new Error('it is not a file of this site');
    const abort = new AbortController();
    let stall = null;
    const watch = () => {
      clearTimeout(stall);
      stall = setTimeout(() => abort.abort(), REPLAY_STALL_MS);
    };
    const stalled = () => abort.signal.aborted && new Error('the download stalled for ' + REPLAY_STALL_MS / 1000 + ' s');
    watch();
    try {
      let response;
      try {
        response = await fetch(url, { mode: 'same-origin', credentials: 'same-origin', cache: 'no-store', signal: abort.signal });
      } catch (error) {
        throw stalled() || new Error('it could not be downloaded (' + error.message + ')');
      }
      if (!response.ok) {
        response.body?.cancel().catch(() => {});
        throw new Error('the server answered ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
      }
      // The stated length is that of what is sent, perhaps compressed: the bytes are counted too.
      const stated = Number(response.headers.get('Content-Length'));
      if (stated > REPLAY_MAX_BYTES) {
        response.body?.cancel().catch(() => {});
        throw new Error('it is larger than any match makes (' + stated + ' bytes)');
      }
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        let step;
        try {
          step = await reader.read();
        } catch (error) {
          throw stalled() || new Error('its download broke off (' + error.message + ')');
        }
        if (step.done) break;
        size += step.value.length;
        if (size > REPLAY_MAX_BYTES) {
          reader.cancel().catch(() => {});
          throw new Error('it is larger than any match makes (more than ' + REPLAY_MAX_BYTES + ' bytes)');
        }
        chunks.push(step.value);
        watch();
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    } finally {
      clearTimeout(stall);
    }
  }

  function takeHashScript() {
    const hash = location.hash;
    if (!hash.startsWith('#script=')) return;
    const text = decodeURIComponent(hash.slice('#script='.length));
    // Cleared, so that the same lines can be sent again.
    history.replaceState(null, '', location.pathname + location.search);
    if (Module.ccall('zs_add_script', 'number', ['string'], [text]) !== 0)
      console.warn('the game did not take the script from the page address');
  }
  window.addEventListener('hashchange', takeHashScript);
  Module.postRun = [].concat(Module.postRun || [], () => setTimeout(takeHashScript, 0));
})();

Module.zsProfileStore = (function () {
  const DATABASE = 'zombie-shooter';
  const FILES = 'files';
  const ASIDE = 'aside';
  // Held by the tab that plays: a second tab on the same profile would overwrite the first's saves.
  const TAB_LOCK = 'zombie-shooter-profile';
  // A refused save is tried again after these waits (the last one repeats); the player hears of
  // it once a few in a row have failed.
  const RETRY_MS = [500, 1000, 2000, 4000, 8000, 15000, 30000];
  const FAILURES_BEFORE_NOTICE = 3;
  let database = null;
  let reopening = null;
  const pending = new Set();
  const storedKeys = new Set(); // the records the store holds, as far as this tab knows
  // A large file (the last replay) that the store already holds as it is now is not copied again
  // with every profile save. The game writes such a file anew and puts it in place (a new file
  // node), so its node, size and time tell a change; small files are always copied.
  const UNCHANGED_CHECK_BYTES = 64 * 1024;
  const storedStamps = new Map(); // path: the stamp of the large file the store holds
  function stampOf(path) {
    const stat = FS.stat(path);
    return stat.size >= UNCHANGED_CHECK_BYTES ? stat.ino + ':' + stat.size + ':' + stat.mtime.getTime() : null;
  }
  let inFlight = 0;
  let retryTimer = null;
  let failuresInARow = 0;
  const store = { saves: 0, failures: 0, ready: false, persisted: null, notice: null, running: false };
  // The game's own functions can be called once it runs.
  Module.postRun = [].concat(Module.postRun || [], () => {
    store.running = true;
  });

  // The page shows what each notice means, in the player's language (shell.html).
  function notice(kind) {
    if (store.notice === kind) return;
    store.notice = kind;
    if (Module.onProfileNotice) Module.onProfileNotice(kind);
  }

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }
  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = () => reject(transaction.error || new Error('transaction aborted'));
      transaction.onerror = () => reject(transaction.error);
    });
  }
  function open(version) {
    return new Promise((resolve, reject) => {
      const r = version ? indexedDB.open(DATABASE, version) : indexedDB.open(DATABASE);
      r.onupgradeneeded = () => {
        for (const name of [FILES, ASIDE])
          if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name);
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('the profile storage is held by another tab'));
    });
  }
  async function openStores() {
    let db = await open();
    if (![FILES, ASIDE].every((name) => db.objectStoreNames.contains(name))) {
      // A store that lost its tables gets them back; whatever else it holds stays.
      const version = db.version + 1;
      db.close();
      db = await open(version);
    }
    db.onversionchange = () => db.close();
    // The browser may close the connection (storage cleared, a crash of its storage process).
    db.onclose = () => {
      if (database === db) database = null;
    };
    return db;
  }
  function parentOf(path) {
    return path.slice(0, path.lastIndexOf('/')) || '/';
  }

  async function load() {
    database = await openStores();
    const transaction = database.transaction([FILES, ASIDE], 'readwrite');
    const files = transaction.objectStore(FILES);
    const keys = await request(files.getAllKeys());
    const values = await request(files.getAll());
    let restored = 0;
    keys.forEach((key, i) => {
      const value = values[i];
      if (typeof key === 'string' && key.startsWith('/') && value instanceof Uint8Array) {
        FS.mkdirTree(parentOf(key));
        FS.writeFile(key, value);
        storedKeys.add(key);
        const stamp = stampOf(key);
        if (stamp) storedStamps.set(key, stamp);
        restored += 1;
      } else {
        console.warn('profile storage: record ' + JSON.stringify(String(key)) + ' is not a file; kept aside');
        transaction.objectStore(ASIDE).put(value, String(key) + ' ' + new Date().toISOString());
        files.delete(key);
      }
    });
    await finished(transaction);
    return restored;
  }

  // Asks for the whole folder in one transaction, all within this task: a page that closes right
  // after has the save on its way, and one cut short leaves the previous save whole.
  function writeFolder(folder) {
    const names = FS.readdir(folder).filter((name) => FS.isFile(FS.stat(folder + '/' + name).mode));
    const keys = names.map((name) => folder + '/' + name);
    const stamps = keys.map(stampOf);
    const transaction = database.transaction(FILES, 'readwrite', { durability: 'strict' });
    const files = transaction.objectStore(FILES);
    keys.forEach((key, i) => {
      if (stamps[i] && storedKeys.has(key) && storedStamps.get(key) === stamps[i]) return;
      // A copy: the game's memory may move while the transaction runs.
      files.put(FS.readFile(key).slice(), key);
    });
    const gone = [...storedKeys].filter((key) => parentOf(key) === folder && !keys.includes(key));
    for (const key of gone) files.delete(key);
    if (transaction.commit) transaction.commit();
    return finished(transaction).then(() => {
      for (const key of gone) storedKeys.delete(key), storedStamps.delete(key);
      keys.forEach((key, i) => {
        storedKeys.add(key);
        if (stamps[i]) storedStamps.set(key, stamps[i]);
        else storedStamps.delete(key);
      });
    });
  }

  function reopen() {
    if (!reopening)
      reopening = openStores()
        .then((db) => {
          database = db;
        })
        .catch((error) => console.warn('profile storage: cannot open it again (' + error + ')'))
        .finally(() => {
          reopening = null;
        });
    return reopening;
  }

  function failed(folder, error) {
    // A connection the browser closed takes no more transactions: the retry opens a new one.
    if (error && error.name === 'InvalidStateError') database = null;
    store.failures += 1;
    failuresInARow += 1;
    pending.add(folder);
    const wait = RETRY_MS[Math.min(failuresInARow, RETRY_MS.length) - 1];
    console.warn('profile storage: save failed (' + error + '); trying again in ' + wait / 1000 + ' s');
    if (failuresInARow >= FAILURES_BEFORE_NOTICE) notice('saveFailing');
    if (retryTimer === null)
      retryTimer = setTimeout(() => {
        retryTimer = null;
        (database ? Promise.resolve() : reopen()).then(flush);
      }, wait);
  }

  function succeeded() {
    store.saves += 1;
    if (failuresInARow > 0) console.info('profile storage: saving works again');
    failuresInARow = 0;
    if (store.notice === 'saveFailing') notice(null);
  }

  // Saves coming while one is on its way wait for it and go as one, unless the page is leaving.
  function flush() {
    if (pending.size === 0) return;
    const folders = [...pending];
    pending.clear();
    if (!database) {
      for (const folder of folders) failed(folder, 'the storage connection is closed');
      return;
    }
    for (const folder of folders) {
      let written;
      try {
        written = writeFolder(folder);
      } catch (error) {
        failed(folder, error);
        continue;
      }
      inFlight += 1;
      written.then(
        () => {
          inFlight -= 1;
          succeeded();
          if (inFlight === 0 && retryTimer === null) flush();
        },
        (error) => {
          inFlight -= 1;
          failed(folder, error);
        },
      );
    }
  }

  store.save = (path) => {
    if (!store.ready) return;
    pending.add(parentOf(path));
    if (inFlight === 0 && retryTimer === null) flush();
  };
  store.idle = () => inFlight === 0 && pending.size === 0;

  // The page is going (a closed tab, another app in front): what the game has is saved now.
  function leaving() {
    if (!store.ready) return;
    try {
      if (store.running) Module.ccall('zs_save_profile', null, [], []);
    } catch (error) {
      console.warn('profile storage: the game could not save before the page went (' + error + ')');
    }
    if (retryTimer !== null) {
      clearTimeout(retryTimer);
      retryTimer = null;
    }
    flush();
  }
  window.addEventListener('pagehide', leaving);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') leaving();
  });

  // Resolves once this tab may play on the profile; until then the page says another tab has it.
  function takeTabLock() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        const hold = () => {
          notice(null);
          resolve();
          return new Promise(() => {}); // for as long as the page lives
        };
        navigator.locks.request(TAB_LOCK, { ifAvailable: true }, (lock) => {
          if (lock) return hold();
          console.warn('profile storage: the game is open in another tab; this one waits for it to close');
          notice('otherTab');
          navigator.locks.request(TAB_LOCK, hold);
          return undefined;
        });
      });
    }
    if (typeof BroadcastChannel === 'undefined') return Promise.resolve();
    // Without locks: a tab that plays answers the others' calls.
    const channel = new BroadcastChannel(TAB_LOCK);
    return new Promise((resolve) => {
      let answered = false;
      channel.onmessage = (event) => {
        if (event.data === 'playing') answered = true;
      };
      channel.postMessage('anyone playing?');
      setTimeout(() => {
        if (answered) {
          notice('otherTab');
          return;
        }
        channel.onmessage = (event) => {
          if (event.data === 'anyone playing?') channel.postMessage('playing');
        };
        resolve();
      }, 300);
    });
  }

  function askToPersist() {
    if (!navigator.storage || !navigator.storage.persist) return;
    // Kept under storage pressure only if the browser grants it; it decides, the game just asks.
    Promise.resolve(navigator.storage.persisted ? navigator.storage.persisted() : false)
      .then((already) => already || navigator.storage.persist())
      .then((granted) => {
        store.persisted = !!granted;
        console.info('profile storage: ' + (granted ? 'kept under storage pressure' : 'may be evicted under storage pressure'));
      })
      .catch((error) => console.warn('profile storage: persistence not available (' + error + ')'));
  }

  Module.preRun.push(() => {
    if (typeof indexedDB === 'undefined') {
      console.warn('profile storage: this browser keeps no data; the profile lasts until the page closes');
      notice('notKept');
      return;
    }
    addRunDependency('profile-storage');
    takeTabLock()
      .then(() => {
        askToPersist();
        return load();
      })
      .then((restored) => {
        store.ready = true;
        console.info('profile storage: ' + restored + ' file(s) restored');
      })
      .catch((error) => {
        database = null;
        console.warn('profile storage unavailable (' + error + '); the profile lasts until the page closes');
        notice('notKept');
      })
      .finally(() => removeRunDependency('profile-storage'));
  });
  return store;
})();
