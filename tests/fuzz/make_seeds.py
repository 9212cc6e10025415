#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora under tests/fuzz/corpus/<target>/:
a few valid files of each kind and the hostile cases the readers were mended
for. Run once when a format changes; the files are kept in the repository,
and the fuzz runs add what they find beside them."""
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.abspath(os.path.join(here, "..", ".."))
corpus = os.path.join(here, "corpus")


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(path):
    with open(os.path.join(root, path), "rb") as f:
        return f.read()


# Map files ------------------------------------------------------------------
put("map_file", "example_house.txt", read("assets/maps/casa_dos_pisos.txt"))
put("map_file", "every_kind.txt",
    "name = Todo\nsize = 80\nground = sand\nhour = 9.5\ndesc = dos\\nlineas\nworkshop = 1000 76561197960265729\n\n"
    "wall 0 0 0 4 0 2.75 0.25 brick\nslab -2 -2 2 2 3 0.25 concrete\nroad -10 5 10 5 6\nhole 0 0 0 1 2 1\n"
    "stairs 0 0 3 0 6 3 1.25 wood\nprop palm 3 0 3 0\nprop tree -5 0 -5 0\nprop lamp 8 0 -8 0\nprop car 1 0 1 0.5\n"
    "spawn player 0 0 0 0\nspawn zombie 2 0 2 1\n")
put("map_file", "slabs_over_the_whole_map.txt",
    "name = Pesado\nsize = 320\n" + "".join("slab -1e30 -1e30 1e30 1e30 %d 1e30 concrete\n" % (i % 24) for i in range(160)))
put("map_file", "lattice_of_walls.txt",
    "size = 320\n" + "".join("wall %.2f 0 -160 %.2f 0 160 30 0.25 brick\n" % (x * 0.5 - 160, x * 0.5 - 160) for x in range(640)))
put("map_file", "hostile_numbers.txt",
    "size = nan\nhour = inf\nwall nan 0 0 1 0 2 0.25 brick\nslab 0 0 1e39 1 0 1 tile\nprop palm 1e30 0 1e30 0\n"
    "spawn player -1e30 1e30 0 1e30\nhole -1e30 -1e30 -1e30 1e30 1e30 1e30\n")
put("map_file", "names_and_long_line.txt",
    "name = \x1b]0;pwned\x07../../etc/passwd\n" + "#" * 5000 + "\nwall 0 0 0 1 0 1 1 brick\n")

# Models -----------------------------------------------------------------------
def tsvox(name, nx, ny, nz, cells, size=0.05, mass=0.0, density=700.0, friction=0.6, bounce=0.1, power=1.3, flags=1):
    out = b"TSVX" + struct.pack("<I", 1) + struct.pack("<H", len(name)) + name
    out += struct.pack("<BB", 0, 1) + struct.pack("<ffff", mass, density, friction, bounce)
    out += struct.pack("<B", flags) + struct.pack("<f", power) + struct.pack("<iii", nx, ny, nz) + struct.pack("<f", size)
    for count, material in cells:
        out += struct.pack("<HBBBB", count, material, 120, 80, 40)
    return out

put("tsvox", "small_box.tsvox", tsvox(b"caja", 2, 2, 2, [(8, 3)]))
put("tsvox", "two_materials.tsvox", tsvox(b"pilar", 3, 4, 3, [(10, 1), (5, 0), (21, 7)], mass=12.0))
# 256 x 256 x 256 of alternating solid and empty layers in 3 kB: ~17 M faces.
put("tsvox", "alternating_layers.tsvox", tsvox(b"capas", 256, 256, 256, [(32768, 1 - (i // 2) % 2) for i in range(512)]))
put("tsvox", "huge_numbers.tsvox",
    tsvox(b"grande", 1, 1, 1, [(1, 1)], size=3e38, mass=1e30, density=-1.0, friction=9.0, bounce=50.0, power=1e20))
put("tsvox", "cut_short.tsvox", tsvox(b"corto", 4, 4, 4, [(10, 1)]))

# Weapon and accessory definitions (first byte: 0 weapon, 1 accessory) -----------
for name in sorted(os.listdir(os.path.join(root, "assets/weapons"))):
    put("definitions", "weapon_" + name, b"\0" + read("assets/weapons/" + name))
for name in sorted(os.listdir(os.path.join(root, "assets/accessories"))):
    put("definitions", "accessory_" + name, b"\1" + read("assets/accessories/" + name))
put("definitions", "hostile_drawing.txt",
    b"\0slot = new\nbase = rifle\nsize = 96 96 256\nvoxel = 1e39\nbox -2000000000 0 0 2000000000 96 256 A\n"
    b"cyl y 1e30 1 1e30 0 256 A\nname = %s%n\x1b[2J\n")

# Workshop items and lists -------------------------------------------------------
put("workshop_item", "item.ini",
    "title=Casa de campo\ndescription=Dos pisos\\ny un patio\nowner=76561197960266729\nvisibility=0\ntags=Maps\n"
    "votes_up=12\nvotes_down=1\nsubscribers=40\ncreated=1700000000\nupdated=1700000100\nbanned=0\n")
put("workshop_item", "overflowing.ini",
    "title=\x1b]0;pwned\x07\nvisibility=4294967296\nvotes_up=4294967296\nowner=18446744073709551616\nbanned=\n")
put("workshop_lists", "subscriptions.txt", "".join("%d %d\n" % (1000 + i, 1700000000000 + i) for i in range(50)))
put("workshop_lists", "two_spellings.txt", "1000 1\n01000 2\n18446744073709551616 3\n7 -9223372036854775808\n")
put("workshop_lists", "next_id.txt", "1042 0\n")

# Option and counter files (settings: first byte 0 settings.ini, 1 profile.ini) ---
put("settings", "settings.ini",
    b"\0shadows=1\nvsync=0\nfullscreen=0\nresW=1600\nresH=900\nrenderScale=0.75\nfov=90.00\nmaster=0.80\ngore=3\n"
    b"language=1\nmutators=5\n")
put("settings", "profile.ini",
    b"\1swat0=1\noutfit0=1\no0_0=3\no0_15=2\nbind_fire=1000\nbind2_fire=-1\nbind_crouch=341\nrobotSkin=2\n")
put("settings", "hostile.ini", b"\0fov=nan\ngore=2147483648\nresW=-1e400\n=7\no9999999999_1=4\n" + b"x" * 300 + b"=1\n")
put("stats", "stats.ini", "bajas=1234567\ncabezas_arrancadas=12\ntiempo=19.9999999\nnegativo=-2.25\n")
put("stats", "old_format.ini", "bajas=1.23457e+06\ntiempo=20\nprecision=1e-07\n")
put("stats", "damaged.ini", "una linea rota\n=7\nvolados=nan\n" + "n" * 96 + "=1\n   oleada_max = 6\r\n")
put("achievements", "achievements.ini", "ACH_PRIMERA_SANGRE=1\nabc=1\nxyz=0\nnada=1\n")

# Preview pictures -------------------------------------------------------------
def png(width, height, declared=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    w, h = declared or (width, height)
    raw = b"".join(b"\0" + b"\x80\x40\x20\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

put("preview", "small.png", png(4, 2))
put("preview", "card_size.png", png(640, 360))
put("preview", "declares_huge.png", png(1, 1, declared=(100000, 100000)))
put("preview", "declares_8192.png", png(1, 1, declared=(8192, 8192)))
# small.jpg (a 64 x 36 JPEG) and progressive.jpg (700 x 400, progressive) are
# kept as they were made, by an image tool; the found_* files are what the fuzz
# runs found, kept as they were.
