#!/usr/bin/env python3
"""Generates resources/dso_sprites.db, the table of pictures attached to deep-sky objects:
  sprites(catalog_name, filename, center_x, center_y, center_z, up_x, up_y, up_z)
catalog_name is a designation of dso.db ("M 31"), filename an image among the resources, the centre and
up vectors unit directions (scene frame) that the program scales by the object's distance.

The table is empty until pictures with a redistributable licence are added (list them in SPRITES below
and their credits in resources/ATTRIBUTION.md); objects without a sprite are drawn with their symbols.
"""
import os
import sqlite3

import catalog_common as cc

# (catalog_name, filename, centre (x, y, z), up (x, y, z))
SPRITES = []


def main():
    out = cc.here("..", "..", "resources", "dso_sprites.db")
    if os.path.exists(out):
        os.remove(out)
    db = sqlite3.connect(out)
    db.execute("create table sprites (catalog_name text, filename text, center_x real, center_y real, "
               "center_z real, up_x real, up_y real, up_z real)")
    db.executemany("insert into sprites values (?, ?, ?, ?, ?, ?, ?, ?)",
                   [(n, f, *c, *u) for n, f, c, u in SPRITES])
    db.commit()
    db.execute("vacuum")
    db.close()
    print(f"{out}: {len(SPRITES)} sprites")


if __name__ == "__main__":
    main()
