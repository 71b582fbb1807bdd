// Opens Ondrel's HTML reports in headless Chromium, one browser for all of
// them, and checks what a reader would see.
//
//   node check-reports.mjs [--browser PATH] [--screenshots DIR] KIND=FILE...
//
// KIND is one of:
//   page     loads cleanly from a file: URL: nothing requested but the file,
//            no console output, no script error, no dialog, a screenshot
//            that is not blank
//   report   `page`, plus the shape every HTML report has: the four key
//            figures, one inline handler, no script element, the theme
//            button switching the palette and back, and nothing past the
//            1280 px viewport once every collapsible block is open
//   example  `report`, plus the figures, chart and GOP bars of the built-in
//            example trace
//   empty    `report`, plus the empty states of a session with nothing in it
//   hostile  `report`, plus the hostile session's markup shown as text
//   leaky    a page built to break the rules (see data/leaky.html): passes
//            when the checks of `page` catch its outside request, console
//            output, dialog and script error, so they cannot pass silently
//
// Exits 0 when every page passes, 1 otherwise, 2 on a usage error.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { inflateSync } from 'node:zlib';

import puppeteer from 'puppeteer-core';

const PALETTE = {
  dark: {
    '--bg': '#0d1015', '--card': '#151a22', '--panel': '#0f141c', '--border': '#273040',
    '--text': '#eef2f7', '--muted': '#95a2b8', '--accent': '#38bdf8', '--ok': '#34d399',
    '--warn': '#fbbf24', '--err': '#f87171',
  },
  light: {
    '--bg': '#f4f6fa', '--card': '#ffffff', '--panel': '#eef2f7', '--border': '#d4dce6',
    '--text': '#141a22', '--muted': '#5c6b7e', '--accent': '#0284c7', '--ok': '#059669',
    '--warn': '#d97706', '--err': '#dc2626',
  },
};
const KPI_LABELS = ['Video Spec', 'Transport', 'RTP Loss / Jitter', 'Startup TTFF / IDR'];
const HOSTILE = '<script>alert("x")</script> it\'s & \ufffd\ufffd end';
const TITLE_PREFIX = 'Ondrel Report \u2014 ';

function rgb(hex) {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}

function usage(message) {
  console.error(`check-reports: ${message}`);
  console.error('usage: node check-reports.mjs [--browser PATH] [--screenshots DIR] KIND=FILE...');
  process.exit(2);
}

function parseArguments(argv) {
  const options = { browser: '/usr/bin/chromium', screenshots: null, pages: [] };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--browser' || arg === '--screenshots') {
      if (i + 1 >= argv.length) usage(`${arg} needs a value`);
      options[arg.slice(2)] = argv[++i];
      continue;
    }
    const at = arg.indexOf('=');
    const kind = at > 0 ? arg.slice(0, at) : '';
    if (!(kind in CHECKS)) usage(`not KIND=FILE with a known kind: ${arg}`);
    options.pages.push({ kind, file: path.resolve(arg.slice(at + 1)) });
  }
  if (options.pages.length === 0) usage('no page to check');
  return options;
}

// Collects failed expectations instead of stopping at the first one, so one
// run tells everything that is wrong with a page.
class Expectations {
  constructor() {
    this.failures = [];
    this.count = 0;
  }
  that(condition, message) {
    ++this.count;
    if (!condition) this.failures.push(message);
  }
  equal(actual, expected, what) {
    this.that(
      JSON.stringify(actual) === JSON.stringify(expected),
      `${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

// The page's theme as the browser computes it.
async function themeState(page) {
  return page.evaluate((names) => {
    const root = document.documentElement;
    const style = getComputedStyle(root);
    const card = document.querySelector('.card');
    return {
      light: root.classList.contains('light'),
      properties: Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()])),
      body: getComputedStyle(document.body).backgroundColor,
      text: getComputedStyle(document.body).color,
      card: card ? getComputedStyle(card).backgroundColor : null,
    };
  }, Object.keys(PALETTE.dark));
}

function expectTheme(expect, state, name) {
  const palette = PALETTE[name];
  expect.equal(state.light, name === 'light', `root element has class light (${name})`);
  expect.equal(state.properties, palette, `palette properties (${name})`);
  expect.equal(state.body, rgb(palette['--bg']), `body background (${name})`);
  expect.equal(state.text, rgb(palette['--text']), `body text colour (${name})`);
  expect.equal(state.card, rgb(palette['--card']), `card background (${name})`);
}

// Decodes an 8-bit RGB or RGBA PNG, as Chromium writes screenshots, and
// measures how much of it differs from its top-left pixel.
function screenshotStats(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const [depth, colourType, , , interlace] = png.subarray(24, 29);
  if (depth !== 8 || (colourType !== 2 && colourType !== 6) || interlace !== 0) {
    throw new Error(`unexpected PNG format: depth ${depth}, colour type ${colourType}`);
  }
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') {
      idat.push(png.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const channels = colourType === 6 ? 4 : 3;
  const stride = width * channels;
  let previous = new Uint8Array(stride);
  const colours = new Set();
  let differing = 0;
  let corner = null;
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (line[i] + predicted) & 255;
    }
    corner ??= [row[0], row[1], row[2]];
    for (let i = 0; i < stride; i += channels) {
      if (row[i] !== corner[0] || row[i + 1] !== corner[1] || row[i + 2] !== corner[2]) {
        ++differing;
      }
      if (colours.size < 4096) colours.add((row[i] << 16) | (row[i + 1] << 8) | row[i + 2]);
    }
    previous = row;
  }
  return {
    width,
    height,
    corner: `rgb(${corner.join(', ')})`,
    differing: differing / (width * height),
    colours: colours.size,
  };
}

async function checkScreenshot(context) {
  const { page, expect, shotBase } = context;
  const png = Buffer.from(await page.screenshot({ fullPage: true, type: 'png' }));
  if (shotBase) writeFileSync(`${shotBase}.png`, png);
  const stats = screenshotStats(png);
  const shown = await page.evaluate(() => ({
    width: document.documentElement.clientWidth,
    height: document.documentElement.scrollHeight,
    background: getComputedStyle(document.body).backgroundColor,
  }));
  expect.equal([stats.width, stats.height], [shown.width, shown.height],
    'screenshot covers the whole page');
  // A page without a background of its own shows the browser's white.
  const background = shown.background === 'rgba(0, 0, 0, 0)' ? 'rgb(255, 255, 255)' : shown.background;
  expect.equal(stats.corner, background, 'screenshot corner shows the page background');
  expect.that(stats.differing > 0.02 && stats.colours >= 16,
    `screenshot is blank: ${(stats.differing * 100).toFixed(2)}% of pixels differ ` +
    `from the corner, ${stats.colours} colours`);
}

async function checkPage(context) {
  const { page, expect, events } = context;
  await checkScreenshot(context);
  const overflow = await page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect.equal(overflow, 0, 'horizontal overflow in px');
  expect.equal(events.outside, [], 'requests for anything but the file itself');
  expect.equal(events.failed, [], 'failed requests');
  expect.equal(events.console, [], 'console messages');
  expect.equal(events.errors, [], 'script errors');
  expect.equal(events.dialogs, [], 'dialogs opened');
}

// The listeners `checkPage` relies on, proven on a page that trips each one.
async function checkCaught(context) {
  const inner = new Expectations();
  await checkPage({ ...context, expect: inner });
  const events = ['requests for anything but the file itself', 'console messages',
    'script errors', 'dialogs opened'];
  for (const event of events) {
    context.expect.that(inner.failures.some((f) => f.startsWith(`${event}:`)),
      `${event} were not caught`);
  }
}

async function checkReport(context) {
  const { page, expect } = context;
  const shape = await page.evaluate(() => {
    const handlers = [];
    for (const element of document.querySelectorAll('*')) {
      for (const attribute of element.attributes) {
        if (attribute.name.startsWith('on')) {
          handlers.push(`${element.localName}.${element.className} ${attribute.name}`);
        }
      }
    }
    const kpis = [...document.querySelectorAll('.kpis > .kpi')];
    const tops = new Set(kpis.map((k) => Math.round(k.getBoundingClientRect().top)));
    return {
      title: document.title,
      handlers,
      scripts: document.querySelectorAll('script').length,
      external: document.querySelectorAll('[src], [href], link, iframe, object, embed, base').length,
      labels: kpis.map((k) => k.querySelector('.lbl')?.textContent ?? null),
      values: kpis.map((k) => k.querySelector('.val')?.textContent ?? ''),
      kpiRows: tops.size,
      headline: document.querySelector('h1')?.textContent ?? '',
    };
  });
  expect.that(shape.title.startsWith(TITLE_PREFIX), `page title: ${JSON.stringify(shape.title)}`);
  expect.equal(shape.handlers, ['button.btn onclick'], 'inline handlers in the DOM');
  expect.equal(shape.scripts, 0, 'script elements');
  expect.equal(shape.external, 0, 'elements that could load something');
  expect.equal(shape.labels, KPI_LABELS, 'key figure labels');
  expect.equal(shape.kpiRows, 1, 'rows the four key figures take');
  expect.that(shape.headline.length > 0, 'the headline is not empty');
  context.shape = shape;

  expectTheme(expect, await themeState(page), 'dark');
  await page.click('button.btn');
  expectTheme(expect, await themeState(page), 'light');
  await page.click('button.btn');
  expectTheme(expect, await themeState(page), 'dark');
}

// With every collapsible block open (the Markdown summary has long lines),
// the page keeps to the viewport: long text scrolls inside its own box.
async function checkOpenedBlocksStayInside(context) {
  const { page, expect, shotBase } = context;
  const outside = await page.evaluate(() => {
    for (const details of document.querySelectorAll('details')) details.open = true;
    const width = document.documentElement.clientWidth;
    // An element a scrolling ancestor clips is not past the viewport.
    const clipped = (element) => {
      for (let at = element.parentElement; at; at = at.parentElement) {
        if (getComputedStyle(at).overflowX !== 'visible') return true;
      }
      return false;
    };
    return [...document.body.querySelectorAll('*')]
      .filter((e) => {
        const box = e.getBoundingClientRect();
        return (box.left < -0.5 || box.right > width + 0.5) && !clipped(e);
      })
      .map((e) => `${e.localName}${e.className ? '.' + e.className : ''}`)
      .slice(0, 10);
  });
  expect.equal(outside, [], 'elements past the viewport with every block open');
  const overflow = await page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect.equal(overflow, 0, 'horizontal overflow in px with every block open');
  if (shotBase) {
    await page.evaluate(() => document.querySelector('.wrap > section:last-child details')?.scrollIntoView());
    writeFileSync(`${shotBase}-opened.png`, await page.screenshot({ type: 'png' }));
  }
}

// The kind, and so the colour, of frame l of the example trace: an IDR every
// 25 frames, B on every third frame except the lost P frames 14 and 15, and
// frames 14 to 24 red for local loss and the cascade up to the next IDR.
function exampleBarColour(l) {
  if (l >= 14 && l <= 24) return ['#f87171', l % 3 === 2 && l !== 14 ? 'B' : 'P'];
  if (l % 25 === 0) return ['#f59e0b', 'IDR'];
  if (l % 3 === 2) return ['#a78bfa', 'B'];
  return ['#38bdf8', 'P'];
}

async function checkExample(context) {
  const { page, expect } = context;
  expect.equal(context.shape.values, [
    'H264 \u00b7 1920\u00d71080 \u00b7 High@L4.0 \u00b7 25.0 fps',
    'RTP/AVP/TCP (interleaved 0-1)',
    '0.97% \u00b7 28.4 ms',
    '89 ms / 142 ms',
  ], 'key figures');
  const charts = await page.evaluate(() => {
    const svgs = [...document.querySelectorAll('svg')];
    // The drawing area, inside the chart's border.
    const box = (e) => ({ width: e.clientWidth, height: e.clientHeight });
    const [scope, strip] = svgs;
    return {
      count: svgs.length,
      scopeBox: scope && box(scope),
      lines: scope ? [...scope.querySelectorAll('polyline')].map((p) => ({
        stroke: getComputedStyle(p).stroke,
        points: p.points.numberOfItems,
        length: p.getTotalLength(),
      })) : [],
      losses: scope ? [...scope.querySelectorAll('line')].map((l) => ({
        x: l.x1.baseVal.value,
        stroke: getComputedStyle(l).stroke,
        title: l.querySelector('title')?.textContent,
      })) : [],
      caption: scope?.querySelector('text')?.textContent,
      stripBox: strip && box(strip),
      bars: strip ? [...strip.querySelectorAll('rect')].map((r) => ({
        fill: getComputedStyle(r).fill,
        title: r.querySelector('title')?.textContent ?? '',
        height: r.getBoundingClientRect().height,
      })) : [],
      badges: [...document.querySelectorAll('.badge')].map((b) => ({
        severity: b.classList[1],
        colour: getComputedStyle(b).color,
      })),
      transcript: document.querySelectorAll('details > summary > code').length,
    };
  });
  expect.equal(charts.count, 2, 'SVG charts');
  expect.equal(charts.scopeBox?.height, 130, 'telemetry chart height');
  expect.that(charts.scopeBox?.width > 900, `telemetry chart width ${charts.scopeBox?.width}`);
  expect.equal(charts.lines.map((l) => [l.stroke, l.points]),
    [[rgb('#38bdf8'), 50], [rgb('#fbbf24'), 50]], 'bitrate and jitter lines');
  expect.that(charts.lines.every((l) => l.length > 900), 'the lines are drawn across the chart');
  expect.equal(charts.losses.map((l) => [Number(l.x.toFixed(1)), l.stroke, l.title]), [
    [259.4, rgb('#f87171'), 'Lost 3 pkts at +650ms'],
    [278.6, rgb('#f87171'), 'Lost 3 pkts at +700ms'],
  ], 'loss markers');
  expect.equal(charts.caption,
    'Peak 5184 kbps (cyan) \u00b7 Jitter 28.2 ms (amber) \u00b7 Loss spikes (red)',
    'chart caption');
  expect.equal(charts.stripBox?.height, 140, 'GOP strip height');
  expect.equal(charts.bars.length, 64, 'GOP bars');
  charts.bars.forEach((bar, l) => {
    const [colour, label] = exampleBarColour(l);
    expect.equal(bar.fill, rgb(colour), `colour of bar ${l}`);
    expect.that(bar.title.startsWith(`#${l} ${label} `), `title of bar ${l}: ${bar.title}`);
    expect.that(bar.height > 0, `bar ${l} is drawn`);
  });
  const badgeColour = { Error: '--err', Warning: '--warn', Info: '--accent', Ok: '--accent' };
  expect.that(charts.badges.length > 0, 'findings have badges');
  for (const badge of charts.badges) {
    const property = badgeColour[badge.severity];
    expect.equal(property && badge.colour, property && rgb(PALETTE.dark[property]),
      `colour of a ${badge.severity} badge`);
  }
  expect.that(charts.transcript > 0, 'the transcript has messages');
}

async function checkEmpty(context) {
  const { page, expect } = context;
  expect.equal(context.shape.values[3], '\u2014 / \u2014', 'startup figure');
  const empty = await page.evaluate(() => ({
    svgs: document.querySelectorAll('svg').length,
    // The first card's muted paragraph is the root cause, not an empty state.
    muted: [...document.querySelectorAll('.card:not(:first-child) > p')]
      .filter((p) => p.style.color)
      .map((p) => [p.textContent, getComputedStyle(p).color]),
    findings: [...document.querySelectorAll('table')[0]?.tBodies[0]?.rows ?? []]
      .map((r) => [r.cells.length, r.cells[0].colSpan, r.cells[0].textContent]),
    handshake: document.querySelectorAll('table')[1]?.tBodies[0]?.rows.length,
  }));
  expect.equal(empty.svgs, 0, 'charts');
  const muted = rgb(PALETTE.dark['--muted']);
  expect.equal(empty.muted, [
    ['No RTP telemetry samples captured.', muted],
    ['No video access units captured.', muted],
    ['No RTSP messages captured.', muted],
  ], 'empty-state texts');
  expect.equal(empty.findings,
    [[1, 4, 'No protocol, transport, RTP, or codec faults detected.']], 'findings rows');
  expect.equal(empty.handshake, 0, 'handshake rows');
}

async function checkHostile(context) {
  const { page, expect } = context;
  expect.equal(context.shape.title, TITLE_PREFIX + HOSTILE, 'page title');
  expect.equal(context.shape.values[1], HOSTILE, 'transport figure');
  const texts = await page.evaluate(() => ({
    findings: [...document.querySelectorAll('table')[0]?.tBodies[0]?.rows ?? []]
      .map((r) => r.cells[1]?.querySelector('strong')?.textContent),
    transcript: document.querySelector('details > pre')?.textContent,
    handshake: document.querySelectorAll('table')[1]?.tBodies[0]?.rows[0]?.cells[3]?.textContent,
    comparison: document.body.textContent.includes('A/B Comparison vs Baseline A'),
  }));
  expect.that(texts.findings.includes(HOSTILE), 'a finding titled with the hostile text');
  expect.equal(texts.transcript, HOSTILE, 'transcript message');
  expect.equal(texts.handshake, HOSTILE, 'handshake summary');
  expect.that(texts.comparison, 'the comparison section is there');
}

const CHECKS = {
  page: [checkPage],
  report: [checkPage, checkReport, checkOpenedBlocksStayInside],
  example: [checkPage, checkReport, checkExample, checkOpenedBlocksStayInside],
  empty: [checkPage, checkReport, checkEmpty, checkOpenedBlocksStayInside],
  hostile: [checkPage, checkReport, checkHostile, checkOpenedBlocksStayInside],
  leaky: [checkCaught],
};

async function open(browser, file) {
  const page = await browser.newPage();
  const url = pathToFileURL(file).href;
  const events = { outside: [], failed: [], console: [], errors: [], dialogs: [] };
  page.on('console', (m) => events.console.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => events.errors.push(String(e)));
  page.on('dialog', (d) => {
    events.dialogs.push(`${d.type()}: ${d.message()}`);
    d.dismiss().catch(() => {});
  });
  page.on('requestfailed', (r) => {
    if (r.url() === url) events.failed.push(`${r.url()}: ${r.failure()?.errorText}`);
  });
  // Anything but the file itself is refused before it leaves the browser.
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() === url) {
      r.continue();
    } else {
      events.outside.push(r.url());
      r.abort();
    }
  });
  await page.goto(url, { waitUntil: 'load', timeout: 20000 });
  return { page, events };
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  if (options.screenshots) mkdirSync(options.screenshots, { recursive: true });
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
    '--hide-scrollbars', '--force-color-profile=srgb',
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: options.browser,
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 900, deviceScaleFactor: 1 },
  });
  let failed = 0;
  try {
    const names = new Set();
    for (const { kind, file } of options.pages) {
      const expect = new Expectations();
      // Screenshots are named after the page's file, numbered when two share a name.
      const stem = path.basename(file).replace(/\.[^.]*$/, '');
      let name = stem;
      for (let n = 2; names.has(name); ++n) name = `${stem}-${n}`;
      names.add(name);
      const shotBase = options.screenshots && path.join(options.screenshots, name);
      try {
        if (!existsSync(file)) throw new Error(`no such file: ${file}`);
        const { page, events } = await open(browser, file);
        const context = { page, events, expect, shotBase };
        for (const check of CHECKS[kind]) await check(context);
        await page.close();
      } catch (error) {
        expect.that(false, `stopped: ${error?.message ?? error}`);
      }
      if (expect.failures.length === 0) {
        console.log(`ok ${kind} ${file} (${expect.count} checks)`);
      } else {
        ++failed;
        console.log(`FAIL ${kind} ${file}`);
        for (const failure of expect.failures) console.log(`  - ${failure}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`browser: ${options.pages.length - failed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

process.exitCode = await main();
