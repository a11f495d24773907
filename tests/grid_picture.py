"""What a picture of the grid must show, checked the same way by every
end-to-end test written in Python: 20 x 20 cells edge to edge, each a green
ring (every one of its pixels) around one grey or red fill (every pixel the
same). A picture is read through pixel(x, y), which gives (r, g, b)."""

GREEN, RED, WHITE = (0, 128, 0), (255, 0, 0), (255, 255, 255)

# On the page: the panel at (8, 9) with a 2-pixel edge, the cells from (10, 11).
LEFT, TOP = 10, 11
EDGE_LIGHT, EDGE_DARK = (227, 227, 227), (105, 105, 105)


def cells(pixel, left=0, top=0):
    """The faults of the 20 x 20 cells from (left, top) on, and each cell's
    fill by (column, row); no faults for a grid."""
    found, fills = [], {}
    for row in range(20):
        for column in range(20):
            x, y = left + 20 * column, top + 20 * row
            ring = ({pixel(x + k, y) for k in range(20)} | {pixel(x + k, y + 19) for k in range(20)} |
                    {pixel(x, y + k) for k in range(20)} | {pixel(x + 19, y + k) for k in range(20)})
            if ring != {GREEN}:
                found.append(("ring", column, row, sorted(ring - {GREEN})[:3]))
            inside = {pixel(x + i, y + j) for j in range(1, 19) for i in range(1, 19)}
            fill = pixel(x + 1, y + 1)
            if len(inside) != 1:
                found.append(("fill not uniform", column, row, sorted(inside)[:3]))
            elif not (fill[0] == fill[1] == fill[2] or fill == RED):
                found.append(("fill", column, row, fill))
            fills[(column, row)] = fill
    return found, fills


def faults(picture):
    """The places where a picture of the page (a PIL image) differs from the
    grid at its designed place, clipped to the panel's client inside its
    sunken edge; none for a grid."""
    pixels = picture.load()
    found, _ = cells(lambda x, y: pixels[x, y][:3], LEFT, TOP)
    # Where the bitmap's last 4 (white) columns and rows would be, the
    # sunken edge shows.
    for place, colour in (((LEFT + 400, TOP + 200), EDGE_LIGHT), ((LEFT + 200, TOP + 400), EDGE_LIGHT),
                          ((LEFT - 1, TOP + 200), EDGE_DARK)):
        if picture.getpixel(place)[:3] != colour:
            found.append(("edge", place, picture.getpixel(place)))
    return found
