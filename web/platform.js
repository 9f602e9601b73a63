// The browser's side of the platform, run before the game starts (linked with --pre-js):
// the automation script from the page address, and the profile folder kept in IndexedDB.
//
// Page address: ?script=<JSON lines> runs that script (its results are printed to the console),
// ?seed=N seeds the game; a later #script=<JSON lines> adds lines whose times count from then.
//
// Profile: every file of the profile folder is one IndexedDB record (key: its path, value: its
// bytes). The game writes the profile file atomically in memory, then a save copies the whole
// folder in one transaction, asked to reach the disk before it reports completion; a save that
// is cut short (a closed tab) leaves the previous one whole. A record that is not a file is moved
// to the "aside" store, not read, and the game starts without it.

Module.arguments = Module.arguments || [];
Module.preRun = Module.preRun || [];

(function () {
  const params = new URLSearchParams(location.search);
  const SCRIPT_FILE = '/tmp/page-script.jsonl';
  const script = params.get('script');
  if (script !== null) Module.arguments.push('--script', SCRIPT_FILE);
  const seed = params.get('seed');
  if (seed !== null && /^\d+$/.test(seed)) Module.arguments.push('--seed', seed);

  Module.preRun.push(() => {
    if (script !== null) {
      FS.mkdirTree('/tmp');
      FS.writeFile(SCRIPT_FILE, script.endsWith('\n') ? script : script + '\n');
    }
  });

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
  let database = null;
  let saving = false;
  const pending = new Set();
  const store = { saves: 0, failures: 0, ready: false };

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

  async function saveFolder(folder) {
    const names = FS.readdir(folder).filter((name) => FS.isFile(FS.stat(folder + '/' + name).mode));
    const transaction = database.transaction(FILES, 'readwrite', { durability: 'strict' });
    const files = transaction.objectStore(FILES);
    const range = IDBKeyRange.bound(folder + '/', folder + '/\uffff');
    const stored = await request(files.getAllKeys(range));
    for (const key of stored) if (!names.includes(key.slice(folder.length + 1))) files.delete(key);
    // Copies: the game's memory may move while the transaction runs.
    for (const name of names) files.put(FS.readFile(folder + '/' + name).slice(), folder + '/' + name);
    await finished(transaction);
  }

  async function flush() {
    saving = true;
    try {
      while (pending.size > 0) {
        const folders = [...pending];
        pending.clear();
        for (const folder of folders) {
          try {
            await saveFolder(folder);
            store.saves += 1;
          } catch (error) {
            store.failures += 1;
            console.warn('profile storage: save failed: ' + error);
          }
        }
      }
    } finally {
      saving = false;
    }
  }

  store.save = (path) => {
    if (!database) return;
    pending.add(parentOf(path));
    if (!saving) flush();
  };
  store.idle = () => !saving && pending.size === 0;

  Module.preRun.push(() => {
    if (typeof indexedDB === 'undefined') {
      console.warn('profile storage: this browser keeps no data; the profile lasts until the page closes');
      return;
    }
    addRunDependency('profile-storage');
    load()
      .then((restored) => {
        store.ready = true;
        console.info('profile storage: ' + restored + ' file(s) restored');
      })
      .catch((error) => {
        database = null;
        console.warn('profile storage unavailable (' + error + '); the profile lasts until the page closes');
      })
      .finally(() => removeRunDependency('profile-storage'));
  });
  return store;
})();
