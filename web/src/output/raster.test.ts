// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { rasterResume, rasterSuspend } from './raster';

const leftover = () => {
  const h = document.createElement('div');
  h.id = 'qv-stmt99-host';
  document.body.appendChild(h);
  document.body.classList.add('qv-p99-ready');
};

afterEach(() => {
  rasterResume();
  document.body.innerHTML = '';
  document.body.className = '';
});

describe('a print root or form print after a statement', () => {
  it('removes the statement host and its body class when no statement is on the page', () => {
    leftover();
    rasterSuspend();
    expect([document.getElementById('qv-stmt99-host'), document.body.classList.contains('qv-p99-ready')]).toEqual([null, false]);
  });

  it('keeps the host of a statement still shown, only standing it aside', () => {
    const st = document.createElement('div');
    st.className = 'qv-stcap qv-stx';
    document.body.appendChild(st);
    leftover();
    rasterSuspend();
    expect([!!document.getElementById('qv-stmt99-host'), document.body.classList.contains('qv-p99-ready')]).toEqual([true, false]);
  });
});
