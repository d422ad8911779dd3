"""Helpers shared by the catalogue generators: checksums, word folding, colours and sky geometry."""
import hashlib
import math
import os
import sys
import unicodedata

LY_PER_PARSEC = 3.261563777167433
# Squared distance of 10 parsecs in light-years: lum_1ly / this is the luminosity at 10 pc.
TEN_PARSEC_LY_SQUARED = 1063.7797628258138

GREEK = {
    "α": "alpha", "β": "beta", "γ": "gamma", "δ": "delta", "ε": "epsilon", "ζ": "zeta", "η": "eta",
    "θ": "theta", "ι": "iota", "κ": "kappa", "λ": "lambda", "μ": "mu", "ν": "nu", "ξ": "xi",
    "ο": "omicron", "π": "pi", "ρ": "rho", "σ": "sigma", "τ": "tau", "υ": "upsilon", "φ": "phi",
    "χ": "chi", "ψ": "psi", "ω": "omega",
}


def read_checked(path, sha256):
    raw = open(path, "rb").read()
    digest = hashlib.sha256(raw).hexdigest()
    if digest != sha256:
        sys.exit(f"{path}: checksum mismatch ({digest})")
    return raw


def clean_text(text):
    """Removes direction marks and odd spaces that some sources carry."""
    out = []
    for ch in text:
        cat = unicodedata.category(ch)
        if cat == "Cf":
            continue
        out.append(" " if cat == "Zs" else ch)
    return " ".join("".join(out).split())


def fold(text):
    """Search folding: letter case and diacritics removed (the program folds its input the same way)."""
    decomposed = unicodedata.normalize("NFKD", clean_text(text))
    return "".join(ch for ch in decomposed if unicodedata.category(ch) != "Mn").casefold()


def words(text):
    return [w.strip(",.;:()[]\"'") for w in fold(text).split() if w.strip(",.;:()[]\"'")]


def unit_vector(ra_deg, dec_deg):
    a, d = math.radians(ra_deg), math.radians(dec_deg)
    return (math.cos(d) * math.cos(a), math.cos(d) * math.sin(a), math.sin(d))


def temperature_from_bv(bv):
    """Effective temperature (K) from B-V, after Ballesteros (2012, EPL 97, 34008)."""
    bv = min(max(bv, -0.4), 2.0)
    return 4600.0 * (1.0 / (0.92 * bv + 1.7) + 1.0 / (0.92 * bv + 0.62))


def rgb_from_temperature(t):
    """Approximate colour of a black body of temperature t (K), each channel 0..1."""
    t = min(max(t, 1000.0), 40000.0) / 100.0
    if t <= 66:
        r = 255.0
        g = 99.4708025861 * math.log(t) - 161.1195681661
        b = 0.0 if t <= 19 else 138.5177312231 * math.log(t - 10) - 305.0447927307
    else:
        r = 329.698727446 * (t - 60) ** -0.1332047592
        g = 288.1221695283 * (t - 60) ** -0.0755148492
        b = 255.0
    return tuple(round(min(max(c, 0.0), 255.0) / 255.0, 4) for c in (r, g, b))


def here(*parts):
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), *parts)
