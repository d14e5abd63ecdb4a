// What the page's browser tests and benchmark share: the built site served
// on 127.0.0.1, headless Chromium with a profile of its own, and the reasons
// to skip (exit status 77) when a piece is missing.
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

export const SKIP = 77;
const here = dirname(fileURLToPath(import.meta.url));
export const webDir = resolve(here, '..');
export const siteDir = resolve(process.env.DORVEL_WEB_SITE || join(webDir, '..', 'build-web'));
// Where the tests leave their screenshots to be looked at: outside the site,
// which `make serve-web` serves and the release zip packs.
export function screenshotDir() {
  const dir = resolve(process.env.DORVEL_SCREENSHOTS || join(tmpdir(), 'dorvel-page-screenshots'));
  mkdirSync(dir, {recursive: true});
  return dir;
}
const chromiumPath = process.env.DORVEL_CHROMIUM || '/usr/bin/chromium';

export function skip(reason) {
  console.log(`SKIP: ${reason}`);
  process.exit(SKIP);
}

// The puppeteer-core of web/node_modules (npm ci), or a skip.
export async function loadPuppeteer() {
  if (!existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (Debian package chromium)`);
  if (!existsSync(join(siteDir, 'index.html')) || !existsSync(join(siteDir, 'dorvel_page.js'))) {
    skip(`no built page in ${siteDir} (make web)`);
  }
  try {
    return (await import('puppeteer-core')).default;
  } catch {
    skip(`no puppeteer-core in ${join(webDir, 'node_modules')} (npm ci in web/)`);
  }
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// A static server of the site on an ephemeral loopback port. bytes counts
// what it has sent, for the page's transfer size.
export async function serveSite() {
  const served = {bytes: 0, paths: []};
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(siteDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(siteDir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const body = readFileSync(file);
    served.bytes += body.length;
    served.paths.push(path);
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store'
    });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {url, served, close: () => new Promise((done) => server.close(done))};
}

// Headless Chromium with a fresh profile, nothing fetched in the background.
export async function launchBrowser(puppeteer) {
  const profile = mkdtempSync(join(tmpdir(), 'dorvel-chromium-'));
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser =
      await puppeteer.launch({executablePath: chromiumPath, headless: true, args, timeout: 60000});
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return browser;
}

// A page on the site (served, or opened from disk) that fails the test on
// any request that leaves it and on any script error; `errors` collects them.
export async function openPage(browser, url, viewport = {
  width: 1200,
  height: 900
}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const target = request.url();
    // A page opened from disk may read its own folder, and nothing else.
    const own = url.startsWith('file://') ? target.startsWith(`file://${siteDir}/`) :
                                            target.startsWith('http://127.0.0.1:');
    if (own || target.startsWith('data:')) {
      request.continue();
    } else {
      errors.push(`request off the site: ${target}`);
      request.abort();
    }
  });
  await page.setViewport(viewport);
  await page.goto(url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.dorvel && window.dorvel.ready);
  await page.evaluate(() => window.dorvel.ready);
  return {page, errors};
}
