#!/usr/bin/env python3
"""Builds the octree index of a catalogue database (stars.db, dso.db).

The index is a tree of bounding spheres over the objects table:
  tree_nodes(node_id, parent_id, center_x, center_y, center_z, radius, lum_1ly)
  tree_leaves(parent_id, object_id)
The root is node 1. A node keeps the brightest objects of its cube (at most `capacity`, by lum_1ly, the
luminosity seen from one light-year); the others go down to the eight child cubes, which split again
until each holds at most `capacity` objects. A node's lum_1ly is the largest of its subtree (its own
brightest object) and its sphere, centred on the cube's centre, holds every object of its subtree, so a
walk can drop a whole subtree as soon as its brightest object would be too faint or the sphere lies
outside the view.

Usage: octree.py DATABASE [--capacity N]   (replaces any existing tree tables)
"""
import argparse
import math
import sqlite3

DEFAULT_CAPACITY = 512
MAX_DEPTH = 24


def build(objects, capacity=DEFAULT_CAPACITY):
    """objects: list of (object_id, x, y, z, lum_1ly). Returns (nodes, leaves) where nodes are
    (node_id, parent_id, cx, cy, cz, radius, lum_1ly) and leaves (parent_id, object_id)."""
    if not objects:
        return [(1, None, 0.0, 0.0, 0.0, 0.0, 0.0)], []
    lo = [min(o[i] for o in objects) for i in (1, 2, 3)]
    hi = [max(o[i] for o in objects) for i in (1, 2, 3)]
    center = [(a + b) / 2 for a, b in zip(lo, hi)]
    half = max(max(b - a for a, b in zip(lo, hi)) / 2, 1e-6)

    nodes, leaves = [], []
    next_id = [1]
    # Breadth first, so node ids grow level by level.
    queue = [(None, center, half, sorted(objects, key=lambda o: (-o[4], o[0])), 0)]
    while queue:
        parent, c, h, members, depth = queue.pop(0)
        node_id = next_id[0]
        next_id[0] += 1
        radius = 0.0
        for o in members:
            radius = max(radius, math.dist(c, o[1:4]))
        lum = members[0][4] if members else 0.0
        nodes.append((node_id, parent, c[0], c[1], c[2], radius, lum))
        own = members if depth >= MAX_DEPTH else members[:capacity]
        rest = [] if depth >= MAX_DEPTH else members[capacity:]
        leaves.extend((node_id, o[0]) for o in own)
        if not rest:
            continue
        octants = {}
        for o in rest:  # still brightest first
            k = (o[1] >= c[0], o[2] >= c[1], o[3] >= c[2])
            octants.setdefault(k, []).append(o)
        for k in sorted(octants):
            hc = h / 2
            cc = [c[i] + (hc if k[i] else -hc) for i in range(3)]
            queue.append((node_id, cc, hc, octants[k], depth + 1))
    return nodes, leaves


def write(db, capacity=DEFAULT_CAPACITY):
    """Builds the tree over db's objects table and writes the tree tables."""
    cur = db.cursor()
    rows = cur.execute(
        "select object_id, position_x, position_y, position_z, lum_1ly from objects").fetchall()
    nodes, leaves = build([(r[0], r[1], r[2], r[3], r[4] or 0.0) for r in rows], capacity)
    cur.executescript("""
        drop table if exists tree_nodes;
        drop table if exists tree_leaves;
        create table tree_nodes (node_id integer primary key, parent_id integer,
            center_x real, center_y real, center_z real, radius real, lum_1ly real);
        create table tree_leaves (parent_id integer not null, object_id integer not null);
    """)
    cur.executemany("insert into tree_nodes values (?, ?, ?, ?, ?, ?, ?)", nodes)
    cur.executemany("insert into tree_leaves values (?, ?)", leaves)
    cur.executescript("""
        create index tree_nodes_parent on tree_nodes(parent_id);
        create index tree_leaves_parent on tree_leaves(parent_id);
    """)
    db.commit()
    return len(nodes)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("database")
    parser.add_argument("--capacity", type=int, default=DEFAULT_CAPACITY)
    args = parser.parse_args()
    db = sqlite3.connect(args.database)
    n = write(db, args.capacity)
    db.execute("vacuum")
    db.close()
    print(f"{args.database}: {n} octree nodes")


if __name__ == "__main__":
    main()
