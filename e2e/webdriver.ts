// The few WebDriver calls the tests of the real window need (WebKitWebDriver, W3C protocol).
import { createServer } from 'node:net';
import { sleep } from './harness';

/** A port nobody listens on right now, for the driver. */
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

export async function waitForDriver(base: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (await fetch(`${base}/status`).then((r) => r.ok, () => false)) return;
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

/** One WebDriver command; answers its `value`, throws on an error answer. */
export async function call(base: string, method: string, route: string, body?: unknown): Promise<unknown> {
  const res = await fetch(base + route, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = (await res.json()) as { value: unknown };
  if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value).slice(0, 500)}`);
  return json.value;
}
