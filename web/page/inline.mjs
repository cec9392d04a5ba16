// Puts the page's own stylesheet and scripts into index.html and deletes their files, so they come
// with the page's first response instead of each costing a request of its own: on a slow network
// they then arrive while the game's code is still on its way, instead of sharing its bandwidth.
// Each `<link rel="stylesheet" href="F">` and `<script [async] src="F"></script>` naming a file in
// OUT_DIR becomes an inline <style> or <script> with that file's text, in the same place.
//   node inline.mjs OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

const out = process.argv[2];
if (!out) {
  console.error('usage: node inline.mjs OUT_DIR');
  process.exit(2);
}
const page = path.join(out, 'index.html');
const inlined = new Set();

function textOf(name, closing) {
  if (!/^[\w.-]+$/.test(name)) throw new Error(`${page}: ${name} is not a file of the page's folder`);
  const text = fs.readFileSync(path.join(out, name), 'utf8');
  // Inside <script> and <style> the HTML parser ends the element at its closing tag, and a
  // comment opener in a script changes how it looks for that tag.
  const unsafe = new RegExp(`</${closing}|<!--`, 'i').exec(text);
  if (unsafe) throw new Error(`${path.join(out, name)}: holds "${unsafe[0]}", which cannot stand inside <${closing}>`);
  inlined.add(name);
  return text.endsWith('\n') ? text : text + '\n';
}

let html = fs.readFileSync(page, 'utf8');
html = html.replace(/<link rel="stylesheet" href="([^"]+)">/g, (_, name) => `<style>\n${textOf(name, 'style')}</style>`);
html = html.replace(/<script (?:async )?src="([^"]+)"><\/script>/g, (_, name) => `<script>\n${textOf(name, 'script')}</script>`);
fs.writeFileSync(page, html);
for (const name of inlined) fs.rmSync(path.join(out, name));
console.log(`inline.mjs: ${[...inlined].join(', ')} now inside index.html`);
