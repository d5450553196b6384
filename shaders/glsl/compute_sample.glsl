// Included by kernels that sample a texture: bilinear filtering with clamp-to-edge addressing
// done by hand from fetched texels, the same arithmetic as the CPU backend's sampler, so both
// backends read the same values (float textures are not filterable on GLES). u, v in 0..1, v = 0
// is the bottom row; NaN samples the corner.
vec4 SampleBilinear(sampler2D tex, vec2 uv) {
    ivec2 size = textureSize(tex, 0);
    float u = uv.x > 0.0 ? (uv.x < 1.0 ? uv.x : 1.0) : 0.0;
    float v = uv.y > 0.0 ? (uv.y < 1.0 ? uv.y : 1.0) : 0.0;
    // Shifted by one texel so truncation is floor; the clamp above keeps the index in range.
    float fx = u * float(size.x) + 0.5, fy = v * float(size.y) + 0.5;
    int ix = int(fx), iy = int(fy);
    float tx = fx - float(ix), ty = fy - float(iy);
    int x0 = ix > 0 ? ix - 1 : 0, x1 = ix < size.x ? ix : size.x - 1;
    int y0 = iy > 0 ? iy - 1 : 0, y1 = iy < size.y ? iy : size.y - 1;
    vec4 p00 = texelFetch(tex, ivec2(x0, y0), 0), p10 = texelFetch(tex, ivec2(x1, y0), 0);
    vec4 p01 = texelFetch(tex, ivec2(x0, y1), 0), p11 = texelFetch(tex, ivec2(x1, y1), 0);
    vec4 a = p00 + (p10 - p00) * tx;
    vec4 b = p01 + (p11 - p01) * tx;
    return a + (b - a) * ty;
}
