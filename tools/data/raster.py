"""The picture generators' one rasteriser: a shape given as inside(x, y) in pixel coordinates (x to the
right, y down the picture's rows), sampled on a regular grid inside each pixel for smooth edges."""


def coverage(width, height, inside, samples=4):
    """Rows of the fraction 0..1 of each pixel's samples^2 sample points that lie inside the shape."""
    out = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples):
                        hits += 1
            row.append(hits / (samples * samples))
        out.append(row)
    return out


def shape_scanlines(width, height, inside, colour, samples=4):
    """The shape in one colour on transparent, as PNG scanlines (a filter byte 0, then RGBA pixels):
    each pixel's alpha is its coverage, rounded to 0..255."""
    raw = bytearray()
    for row in coverage(width, height, inside, samples):
        raw.append(0)
        for fraction in row:
            raw += bytes((*colour, round(255 * fraction)))
    return bytes(raw)
