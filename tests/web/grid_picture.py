"""What a picture of the page must show of the grid: 20 x 20 cells with
green outlines, grey or red inside, at the designed place, clipped to the
panel's client inside its sunken edge."""

# The panel at (8, 9) with a 2-pixel edge: the cells start at (10, 11).
LEFT, TOP = 10, 11
GREEN, EDGE_LIGHT, EDGE_DARK = (0, 128, 0), (227, 227, 227), (105, 105, 105)


def faults(picture):
    """The places where the picture differs from a grid; none for a grid."""
    found = []
    for row in range(20):
        for column in range(20):
            x, y = LEFT + 20 * column, TOP + 20 * row
            if picture.getpixel((x, y + 10)) != GREEN:  # the outline's left side
                found.append(("outline", column, row, picture.getpixel((x, y + 10))))
            r, g, b = picture.getpixel((x + 10, y + 10))
            if not (r == g == b or (r, g, b) == (255, 0, 0)):
                found.append(("fill", column, row, (r, g, b)))
    # Where the bitmap's last 4 (white) columns and rows would be, the
    # sunken edge shows.
    for place, colour in (((LEFT + 400, TOP + 200), EDGE_LIGHT), ((LEFT + 200, TOP + 400), EDGE_LIGHT),
                          ((LEFT - 1, TOP + 200), EDGE_DARK)):
        if picture.getpixel(place) != colour:
            found.append(("edge", place, picture.getpixel(place)))
    return found
