#!/usr/bin/env python3
"""Writes the UI's icons as SVG files under assets/icons/ (the build renders them to PNG).

Each icon is drawn on a 64 x 64 grid in white, with grey or dark details, so that the UI can
tint it; run this script again after changing a drawing and commit the SVG files.
"""
import pathlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "icons"
W = "#ffffff"
# Grey reads as a see-through part of an icon: the sheet keeps alpha times brightness.
DIM = "#a6a6a6"

ICONS = {
    # A coin with a dimmer rim and a sunk C: the UI tints it gold.
    "cash": f"""
  <circle cx="32" cy="32" r="28" fill="{DIM}"/>
  <circle cx="32" cy="32" r="23" fill="{W}"/>
  <path d="M40 22 A12 12 0 1 0 40 42" fill="none" stroke="{DIM}" stroke-width="6"
        stroke-linecap="round"/>""",
    "fuel": f"""
  <path d="M14 12 h24 a4 4 0 0 1 4 4 v40 a4 4 0 0 1 -4 4 h-24 a4 4 0 0 1 -4 -4 v-40 a4 4 0 0 1 4 -4z"
        fill="{W}"/>
  <rect x="16" y="18" width="20" height="12" rx="2" fill="#000" fill-opacity="0.35"/>
  <path d="M42 24 l8 6 v20 a4 4 0 0 0 8 0 v-26 l-6 -8" fill="none" stroke="{W}" stroke-width="4"
        stroke-linejoin="round" stroke-linecap="round"/>""",
    "video": f"""
  <rect x="6" y="16" width="38" height="32" rx="6" fill="{W}"/>
  <path d="M46 28 l12 -8 v24 l-12 -8z" fill="{W}"/>
  <path d="M20 24 v16 l12 -8z" fill="#000" fill-opacity="0.45"/>""",
    "lock": f"""
  <path d="M20 28 v-8 a12 12 0 0 1 24 0 v8" fill="none" stroke="{W}" stroke-width="6"/>
  <rect x="12" y="28" width="40" height="30" rx="6" fill="{W}"/>
  <circle cx="32" cy="41" r="4" fill="#000" fill-opacity="0.45"/>
  <rect x="30" y="42" width="4" height="9" rx="2" fill="#000" fill-opacity="0.45"/>""",
    "pause": f"""
  <rect x="16" y="12" width="11" height="40" rx="3" fill="{W}"/>
  <rect x="37" y="12" width="11" height="40" rx="3" fill="{W}"/>""",
    "settings": f"""
  <g fill="{W}">
    {''.join(f'<rect x="27" y="4" width="10" height="14" rx="2" transform="rotate({a} 32 32)"/>' for a in range(0, 360, 45))}
  </g>
  <circle cx="32" cy="32" r="18" fill="{W}"/>
  <circle cx="32" cy="32" r="7" fill="#000" fill-opacity="0.45"/>""",
    "shop": f"""
  <path d="M10 22 h44 l-4 34 a4 4 0 0 1 -4 4 h-28 a4 4 0 0 1 -4 -4z" fill="{W}"/>
  <path d="M22 26 v-8 a10 10 0 0 1 20 0 v8" fill="none" stroke="{W}" stroke-width="5"
        stroke-linecap="round"/>""",
    "gift": f"""
  <rect x="8" y="24" width="48" height="12" rx="3" fill="{W}"/>
  <rect x="12" y="38" width="40" height="20" rx="3" fill="{W}"/>
  <rect x="28" y="24" width="8" height="34" fill="#000" fill-opacity="0.35"/>
  <path d="M32 22 c-4 -10 -18 -12 -16 -4 c1 4 8 4 16 4z M32 22 c4 -10 18 -12 16 -4 c-1 4 -8 4 -16 4z"
        fill="none" stroke="{W}" stroke-width="4"/>""",
    "trophy": f"""
  <path d="M18 8 h28 v14 a14 14 0 0 1 -28 0z" fill="{W}"/>
  <path d="M18 12 h-8 v4 a10 10 0 0 0 10 10 M46 12 h8 v4 a10 10 0 0 1 -10 10" fill="none"
        stroke="{W}" stroke-width="4"/>
  <rect x="28" y="34" width="8" height="12" fill="{W}"/>
  <rect x="18" y="46" width="28" height="10" rx="3" fill="{W}"/>""",
    "back": f"""
  <path d="M40 10 L18 32 L40 54" fill="none" stroke="{W}" stroke-width="9" stroke-linecap="round"
        stroke-linejoin="round"/>""",
    "next": f"""
  <path d="M24 10 L46 32 L24 54" fill="none" stroke="{W}" stroke-width="9" stroke-linecap="round"
        stroke-linejoin="round"/>""",
    "speed": f"""
  <path d="M8 44 A24 24 0 1 1 56 44" fill="none" stroke="{W}" stroke-width="6"
        stroke-linecap="round"/>
  <path d="M32 44 L46 22" stroke="{W}" stroke-width="6" stroke-linecap="round"/>
  <circle cx="32" cy="44" r="6" fill="{W}"/>""",
    # Points up; the compass turns it towards the target.
    "arrow": f"""
  <path d="M32 4 L54 54 L32 42 L10 54z" fill="{W}" stroke="#000" stroke-opacity="0.35"
        stroke-width="3" stroke-linejoin="round"/>""",
    "clock": f"""
  <circle cx="32" cy="34" r="24" fill="none" stroke="{W}" stroke-width="6"/>
  <path d="M32 20 V34 L42 40" fill="none" stroke="{W}" stroke-width="5" stroke-linecap="round"/>
  <rect x="26" y="2" width="12" height="6" rx="2" fill="{W}"/>""",
    "star": f"""
  <path d="M32 4 L40 23 L60 24 L44 37 L50 58 L32 46 L14 58 L20 37 L4 24 L24 23z" fill="{W}"/>""",
    # The missions' kinds, on the compass, the map and the zones' signs: a chequered flag
    # (checkpoints), a car seen from behind (following one), a burst (ramming a van).
    "flag": f"""
  <rect x="10" y="6" width="6" height="54" rx="3" fill="{W}"/>
  <path d="M16 8 h36 l-7 13 l7 13 h-36z" fill="{W}"/>
  <path d="M22 8 h8 v9 h-8z M38 8 h8 v9 h-8z M30 17 h8 v9 h-8z M22 26 h8 v8 h-8z M38 26 h8 v8 h-8z"
        fill="#000" fill-opacity="0.45"/>""",
    "car": f"""
  <path d="M14 28 l6 -14 a4 4 0 0 1 4 -2 h16 a4 4 0 0 1 4 2 l6 14z" fill="{W}"/>
  <path d="M20 26 l4 -9 h16 l4 9z" fill="#000" fill-opacity="0.45"/>
  <rect x="6" y="28" width="52" height="20" rx="6" fill="{W}"/>
  <rect x="10" y="34" width="10" height="6" rx="2" fill="#000" fill-opacity="0.45"/>
  <rect x="44" y="34" width="10" height="6" rx="2" fill="#000" fill-opacity="0.45"/>
  <rect x="10" y="48" width="10" height="9" rx="3" fill="{W}"/>
  <rect x="44" y="48" width="10" height="9" rx="3" fill="{W}"/>""",
    "crash": f"""
  <path d="M32 2 L38 20 L56 10 L46 28 L62 34 L44 40 L52 58 L34 46 L26 62 L24 44 L6 50 L18 36 L2 26
           L20 22 L14 6z" fill="{W}"/>
  <path d="M32 20 L36 30 L46 32 L37 37 L40 46 L32 40 L24 46 L27 37 L18 32 L28 30z" fill="#000"
        fill-opacity="0.45"/>""",
}


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, body in ICONS.items():
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" '
               f'viewBox="0 0 64 64">{body}\n</svg>\n')
        (OUT / f"{name}.svg").write_text(svg)


if __name__ == "__main__":
    main()
