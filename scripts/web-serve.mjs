// Serves the browser build's page (a folder of static files) and prints its address; with a
// score server's program, also starts a local score server on the next port, told to allow
// the page's origin. Stops both on Ctrl-C.
//   node scripts/web-serve.mjs --root DIR [--host H] [--port N] [--score-server PROGRAM] [--db FILE]
import {spawn} from 'node:child_process';
import {createReadStream, existsSync, mkdirSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {networkInterfaces, homedir} from 'node:os';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
};

// An HTTP server of the files under `root` (nothing outside it), not yet listening.
export function pageServer(root) {
  root = resolve(root);
  return createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (!file.startsWith(root + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Content-Length': statSync(file).size,
      'Cache-Control': 'no-cache',  // a rebuilt page is loaded whole, never half old
    });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();

function main() {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const root = resolve(opt('--root', 'build-web/page'));
  const host = opt('--host', '127.0.0.1');
  const port = Number(opt('--port', '8080'));
  const scoreServer = args.includes('--no-score-server') ? '' : opt('--score-server', '');
  const server = pageServer(root);

  let child = null;
  const stop = () => {
    if (child) child.kill();
    server.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);

  server.listen(port, host, () => {
    const addresses = [];
    if (host === '0.0.0.0') {
      for (const list of Object.values(networkInterfaces()))
        for (const a of list || []) if (a.family === 'IPv4') addresses.push(a.address);
    } else {
      addresses.push(host);
    }
    const origins = addresses.map((a) => `http://${a}:${port}`);
    for (const o of origins) console.log(`Velnor: ${o}/`);
    if (!scoreServer) return;
    const data = join(process.env.XDG_DATA_HOME || join(homedir(), '.local', 'share'), 'velnor');
    mkdirSync(data, {recursive: true});
    const db = opt('--db', join(data, 'scores.db'));
    const scorePort = 8642;  // the port the page's build names
    const listen = host === '0.0.0.0' ? `0.0.0.0:${scorePort}` : `${host}:${scorePort}`;
    const allow = origins.flatMap((o) => ['--allow-origin', o]);
    child = spawn(scoreServer, ['--db', db, '--listen', listen, ...allow], {stdio: ['ignore', 'inherit', 'inherit']});
    child.on('exit', (code) => console.log(`score server ended (${code}); the page plays without it`));
    console.log(`score server on ${listen} (the page finds it on its own host, port ${scorePort})`);
  });
}
