/*
 * Desktop bootstrap. The host puts this first into the page's head, inside a function
 * that provides `token` (the page's secret for the host's /__quill/ routes, or null) and
 * `app` (true when the page is the program's own browser window, which closes without a last
 * word to the host: every write is pushed at once, and the window asks before closing while
 * a save is unanswered). It reads the newest document the host holds (a synchronous read of a host route: the text
 * never passes through the page's HTML parser), hands it to the page, mirrors every change
 * of the document to the host through quillSave, keeps the device's own storage keys in the
 * host's device.json, and names statement PDFs.
 *
 * Globals for the page:
 *   window.__quillInit         the host's document text when the page loaded, or null. Read only.
 *   window.__quillPushText(t)  pushes exactly the text t to the state file, through the same
 *                              600 ms quiet and the same bookkeeping as a write of the storage
 *                              key: for when localStorage refuses the document (quota).
 *   window.__quillFlush()      -> Promise: awaits window.__qvFlush() when the page defines it,
 *                              then pushes the newest document at once; settles when the host
 *                              has answered. The window calls it before closing.
 *   window.__quillIsPdf, window.__quillPdf   the download-naming state (see below).
 *   window.__quillOutcomes     true in the window, whose host tells how each download and
 *                              external open ended; false in a browser, which never says.
 *   window.__quillAwaitOutcome(uri, ms) -> Promise: the host's word on the download of the
 *                              address uri (or the external open of uri), or null after ms:
 *                              {kind, uri, ok, name, path} or {kind, uri, ok: false, error}.
 *   window.__quillOpenFolder() shows the Downloads folder (window only).
 * In browser mode it also defines window.quillSave, posting to the host's save route.
 *
 * Which copy wins: the list "qv-desk-pushed" holds the fingerprints of the last texts this
 * origin pushed or took from the state file. Storage is per origin, and the origin includes
 * the port, so a start on another port can meet an older copy of the document. When the state
 * file's text is not in this origin's list, the file was written elsewhere after this copy
 * last synced: the file is newer and replaces the stored copy. Otherwise the stored copy,
 * which may hold edits that never reached the file, is kept and pushed.
 */
/* global token, app */
var KEY = 'qv-off-alhilmareg-data';
var SYNCED_KEY = 'qv-desk-pushed';
var QUOTA_KEY = 'qv-desk-quota';
var SYNCED_MAX = 64;
var QUIET_MS = 600;
// However often the key is written, a push waits at most this long after the first write.
var MAX_WAIT_MS = 1600;
var RETRY_MS = 400;
var BACKOFF_MS = [1000, 2000, 4000, 8000, 15000];
var FIRST_PUSH_MS = 1500;
var DEVICE_QUIET_MS = 800;
// A text at least this share of a size the storage refused is not offered to it again.
var QUOTA_MARGIN = 0.95;
// Local storage holds at most 10 MiB of UTF-16 per origin in Chromium (WebView2) and 5 MB in
// WebKit: a longer text can never fit, and offering it costs a copy of the whole text.
var NEVER_FITS = 5 * 1024 * 1024 + 65536;
var SAVE_ROUTE = '/__quill/save';
var STATE_ROUTE = '/__quill/state';
var BOOT_ROUTE = '/__quill/boot';
var DEVICE_ROUTE = '/__quill/device';
var SNAPSHOT_ROUTE = '/__quill/snapshot';
var TOKEN_HEADER = 'X-Quill-Token';

function noop() {}

// Captured before any page script can replace them.
var nativeFetch = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;
var storageProto = window.Storage ? window.Storage.prototype : null;
var nativeSetItem = storageProto ? storageProto.setItem : null;
var nativeGetItem = storageProto ? storageProto.getItem : null;
var nativeRemoveItem = storageProto ? storageProto.removeItem : null;
var nativeClear = storageProto ? storageProto.clear : null;
var hasToken = typeof token === 'string' && token !== '';

// A host route read synchronously: the page must not go on before it has the document.
function readRoute(path) {
  if (!hasToken || typeof XMLHttpRequest !== 'function') return null;
  try {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', path, false);
    xhr.setRequestHeader(TOKEN_HEADER, token);
    xhr.send();
    return xhr.status === 200 ? xhr.responseText : null;
  } catch (e) {
    return null;
  }
}

function localStore() {
  try {
    return window.localStorage;
  } catch (e) {
    return null;
  }
}

function readKey(name) {
  var s = localStore();
  if (!s || !nativeGetItem) return null;
  try {
    return nativeGetItem.call(s, name);
  } catch (e) {
    return null;
  }
}

function writeKey(name, value) {
  var s = localStore();
  if (!s || !nativeSetItem) return false;
  try {
    nativeSetItem.call(s, name, value);
    return true;
  } catch (e) {
    return false;
  }
}

function removeKey(name) {
  var s = localStore();
  if (!s || !nativeRemoveItem) return;
  try {
    nativeRemoveItem.call(s, name);
  } catch (e) {
    /* nothing to do */
  }
}

// cyrb53 (53-bit string hash) plus the length: cheap enough for a document per push.
function fingerprint(text) {
  var h1 = 0xdeadbeef;
  var h2 = 0x41c6ce57;
  for (var i = 0; i < text.length; i++) {
    var ch = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ ch, 2654435761);
    h2 = Math.imul(h2 ^ ch, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36) + ':' + text.length;
}

function syncedList() {
  var raw = readKey(SYNCED_KEY);
  if (raw === null) return null;
  try {
    var list = JSON.parse(raw);
    return Array.isArray(list) ? list : null;
  } catch (e) {
    return null;
  }
}

function remember(text) {
  var fp = fingerprint(text);
  var list = syncedList() || [];
  var at = list.indexOf(fp);
  if (at >= 0) list.splice(at, 1);
  list.push(fp);
  if (list.length > SYNCED_MAX) list = list.slice(list.length - SYNCED_MAX);
  // A list that misses a text we pushed would later make the file look newer than this
  // copy; without any list the stored copy is simply kept.
  if (!writeKey(SYNCED_KEY, JSON.stringify(list))) removeKey(SYNCED_KEY);
}

// --- the storage's refusals ------------------------------------------------------------
function refusedSize() {
  var n = Number(readKey(QUOTA_KEY));
  return n > 0 ? n : 0;
}

function isQuotaError(e) {
  return !!e && (e.name === 'QuotaExceededError' || e.code === 22 || e.code === 1014);
}

function quotaError() {
  try {
    return new DOMException('The storage refused a document of this size before', 'QuotaExceededError');
  } catch (e) {
    var err = new Error('QuotaExceededError');
    err.name = 'QuotaExceededError';
    return err;
  }
}

// Offering a text the storage cannot hold costs a whole copy of it: remember the size it
// refused and throw at once for texts about that size; a document that shrank is tried again.
function storeDocument(storage, value, write) {
  var limit = refusedSize();
  if (value.length >= NEVER_FITS || (limit > 0 && value.length >= limit * QUOTA_MARGIN)) throw quotaError();
  try {
    return write();
  } catch (e) {
    if (isQuotaError(e)) {
      try {
        nativeSetItem.call(storage, QUOTA_KEY, String(value.length));
      } catch (e2) {
        /* a full storage may refuse even this; the next start tries once more */
      }
    }
    throw e;
  }
}

// --- what the host holds ----------------------------------------------------------------
var boot = null;
try {
  boot = JSON.parse(readRoute(BOOT_ROUTE) || 'null');
} catch (e) {
  boot = null;
}
var initText = readRoute(STATE_ROUTE);
var fileText = typeof initText === 'string' && initText !== '' ? initText : null;
initText = null;
try {
  Object.defineProperty(window, '__quillInit', { value: fileText, writable: false, configurable: false });
} catch (e) {
  window.__quillInit = fileText;
}

function writeDocument(text) {
  var s = localStore();
  if (!s || !nativeSetItem) return false;
  try {
    storeDocument(s, text, function () {
      nativeSetItem.call(s, KEY, text);
    });
    return true;
  } catch (e) {
    return false;
  }
}

(function adopt() {
  if (fileText === null) return;
  var stored = readKey(KEY);
  if (stored === null || stored === '') {
    if (writeDocument(fileText)) remember(fileText);
    return;
  }
  if (stored === fileText) {
    remember(fileText);
    return;
  }
  var list = syncedList();
  if (list !== null && list.indexOf(fingerprint(fileText)) < 0) {
    if (writeDocument(fileText)) remember(fileText);
    // The newer file does not fit (quota): the older copy must not stay, or the page would
    // open it and save it over the file. Without a copy the page starts from __quillInit.
    else removeKey(KEY);
  }
})();

// --- browser mode: quillSave over the save route --------------------------------------
function postRoute(path, body) {
  var headers = { 'Content-Type': 'text/plain;charset=UTF-8' };
  headers[TOKEN_HEADER] = token;
  return nativeFetch(path, {
    method: 'POST',
    headers: headers,
    body: body,
    cache: 'no-store',
    // keepalive lets a small last save outlive the page; the browser caps its size.
    keepalive: body.length < 16384,
  }).then(
    function (res) {
      if (res.ok) return 'ok';
      return res.text().then(
        function (t) {
          throw new Error(/^error \S+/.test(t) ? t : 'error refused-' + res.status);
        },
        function () {
          throw new Error('error refused-' + res.status);
        },
      );
    },
    function () {
      throw new Error('error host');
    },
  );
}

if (hasToken && nativeFetch && typeof window.quillSave !== 'function') {
  var saveQueue = Promise.resolve();
  window.quillSave = function (text) {
    var body = String(text);
    var send = function () {
      return postRoute(SAVE_ROUTE, body);
    };
    // One request at a time, in order: an older text never lands after a newer one.
    var result = saveQueue.then(send, send);
    saveQueue = result.catch(noop);
    return result;
  };
}

// --- pushing the document to the host ---------------------------------------------------
var lastPushed = null;
var pushTimer = null;
var retryPending = false;
var pushedText = null; // set by __quillPushText while storage refuses the document
var lastSave = Promise.resolve();
var unanswered = 0; // saves handed to quillSave that the host has not answered yet
var firstUnpushedAt = 0; // when the oldest write not yet pushed happened (0: none)
var failures = 0; // failed pushes in a row
var failReason = '';
var retryTimer = null;

function fireStatus() {
  try {
    window.dispatchEvent(new Event('quill-status'));
  } catch (e) {
    /* nobody listens */
  }
}

function setFailing(reason) {
  var changed = failReason !== reason;
  failReason = reason;
  if (changed) fireStatus();
}

function faultOf(err) {
  var m = /error (\S+)/.exec(String((err && err.message) || err || ''));
  return m ? m[1] : 'unknown';
}

function newestText() {
  return pushedText !== null ? pushedText : readKey(KEY);
}

// After a failure the newest text is tried again on its own, sooner at first, then less often.
function scheduleRetry() {
  if (retryTimer !== null) clearTimeout(retryTimer);
  var wait = BACKOFF_MS[Math.min(failures, BACKOFF_MS.length) - 1];
  retryTimer = setTimeout(function () {
    retryTimer = null;
    push();
  }, wait);
}

function push() {
  var text = newestText();
  if (typeof text !== 'string' || text === '' || text === lastPushed) return lastSave;
  if (typeof window.quillSave === 'function') {
    lastPushed = text;
    firstUnpushedAt = 0;
    unanswered++;
    try {
      lastSave = Promise.resolve(window.quillSave(text)).then(
        function () {
          unanswered--;
          failures = 0;
          if (retryTimer !== null) {
            clearTimeout(retryTimer);
            retryTimer = null;
          }
          setFailing('');
        },
        function (err) {
          unanswered--;
          // Not saved: the newest text goes again, with or without a new edit.
          if (lastPushed === text) lastPushed = null;
          failures += 1;
          setFailing(faultOf(err));
          scheduleRetry();
        },
      );
    } catch (e) {
      unanswered--;
      lastPushed = null;
      failures += 1;
      setFailing('host');
      scheduleRetry();
      lastSave = Promise.resolve();
    }
    // Taken while the host writes: the fingerprint of a large document is a pass over it.
    remember(text);
    return lastSave;
  }
  if (!retryPending) {
    retryPending = true;
    setTimeout(function () {
      retryPending = false;
      push();
    }, RETRY_MS);
  }
  return lastSave;
}

function cancelTimer() {
  if (pushTimer !== null) {
    clearTimeout(pushTimer);
    pushTimer = null;
  }
}

function schedulePush() {
  cancelTimer();
  if (app === true) {
    push();
    return;
  }
  var now = Date.now();
  if (firstUnpushedAt === 0) firstUnpushedAt = now;
  var wait = Math.max(0, Math.min(QUIET_MS, firstUnpushedAt + MAX_WAIT_MS - now));
  pushTimer = setTimeout(function () {
    pushTimer = null;
    push();
  }, wait);
}

// --- the device's own keys ------------------------------------------------------------
// Storage belongs to the origin, and the origin includes the port: the device's settings go
// to the host's device.json too, and an origin that lacks one takes it from there at start.
function isDeviceKey(name) {
  return (
    name.indexOf('qv-') === 0 &&
    name.indexOf('qv-desk-') !== 0 &&
    !/^qv-off-.*-(data|base)$/.test(name)
  );
}

function deviceKeys() {
  var s = localStore();
  var out = {};
  if (!s) return out;
  try {
    for (var i = 0; i < s.length; i++) {
      var name = s.key(i);
      if (name !== null && isDeviceKey(name)) out[name] = nativeGetItem.call(s, name);
    }
  } catch (e) {
    /* an unreadable storage mirrors nothing */
  }
  return out;
}

var deviceTimer = null;
var deviceSent = boot && boot.device && typeof boot.device === 'object' ? JSON.stringify(boot.device) : null;
function pushDevice() {
  deviceTimer = null;
  if (!hasToken || !nativeFetch) return;
  var body = JSON.stringify(deviceKeys());
  if (body === deviceSent) return;
  postRoute(DEVICE_ROUTE, body).then(
    function () {
      deviceSent = body;
    },
    function () {
      deviceTimer = setTimeout(pushDevice, BACKOFF_MS[BACKOFF_MS.length - 1]);
    },
  );
}
function scheduleDevice() {
  if (deviceTimer !== null) clearTimeout(deviceTimer);
  deviceTimer = setTimeout(pushDevice, DEVICE_QUIET_MS);
}

(function restoreDevice() {
  var saved = boot && boot.device;
  var s = localStore();
  if (!saved || typeof saved !== 'object' || !s || !nativeSetItem) return;
  for (var name in saved) {
    if (!Object.prototype.hasOwnProperty.call(saved, name) || !isDeviceKey(name)) continue;
    if (typeof saved[name] !== 'string' || readKey(name) !== null) continue;
    try {
      nativeSetItem.call(s, name, saved[name]);
    } catch (e) {
      /* a key that does not fit stays out */
    }
  }
})();

function isLocal(storage) {
  try {
    return storage === window.localStorage;
  } catch (e) {
    return false;
  }
}

if (storageProto && nativeSetItem) {
  storageProto.setItem = function (name, value) {
    var storage = this;
    var args = arguments;
    var key = String(name);
    var result;
    if (key === KEY && isLocal(storage)) {
      result = storeDocument(storage, String(value), function () {
        return nativeSetItem.apply(storage, args);
      });
    } else {
      result = nativeSetItem.apply(storage, args);
    }
    if (key === KEY) {
      pushedText = null;
      schedulePush();
    } else if (isDeviceKey(key) && isLocal(storage)) {
      scheduleDevice();
    }
    return result;
  };
  if (nativeRemoveItem) {
    storageProto.removeItem = function (name) {
      var result = nativeRemoveItem.apply(this, arguments);
      if (isDeviceKey(String(name)) && isLocal(this)) scheduleDevice();
      return result;
    };
  }
  if (nativeClear) {
    storageProto.clear = function () {
      var result = nativeClear.apply(this, arguments);
      if (isLocal(this)) scheduleDevice();
      return result;
    };
  }
}
// A device whose keys the host has not seen yet (or saw otherwise) sends them once.
setTimeout(scheduleDevice, FIRST_PUSH_MS);

window.__quillStatus = function () {
  return { failing: failReason !== '', reason: failReason, damaged: (boot && boot.damaged) || null };
};

window.__quillSnapshot = function () {
  if (!hasToken || !nativeFetch) return Promise.resolve(null);
  var headers = {};
  headers[TOKEN_HEADER] = token;
  return nativeFetch(SNAPSHOT_ROUTE, { headers: headers, cache: 'no-store' }).then(
    function (res) {
      return res.status === 200 ? res.text() : null;
    },
    function () {
      return null;
    },
  );
};

window.__quillPushText = function (text) {
  if (typeof text !== 'string' || text === '') return;
  pushedText = text;
  schedulePush();
};

window.__quillFlush = function () {
  var pageFlush;
  try {
    pageFlush = Promise.resolve(typeof window.__qvFlush === 'function' ? window.__qvFlush() : undefined);
  } catch (e) {
    pageFlush = Promise.resolve();
  }
  return pageFlush
    .then(noop, noop)
    .then(function () {
      cancelTimer();
      return push();
    })
    .then(function () {
      return 'ok';
    });
};

setTimeout(push, FIRST_PUSH_MS);

function pushOnLeave() {
  cancelTimer();
  push();
}
window.addEventListener('pagehide', pushOnLeave);
window.addEventListener('beforeunload', pushOnLeave);
// The program's own window ends with its page: while the host has not answered a save, the
// browser asks before closing, and by the time the user answers the save has landed.
if (app === true) {
  window.addEventListener('beforeunload', function (event) {
    if (unanswered === 0) return;
    event.preventDefault();
    event.returnValue = '';
  });
}

// --- download names of statement PDFs --------------------------------------------------
window.__quillIsPdf = false;
window.__quillPdf = null;

function statementName() {
  var caption = document.querySelector('.qv-stcap.qv-stx');
  if (!caption) return '';
  var title = caption.querySelector('.qv-sx-title');
  if (!title) return '';
  var text = (title.textContent || '').replace(/\s+/g, ' ').trim();
  if (text === '') return '';
  var pieces = text.split(/(?<=\s)-(?=\s)/);
  var name =
    pieces.length > 1 ? pieces.slice(1).join(' - ') : text.replace(/كشف\s*حساب/, '').replace(/[0-9]/g, '');
  name = name
    .replace(/[\\/:*?"<>|]/g, '-')
    .replace(/[\u0000-\u001f]/g, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .replace(/[. ]+$/, '');
  return Array.from(name).slice(0, 90).join('');
}

var nativeCreateObjectURL = window.URL && window.URL.createObjectURL;
if (typeof nativeCreateObjectURL === 'function') {
  window.URL.createObjectURL = function (object) {
    try {
      var isPdf = !!object && object.type === 'application/pdf';
      window.__quillIsPdf = isPdf;
      if (isPdf) {
        var name = statementName();
        window.__quillPdf = name !== '' ? 'كشف حساب - ' + name : null;
      }
    } catch (e) {
      /* naming is a nicety; the download goes on */
    }
    return nativeCreateObjectURL.apply(window.URL, arguments);
  };
}

function nameDownload(link) {
  try {
    if (!link || !window.__quillIsPdf || !window.__quillPdf) return;
    var href = link.getAttribute('href') || '';
    if (!link.hasAttribute('download') && href.indexOf('blob:') !== 0) return;
    link.download = window.__quillPdf + '.pdf';
  } catch (e) {
    /* keep the page's own name */
  }
}

// Downloads click links that are in the page, or detached ones through click()/dispatchEvent().
var anchorProto = window.HTMLAnchorElement ? window.HTMLAnchorElement.prototype : null;
if (anchorProto) {
  var nativeClick = anchorProto.click;
  anchorProto.click = function () {
    nameDownload(this);
    return nativeClick.apply(this, arguments);
  };
  var nativeDispatch = window.EventTarget.prototype.dispatchEvent;
  anchorProto.dispatchEvent = function (event) {
    if (event && event.type === 'click') nameDownload(this);
    return nativeDispatch.apply(this, arguments);
  };
}
document.addEventListener(
  'click',
  function (event) {
    var target = event.target;
    nameDownload(target && target.closest ? target.closest('a') : null);
  },
  true,
);

// --- how downloads and external opens ended (the window tells; see the header) ----------
var folderHandler =
  window.webkit && window.webkit.messageHandlers ? window.webkit.messageHandlers.quillOpenFolder : undefined;
window.__quillOutcomes = !!folderHandler;
var outcomeWaiters = Object.create(null);
var outcomesHeard = Object.create(null);
var OUTCOMES_KEPT = 32;
var heardOrder = [];

window.__quillOutcome = function (outcome) {
  if (!outcome || typeof outcome.uri !== 'string') return;
  var waiters = outcomeWaiters[outcome.uri];
  delete outcomeWaiters[outcome.uri];
  if (waiters) {
    for (var i = 0; i < waiters.length; i++) waiters[i](outcome);
    return;
  }
  // Heard before anyone asked: kept a while for a late question.
  outcomesHeard[outcome.uri] = outcome;
  heardOrder.push(outcome.uri);
  if (heardOrder.length > OUTCOMES_KEPT) delete outcomesHeard[heardOrder.shift()];
};

window.__quillAwaitOutcome = function (uri, ms) {
  return new Promise(function (resolve) {
    if (Object.prototype.hasOwnProperty.call(outcomesHeard, uri)) {
      var heard = outcomesHeard[uri];
      delete outcomesHeard[uri];
      resolve(heard);
      return;
    }
    var done = false;
    var finish = function (value) {
      if (done) return;
      done = true;
      resolve(value);
    };
    (outcomeWaiters[uri] = outcomeWaiters[uri] || []).push(finish);
    setTimeout(function () {
      finish(null);
    }, ms);
  });
};

window.__quillOpenFolder = function () {
  if (folderHandler) folderHandler.postMessage('');
};
