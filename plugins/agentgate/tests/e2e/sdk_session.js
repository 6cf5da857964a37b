// The official MCP client over Streamable HTTP against tolvar.exe, for the
// Python case: connect (initialize, notifications/initialized and the probe
// of GET /mcp), list the tools (the client compiles every outputSchema),
// call get_stats and a star query, list the resources, read the table of contents, ping.
// usage: node sdk_session.js <client dir> <url> <token>
// Prints one JSON line per step; exits 1 with the error on stderr.
'use strict';
const path = require('path');
const { createRequire } = require('module');

const [clientDir, url, token] = process.argv.slice(2);
const need = createRequire(path.join(clientDir, 'package.json'));
const { Client } = need('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = need('@modelcontextprotocol/sdk/client/streamableHttp.js');

const say = (step, value) => process.stdout.write(JSON.stringify({ step, value }) + '\n');

async function main() {
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { 'X-Token': token } },
  });
  const client = new Client({ name: 'tolvar-tests', version: '1.0.0' });
  await client.connect(transport);
  say('connected', { server: client.getServerVersion(), version: transport.protocolVersion,
    capabilities: client.getServerCapabilities(), instructions: client.getInstructions() });
  const tools = await client.listTools();
  say('tools', tools.tools.map((t) => ({ name: t.name, output: !!t.outputSchema })));
  const stats = await client.callTool({ name: 'get_stats', arguments: {} });
  say('get_stats', stats);
  // A star query spelt through a WITH: its rows come in items.
  const star = await client.callTool({ name: 'search_files', arguments: {
    q: "WITH c AS (SELECT * FROM alltable WHERE FName LIKE 'hard-link-number-%') SELECT * FROM c",
    type: 'sql', limit: 10, fields: 'path' } });
  say('star_query', star);
  const resources = await client.listResources();
  say('resources', resources.resources.map((r) => r.uri));
  const toc = await client.readResource({ uri: 'tolvar://doc/api/toc' });
  say('toc', toc.contents[0]);
  say('ping', await client.ping());
  await client.close();
}

main().then(() => process.exit(0), (e) => {
  process.stderr.write('sdk_session: ' + (e && e.stack || e) + '\n');
  process.exit(1);
});
