#!/usr/bin/python3
"""Writes the engine's ONNX model files from explicit operators.

    make-models.py --out DIR                 the engine's models
    make-models.py --known FILE.json --out DIR   models whose outputs are fixed

Localisation models ("zhCfHmV4.onnx" for high, "zhCfLmV2.onnx" for low
magnification) take one float input (1, N1, N2, 3): the prepared image, grey
0..1 in three equal channels, element [0, x, y, c] with x along N1 and y along
N2. They give two float outputs (1, K, G1, G2, 6): for each of K window sizes
and each cell of a grid over the input (stride 4 in the first output, 8 in the
second), (c1, c2, s1, s2, objectness, class score), where c1 and s1 run along
input dimension 2 (y) and c2 and s2 along input dimension 1 (x), in input
pixels.

How they detect: full rows and columns of pure white are the padding of the
prepared input and count as background; the background level is the mean of
the rest (in the low-magnification model the mean of the rest within a square
of LOCAL_LEVEL_SIDE pixels around each pixel). A pixel belongs to a blob when it differs from the background by more
than 25 % of the strongest (3 x 3 smoothed) difference in the image, at least
0.04. For every cell and window size the window centred on the cell gives the
blob's area, centroid and second moments (from integral images, exact in whole
numbers, the moments in double precision). A cell owns the blob when the centroid lies inside the cell; the
objectness falls with the share of the window's border that the blob covers
(a blob cut by its window), the class score with the blob's departure from a
disc (2 pi times the polar moment over the squared area is 1 for a disc and
larger for anything else). The box is centred on the centroid with sides of
four standard deviations (the diameter of a disc).

The segmentation model ("zhCaHmV1.onnx") takes one float input (1, 1, S, S):
a window of the image around a cladding centre (the centre at pixel (S / 2,
S / 2)), grey 0..1, the cladding inside a disc, white (1.0) around it, its
mean level brought to 175 / 255. It gives the reconstruction of that window
without defects, (1, 1, S, S) in 0..1. A clean end face is rotationally
symmetric about the cladding centre (cladding, core, the rim), so the model
rebuilds every ring of pixels one pixel wide from the ring's median: a defect
that covers less than half of a ring does not move it. Pure white pixels (the
surround, saturated spots) are left out. The median is held within RING_REACH
of the window's mean level, so that a defect covering whole rings (on the
core) is still rebuilt near the level of the cladding, while a core of that
much contrast is rebuilt as it is; a mean of the ring's values clipped to
RING_CLIP around the median then takes out the noise. The pixels are sorted
by ring and grey value at once (TopK of ring index plus grey), so each ring's
median is at a known place; ring sums come from a cumulative sum over the
pixels in ring order (a constant permutation) differenced at the ring
boundaries.

Known-output models (for the decoding tests) ignore their input and give the
cells listed in a JSON file:
  {"models": [{"name": "x", "input": [1, 64, 64, 3],
               "outputs": [{"shape": [1, 1, 2, 2, 6],
                            "cells": [{"index": 0, "cell": [c1, c2, s1, s2, o, p]},
                                      {"index": 3, "box": [x1, y1, x2, y2], "o": 1, "p": 0.5}]},
                           ...]}]}
A text dimension (for example "batch") is a free dimension; the output itself
is made with that dimension 1. An output's "fill" gives all its values before
the cells are set (for example a constant reconstruction of a segmentation
window). "box" is given in input pixels, x along input dimension 1; "index"
counts cells in output order (last axis fastest), and cells without an entry
hold the fill (0 when none is given). A model with "fails_on_bright" set fails to
run on an input holding a value above 0.001 (an index out of range).
"""
import argparse
import json
import math
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 17

# Localisation models: input side, and per output the cell stride and window sides.
LOCALISATION_MODELS = {
    "zhCfHmV4.onnx": {"size": 640},
    # At low magnification the level is local: the mean over a square of
    # LOCAL_LEVEL_SIDE input pixels around each pixel, so that a fibre on a
    # ferrule that shows as a bright disc in a dark housing stands out from
    # the ferrule around it instead of joining it.
    "zhCfLmV2.onnx": {"size": 1024, "local_level": True},
}
LOCAL_LEVEL_SIDE = 301
OUTPUTS = [
    {"name": "cells_fine", "stride": 4, "windows": [12, 18, 28, 40]},
    {"name": "cells_coarse", "stride": 8, "windows": [60, 90, 136, 200, 300, 450]},
]
# Segmentation model: window side, and the robust level of a ring (grey 0..1).
SEGMENTATION_MODELS = {
    "zhCaHmV1.onnx": {"size": 320},
}
RING_WHITE = 0.999        # above: surround or saturated, left out
RING_REACH = 20.0 / 255   # largest distance of a ring's level from the window's
RING_CLIP = 8.0 / 255     # values clipped around the median for the mean

MIN_AREA = 12.0           # pixels of a blob
CONTRAST_SHARE = 0.25     # of the strongest difference
MIN_CONTRAST = 0.04
WHITE = 0.999
BORDER_WEIGHT = 8.0
SHAPE_WEIGHT = 4.0


class Graph:
    """A small builder: unique names, initializers and nodes."""

    def __init__(self):
        self.nodes = []
        self.inits = []
        self.count = 0

    def name(self, hint):
        self.count += 1
        return "%s_%d" % (hint, self.count)

    def const(self, value, dtype=np.float32, hint="c"):
        n = self.name(hint)
        self.inits.append(numpy_helper.from_array(np.asarray(value, dtype=dtype), n))
        return n

    def ints(self, values):
        return self.const(np.asarray(values, dtype=np.int64), np.int64, "i")

    def op(self, op_type, inputs, hint=None, outputs=1, **attrs):
        names = [self.name(hint or op_type.lower()) for _ in range(outputs)]
        self.nodes.append(helper.make_node(op_type, inputs, names, **attrs))
        return names[0] if outputs == 1 else names


def window_lines(first, n, stride):
    """Integral-image lines of window edges for every cell of a grid of the
    given stride: first + i * stride, clipped to the image (the integral's
    first and last lines stand in beyond it)."""
    return np.clip(first + np.arange(n // stride) * stride, 0, n)


def grid_sums(g, integral, n1, n2, stride, starts, sizes):
    """Window sums for every window size and every cell of a grid: integral
    is (C, n1 + 1, n2 + 1) with a zero first row and column; window k of cell
    (i, j) spans rows and columns starts[k] + i * stride ... + sizes[k],
    clipped to the image (the integral's first and last lines stand in
    beyond it). Gives (C, K, G1, G2): for each window the rows of its edges
    are read whole, their difference (the sums over the window's rows) is
    extended by its first and last column, and every stride-th column of the
    edges is taken."""
    grid2 = n2 // stride
    per_window = []
    for start, size in zip(starts, sizes):
        def rows(first):
            return g.ints(window_lines(first, n1, stride))
        band = g.op("Sub", [g.op("Gather", [integral, rows(start + size)], axis=1),
                            g.op("Gather", [integral, rows(start)], axis=1)])          # (C, G1, n2 + 1)
        before = max(-start, 0)
        after = max(start + size + (grid2 - 1) * stride - n2, 0)
        band = g.op("Pad", [band, g.ints([0, 0, before, 0, 0, after])], mode="edge")

        def cols(first):
            begin = before + first
            return g.op("Slice", [band, g.ints([begin]), g.ints([begin + (grid2 - 1) * stride + 1]), g.ints([2]),
                                  g.ints([stride])])
        sums = g.op("Sub", [cols(start + size), cols(start)])                            # (C, G1, G2)
        per_window.append(g.op("Unsqueeze", [sums, g.ints([1])]))
    return g.op("Concat", per_window, axis=1)


def box_sums(g, integral, start, size, stride, n1, n2):
    """Window sums for every cell of a grid of the given stride: integral is
    (1, C, n1 + 1, n2 + 1) with a zero first row and column, and cell (i, j)'s
    window spans rows and columns start + i * stride ... + size, clipped to
    the image (the integral's first and last lines stand in beyond it)."""
    def lines(first, n):
        return g.ints(window_lines(first, n, stride))
    r0 = g.op("Gather", [integral, lines(start, n1)], axis=2)
    r1 = g.op("Gather", [integral, lines(start + size, n1)], axis=2)
    c0, c1 = lines(start, n2), lines(start + size, n2)
    a = g.op("Sub", [g.op("Gather", [r1, c1], axis=3), g.op("Gather", [r0, c1], axis=3)])
    b = g.op("Sub", [g.op("Gather", [r1, c0], axis=3), g.op("Gather", [r0, c0], axis=3)])
    return g.op("Sub", [a, b])


def localisation_model(size, local_level=False):
    n1 = n2 = size
    g = Graph()
    images = "images"

    # Grey plane (1, 1, N1, N2), spatial axes x then y (the mean over the
    # channels keeps a last axis of 1, so the plane is a reshape of it).
    grey = g.op("ReduceMean", [images], axes=[3], keepdims=1)
    grey = g.op("Reshape", [grey, g.ints([1, 1, n1, n2])])

    # Padding: whole lines of pure white.
    min_over_y = g.op("ReduceMin", [grey], axes=[3], keepdims=1)
    min_over_x = g.op("ReduceMin", [grey], axes=[2], keepdims=1)
    white = g.const(WHITE)
    pad = g.op("Or", [g.op("Greater", [min_over_y, white]), g.op("Greater", [min_over_x, white])])
    valid = g.op("Cast", [g.op("Not", [pad])], to=TensorProto.FLOAT)

    # Background level and the blob mask.
    if local_level:
        # Mean of the valid pixels of the square around each pixel, from
        # integral images of the grey values and of the valid mask.
        level_planes = g.op("Cast", [g.op("Concat", [g.op("Mul", [grey, valid]), valid], axis=1)],
                            to=TensorProto.DOUBLE)
        level_integral = g.op("CumSum", [g.op("CumSum", [level_planes, g.const(2, np.int64)]),
                                         g.const(3, np.int64)])
        level_integral = g.op("Pad", [level_integral, g.ints([0, 0, 1, 1, 0, 0, 0, 0])], mode="constant")
        half = LOCAL_LEVEL_SIDE // 2
        sums = box_sums(g, level_integral, -half, LOCAL_LEVEL_SIDE, 1, n1, n2)
        grey_sum, valid_count = g.op("Split", [sums], axis=1, outputs=2)
        background = g.op("Cast", [g.op("Div", [grey_sum, g.op("Max", [valid_count, g.const(1.0, np.float64)])])],
                          to=TensorProto.FLOAT)
    else:
        all_axes = g.ints([0, 1, 2, 3])
        valid_sum = g.op("Max", [g.op("ReduceSum", [valid, all_axes], keepdims=0), g.const(1.0)])
        background = g.op("Div", [g.op("ReduceSum", [g.op("Mul", [grey, valid]), all_axes], keepdims=0), valid_sum])
    diff = g.op("Mul", [g.op("Abs", [g.op("Sub", [grey, background])]), valid])
    smooth = g.op("AveragePool", [diff], kernel_shape=[3, 3], pads=[1, 1, 1, 1], count_include_pad=1)
    strongest = g.op("ReduceMax", [smooth], keepdims=0)
    threshold = g.op("Max", [g.op("Mul", [strongest, g.const(CONTRAST_SHARE)]), g.const(MIN_CONTRAST)])
    mask = g.op("Cast", [g.op("Greater", [diff, threshold])], to=TensorProto.INT32)

    # Moment planes m, m x, m y, m x^2, m y^2 (pixel centres at i + 0.5),
    # each with a zero last row and column, and their exclusive running sums
    # along both axes: the integral images with a zero first row and column.
    # In whole numbers: m, m 2x, m 2y (their integrals below 2^31, in 32-bit
    # integers) and m 4x^2, m 4y^2 (the sums of m 4y^2 along y below 2^31,
    # the integrals of both in double precision, exact below 2^53);
    # the sums over windows are halved and quartered back exactly. The sums
    # along y (the inner axis, the slower one) are taken of m, m 2y and
    # m 4y^2 only; m 2x and m 4x^2 are the first times 2x and 4x^2.
    mask = g.op("Pad", [g.op("Reshape", [mask, g.ints([1, n1, n2])]), g.ints([0, 0, 0, 0, 1, 1])], mode="constant")
    twice_x = 2 * np.arange(n1 + 1, dtype=np.int64) + 1
    twice_y = 2 * np.arange(n2 + 1, dtype=np.int64) + 1
    assert int(np.sum(twice_y ** 2)) < 2 ** 31 and (n1 + 1) * int(np.sum(twice_y)) < 2 ** 31
    assert (n2 + 1) * int(np.sum(twice_x)) < 2 ** 31
    whole_y = np.stack([np.ones_like(twice_y), twice_y, twice_y * twice_y]).reshape(3, 1, n2 + 1).astype(np.int32)
    along_y = g.op("CumSum", [g.op("Mul", [mask, g.const(whole_y, np.int32, "y")]), g.const(2, np.int64)],
                   exclusive=1)                                                          # m, m 2y, m 4y^2
    count, sum_2y, sum_4yy = g.op("Split", [along_y], axis=0, outputs=3)
    sum_2x = g.op("Mul", [count, g.const(twice_x.reshape(1, n1 + 1, 1).astype(np.int32), np.int32, "x")])
    sum_4xx = g.op("Mul", [g.op("Cast", [count], to=TensorProto.DOUBLE),
                           g.const((twice_x * twice_x).reshape(1, n1 + 1, 1).astype(np.float64), np.float64, "x")])
    along_x = g.const(1, np.int64)
    small = g.op("CumSum", [g.op("Concat", [count, sum_2x, sum_2y], axis=0), along_x], exclusive=1)
    large = g.op("CumSum", [g.op("Concat", [sum_4xx, g.op("Cast", [sum_4yy], to=TensorProto.DOUBLE)], axis=0),
                            along_x], exclusive=1)
    # The border test needs the area only.
    area_integral = g.op("Slice", [small, g.ints([0]), g.ints([1]), g.ints([0])])

    def as_double(v, factor=None):
        v = g.op("Cast", [v], to=TensorProto.DOUBLE)
        return v if factor is None else g.op("Mul", [v, g.const(factor, np.float64)])

    outputs = []
    for out in OUTPUTS:
        stride = out["stride"]
        windows = out["windows"]
        k = len(windows)
        grid1, grid2 = n1 // stride, n2 // stride
        starts = [stride // 2 - w // 2 for w in windows]
        area, sx2, sy2 = g.op("Split", [grid_sums(g, small, n1, n2, stride, starts, windows)], axis=0,
                              outputs=3)                                                 # (1, K, G1, G2) each
        sxx4, syy4 = g.op("Split", [grid_sums(g, large, n1, n2, stride, starts, windows)], axis=0, outputs=2)
        area = as_double(area)
        sx, sy = as_double(sx2, 0.5), as_double(sy2, 0.5)
        sxx, syy = g.op("Mul", [sxx4, g.const(0.25, np.float64)]), g.op("Mul", [syy4, g.const(0.25, np.float64)])
        inner_area = as_double(grid_sums(g, area_integral, n1, n2, stride, [s + 1 for s in starts],
                                         [w - 2 for w in windows]))

        def per_window(values):
            return g.const(np.asarray(values, dtype=np.float64).reshape(1, k, 1, 1), np.float64, "w")
        lo1 = g.const((np.arange(grid1) * stride).reshape(1, 1, grid1, 1).astype(np.float64), np.float64, "lo")
        lo2 = g.const((np.arange(grid2) * stride).reshape(1, 1, 1, grid2).astype(np.float64), np.float64, "lo")
        hi1 = g.const((np.arange(1, grid1 + 1) * stride).reshape(1, 1, grid1, 1).astype(np.float64), np.float64, "hi")
        hi2 = g.const((np.arange(1, grid2 + 1) * stride).reshape(1, 1, 1, grid2).astype(np.float64), np.float64, "hi")

        a = g.op("Max", [area, g.const(1.0, np.float64)])
        cx = g.op("Div", [sx, a])
        cy = g.op("Div", [sy, a])
        zero = g.const(0.0, np.float64)
        vx = g.op("Max", [g.op("Sub", [g.op("Div", [sxx, a]), g.op("Mul", [cx, cx])]), zero])
        vy = g.op("Max", [g.op("Sub", [g.op("Div", [syy, a]), g.op("Mul", [cy, cy])]), zero])

        # Departure from a disc, and the share of the border covered.
        rho = g.op("Div", [g.op("Mul", [g.op("Add", [vx, vy]), g.const(2.0 * math.pi, np.float64)]), a])
        shape = g.op("Exp", [g.op("Mul", [g.op("Abs", [g.op("Sub", [rho, g.const(1.0, np.float64)])]),
                                          g.const(-SHAPE_WEIGHT, np.float64)])])
        border = g.op("Div", [g.op("Sub", [area, inner_area]), per_window([4.0 * w - 4.0 for w in windows])])
        clear = g.op("Exp", [g.op("Mul", [border, g.const(-BORDER_WEIGHT, np.float64)])])

        def cast(b):
            return g.op("Cast", [b], to=TensorProto.DOUBLE)
        owned = g.op("Mul", [
            g.op("Mul", [cast(g.op("GreaterOrEqual", [cx, lo1])), cast(g.op("Less", [cx, hi1]))]),
            g.op("Mul", [cast(g.op("GreaterOrEqual", [cy, lo2])), cast(g.op("Less", [cy, hi2]))])])
        big = cast(g.op("GreaterOrEqual", [area, g.const(MIN_AREA, np.float64)]))
        objectness = g.op("Mul", [owned, clear])
        score = g.op("Mul", [big, shape])
        four = g.const(4.0, np.float64)
        s1 = g.op("Mul", [g.op("Sqrt", [vy]), four])
        s2 = g.op("Mul", [g.op("Sqrt", [vx]), four])
        last = g.ints([4])
        cells = g.op("Concat", [g.op("Unsqueeze", [g.op("Cast", [v], to=TensorProto.FLOAT), last])
                                for v in (cy, cx, s1, s2, objectness, score)], axis=4)   # (1, K, G1, G2, 6)
        g.nodes.append(helper.make_node("Identity", [cells], [out["name"]]))
        outputs.append(helper.make_tensor_value_info(out["name"], TensorProto.FLOAT, [1, k, grid1, grid2, 6]))

    graph = helper.make_graph(
        g.nodes, "cladding_localisation",
        [helper.make_tensor_value_info(images, TensorProto.FLOAT, [1, n1, n2, 3])],
        outputs, initializer=g.inits)
    graph.doc_string = "Round blob detector: cells of (c1 y, c2 x, s1 y, s2 x, objectness, class)."
    return finish(graph)


def segmentation_model(size):
    """Robust ring reconstruction of a (1, 1, size, size) window."""
    n = size * size
    g = Graph()
    window = "window"

    # Ring of every pixel: its distance from the window centre, rounded.
    rows, cols = np.mgrid[0:size, 0:size]
    half = size // 2
    ring = np.floor(np.hypot(rows - half, cols - half) + 0.5).astype(np.int64).reshape(-1)
    rings = int(ring.max()) + 1
    order = np.argsort(ring, kind="stable")
    counts = np.bincount(ring, minlength=rings)
    ends = np.cumsum(counts)
    starts = ends - counts

    ring_of_pixel = g.const(ring.astype(np.int32), np.int32, "ring")
    by_ring = g.const(order.astype(np.int32), np.int32, "order")
    first = g.const(starts.astype(np.int32), np.int32, "first")
    last = g.const(ends.astype(np.int32), np.int32, "last")
    zero = g.const([0.0], np.float64)
    one = g.const(1.0, np.float64)

    def ring_sums(flat):
        """Sum over each ring of a flat (n,) double tensor."""
        sorted_values = g.op("Gather", [flat, by_ring], axis=0)
        cumulative = g.op("Concat", [zero, g.op("CumSum", [sorted_values, g.const(0, np.int64)])], axis=0)
        return g.op("Sub", [g.op("Gather", [cumulative, last], axis=0), g.op("Gather", [cumulative, first], axis=0)])

    grey = g.op("Reshape", [window, g.ints([n])])
    x = g.op("Cast", [grey], to=TensorProto.DOUBLE)
    is_valid = g.op("Less", [x, g.const(RING_WHITE, np.float64)])
    valid = g.op("Cast", [is_valid], to=TensorProto.DOUBLE)

    # The window's level: the mean of the pixels that count.
    level = g.op("Div", [g.op("ReduceSum", [g.op("Mul", [x, valid]), g.ints([0])], keepdims=0),
                         g.op("Max", [g.op("ReduceSum", [valid, g.ints([0])], keepdims=0), one])])
    count = ring_sums(valid)
    filled = g.op("Greater", [count, g.const(0.5, np.float64)])

    # Ring medians: sorted by ring, then by grey with the left-out pixels
    # last, ring r's valid pixels are places first[r] .. first[r] + count[r].
    key = g.op("Add", [g.op("Cast", [ring_of_pixel], to=TensorProto.FLOAT),
                       g.op("Where", [is_valid, g.op("Mul", [grey, g.const(0.5)]), g.const(0.75)])])
    ranked = g.op("TopK", [key, g.ints([n])], outputs=2, axis=0, largest=0, sorted=1)[1]
    middle = g.op("Add", [g.op("Cast", [first], to=TensorProto.INT64),
                          g.op("Cast", [g.op("Floor", [g.op("Div", [count, g.const(2.0, np.float64)])])],
                               to=TensorProto.INT64)])
    middle = g.op("Min", [middle, g.const(n - 1, np.int64)])
    median = g.op("Gather", [x, g.op("Gather", [ranked, middle], axis=0)], axis=0)
    reach = g.const(RING_REACH, np.float64)

    def held(values):
        values = g.op("Where", [filled, values, level])
        return g.op("Min", [g.op("Max", [values, g.op("Sub", [level, reach])]), g.op("Add", [level, reach])])

    estimate = held(median)
    around = g.op("Gather", [estimate, ring_of_pixel], axis=0)
    clip = g.const(RING_CLIP, np.float64)
    clipped = g.op("Min", [g.op("Max", [x, g.op("Sub", [around, clip])]), g.op("Add", [around, clip])])
    estimate = held(g.op("Div", [ring_sums(g.op("Mul", [clipped, valid])), g.op("Max", [count, one])]))

    rebuilt = g.op("Gather", [estimate, ring_of_pixel], axis=0)
    rebuilt = g.op("Reshape", [g.op("Cast", [rebuilt], to=TensorProto.FLOAT), g.ints([1, 1, size, size])])
    g.nodes.append(helper.make_node("Clip", [rebuilt, g.const(0.0), g.const(1.0)], ["reconstruction"]))

    graph = helper.make_graph(
        g.nodes, "cladding_reconstruction",
        [helper.make_tensor_value_info(window, TensorProto.FLOAT, [1, 1, size, size])],
        [helper.make_tensor_value_info("reconstruction", TensorProto.FLOAT, [1, 1, size, size])],
        initializer=g.inits)
    graph.doc_string = "Defect-free reconstruction of a cladding window: robust level of every ring about the centre."
    return finish(graph)


def known_output_model(definition):
    g = Graph()
    input_shape = definition["input"]
    # The outputs are fixed; adding 0 times the input's mean keeps the input in
    # the graph.
    nothing = g.op("Mul", [g.op("ReduceMean", ["images"], keepdims=0), g.const(0.0)])
    if definition.get("fails_on_bright"):
        index = g.op("Cast", [g.op("Mul", [g.op("ReduceMax", ["images"], keepdims=0), g.const(1000.0)])],
                     to=TensorProto.INT64)
        picked = g.op("Gather", [g.const([0.0]), index], axis=0)
        nothing = g.op("Add", [nothing, g.op("Mul", [picked, g.const(0.0)])])
    outputs = []
    for k, out in enumerate(definition["outputs"]):
        shape = out["shape"]
        made = [1 if isinstance(d, str) else int(d) for d in shape]
        values = np.full(made, out.get("fill", 0.0), dtype=np.float32)
        flat = values.reshape(-1, made[-1])
        for entry in out.get("cells", []):
            if "cell" in entry:
                cell = entry["cell"]
            else:
                x1, y1, x2, y2 = entry["box"]
                cell = [(y1 + y2) / 2.0, (x1 + x2) / 2.0, y2 - y1, x2 - x1, entry["o"], entry["p"]]
            flat[entry["index"], :len(cell)] = np.asarray(cell, dtype=np.float32)
        name = "out%d" % k
        g.nodes.append(helper.make_node("Add", [g.const(values), nothing], [name]))
        outputs.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, shape))
    graph = helper.make_graph(
        g.nodes, definition["name"],
        [helper.make_tensor_value_info("images", TensorProto.FLOAT, input_shape)],
        outputs, initializer=g.inits)
    return finish(graph)


def finish(graph):
    model = helper.make_model(graph, producer_name="zanderhook-models",
                              opset_imports=[helper.make_opsetid("", OPSET)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def save(model, path):
    tmp = path + ".tmp"
    onnx.save(model, tmp)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True, help="folder the models are written to")
    parser.add_argument("--known", help="JSON file of known-output models")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    if args.known:
        with open(args.known) as f:
            definitions = json.load(f)["models"]
        for definition in definitions:
            save(known_output_model(definition), os.path.join(args.out, definition["name"] + ".onnx"))
    else:
        for name, definition in LOCALISATION_MODELS.items():
            save(localisation_model(definition["size"], definition.get("local_level", False)),
                 os.path.join(args.out, name))
        for name, definition in SEGMENTATION_MODELS.items():
            save(segmentation_model(definition["size"]), os.path.join(args.out, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
