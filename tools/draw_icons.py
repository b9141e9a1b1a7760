#!/usr/bin/python3
"""Draws the tray icons (32 x 32 SVG) into src/res/icons/.

One envelope for every state; a badge in the lower right corner tells the
states apart, colours tell "on" from "off" (greyed while the notifier is
switched off). Run again after changing a colour or a shape.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "res", "icons")


def envelope(body, edge, flap):
    return f'''
  <rect x="1.5" y="6.5" width="27" height="19" rx="2" fill="{body}" stroke="{edge}" stroke-width="1.6"/>
  <path d="M2.5 8 L15 17.5 L27.5 8" fill="none" stroke="{flap}" stroke-width="1.6" stroke-linejoin="round"/>
  <path d="M2.5 24.5 L11.5 15.5 M27.5 24.5 L18.5 15.5" fill="none" stroke="{flap}" stroke-width="1.1"/>'''


def badge_star(fill, edge):
    # new mail: a round badge with an exclamation mark
    return f'''
  <circle cx="24" cy="24" r="7.2" fill="{fill}" stroke="{edge}" stroke-width="1.4"/>
  <rect x="22.7" y="18.8" width="2.6" height="6.6" rx="1.1" fill="#ffffff"/>
  <circle cx="24" cy="28.2" r="1.5" fill="#ffffff"/>'''


def badge_error(fill, edge):
    return f'''
  <circle cx="24" cy="24" r="7.2" fill="{fill}" stroke="{edge}" stroke-width="1.4"/>
  <path d="M20.6 20.6 L27.4 27.4 M27.4 20.6 L20.6 27.4" stroke="#ffffff" stroke-width="2.6" stroke-linecap="round"/>'''


def badge_checking():
    # two arrows chasing each other round a circle
    return '''
  <circle cx="24" cy="24" r="7.4" fill="#1f6fd1" stroke="#0b3f80" stroke-width="1.2"/>
  <path d="M19.6 22.6 A4.6 4.6 0 0 1 27.9 21.4" fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linecap="round"/>
  <path d="M28.9 18.8 L28.5 22.6 L24.9 21.6 Z" fill="#ffffff"/>
  <path d="M28.4 25.4 A4.6 4.6 0 0 1 20.1 26.6" fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linecap="round"/>
  <path d="M19.1 29.2 L19.5 25.4 L23.1 26.4 Z" fill="#ffffff"/>'''


def badge_busy():
    # an hourglass: loading at start-up, ending
    return '''
  <circle cx="24" cy="24" r="7.4" fill="#e08a00" stroke="#8a4f00" stroke-width="1.2"/>
  <path d="M20.6 18.9 H27.4 L24 24 L27.4 29.1 H20.6 L24 24 Z" fill="#fff3d6" stroke="#5a3300" stroke-width="1.1" stroke-linejoin="round"/>
  <path d="M22.2 28.2 H25.8 L24 25.8 Z" fill="#8a4f00"/>'''


ON = ("#fffbea", "#2b4c7e", "#2b4c7e")
OFF = ("#eeeeee", "#8c8c8c", "#9a9a9a")

ICONS = {
    105: envelope(*ON),
    106: envelope("#fff2a8", "#2b4c7e", "#2b4c7e") + badge_star("#d8262f", "#7d0f14"),
    107: envelope(*ON) + badge_checking(),
    108: envelope(*ON) + badge_error("#b0161e", "#5c070b"),
    128: envelope(*OFF),
    129: envelope(*OFF) + badge_star("#8c8c8c", "#5e5e5e"),
    130: envelope(*OFF) + badge_error("#6e6e6e", "#404040"),
    134: envelope(*ON) + badge_busy(),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for icon_id, body in ICONS.items():
        with open(os.path.join(OUT, f"{icon_id}.svg"), "w", encoding="ascii") as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
                    f'viewBox="0 0 32 32">{body}\n</svg>\n')


if __name__ == "__main__":
    main()
