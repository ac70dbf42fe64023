// SPDX-License-Identifier: MIT
// Describes the files dropped or chosen, in the page; nothing leaves it. Each
// file is read in slices, only where the library looks, so its size does not
// matter.
const status = document.getElementById('status');
let orvtype;
try {
  orvtype = await import('../lib/browser.js');
  await orvtype.load();
} catch (error) {
  status.textContent = `The WebAssembly module could not be loaded: ${error.message}`;
  status.classList.add('error');
  throw error;
}

const drop = document.getElementById('drop');
const input = document.getElementById('files');
const results = document.getElementById('results');
const rows = document.getElementById('rows');
const summary = document.getElementById('summary');
// Named by a format (of the built-in list, the table beyond it, or a NAPLPS
// picture), as against text, data or an empty file.
const RECOGNISED = new Set(['family', 'table', 'naplps']);
let count = 0;
let recognised = 0;

document.getElementById('version').textContent = `library ${orvtype.libraryVersion}`;
status.textContent = '';
status.hidden = true;

const NO_MATCH = 0xffff;
const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

function cell(row, className, text) {
  const td = row.insertCell();
  td.className = className;
  td.textContent = text;
  return td;
}

function show(file, description) {
  const row = rows.insertRow();
  const matched = description !== undefined && description.code !== NO_MATCH;
  row.dataset.code = matched ? hex(description.code) : '';
  row.dataset.origin = description?.origin ?? '';
  if (!RECOGNISED.has(description?.origin)) row.className = 'unmatched';
  cell(row, 'file', file.name).title = `${file.size.toLocaleString('en')} bytes`;
  cell(row, 'format', description?.label ?? 'could not be read').title = description?.reason ?? '';
  cell(row, description?.format ? 'id' : 'id none', description?.format ?? '—');
  // 0xFFFF (nothing matched: an empty file, for one) is shown as the tool shows it.
  cell(row, matched ? 'code' : 'code none', description ? hex(description.code) : '—');
  cell(row, description ? 'mime' : 'mime none', description?.mediaType ?? '—');
  const extensions = description?.extensions ?? [];
  cell(row, extensions.length > 0 ? 'ext' : 'ext none', extensions.join(', ') || '—').title =
    description ? `${description.strength} evidence` : '';
  count += 1;
  if (RECOGNISED.has(description?.origin)) recognised += 1;
  summary.textContent = `${count} file${count === 1 ? '' : 's'}, ${recognised} recognised`;
  results.hidden = false;
}

async function describeAll(files) {
  for (const file of files) {
    let description;
    try {
      description = await orvtype.describeFile(file);
    } catch {
      description = undefined;
    }
    show(file, description);
  }
  rows.dataset.count = String(count);
}

input.addEventListener('change', () => {
  describeAll([...input.files]);
  input.value = '';
});

for (const type of ['dragenter', 'dragover']) {
  drop.addEventListener(type, (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
}
for (const type of ['dragleave', 'drop']) {
  drop.addEventListener(type, () => drop.classList.remove('over'));
}
// A file dropped beside the zone would otherwise replace the page.
for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  describeAll([...event.dataTransfer.files]);
});

document.getElementById('clear').addEventListener('click', () => {
  rows.replaceChildren();
  count = 0;
  recognised = 0;
  rows.dataset.count = '0';
  results.hidden = true;
});

document.body.dataset.ready = 'true';
