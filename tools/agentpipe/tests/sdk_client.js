// The official MCP client over agentpipe.exe, for the Python driver.
// usage: node sdk_client.js <client dir> <mode> <wine-exec> <agentpipe.exe> [agentpipe args...]
// Prints one JSON line per step; exits 1 with the error on stderr when a step fails.
'use strict';
const path = require('path');
const { createRequire } = require('module');

const [clientDir, mode, wineExec, exe, ...pipeArgs] = process.argv.slice(2);
const need = createRequire(path.join(clientDir, 'package.json'));
const { Client } = need('@modelcontextprotocol/sdk/client/index.js');
const { StdioClientTransport } = need('@modelcontextprotocol/sdk/client/stdio.js');

const say = (step, value) => process.stdout.write(JSON.stringify({ step, value }) + '\n');

async function main() {
  const transport = new StdioClientTransport({
    command: wineExec, args: [exe, ...pipeArgs], env: process.env, stderr: 'inherit',
  });
  const client = new Client({ name: 'tolvar-tests', version: '1.0.0' });
  await client.connect(transport);
  say('connected', client.getServerVersion());
  if (mode === 'cancel') {
    // A request aborted while the server holds it: the client posts
    // notifications/cancelled and gives up on its own.
    const abort = new AbortController();
    setTimeout(() => abort.abort('tests'), 500);
    const started = Date.now();
    try {
      await client.callTool({ name: 'hold', arguments: {} }, undefined, { signal: abort.signal });
      say('answered', null);
    } catch (e) {
      say('aborted', { ms: Date.now() - started });
    }
  } else if (mode === 'session') {
    await client.ping();
    say('ping', true);
    const tools = await client.listTools();
    say('tools', tools.tools.map((t) => t.name));
    const found = await client.callTool({ name: 'search_files', arguments: { q: 'LongFileName', fields: 'path' } });
    say('search', found);
  } else {
    throw new Error('unknown mode ' + mode);
  }
  await client.close();
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write('sdk_client: ' + (e && e.stack || e) + '\n');
  process.exit(1);
});
