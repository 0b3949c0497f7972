// The game kept for offline play: registers the service worker (tovan-worker.js) and takes a new
// build before the game starts. A page that is not a secure context (plain HTTP to another
// machine) has no worker: the game plays all the same, only not offline.
// window.tovan.offline tells how things stand: state is 'unavailable' (no worker here),
// 'installing' (the first download is being kept), 'ready' (this page was served by the worker,
// build `version`), 'updating' (this page reloads into a newer build) or 'failed' (`error`).
'use strict';

(function () {
  const offline = { state: 'unavailable', version: null, error: null };
  window.tovan.offline = offline;
  const workers = navigator.serviceWorker;
  if (!workers) return;

  const say = (line) => {
    window.tovan.log.push(line);
    console.log(line);
  };
  const loadedByWorker = !!workers.controller;

  function ask(worker, message) {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => resolve(event.data);
      worker.postMessage(message, [channel.port2]);
    });
  }
  async function served() {
    offline.version = (await ask(workers.controller, { type: 'version' })).version;
    offline.state = 'ready';
    say('Page: Tovan is kept for offline play (build ' + offline.version + ')');
  }

  // Before the game starts (its files loaded, nothing more asked of the old build), a newer
  // build that waits is taken if no other tab of the game is open: the page then reloads into
  // it instead of starting this one. Never longer than a few seconds: a worker that does not
  // answer holds no game back.
  let registered;
  const registering = new Promise((resolve) => { registered = resolve; });
  window.Module.preRun.push(() => {
    window.Module.addRunDependency('tovan-offline');
    const release = () => window.Module.removeRunDependency('tovan-offline');
    const bound = setTimeout(release, 5000);
    registering.then((registration) => takeOver(registration && registration.waiting))
      .then((taken) => {
        if (taken) return;
        clearTimeout(bound);
        release();
      });
  });

  async function takeOver(worker) {
    if (!worker || !loadedByWorker || window.tovan.started) return false;
    const answer = await ask(worker, { type: 'take-over' });
    if (!answer.taken) {
      say('Page: a new build of Tovan waits until its ' + answer.windows +
        ' open tabs are closed');
      return false;
    }
    return true;
  }

  workers.addEventListener('message', (event) => {
    if (event.data && event.data.type === 'not-kept') {
      if (!workers.controller) offline.state = 'failed';
      offline.error = event.data.error;
      say('Page: the game could not be kept for offline play: ' + offline.error);
    }
  });
  workers.startMessages();

  workers.addEventListener('controllerchange', () => {
    if (loadedByWorker) {
      offline.state = 'updating';
      say('Page: a new build of Tovan is here; loading it');
      location.reload();
    } else {
      served();  // the first install took this page over
    }
  });

  if (loadedByWorker) served();
  else offline.state = 'installing';
  workers.register('tovan-worker.js', { scope: './' }).then((registration) => {
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!loadedByWorker) offline.state = 'installing';
      worker.addEventListener('statechange', () => {
        if (worker.state === 'redundant' && !workers.controller) offline.state = 'failed';
      });
    });
    registered(registration);
  }).catch((error) => {
    if (!loadedByWorker) offline.state = 'failed';
    offline.error = String(error);
    say('Page: the game cannot be kept for offline play: ' + error);
    registered(null);
  });
})();
