// SPDX-License-Identifier: MIT
// Identifies the files dropped or chosen, in the page; nothing leaves it.
const status = document.getElementById('status');
let orvtype;
try {
  orvtype = await import('../lib/browser.js');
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
let count = 0;
let named = 0;

status.textContent = '';
status.hidden = true;

const hex = (code) => `0x${code.toString(16).toUpperCase().padStart(4, '0')}`;

function cell(row, className, text) {
  const td = row.insertCell();
  td.className = className;
  td.textContent = text;
  return td;
}

function show(file, result, failed) {
  const row = rows.insertRow();
  row.dataset.code = result ? hex(result.code) : '';
  if (!result) row.className = 'unmatched';
  cell(row, 'file', file.name).title = `${file.size.toLocaleString('en')} bytes`;
  cell(row, 'format', result ? result.name : failed ? 'could not be read' : 'not recognised');
  cell(row, result ? 'code' : 'code none', result ? hex(result.code) : '—');
  cell(row, result?.mime ? 'mime' : 'mime none', result?.mime ?? '—');
  count += 1;
  if (result) named += 1;
  summary.textContent = `${count} file${count === 1 ? '' : 's'}, ${named} recognised`;
  results.hidden = false;
}

async function identifyAll(files) {
  for (const file of files) {
    try {
      show(file, orvtype.identify(await file.arrayBuffer()));
    } catch {
      show(file, undefined, true);
    }
  }
  rows.dataset.count = String(count);
}

input.addEventListener('change', () => {
  identifyAll([...input.files]);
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
  identifyAll([...event.dataTransfer.files]);
});

document.getElementById('clear').addEventListener('click', () => {
  rows.replaceChildren();
  count = 0;
  named = 0;
  rows.dataset.count = '0';
  results.hidden = true;
});

document.body.dataset.ready = 'true';
