// Packs PNG icons into one .ico (PNG entries, as Windows Vista and later read them).
//   node make-ico.mjs <out.ico> <a.png> <b.png> ...
import { readFileSync, writeFileSync } from 'node:fs';

const [out, ...inputs] = process.argv.slice(2);
const images = inputs.map((file) => {
  const png = readFileSync(file);
  if (png.readUInt32BE(0) !== 0x89504e47) throw new Error(`${file}: not a PNG`);
  return { png, width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
});
const header = Buffer.alloc(6 + 16 * images.length);
header.writeUInt16LE(0, 0);
header.writeUInt16LE(1, 2); // icon
header.writeUInt16LE(images.length, 4);
let offset = header.length;
images.forEach((img, i) => {
  const at = 6 + 16 * i;
  header.writeUInt8(img.width >= 256 ? 0 : img.width, at); // 0 means 256
  header.writeUInt8(img.height >= 256 ? 0 : img.height, at + 1);
  header.writeUInt16LE(1, at + 4); // colour planes
  header.writeUInt16LE(32, at + 6); // bits per pixel
  header.writeUInt32LE(img.png.length, at + 8);
  header.writeUInt32LE(offset, at + 12);
  offset += img.png.length;
});
writeFileSync(out, Buffer.concat([header, ...images.map((img) => img.png)]));
