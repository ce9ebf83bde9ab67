#!/usr/bin/env python3
"""Writes the progression content: the rank insignia and avatar pictures (small generated PNGs), the
list of ranks and avatars with the rank names, and the battle's experience panel. Run from the checkout's
root; the output is deterministic."""
import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content")


def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


TIERS = [(150, 95, 50), (170, 170, 180), (220, 180, 40), (200, 40, 40), (40, 80, 180), (30, 30, 30)]


def insignia(k):
    # Six tiers of colour, one to five bars within a tier: 30 distinct insignia.
    tier, bars = TIERS[k // 5], k % 5 + 1

    def px(x, y):
        if x < 2 or y < 2 or x > 29 or y > 29:
            return (60, 70, 40, 255)
        for b in range(bars):
            top = 5 + b * 5
            if top <= y < top + 3 and 5 <= x <= 26:
                return tier + (255,)
        return (90, 100, 60, 255)

    return px


AVATAR_COLOURS = [(110, 120, 70), (90, 90, 100), (130, 100, 70), (70, 90, 120), (120, 70, 70),
                  (60, 60, 60), (150, 140, 110), (80, 110, 90)]


def avatar(k):
    coat = AVATAR_COLOURS[k]

    def px(x, y):
        if (x - 32) ** 2 + (y - 24) ** 2 < 12 ** 2:
            return (225, 190, 160, 255)
        if y > 40 and (x - 32) ** 2 + (y - 70) ** 2 < 30 ** 2:
            return coat + (255,)
        return (40 + k * 10, 45, 50, 255)

    return px


RANKS = [
    ("Recruit", "Recrue", "Rekrut", "Nováček"),
    ("Private", "Soldat", "Soldat", "Vojín"),
    ("Private First Class", "Soldat de première classe", "Gefreiter", "Svobodník"),
    ("Lance Corporal", "Caporal", "Obergefreiter", "Desátník"),
    ("Corporal", "Caporal-chef", "Hauptgefreiter", "Četař"),
    ("Sergeant", "Sergent", "Unteroffizier", "Rotný"),
    ("Staff Sergeant", "Sergent-chef", "Stabsunteroffizier", "Rotmistr"),
    ("Sergeant First Class", "Adjudant", "Feldwebel", "Nadrotmistr"),
    ("Master Sergeant", "Adjudant-chef", "Oberfeldwebel", "Štábní rotmistr"),
    ("First Sergeant", "Major de bataillon", "Hauptfeldwebel", "Praporčík"),
    ("Sergeant Major", "Major de régiment", "Stabsfeldwebel", "Nadpraporčík"),
    ("Warrant Officer", "Aspirant", "Oberstabsfeldwebel", "Štábní praporčík"),
    ("Chief Warrant Officer", "Aspirant-chef", "Fahnenjunker", "Podporučík"),
    ("Officer Cadet", "Élève officier", "Fähnrich", "Poručík"),
    ("Second Lieutenant", "Sous-lieutenant", "Leutnant", "Nadporučík"),
    ("First Lieutenant", "Lieutenant", "Oberleutnant", "Kapitán"),
    ("Senior Lieutenant", "Lieutenant en premier", "Hauptmann", "Štábní kapitán"),
    ("Captain", "Capitaine", "Stabshauptmann", "Major"),
    ("Staff Captain", "Capitaine d'état-major", "Major", "Podplukovník"),
    ("Major", "Commandant", "Oberstleutnant", "Plukovník"),
    ("Lieutenant Colonel", "Lieutenant-colonel", "Oberst", "Plukovník generálního štábu"),
    ("Colonel", "Colonel", "Oberst i. G.", "Brigádník"),
    ("Senior Colonel", "Colonel major", "Kommodore", "Brigádní generál"),
    ("Brigadier", "Brigadier", "Brigadier", "Divizní generál"),
    ("Brigadier General", "Général de brigade", "Generalmajor", "Generálmajor"),
    ("Major General", "Général de division", "Generalleutnant", "Generálporučík"),
    ("Lieutenant General", "Général de corps d'armée", "General", "Generálplukovník"),
    ("General", "Général d'armée", "Generaloberst", "Armádní generál"),
    ("General of the Army", "Général en chef", "Generalfeldzeugmeister", "Generál armády"),
    ("Field Marshal", "Maréchal", "Generalfeldmarschall", "Maršál"),
]
AVATARS = 8


def rect(amin, amax, pos=(0, 0), size=(0, 0)):
    return {"anchorMin": list(amin), "anchorMax": list(amax), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def centred(pos, size):
    return rect((0.5, 0.5), (0.5, 0.5), pos, size)


def text(value, size, align="MiddleCenter"):
    return {"text": value, "font": "fonts/DejaVuSans.ttf", "fontSize": size, "alignment": align}


def localized(key, en, fr, de, cs):
    return {"_Key": key, "_EnglishText": en, "_FrenchText": fr, "_GermanText": de, "_CzechText": cs}


def ranks_list():
    children = []
    for i, (en, fr, de, cs) in enumerate(RANKS):
        children.append({"id": 100 + i, "name": "Rank Name %d" % (i + 1),
                         "components": {"LocalizationText": localized("Rank%d" % (i + 1), en, fr, de, cs)}})
    return {
        "id": 1, "name": "RanksAvatarsList",
        "components": {"RanksAvatarsList": {
            "_RankList": [{"asset": "textures/ranks/rank_%02d.png" % (i + 1)} for i in range(len(RANKS))],
            "_AvatarsList": [{"asset": "textures/avatars/avatar_%02d.png" % (i + 1)} for i in range(AVATARS)],
            "_RankNames": [{"ref": 100 + i, "comp": "LocalizationText"} for i in range(len(RANKS))],
        }},
        "children": children,
    }


def slider(oid, name, colour, pos):
    return {"id": oid, "name": name, "components": {
        "UiRect": centred(pos, (800, 40)), "UiSlider": {"interactable": False, "fillRect": {"ref": oid + 1, "comp": "UiRect"}}},
        "children": [{"id": oid + 1, "name": "Fill", "components": {
            "UiRect": rect((0, 0), (0, 1)), "UiImage": {"color": colour, "pointerTarget": False}}}]}


def label(oid, name, value, size, pos, wh=(300, 50), align="MiddleCenter"):
    return {"id": oid, "name": name, "components": {"UiRect": centred(pos, wh), "UiText": text(value, size, align)}}


def image(oid, name, pos, wh):
    return {"id": oid, "name": name, "components": {"UiRect": centred(pos, wh), "UiImage": {"color": [1, 1, 1, 1]}}}


def xp_panel():
    t = lambda i, c="UiText": {"ref": i, "comp": c}
    bar = {"id": 10, "name": "Xp Progress Bar", "components": {"UiRect": rect((0, 0), (1, 1))}, "children": [
        {"id": 11, "name": "Bar Back", "components": {"UiRect": centred((0, 40), (800, 40)), "UiImage": {"color": [0.15, 0.15, 0.15, 1]}}},
        slider(12, "Slider Green", [0.3, 0.8, 0.25, 1], (0, 40)),
        slider(14, "Slider Orange", [0.95, 0.6, 0.1, 1], (0, 40)),
        label(16, "Text Green", "+ 0", 30, (120, -20), (240, 50)),
        label(17, "Text Orange", "0", 30, (-120, -20), (240, 50)),
        label(18, "Start Level Points", "0", 24, (-430, 0), (120, 40)),
        label(19, "Target Level Points", "100", 24, (430, 0), (120, 40)),
        label(20, "Level Text", "1", 40, (0, 110), (200, 60)),
        image(21, "Start Rank Image", (-470, 80), (64, 64)),
        label(22, "Start Rank Text", "", 22, (-470, 20), (260, 40)),
        image(23, "Target Rank Image", (470, 80), (64, 64)),
        label(24, "Target Rank Text", "", 22, (470, 20), (260, 40)),
        {"id": 25, "name": "Exp Clicking Sound", "active": False,
         "components": {"AudioSource": {"loop": True, "spatialBlend": 0}}},
    ]}
    promotion = {"id": 30, "name": "Promotion Window", "active": False, "components": {"UiRect": rect((0, 0), (1, 1))}, "children": [
        {"id": 31, "name": "Promotion Title", "components": {"UiRect": centred((0, 200), (900, 70)), "UiText": text("Promotion!", 44),
                                                           "LocalizationText": localized("PromotionTitle", "Promotion!", "Promotion !", "Beförderung!", "Povýšení!")}},
        image(32, "Promotion Rank Image", (0, 60), (128, 128)),
        label(33, "Promotion Rank Text", "", 36, (0, -40), (900, 60)),
        label(34, "Promotion Level Text", "", 56, (0, -120), (300, 80)),
    ]}
    top = {"id": 40, "name": "Max Xp Window", "active": False, "components": {"UiRect": rect((0, 0), (1, 1))}, "children": [
        {"id": 41, "name": "Max Level Text", "components": {"UiRect": centred((0, 40), (1200, 80)), "UiText": text("Top level reached", 40),
                                                            "LocalizationText": localized("MaxLevel", "Top level reached", "Niveau maximal atteint", "Höchste Stufe erreicht", "Nejvyšší úroveň dosažena")}},
    ]}
    return {
        "id": 1, "name": "XpProgressPanel",
        "components": {
            "UiRect": rect((0, 0), (1, 1)), "UiImage": {"color": [0, 0, 0, 0.6]},
            "XpManager": {
                "_RankAvatarsList": {"ref": 50, "comp": "RanksAvatarsList"},
                "_SliderGreen": t(12, "UiSlider"), "_TextGreen": t(16),
                "_SliderOrange": t(14, "UiSlider"), "_TextOrange": t(17),
                "_XpProgressBar": {"ref": 10}, "_PromotionWindow": {"ref": 30}, "_MaxXpWindow": {"ref": 40},
                "_StartLevelPointsText": t(18), "_TargetLevelePointsText": t(19), "_LevelText": t(20),
                "_StartRankText": t(22), "_StartRankImage": t(21, "UiImage"),
                "_TargetRankText": t(24), "_TargetRankImage": t(23, "UiImage"),
                "_PromotionRankImage": t(32, "UiImage"), "_PromotionRankText": t(33), "_PromotionLevelText": t(34),
                "_ExpClickingSound": {"ref": 25},
            },
        },
        "children": [
            {"id": 2, "name": "Experience Title", "components": {"UiRect": centred((0, 260), (900, 80)), "UiText": text("Experience", 44),
                                                                 "LocalizationText": localized("ExperienceTitle", "Experience", "Expérience", "Erfahrung", "Zkušenosti")}},
            bar, promotion, top,
            {"id": 50, "template": "templates/ui/ranks_avatars_list.tpl.json"},
        ],
    }


def write_json(rel, value):
    with open(os.path.join(ROOT, rel), "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    for k in range(len(RANKS)):
        png(os.path.join(ROOT, "textures/ranks/rank_%02d.png" % (k + 1)), 32, 32, insignia(k))
    for k in range(AVATARS):
        png(os.path.join(ROOT, "textures/avatars/avatar_%02d.png" % (k + 1)), 64, 64, avatar(k))
    write_json("templates/ui/ranks_avatars_list.tpl.json", ranks_list())
    write_json("templates/ui/xp_progress_panel.tpl.json", xp_panel())
