import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { dataUrlBytes, pdfBytes, pdfNum } from './pdfwriter';

const jpeg = new Uint8Array(readFileSync(new URL('./testdata/rect-60x40.jpg', import.meta.url)));
const latin1 = (b: Uint8Array) => Buffer.from(b).toString('latin1');

function tool(cmd: string, args: string[]): string {
  return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function writeTmp(bytes: Uint8Array): string {
  const file = path.join(mkdtempSync(path.join(tmpdir(), 'qv-pdf-')), 'out.pdf');
  writeFileSync(file, bytes);
  return file;
}

describe('own PDF writer', () => {
  it('lays out one page exactly, with offsets that point at their objects', () => {
    const fake = new Uint8Array([0xff, 0xd8, 0x41, 0xff, 0xd9]);
    const text = latin1(pdfBytes([{ w: 100, h: 50, jpeg: fake }], 595, 842));
    const draw = 'q 595 0 0 297.5 0 544.5 cm /Im0 Do Q';
    const head =
      '%PDF-1.4\n' +
      '1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n' +
      '2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n' +
      '3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im0 5 0 R >> >> /Contents 4 0 R >>\nendobj\n' +
      `4 0 obj\n<< /Length ${draw.length} >>\nstream\n${draw}\nendstream\nendobj\n` +
      '5 0 obj\n<< /Type /XObject /Subtype /Image /Width 100 /Height 50 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length 5 >>\nstream\n' +
      latin1(fake) +
      '\nendstream\nendobj\n';
    expect(text.startsWith(head)).toBe(true);
    const xref = head.length;
    const tail = text.slice(xref);
    const offsets = [1, 2, 3, 4, 5].map((n) => text.indexOf(`${n} 0 obj\n`));
    expect(tail).toBe(
      'xref\n0 6\n0000000000 65535 f \n' +
        offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('') +
        `trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF`,
    );
  });

  it('numbers the objects of later pages 3 + 3i, 4 + 3i, 5 + 3i', () => {
    const page = { w: 60, h: 40, jpeg };
    const text = latin1(pdfBytes([page, page, page], 420, 595));
    expect(text).toContain('/Kids [3 0 R 6 0 R 9 0 R] /Count 3');
    expect(text).toContain('9 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Resources << /XObject << /Im0 11 0 R >> >> /Contents 10 0 R >>');
    expect(text).toContain('/Size 12 /Root 1 0 R');
  });

  it.each([
    [595, 842, '595 x 842'],
    [842, 595, '842 x 595'],
    [420, 595, '420 x 595'],
    [595, 420, '595 x 420'],
  ])('writes a file qpdf accepts, with %i × %i pt pages', (pw, ph, size) => {
    const file = writeTmp(pdfBytes([{ w: 60, h: 40, jpeg }, { w: 60, h: 40, jpeg }], pw, ph));
    expect(tool('qpdf', ['--check', file])).toContain('No syntax or stream encoding errors');
    const info = tool('pdfinfo', [file]);
    expect(info).toMatch(/Pages:\s+2/);
    expect(info).toMatch(new RegExp(`Page size:\\s+${size} pts`));
    expect(info).toMatch(/PDF version:\s+1\.4/);
  });

  it('writes plain decimals with at most two places', () => {
    expect([1, 0.5, 2.345, 2.344, 1e-7, -0.001, 419.916].map(pdfNum)).toEqual(['1', '0.5', '2.35', '2.34', '0', '0', '419.92']);
  });

  it('decodes the base64 part of a data address', () => {
    const url = `data:image/jpeg;base64,${Buffer.from(jpeg).toString('base64')}`;
    expect(dataUrlBytes(url)).toEqual(jpeg);
  });
});
