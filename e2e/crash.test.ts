// A host killed outright in the middle of saving leaves the old or the new document, never a torn one.
import { expect, test } from 'vitest';
import { listBackups, newHome, readBackup, readState, sleep, startHost } from './harness';

test('kill -9 at random moments of a loop of saves never leaves an invalid state file', async () => {
  const home = newHome();
  const sent = new Set<string>();
  for (let round = 0; round < 12; round++) {
    const host = await startHost({ home });
    const page = await (await fetch(host.url)).text();
    const token = /token="([0-9a-f]{32})"/.exec(page)![1];
    const save = (text: string) =>
      fetch(new URL('/__quill/save', host.url), { method: 'POST', headers: { 'X-Quill-Token': token }, body: text });
    const doc = (i: number) => {
      const text = JSON.stringify({ round, i, pad: `${round}-${i}-`.repeat(60_000 + Math.floor(Math.random() * 60_000)) });
      sent.add(text);
      return text;
    };
    expect((await save(doc(0))).status).toBe(200);
    // Saves back to back, and the kill at some moment among them.
    let running = true;
    const loop = (async () => {
      for (let i = 1; running; i++) await save(doc(i)).catch(() => {});
    })();
    await sleep(20 + Math.random() * 200);
    await host.stop('SIGKILL');
    running = false;
    await loop;

    const state = readState(host.root);
    expect(state, `round ${round}`).not.toBeNull();
    expect(sent.has(state!), `round ${round}: state.json is one of the saved documents`).toBe(true);
    for (const name of listBackups(host.root).filter((n) => n.endsWith('.json'))) {
      expect(sent.has(readBackup(host.root, name)), name).toBe(true);
    }
  }
});
