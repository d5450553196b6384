// Just enough PNG for comparing pictures: 8-bit greyscale, RGB or RGBA, not interlaced (what
// Chromium's screenshots and the native program's pictures are).
import zlib from "node:zlib";

export class PNG {
  constructor(width, height, rgba) { this.width = width; this.height = height; this.rgba = rgba; }

  static decode(buf) {
    let pos = 8, width = 0, height = 0, depth = 0, type = 0;
    const idat = [];
    while (pos < buf.length) {
      const len = buf.readUInt32BE(pos), kind = buf.toString("latin1", pos + 4, pos + 8);
      const data = buf.subarray(pos + 8, pos + 8 + len);
      if (kind === "IHDR") {
        width = data.readUInt32BE(0); height = data.readUInt32BE(4); depth = data[8]; type = data[9];
        if (depth !== 8 || data[12] !== 0) throw new Error("unsupported PNG (depth " + depth + ", interlace " + data[12] + ")");
      } else if (kind === "IDAT") idat.push(data);
      else if (kind === "IEND") break;
      pos += 12 + len;
    }
    const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
    if (!channels) throw new Error("unsupported PNG colour type " + type);
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels, out = new Uint8Array(width * height * 4);
    let prev = new Uint8Array(stride), cur = new Uint8Array(stride);
    for (let y = 0; y < height; y++) {
      const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      for (let i = 0; i < stride; i++) {
        const a = i >= channels ? cur[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
        let p = line[i];
        if (f === 1) p += a;
        else if (f === 2) p += b;
        else if (f === 3) p += (a + b) >> 1;
        else if (f === 4) { const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c); p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
        cur[i] = p & 255;
      }
      for (let x = 0; x < width; x++) {
        const o = (y * width + x) * 4, s = x * channels;
        if (channels <= 2) { out[o] = out[o + 1] = out[o + 2] = cur[s]; out[o + 3] = channels === 2 ? cur[s + 1] : 255; }
        else { out[o] = cur[s]; out[o + 1] = cur[s + 1]; out[o + 2] = cur[s + 2]; out[o + 3] = channels === 4 ? cur[s + 3] : 255; }
      }
      [prev, cur] = [cur, prev];
    }
    return new PNG(width, height, out);
  }

  luma(x, y) { const o = (y * this.width + x) * 4; return 0.2126 * this.rgba[o] + 0.7152 * this.rgba[o + 1] + 0.0722 * this.rgba[o + 2]; }
  meanLuma() { return this.regionLuma(0, 1); }
  // Mean level of the columns from x0 to x1 (fractions of the width).
  regionLuma(x0, x1) {
    let sum = 0, n = 0;
    for (let y = 0; y < this.height; y += 2)
      for (let x = Math.floor(x0 * this.width); x < Math.floor(x1 * this.width); x += 2) { sum += this.luma(x, y); n++; }
    return n ? sum / n : 0;
  }
  // Mean level of the rows from y0 to y1 (fractions of the height, top first).
  bandLuma(y0, y1) {
    let sum = 0, n = 0;
    for (let y = Math.floor(y0 * this.height); y < Math.floor(y1 * this.height); y++)
      for (let x = 0; x < this.width; x += 2) { sum += this.luma(x, y); n++; }
    return n ? sum / n : 0;
  }
  // The brightest row's mean level between y0 and y1 (fractions of the height, top first).
  brightestRow(y0, y1) {
    let best = 0;
    for (let y = Math.floor(y0 * this.height); y < Math.floor(y1 * this.height); y++) {
      let sum = 0;
      for (let x = 0; x < this.width; x++) sum += this.luma(x, y);
      best = Math.max(best, sum / this.width);
    }
    return best;
  }
  // The picture shrunk by averaging blocks of size x size pixels (size may be fractional).
  blocks(size) {
    const w = Math.max(1, Math.floor(this.width / size)), h = Math.max(1, Math.floor(this.height / size));
    const out = new Uint8Array(w * h * 4);
    for (let by = 0; by < h; by++)
      for (let bx = 0; bx < w; bx++) {
        const s = [0, 0, 0];
        let n = 0;
        for (let y = Math.floor(by * size); y < Math.floor((by + 1) * size); y++)
          for (let x = Math.floor(bx * size); x < Math.floor((bx + 1) * size); x++) {
            const o = (y * this.width + x) * 4;
            s[0] += this.rgba[o]; s[1] += this.rgba[o + 1]; s[2] += this.rgba[o + 2]; n++;
          }
        const o = (by * w + bx) * 4;
        out[o] = s[0] / n; out[o + 1] = s[1] / n; out[o + 2] = s[2] / n; out[o + 3] = 255;
      }
    return new PNG(w, h, out);
  }
  // Mean absolute difference of the colour channels in levels (0-255), over the pixels `where`
  // accepts (all by default); the other picture is sampled at this one's size.
  meanDifference(other, where = () => true) {
    let sum = 0, n = 0;
    for (let y = 0; y < this.height; y++) {
      const oy = Math.min(other.height - 1, Math.floor(y * other.height / this.height));
      for (let x = 0; x < this.width; x++) {
        if (!where(x, y)) continue;
        const ox = Math.min(other.width - 1, Math.floor(x * other.width / this.width));
        const a = (y * this.width + x) * 4, b = (oy * other.width + ox) * 4;
        sum += (Math.abs(this.rgba[a] - other.rgba[b]) + Math.abs(this.rgba[a + 1] - other.rgba[b + 1]) +
                Math.abs(this.rgba[a + 2] - other.rgba[b + 2])) / 3;
        n++;
      }
    }
    return n ? sum / n : 0;
  }
}
