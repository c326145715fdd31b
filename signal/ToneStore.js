// The browser's half of the web tone cache (ToneDirectoryWeb.cpp): the tone files in memory,
// kept across visits in the page's IndexedDB where the browser allows it. Linked in front of
// the program (--pre-js), so the files of an earlier visit are read while the program itself
// is still being fetched and compiled. Every call from the program answers at once from
// memory; what goes to IndexedDB goes later, one transaction a file: a file is there whole or
// not at all, so there is nothing half-written for a later visit to find.
globalThis.MireldaToneStore = globalThis.MireldaToneStore || (() => {
  "use strict";
  const DATABASE = "mirelda";
  const FILES = "tones";

  const files = new Map(); // key -> { bytes: Uint8Array, serial }
  let serial = 0;
  let database = null;
  let state = "loading"; // then "kept" or "memory"
  let reason = "";
  const watchers = [];
  const unsaved = new Set(); // written while the store was still loading

  function settle(kind, why) {
    if (state === "memory")
      return; // said once; a later failure changes nothing
    state = kind;
    reason = why || "";
    if (kind === "kept") {
      for (const key of unsaved)
        persist(key, files.get(key).bytes);
    }
    unsaved.clear();
    for (const watcher of watchers)
      watcher();
  }

  function words(error) {
    return error ? String(error.name || "") + ": " + String(error.message || error) : "unknown";
  }

  function load() {
    let request;
    try {
      if (!globalThis.indexedDB)
        return settle("memory", "this browser offers no IndexedDB");
      request = indexedDB.open(DATABASE, 1);
    } catch (e) { // private windows of some browsers refuse it outright
      return settle("memory", words(e));
    }
    request.onupgradeneeded = () => request.result.createObjectStore(FILES);
    request.onerror = () => settle("memory", words(request.error));
    request.onblocked = () => settle("memory", "the store is held by an older copy in another tab");
    request.onsuccess = () => {
      const opened = request.result;
      let tx;
      try {
        tx = opened.transaction(FILES, "readonly");
      } catch (e) {
        return settle("memory", words(e));
      }
      const cursor = tx.objectStore(FILES).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c)
          return;
        // A file written in this visit before the load came is newer than the stored one.
        if (!files.has(c.key) && c.value instanceof ArrayBuffer)
          files.set(c.key, { bytes: new Uint8Array(c.value), serial: ++serial });
        c.continue();
      };
      tx.oncomplete = () => {
        database = opened;
        // Another tab with a newer version of the page asks for the store: let it have it.
        opened.onversionchange = () => {
          opened.close();
          database = null;
          settle("memory", "a newer copy of the page took the store");
        };
        settle("kept");
      };
      tx.onerror = () => settle("memory", words(tx.error));
    };
  }

  function persist(key, bytes) {
    if (state === "loading")
      unsaved.add(key);
    if (!database)
      return;
    try {
      const tx = database.transaction(FILES, "readwrite");
      tx.objectStore(FILES).put(bytes.slice().buffer, key);
      tx.onerror = (event) => {
        event.preventDefault();
        settle("memory", words(tx.error)); // a full quota, most likely
      };
    } catch (e) {
      settle("memory", words(e));
    }
  }

  load();

  return {
    // "loading", "kept" (across visits) or "memory" (this visit only), and why not kept.
    state: () => state,
    reason: () => reason,
    count: () => files.size,
    // Calls `callback` once the state is "kept" or "memory", and again if it becomes "memory".
    watch(callback) {
      watchers.push(callback);
      if (state !== "loading")
        callback();
    },
    size: (key) => (files.has(key) ? files.get(key).bytes.length : -1),
    serial: (key) => (files.has(key) ? files.get(key).serial : 0),
    // Into `target` (a view of the program's memory) when it is the file's size.
    read(key, target) {
      const file = files.get(key);
      if (!file || file.bytes.length !== target.length)
        return false;
      target.set(file.bytes);
      return true;
    },
    // `source` is a view of the program's memory: copied before the call returns.
    put(key, source) {
      const bytes = new Uint8Array(source);
      files.set(key, { bytes, serial: ++serial });
      persist(key, bytes);
      return serial;
    },
  };
})();
