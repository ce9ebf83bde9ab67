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


def button(oid, name, caption, pos, wh, calls):
    return {"id": oid, "name": name, "components": {
        "UiRect": centred(pos, wh), "UiImage": {"color": [0.2, 0.2, 0.2, 0.9]}, "UiButton": {"onClick": calls}},
        "children": [{"id": oid + 1, "name": "Text", "components": {"UiRect": rect((0, 0), (1, 1)), "UiText": text(caption, 26)}}]}


def avatar_slot(k, oid, unlock):
    x = -630 + k * 180
    t = lambda i, c: {"ref": i, "comp": c}
    return {"id": oid, "name": "Avatar Slot %d" % (k + 1), "components": {
        "UiRect": centred((x, -170), (150, 190)), "UiImage": {"color": [0.15, 0.15, 0.15, 0.9]},
        "UiButton": {"onClick": [{"target": {"ref": oid, "comp": "AvatarSlotUI"}, "method": "OnClickEquip"}]},
        "AvatarSlotUI": {"_AvatarIndex": k, "_UnlockType": "PlayerLevel", "_UnlockValue": unlock,
                         "_MainImage": t(oid + 1, "UiImage"), "_ActiveFrame": {"ref": oid + 2},
                         "_ActiveCheckmark": {"ref": oid + 3}, "_LockedOverlay": {"ref": oid + 4},
                         "_LockIcon": {"ref": oid + 5}, "_UnlockLevelText": t(oid + 6, "UiText"),
                         "_RanksAvatarsList": {"ref": 90, "comp": "RanksAvatarsList"},
                         "_RankInsignia": t(oid + 7, "UiImage"), "_Button": t(oid, "UiButton")}},
        "children": [
            {"id": oid + 2, "name": "Active Frame", "components": {"UiRect": rect((0, 0), (1, 1), (0, 0), (10, 10)), "UiImage": {"color": [0.95, 0.75, 0.1, 1], "pointerTarget": False}}},
            {"id": oid + 1, "name": "Avatar", "components": {"UiRect": centred((0, 20), (128, 128)), "UiImage": {"color": [1, 1, 1, 1], "pointerTarget": False}}},
            {"id": oid + 3, "name": "Checkmark", "components": {"UiRect": centred((50, 70), (32, 32)), "UiImage": {"color": [0.2, 0.9, 0.2, 1], "pointerTarget": False}}},
            {"id": oid + 4, "name": "Locked Overlay", "components": {"UiRect": rect((0, 0), (1, 1)), "UiImage": {"color": [0, 0, 0, 0.6], "pointerTarget": False}}},
            {"id": oid + 5, "name": "Lock Icon", "components": {"UiRect": centred((0, 20), (40, 48)), "UiImage": {"color": [0.8, 0.8, 0.8, 1], "pointerTarget": False}}},
            {"id": oid + 7, "name": "Unlock Insignia", "components": {"UiRect": centred((-50, -70), (32, 32)), "UiImage": {"color": [1, 1, 1, 1], "pointerTarget": False}}},
            {"id": oid + 6, "name": "Unlock Rank", "components": {"UiRect": centred((15, -70), (110, 40)), "UiText": text("", 14)}},
        ]}


def profile_screen():
    t = lambda i, c="UiText": {"ref": i, "comp": c}
    unlocks = [1, 1, 3, 5, 8, 12, 18, 25]
    slots = [avatar_slot(k, 200 + 10 * k, unlocks[k]) for k in range(AVATARS)]
    return {
        "id": 1, "name": "Profile Screen",
        "components": {
            "UiRect": rect((0, 0), (1, 1)), "UiImage": {"color": [0.08, 0.09, 0.1, 0.85]},
            "PlayerProfileUpdater": {
                "_PlayerNicknameInputFieldPlaceholder": t(12), "_PlayerNicknameText": t(13),
                "_RankImage": t(20, "UiImage"), "_AvatarImages": [t(21, "UiImage")],
                "_RanksAvatarsList": {"ref": 90, "comp": "RanksAvatarsList"}, "_RankNameText": t(22),
                "_ExperienceBar": t(31, "UiSlider"), "_XpProgressBar": {"ref": 30}, "_XpText": t(34),
                "_LevelNumberText": t(23), "_StartXPText": t(35), "_TargetXPText": t(36)},
            "AvatarPopupManager": {
                "_PopupPanel": {"ref": 60}, "_MainAvatarImage": t(21, "UiImage"), "_AvatarImage": t(62, "UiImage"),
                "_UnlockLevelText": t(63), "_RanksAvatarsList": {"ref": 90, "comp": "RanksAvatarsList"},
                "_RankInsignia": t(64, "UiImage")},
        },
        "children": [
            {"id": 2, "name": "Profile Title", "components": {"UiRect": centred((0, 400), (900, 80)), "UiText": text("Profile", 48),
                                                              "LocalizationText": localized("ProfileTitle", "Profile", "Profil", "Profil", "Profil")}},
            {"id": 10, "name": "Nickname Input", "components": {
                "UiRect": centred((150, 260), (520, 70)), "UiImage": {"color": [0.2, 0.2, 0.2, 1]},
                "UiInputField": {"characterLimit": 20, "textComponent": t(13),
                                 "onEndEdit": [{"target": {"ref": 1, "comp": "PlayerProfileUpdater"}, "method": "UpdateUserName"}]},
                "TextCleaner": {"textComponent": t(13), "_InputFieldComponent": t(10, "UiInputField"), "_AutoClean": True,
                                "_AutoCleanTimer": 0.1, "_AutoFillPlayerName": True}},
             "children": [
                 {"id": 12, "name": "Placeholder", "components": {"UiRect": rect((0, 0), (1, 1)), "UiText": {**text("", 30), "color": [1, 1, 1, 0.4]}}},
                 {"id": 13, "name": "Text", "components": {"UiRect": rect((0, 0), (1, 1)), "UiText": text("", 30)}}]},
            {"id": 21, "name": "Large Avatar", "components": {"UiRect": centred((-380, 180), (200, 200)), "UiImage": {"color": [1, 1, 1, 1]}}},
            {"id": 20, "name": "Rank Insignia", "components": {"UiRect": centred((-40, 160), (64, 64)), "UiImage": {"color": [1, 1, 1, 1]}}},
            {"id": 22, "name": "Rank Name", "components": {"UiRect": centred((220, 160), (420, 50)), "UiText": text("", 28, "MiddleLeft")}},
            {"id": 23, "name": "Level Number", "components": {"UiRect": centred((-40, 90), (120, 50)), "UiText": text("1", 34)}},
            {"id": 30, "name": "Xp Progress", "components": {"UiRect": centred((150, 60), (700, 80))}, "children": [
                {"id": 31, "name": "Experience Bar", "components": {"UiRect": centred((0, 0), (600, 30)), "UiImage": {"color": [0.15, 0.15, 0.15, 1]},
                                                                    "UiSlider": {"interactable": False, "fillRect": t(32, "UiRect")}},
                 "children": [{"id": 32, "name": "Fill", "components": {"UiRect": rect((0, 0), (0, 1)), "UiImage": {"color": [0.95, 0.6, 0.1, 1], "pointerTarget": False}}}]},
                {"id": 34, "name": "Xp Text", "components": {"UiRect": centred((0, -40), (300, 40)), "UiText": text("0 XP", 24)}},
                {"id": 35, "name": "Start Xp", "components": {"UiRect": centred((-330, 0), (60, 40)), "UiText": text("0", 22)}},
                {"id": 36, "name": "Target Xp", "components": {"UiRect": centred((340, 0), (80, 40)), "UiText": text("100", 22)}}]},
            {"id": 40, "name": "Avatars Title", "components": {"UiRect": centred((0, -50), (900, 50)), "UiText": text("Avatars", 30),
                                                               "LocalizationText": localized("AvatarsTitle", "Avatars", "Avatars", "Avatare", "Avatary")}},
        ] + slots + [
            {"id": 60, "name": "Avatar Popup", "components": {"UiRect": rect((0, 0), (1, 1)), "UiImage": {"color": [0, 0, 0, 0.75]}}, "children": [
                {"id": 61, "name": "Popup Text", "components": {"UiRect": centred((0, 200), (1000, 60)), "UiText": text("Unlocks at the rank", 32),
                                                                "LocalizationText": localized("AvatarUnlocksAt", "Unlocks at the rank", "Débloqué au grade", "Freigeschaltet ab Rang", "Odemkne se v hodnosti")}},
                {"id": 62, "name": "Popup Avatar", "components": {"UiRect": centred((0, 60), (160, 160)), "UiImage": {"color": [1, 1, 1, 1]}}},
                {"id": 64, "name": "Popup Insignia", "components": {"UiRect": centred((-220, -70), (64, 64)), "UiImage": {"color": [1, 1, 1, 1]}}},
                {"id": 63, "name": "Popup Rank", "components": {"UiRect": centred((40, -70), (460, 60)), "UiText": text("", 32)}},
                button(65, "Popup Close", "OK", (0, -190), (220, 70), [{"target": {"ref": 1, "comp": "AvatarPopupManager"}, "method": "ClosePopup"}]),
            ]},
            {"id": 90, "template": "templates/ui/ranks_avatars_list.tpl.json"},
        ],
    }


STATS = [
    ("_FpsKillsText", "Kills", "Éliminations", "Abschüsse", "Zabití"),
    ("_FpsDeathsText", "Deaths", "Morts", "Tode", "Úmrtí"),
    ("_FpsHeadshotsText", "Headshots", "Tirs à la tête", "Kopfschüsse", "Zásahy do hlavy"),
    ("_FpsShotsFiredText", "Shots fired", "Tirs", "Abgegebene Schüsse", "Vystřelené rány"),
    ("_SandboxObjectsPlacedText", "Objects placed", "Objets placés", "Platzierte Objekte", "Umístěné objekty"),
    ("_SandboxMapsUploadedText", "Maps shared", "Cartes partagées", "Geteilte Karten", "Sdílené mapy"),
    ("_SandboxMapsDownloadedText", "Maps downloaded", "Cartes téléchargées", "Geladene Karten", "Stažené mapy"),
    ("_SandboxMapsDownloadedByOthersText", "Your maps downloaded by others", "Vos cartes téléchargées", "Deine Karten von anderen geladen", "Vaše mapy stažené ostatními"),
    ("_USCompletionPercentText", "Allied campaign", "Campagne alliée", "Alliierte Kampagne", "Spojenecká kampaň"),
    ("_USThreeStarsPercentText", "Allied three stars", "Trois étoiles alliées", "Alliierte drei Sterne", "Spojenecké tři hvězdy"),
    ("_GERCompletionPercentText", "German campaign", "Campagne allemande", "Deutsche Kampagne", "Německá kampaň"),
    ("_GERThreeStarsPercentText", "German three stars", "Trois étoiles allemandes", "Deutsche drei Sterne", "Německé tři hvězdy"),
]


def stats_screen():
    fields = {}
    children = [{"id": 2, "name": "Stats Title", "components": {"UiRect": centred((0, 400), (900, 80)), "UiText": text("Statistics", 48),
                                                                "LocalizationText": localized("StatsTitle", "Statistics", "Statistiques", "Statistik", "Statistiky")}}]
    for i, (field, en, fr, de, cs) in enumerate(STATS):
        y = 300 - i * 55
        lid, vid = 10 + 2 * i, 11 + 2 * i
        children.append({"id": lid, "name": en, "components": {"UiRect": centred((-200, y), (700, 50)), "UiText": text(en, 26, "MiddleLeft"),
                                                                "LocalizationText": localized("Stats" + field, en, fr, de, cs)}})
        # The downloads of others start unknown until the service answers.
        value = "-" if field == "_SandboxMapsDownloadedByOthersText" else "0"
        children.append({"id": vid, "name": field[1:-4] + " Value", "components": {"UiRect": centred((330, y), (200, 50)), "UiText": text(value, 26, "MiddleRight")}})
        fields[field] = {"ref": vid, "comp": "UiText"}
    fields["_LevelCountPerCampaign"] = 40
    return {"id": 1, "name": "Stats Screen", "components": {"UiRect": rect((0, 0), (1, 1)), "UiImage": {"color": [0.08, 0.09, 0.1, 0.85]}, "StatsUI": fields},
            "children": children}


def profile_badge():
    t = lambda i, c: {"ref": i, "comp": c}
    return {"id": 1, "name": "Profile Badge", "components": {
        "UiRect": rect((0, 1), (0, 1), (230, -150), (420, 110)), "UiImage": {"color": [0.1, 0.1, 0.1, 0.85]},
        "MainMenuProfileUpdater": {"_PlayerNicknameText": t(3, "UiText"), "_RankImage": t(4, "UiImage"), "_AvatarImage": t(2, "UiImage"),
                                   "_RanksAvatarsList": {"ref": 90, "comp": "RanksAvatarsList"}, "_ExperienceBar": t(6, "UiImage")}},
        "children": [
            {"id": 2, "name": "Badge Avatar", "components": {"UiRect": centred((-150, 0), (90, 90)), "UiImage": {"color": [1, 1, 1, 1]}}},
            {"id": 3, "name": "Badge Nickname", "components": {"UiRect": centred((40, 22), (260, 40)), "UiText": text("", 26, "MiddleLeft")}},
            {"id": 4, "name": "Badge Rank", "components": {"UiRect": centred((175, 22), (40, 40)), "UiImage": {"color": [1, 1, 1, 1]}}},
            {"id": 5, "name": "Badge Bar", "components": {"UiRect": centred((60, -25), (300, 16)), "UiImage": {"color": [0.15, 0.15, 0.15, 1]}}},
            {"id": 6, "name": "Badge Fill", "components": {"UiRect": centred((60, -25), (300, 16)), "UiImage": {"color": [0.95, 0.6, 0.1, 1], "fillMethod": "Horizontal", "fillAmount": 0}}},
            {"id": 90, "template": "templates/ui/ranks_avatars_list.tpl.json"},
        ]}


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
    write_json("templates/ui/profile_screen.tpl.json", profile_screen())
    write_json("templates/ui/stats_screen.tpl.json", stats_screen())
    write_json("templates/ui/profile_badge.tpl.json", profile_badge())
