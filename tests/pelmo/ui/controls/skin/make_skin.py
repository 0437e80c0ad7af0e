#!/usr/bin/env python3
"""Writes controls.skinsrc, the skin of the control tests and the gallery,
from the compact descriptions below (the skin source has no way to share a
look between controls, so the looks are spelled out here once).

usage: make_skin.py [OUTPUT]"""

import os
import sys

C = 48  # atlas cell


def cell(index):
    return (index % 8) * C, (index // 8) * C


def pic(name, index, inset=(12, 12, 12, 12), mode="stretch"):
    """A picture of one atlas cell with corner insets (left, top, right, bottom)."""
    x, y = cell(index)
    l, t, r, b = inset
    return f"    picture {name} controls {x} {y} {x + l} {y + t} {x + C - r} {y + C - b} {x + C} {y + C} {mode}"


TEXT = "242 245 247"
SECONDARY = "169 180 190"
DARK = "16 20 24"
DISABLED_TEXT = "125 136 147"


def look(name, index, font, colour, inset=(12, 12, 12, 12)):
    return [pic(name, index, inset), f"    font {name} {font}", f"    color {name} {colour}"]


def button_looks(prefix="", font="body"):
    lines = []
    for name, index, colour in [("Normal", 0, TEXT), ("NormalFocus", 1, TEXT), ("Pressed", 2, TEXT),
                                ("Highlighted", 3, TEXT), ("HighlightedFocus", 4, TEXT),
                                ("Disabled", 5, DISABLED_TEXT)]:
        lines += look(prefix + name, index, font, colour)
    return lines


CHECK_INSET = (47, 0, 0, 0)


def check_box_looks():
    lines = []
    for name, index, colour in [("Normal", 8, TEXT), ("NormalFocus", 9, TEXT), ("Pressed", 10, TEXT),
                                ("Highlighted", 11, TEXT), ("HighlightedFocus", 9, TEXT),
                                ("Disabled", 15, DISABLED_TEXT)]:
        lines += look(name, index, "body", colour, CHECK_INSET)
    for name, index, colour in [("Normal", 12, TEXT), ("NormalFocus", 12, TEXT), ("Pressed", 13, TEXT),
                                ("Highlighted", 14, TEXT), ("HighlightedFocus", 14, TEXT),
                                ("Disabled", 15, DISABLED_TEXT)]:
        lines += look("Checked" + name, index, "body", colour, CHECK_INSET)
    return lines + ["    point BorderMin 56 0", "    point BorderMax 8 0", "    string HAlignment \"LEFT\""]


def control(name, position, size, *extra):
    lines = [f"  control {name}", f"    point Position {position[0]} {position[1]}",
             f"    point Size {size[0]} {size[1]}"]
    for e in extra:
        lines += e if isinstance(e, list) else [e]
    return lines + ["  end"]


def button(name, position, size, text, action=None, *extra):
    props = button_looks() + [f"    string Text \"{text}\""]
    if action:
        props.append(f"    string Action \"{action}\"")
    return control(name, position, size, props, *extra)


def label(name, position, size, text, wrap=0, ellipsis=0, auto_size=0, halign="LEFT", valign="TOP", *extra,
          font="body"):
    props = [f"    font Normal {font}", f"    color Normal {TEXT}", f"    color Disabled {DISABLED_TEXT}",
             f"    string Text \"{text}\"", f"    int Wrap {wrap}", f"    int Ellipsis {ellipsis}",
             f"    int AutoSize {auto_size}", f"    string HAlignment \"{halign}\"",
             f"    string VAlignment \"{valign}\""]
    return control(name, position, size, props, *extra)


def edit_looks():
    lines = ["    point BorderMin 12 0"]
    for name, index, colour in [("Normal", 7, TEXT), ("NormalFocused", 1, TEXT), ("Highlighted", 7, TEXT),
                                ("HighlightedFocused", 1, TEXT), ("Disabled", 5, DISABLED_TEXT),
                                ("Readonly", 20, SECONDARY), ("Selection", 22, DARK), ("SelectionFocused", 22, DARK)]:
        lines += look(name, index, "body", colour, (12, 12, 12, 12) if index not in (20, 22) else (1, 1, 1, 1))
    return lines


def progress(name, position, size, orientation=3):
    return control(name, position, size, [pic("Background", 29, (4, 4, 4, 4)), pic("Progress", 22, (1, 1, 1, 1)),
                                          pic("Track", 23, (0, 0, 0, 0)), pic("TrackDisabled", 23, (0, 0, 0, 0)),
                                          f"    int Orientation {orientation}", "    int TrackSize 24"])


def scroll_area_props():
    return ["    string KindScroll \"ScrollV\"", "    string KindHScroll \"ScrollH\"", "    int ScrollWidth 32",
            "    point ScrollBorderMin 0 0"]


def grid(name, position, size, *extra, item_height=48):
    props = scroll_area_props() + [f"    int ItemHeight {item_height}", "    point BorderMin 0 0",
                                   "    point BorderMax 0 0"]
    for look_name, index in [("ItemNormal", 24), ("ItemSelection", 25), ("ItemHighlight", 26),
                             ("ItemSelectionHighlight", 27), ("HeaderNormal", 28)]:
        props += look(look_name, index, "body", TEXT if look_name != "HeaderNormal" else SECONDARY, (8, 0, 1, 1))
    props.append(pic("Normal", 7, (10, 10, 10, 10)))
    return control(name, position, size, props, *extra)


def kinds():
    out = []
    for name, vertical, arrows in [("ScrollV", 1, (16, 17)), ("ScrollH", 0, (18, 19))]:
        out += [f"kind {name}", f"  int Vertical {vertical}", "  int MinButtonSize 32", "  int MaxButtonSize 32",
                f"  string KindMin \"{name}Min\"", f"  string KindMax \"{name}Max\"",
                "  string KindSpace \"ScrollSpace\"", "  string KindTrack \"ScrollThumb\"", "end"]
        for part, index in [("Min", arrows[0]), ("Max", arrows[1])]:
            out += [f"kind {name}{part}"] + [l[2:] for l in
                                             [pic("Normal", index, (0, 0, 0, 0)), pic("Pressed", 2, (12, 12, 12, 12))]]
            out += ["end"]
    out += ["kind ScrollSpace", pic("Normal", 20, (1, 1, 1, 1))[2:], pic("Pressed", 6, (1, 1, 1, 1))[2:], "end"]
    out += ["kind ScrollThumb", pic("Normal", 21, (10, 10, 10, 10))[2:], pic("Pressed", 1, (12, 12, 12, 12))[2:],
            "end"]
    return out


def form(name, size, *controls, autos=()):
    lines = [f"form {name}", f"  point Size {size[0]} {size[1]}", "  int StartPosition 4",
             pic("Background", 6, (1, 1, 1, 1))[2:]]
    for a in autos:
        lines.append(f"  auto {a[0]} {a[1]}")
    for c in controls:
        lines += c
    return lines + ["end", ""]


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "controls.skinsrc")
    lines = ["# Written by make_skin.py: the skin of the control tests and the gallery.",
             "version \"Tonaro_1.00\"", "devices \"PS\"", "size 480 640", "", "picture controls", "",
             "font body \"16 0 0 0 DejaVu Sans\"", "font bold \"16 1 0 0 DejaVu Sans\"",
             "font title \"20 1 0 0 DejaVu Sans\"", ""]
    actions = ["NOTHING", "CAPTION", "BORDER_LEFT", "BUTTON_CLOSE", "BUTTON_MINIMIZE", "BUTTON_SYSMENU",
               "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_YES", "BUTTON_NO_MENU", "BUTTON_SIMPLE_OK"]
    # FormButtons: one button per action (in two columns), a check box.
    controls = []
    for i, action in enumerate(actions):
        x, y = 16 + (i % 2) * 232, 16 + (i // 2) * 64
        controls.append(button("btn" + action, (x, y), (216, 56), action.replace("BUTTON_", "").title(), action))
    controls.append(control("chkPlay", (16, 416), (300, 48), check_box_looks() + [
        "    string Text \"Play\"", "    string CheckedText \"Playing\""]))
    controls.append(control("chkPhone", (16, 416), (300, 48), check_box_looks() + [
        "    string Text \"Phone\"", "    string Action \"BUTTON_NO_MENU\""]))
    lines += form("FormButtons", (480, 500), *controls, autos=[("btnAuto", "Auto.Button")])
    lines[-2:-2] = button("btnAuto", (16, 480), (100, 16), "Auto")
    # FormLabels: wrap, ellipsis and alignments.
    lines += form("FormLabels", (480, 500),
                  label("frmWrap", (16, 16), (200, 120), "one\\\\ntwo", wrap=1),
                  label("frmOneLine", (16, 150), (448, 40), "one\\\\ntwo"),
                  label("frmLong", (16, 200), (150, 120), "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau", wrap=1,
                        ellipsis=1),
                  label("frmWord", (16, 330), (60, 40), "Supercalifragilistic", wrap=1),
                  label("frmEllipsis", (16, 380), (120, 40), "A rather long single line of text", ellipsis=1),
                  label("frmAuto", (16, 430), (10, 10), "Grows", auto_size=1, halign="CENTER", valign="VCENTER"),
                  control("picLogo", (300, 16), (100, 60), [pic("Picture", 23, (0, 0, 0, 0)),
                                                            "    string PictureHAlignment \"RIGHT\"",
                                                            "    string PictureVAlignment \"TOP\""]),
                  control("panelCard", (250, 200), (220, 140), ["    string FormTemplate \"CardTemplate\""]),
                  autos=[("frmAutoLabel", "Auto.Frame"), ("picAuto", "Auto.Picture")])
    lines[-2:-2] = label("frmAutoLabel", (250, 360), (200, 30), "Automatic") + control(
        "picAuto", (250, 400), (48, 48), [pic("Picture", 21, (0, 0, 0, 0))])
    lines += form("CardTemplate", (220, 140),
                  button("btnInCard", (10, 70), (200, 56), "In card"),
                  label("frmInCard", (10, 10), (200, 50), "Card"),
                  autos=[("btnCardAuto", "Auto.Button")])
    lines[-2:-2] = button("btnCardAuto", (170, 10), (40, 40), "A")
    # FormValues: progress bars, a scroll bar, a scroll area, the grid.
    lines += form("FormValues", (480, 500),
                  progress("pbLeft", (16, 16), (448, 24), 3),
                  progress("pbRight", (16, 48), (448, 24), 1),
                  progress("pbDown", (16, 80), (24, 200), 0),
                  progress("pbUp", (48, 80), (24, 200), 2),
                  control("sbValue", (100, 80), (32, 300), [l for l in kinds_bar("ScrollV")]),
                  control("saArea", (150, 80), (200, 150), scroll_area_props() + [
                      "    point BorderMin 4 4"]),
                  grid("lstRows", (150, 240), (314, 250)))
    lines += form("FormGrid", (480, 500), grid("lstRows", (0, 0), (480, 500)))
    # FormWave: a waveform with insets and every colour of its own.
    lines += form("FormWave", (480, 200),
                  control("wavSound", (16, 16), (448, 108), [
                      pic("Background", 29, (4, 4, 4, 4)), "    point BorderMin 8 4", "    point BorderMax 8 4",
                      f"    color Wave {SECONDARY}", "    color Played 255 122 26", f"    color Position {TEXT}",
                      "    color StartMark 53 196 106", "    color FinishMark 255 90 95", "    int MarkWidth 3"]),
                  control("wavAuto", (16, 140), (200, 40), [pic("Background", 29, (4, 4, 4, 4))]),
                  autos=[("wavAuto", "Auto.Waveform")])
    # FormGallery: every control on one screen, to try by hand.
    lines += form("FormGallery", (480, 532),
                  label("frmTitle", (16, 4), (448, 36), "Control gallery", valign="VCENTER", font="title"),
                  button("btnPlain", (16, 44), (140, 56), "Press me"),
                  button("btnDisabled", (164, 44), (140, 56), "Disabled"),
                  control("chkOption", (312, 48), (160, 48), check_box_looks() + [
                      "    string Text \"Option\"", "    string CheckedText \"Chosen\""]),
                  label("frmWrapped", (16, 108), (290, 66),
                        "A label wraps its words, breaks at the marker\\\\nand ends in an ellipsis when the text "
                        "does not fit the room it has.", wrap=1, ellipsis=1),
                  control("picIcon", (320, 108), (144, 66), [pic("Picture", 23, (0, 0, 0, 0))]),
                  progress("pbProgress", (16, 182), (448, 24)),
                  control("sbHorizontal", (16, 214), (448, 32), [l.replace("Vertical 1", "Vertical 0")
                                                                 .replace("ScrollV", "ScrollH")
                                                                 for l in kinds_bar("ScrollV")]),
                  control("panelCard", (16, 254), (220, 140), ["    string FormTemplate \"CardTemplate\""]),
                  label("frmStatus", (252, 254), (212, 84), "Tap, drag and press keys: what happens shows here.",
                        wrap=1, ellipsis=1, valign="TOP"),
                  control("edtName", (252, 344), (212, 50), edit_looks()),
                  grid("lstGallery", (16, 402), (448, 126), item_height=40),
                  control("MenuMain", (0, 0), (0, 0)),
                  button("btnDone", (0, 0), (0, 0), "Done", "BUTTON_OK"))
    lines += kinds()
    lines.append("")
    # The card panel is a surface card, not the form background.
    text = "\n".join(lines)
    text = text.replace("form CardTemplate\n  point Size 220 140\n  int StartPosition 4\n" + pic("Background", 6, (1, 1, 1, 1))[2:],
                        "form CardTemplate\n  point Size 220 140\n" + pic("Background", 7, (10, 10, 10, 10))[2:])
    with open(out_path, "w") as f:
        f.write(text)


def kinds_bar(kind):
    return ["    int Vertical 1", "    int MinButtonSize 32", "    int MaxButtonSize 32",
            f"    string KindMin \"{kind}Min\"", f"    string KindMax \"{kind}Max\"",
            "    string KindSpace \"ScrollSpace\"", "    string KindTrack \"ScrollThumb\""]


if __name__ == "__main__":
    main()
