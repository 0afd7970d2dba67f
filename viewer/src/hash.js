// The view state in the URL's hash, so that a link or a reload opens the
// same view: #view=NAME&pmi=PID&all=1 (view=fit for the fitted view).
export function readHash() {
  const params = new URLSearchParams(location.hash.replace(/^#/, ''));
  return { view: params.get('view'), pmi: params.get('pmi'), all: params.get('all') === '1' };
}

export function writeHash(viewer) {
  if (!viewer.ready) return;
  const params = new URLSearchParams();
  params.set('view', viewer.activeView ? viewer.activeView.name : 'fit');
  if (viewer.selected) params.set('pmi', viewer.selected.pid);
  if (viewer.showAll) params.set('all', '1');
  const hash = '#' + params.toString();
  if (hash !== location.hash) history.replaceState(null, '', hash);
}
