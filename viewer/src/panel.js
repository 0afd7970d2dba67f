// The side panel: saved views, the PMI as a list by group with search, the
// section tool and the page's own buttons. Every model string goes in as
// text, never as markup.

function element(tag, properties = {}, children = []) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(properties)) {
    if (key === 'dataset') Object.assign(node.dataset, value);
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else node[key] = value;
  }
  node.append(...children);
  return node;
}

function viewButtons(viewer, actions) {
  const views = document.getElementById('views');
  views.append(element('button', { textContent: 'Fit all', dataset: { view: 'fit' }, onclick: () => actions.fitView() }));
  for (const view of viewer.views) {
    views.append(element('button', {
      textContent: view.name, dataset: { view: view.name }, onclick: () => actions.selectView(view.name),
    }));
  }
  const all = element('input', { type: 'checkbox', id: 'show-all', onchange: (e) => actions.setShowAll(e.target.checked) });
  views.append(element('label', { className: 'option', title: 'A' }, [all, ' Show every annotation']));
}

// The text a search matches an annotation by: its name, PID and texts.
function searchText(entry) {
  const texts = entry.labels.map((l) => l.entry.text).join(' ');
  return `${entry.node.userData.name ?? entry.node.name} ${entry.pid ?? ''} ${texts}`.toLowerCase();
}

function pmiList(viewer, actions) {
  const groups = document.getElementById('groups');
  if (viewer.groups.size === 0) {
    groups.append(element('div', { className: 'empty', textContent: 'none' }));
    return;
  }
  const search = element('input', {
    type: 'search', id: 'pmi-search', placeholder: 'Search names and texts',
    oninput: () => filterList(viewer, search.value),
  });
  groups.append(search);
  const byGroup = new Map();
  for (const entry of viewer.pmiNodes) {
    let group = null;
    for (let node = entry.node.parent; node && !group; node = node.parent) {
      if (viewer.groups.has(node.id)) group = node.id;
    }
    if (!byGroup.has(group)) byGroup.set(group, []);
    byGroup.get(group).push(entry);
  }
  for (const group of viewer.groups.values()) {
    const box = element('input', {
      type: 'checkbox', checked: group.node.visible, dataset: { group: String(group.id) },
      onchange: (e) => actions.setGroupVisible(group.id, e.target.checked),
    });
    groups.append(element('label', { className: 'group', style: `padding-left: ${group.depth * 14}px` },
      [box, ` ${group.name} (${group.count})`]));
    for (const entry of byGroup.get(group.id) ?? []) {
      const show = element('input', {
        type: 'checkbox', checked: true, title: 'Show or hide',
        onchange: (e) => entry.pid && actions.setPmiVisible(entry.pid, e.target.checked),
      });
      const name = element('button', {
        className: 'pmi-name', textContent: entry.node.userData.name ?? entry.node.name,
        title: entry.pid ?? '', disabled: !entry.pid, onclick: () => actions.selectPmi(entry.pid),
      });
      const row = element('div', { className: 'pmi', style: `padding-left: ${(group.depth + 1) * 14}px` }, [show, name]);
      row.dataset.pid = entry.pid ?? '';
      entry.row = row;
      entry.search = searchText(entry);
      entry.showBox = show;
      groups.append(row);
    }
  }
}

function filterList(viewer, query) {
  const words = query.toLowerCase().split(/\s+/).filter(Boolean);
  for (const entry of viewer.pmiNodes) {
    if (entry.row) entry.row.hidden = !words.every((w) => entry.search.includes(w));
  }
}

// Axis planes, a free plane square to the view or through a picked face,
// the slider that moves the plane along its normal and the side it keeps.
function sectionTool(actions) {
  const side = document.getElementById('section');
  const choices = [['', 'No section'], ['x', 'Across X'], ['y', 'Across Y'], ['z', 'Across Z'],
    ['view', 'Square to the view'], ['face', 'Through a picked face']];
  const kind = element('select', { id: 'section-axis' },
    choices.map(([value, textContent]) => element('option', { value, textContent })));
  const at = element('input', { type: 'range', id: 'section-at', min: 0, max: 1000, value: 500 });
  const flip = element('input', { type: 'checkbox', id: 'section-flip' });
  const hint = element('div', { id: 'section-hint', className: 'hint' });
  const slider = (place) => { at.value = String(Math.round(place * 1000)); };
  // The kind of plane the slider moves: an axis, or the free plane once placed.
  let moving = null;
  const choose = () => {
    hint.textContent = '';
    actions.pickSection(false, null);
    if (kind.value === 'view') {
      slider(actions.sectionFromView(flip.checked));
      moving = 'free';
    } else if (kind.value === 'face') {
      moving = null;
      actions.setSection(null);
      hint.textContent = 'Click a face: the plane goes through that point, square to the face.';
      actions.pickSection(flip.checked, (place) => { slider(place); moving = 'free'; hint.textContent = ''; });
    } else {
      moving = kind.value || null;
      actions.setSection(moving, Number(at.value) / 1000, flip.checked);
    }
  };
  const move = () => { if (moving) actions.setSection(moving, Number(at.value) / 1000, flip.checked); };
  kind.addEventListener('change', choose);
  at.addEventListener('input', move);
  flip.addEventListener('change', move);
  side.append(kind, at, element('label', { className: 'option' }, [flip, ' Keep the other side']), hint);
}

function tools(actions) {
  const side = document.getElementById('tools');
  side.append(
    element('button', { id: 'measure', textContent: 'Measure distance', title: 'M', onclick: () => actions.setMeasuring() }),
    element('div', { id: 'measure-result' }),
    element('button', { id: 'save-png', textContent: 'Save PNG', onclick: () => actions.savePng() }),
    element('button', { id: 'dark', textContent: 'Dark background', onclick: () => actions.setDark(!document.body.classList.contains('dark')) }),
  );
}

export function buildPanel(viewer, title, actions) {
  document.title = title;
  document.getElementById('title').textContent = title;
  viewButtons(viewer, actions);
  pmiList(viewer, actions);
  sectionTool(actions);
  tools(actions);
}

export function markActiveView(viewer) {
  const name = viewer.activeView ? viewer.activeView.name : 'fit';
  for (const button of document.querySelectorAll('#views button')) {
    button.classList.toggle('active', button.dataset.view === name);
  }
}

export function refreshPmiList(viewer) {
  const all = document.getElementById('show-all');
  if (all) all.checked = viewer.showAll;
  for (const entry of viewer.pmiNodes) {
    if (!entry.row) continue;
    let shown = true;
    for (let node = entry.node; node; node = node.parent) shown = shown && node.visible;
    entry.row.classList.toggle('out', !shown);
    entry.row.classList.toggle('selected', viewer.selected?.pid === entry.pid);
    entry.showBox.checked = !viewer.hiddenPids.has(entry.pid);
  }
}
