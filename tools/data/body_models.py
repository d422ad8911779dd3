"""The 3D models of the planets and moons: which picture each body wears, its plain colour where no
redistributable map exists, its atmosphere and rings. Shared by make_solar_system.py (the "metalModel"
records of planets.json and moons.json) and make_body_textures.py (the pictures they name).

Texture names:
  <body>Cube        cube map of the surface (resources/<name>.jpg or .png: six square faces stacked
                    vertically, +X, -X, +Y, -Y, +Z, -Z, in the body's own frame)
  earthNightCube    the Earth's night lights (dark-side map)
  <body>Atmosphere  radial profile of the atmosphere disc (resources/textures/<name>.png)
  saturnRings       radial profile of the ring disc (resources/textures/saturnRings.png)
"""

# Map sources. "marble:" paths are inside Debian's marble-qt-data 4:22.12.3-1, "stellarium:" paths
# inside Debian's stellarium-data 0.22.2-1; every one is equirectangular with longitude 0 in the middle
# and east to the right, north up.
MAPS = {
    "earth": ("marble:usr/share/marble/data/maps/earth/bluemarble/bluemarble.jpg",
              "66992f97214d76aa2572050d4993d399ad193e0efa429fdb9975a51ba04bff52", 512),
    "earthNight": ("marble:usr/share/marble/data/maps/earth/citylights/citylights.jpg",
                   "c79ca569cd514d8bcd48f103723eafe0655ad4d8003f00ec30b75d0790cc8d9a", 256),
    "moon": ("marble:usr/share/marble/data/maps/moon/clementine/clementine.jpg",
             "a2c9c8f5affe3f6d36a551c057ae89db27cb37110c1a7221e216d84bf17a5a6c", 512),
    "saturn": ("stellarium:usr/share/stellarium/textures/saturn.png",
               "77484ecdf29853361b27324147ae42610a47c68843b53f9d6a80fcf44f08fa5c", 256),
    "ganymede": ("stellarium:usr/share/stellarium/textures/ganymede.png",
                 "922f376a7ca26298f6fc5fbbd618108f013aa0fb2f202204bb459652a15b80c3", 128),
    "mimas": ("stellarium:usr/share/stellarium/textures/mimas.png",
              "c5a46d0b6094f8f86b4d40b61e8862363f87ab5cfa6c7d1099a7f603152f975d", 128),
    "enceladus": ("stellarium:usr/share/stellarium/textures/enceladus.png",
                  "9700dae98369cdd623be0d5ebf64d531400f9cc65c1a60a990d3832f69be3c75", 128),
    "tethys": ("stellarium:usr/share/stellarium/textures/tethys.png",
               "fc000c7f57e6dfe62cc5bf578fc10487cacbc3f1cd16d50fde44d178dc9bd0db", 128),
    "dione": ("stellarium:usr/share/stellarium/textures/dione.png",
              "42c95f3fbe496cb6922b0ffe9cfb5097f558349893491093a97e4809cd68313d", 128),
    "rhea": ("stellarium:usr/share/stellarium/textures/rhea.png",
             "7faa033ca46f4bd68e37c14bdfbba327221da6f182377baf4b881e3bdb9b9a44", 128),
    # CC BY-SA (John van Vliet from PDS data, modified by RVS): kept as separate files with a notice.
    "io": ("stellarium:usr/share/stellarium/textures/io.png",
           "46d6acb839a8584821fb9d86cf95618cbe8be7b55990e9ef43426f56228d7072", 128),
    "europa": ("stellarium:usr/share/stellarium/textures/europa.png",
               "54a994c33aaafbe7e18a2ae58560e6bf72d1d92c47d595193be313350480677f", 128),
    "callisto": ("stellarium:usr/share/stellarium/textures/callisto.png",
                 "856ec2a871e667c77da10e1bcb7285060f21cb70d13c6da64423e4be8b1eae08", 128),
    "hyperion": ("stellarium:usr/share/stellarium/textures/hyperion.png",
                 "0de7d3b7ff28feeacf8439ca2e54ff7357934338c9664f37ec6929382c7d5638", 128),
}
CC_BY_SA_MAPS = ("io", "europa", "callisto", "hyperion")

SATURN_RINGS = ("stellarium:usr/share/stellarium/textures/saturn_rings_radial.png",
                "dd291d9cbf72e88aecf2a28359b6c0dafb054a76125db972202d829b095517da")
SATURN_RING_INNER_KM = 74510.0   # the radial picture spans these radii (stellarium ssystem_major.ini)
SATURN_RING_OUTER_KM = 140390.0

# Bodies without a redistributable map: visual colour (sRGB, 0..1) and geometric albedo, turned into
# a plain map by make_body_textures.py.
PLAIN = {
    "mercury": ((0.62, 0.58, 0.55), 0.142),
    "venus": ((0.93, 0.87, 0.70), 0.689),
    "mars": ((0.80, 0.47, 0.30), 0.170),
    "jupiter": ((0.85, 0.76, 0.63), 0.538),
    "uranus": ((0.70, 0.88, 0.92), 0.488),
    "neptune": ((0.45, 0.62, 0.95), 0.442),
    "pluto": ((0.85, 0.76, 0.64), 0.520),
    "phobos": ((0.55, 0.50, 0.46), 0.071),
    "deimos": ((0.58, 0.53, 0.48), 0.068),
    "amalthea": ((0.78, 0.50, 0.40), 0.090),
    "thebe": ((0.60, 0.52, 0.46), 0.047),
    "titan": ((0.90, 0.68, 0.38), 0.220),
    "iapetus": ((0.70, 0.66, 0.60), 0.600),
    "phoebe": ((0.55, 0.52, 0.50), 0.060),
    "triton": ((0.88, 0.84, 0.80), 0.719),
    "nereid": ((0.70, 0.70, 0.70), 0.155),
    "proteus": ((0.60, 0.58, 0.56), 0.096),
}

# Atmospheres: thickness added to each semi-axis (km) and the glow colour.
ATMOSPHERES = {
    "earth": (100.0, (0.35, 0.60, 1.00)),
    "venus": (120.0, (1.00, 0.92, 0.70)),
    "mars": (60.0, (1.00, 0.72, 0.55)),
    "titan": (300.0, (1.00, 0.70, 0.35)),
}


def surface_name(body):
    return body + "Cube"


def metal_model(name, radii_km):
    """The "metalModel" record of the body called `name` (English name) with semi-axes radii_km."""
    body = name.lower()
    if body not in MAPS and body not in PLAIN:
        return None
    spheroid = {"type": "spheroid", "radii": list(radii_km), "baseMap": surface_name(body)}
    if body == "earth":
        spheroid["darkMap"] = surface_name("earthNight")
    parts = [spheroid]
    if body in ATMOSPHERES:
        thickness = ATMOSPHERES[body][0]
        parts.append({"type": "atmosphere", "radii": [r + thickness for r in radii_km],
                      "baseMap": body + "Atmosphere"})
    if body == "saturn":
        parts.append({"type": "rings", "radius": SATURN_RING_OUTER_KM, "baseMap": "saturnRings"})
    return parts[0] if len(parts) == 1 else {"type": "group", "submodels": parts}
